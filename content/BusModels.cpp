// The 15 bus models as boxes and cylinders: a painted body and roof, an unnamed trim, glass and
// tyres, the identification plates, the company logo and name spots, and a rigid body.
#include "content/BusModels.h"

#include <fmt/format.h>

#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/road/PlayerCtr.h"

namespace content {
namespace {

using engine::GameObject;

// Length, width and height in metres: coaches, city buses, a minibus and a minivan.
struct BusShape {
    float length, width, height;
};
constexpr BusShape kShapes[kBusCount] = {
    {10.5f, 2.5f, 3.1f}, {6.0f, 2.1f, 2.6f},  {7.5f, 2.3f, 2.9f},  {5.0f, 1.9f, 2.0f},  {11.0f, 2.5f, 3.2f},
    {12.0f, 2.5f, 3.3f}, {12.0f, 2.55f, 3.2f}, {11.5f, 2.5f, 3.4f}, {12.0f, 2.5f, 3.1f}, {12.0f, 2.5f, 3.1f},
    {12.0f, 2.55f, 3.2f}, {12.0f, 2.5f, 3.1f}, {12.0f, 2.5f, 3.1f}, {12.0f, 2.5f, 3.1f}, {13.0f, 2.55f, 3.6f},
};

const glm::vec4 kTrim{0.85f, 0.85f, 0.85f, 1.0f};
const glm::vec4 kGlass{0.35f, 0.5f, 0.6f, 0.8f};
const glm::vec4 kTyre{0.08f, 0.08f, 0.08f, 1.0f};

engine::MeshRenderer* shape(GameObject* parent, const std::string& name, engine::MeshShape s, glm::vec3 pos,
                            glm::vec3 scale, std::vector<engine::MaterialPtr> materials) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    g->transform.localScale = scale;
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(s);
    r->materials = std::move(materials);
    return r;
}

}  // namespace

GameObject* BuildBusModel(int bus, GameObject* parent) {
    if (bus < 0 || bus >= kBusCount || !parent) return nullptr;
    const BusShape& size = kShapes[bus];
    const std::string bodyName = PlayerCtr::BodyMaterialName(bus);
    const glm::vec4 own = BusPalette::OwnColors()[static_cast<size_t>(bus)];
    // Skin k of bus b is the picture "skin_" + (k + 13 b), the same the garage grid shows; skin 0
    // is the plain body, pale so that the body colour shows through.
    const std::string plain = fmt::format("skin_{}", PlayerCtr::kPaintChoices * bus);

    GameObject* root = parent->CreateChild(fmt::format("Cars_{}", bus));
    root->SetActive(false);  // shown by the bus holder when chosen
    // Facing the showroom camera half sideways, so the side with the company name is seen.
    root->transform.localEulerAngles = {0.0f, 215.0f, 0.0f};
    auto* ctr = root->AddComponent<PlayerCtr>();
    ctr->defColor = kTrim;
    ctr->busSkin.push_back(plain);
    for (int k = 1; k < PlayerCtr::kPaintChoices; ++k)
        ctr->busSkin.push_back(fmt::format("skin_{}", k + PlayerCtr::kPaintChoices * bus));

    GameObject* body = root->CreateChild("carBody");
    ctr->carBody = body;
    const float wheel = 0.5f;
    const float lowerH = size.height * 0.55f;
    // The painted body: the body material, and an unnamed one (the skirt under it).
    ctr->carbodymr.emplace_back(shape(body, "carbodymr_0", engine::MeshShape::Box,
                                      {0, wheel + lowerH / 2, 0}, {size.width, lowerH, size.length},
                                      {engine::MakeMaterial(bodyName, own, plain), engine::MakeMaterial("", kTrim, plain)}));
    const float upperH = size.height - lowerH - wheel;
    ctr->carbodymr.emplace_back(shape(body, "carbodymr_1", engine::MeshShape::Box,
                                      {0, wheel + lowerH + upperH / 2, 0}, {size.width * 0.98f, upperH, size.length * 0.99f},
                                      {engine::MakeMaterial(bodyName + " (Instance)", own, plain),
                                       engine::MakeMaterial("glass", kGlass)}));
    ctr->carbodymr.emplace_back(shape(body, "carbodymr_2", engine::MeshShape::Box, {0, wheel * 0.9f, 0},
                                      {size.width * 1.01f, 0.3f, size.length * 1.01f}, {engine::MakeMaterial("", kTrim, plain)}));
    // Glass and tyres keep their look whatever the paint.
    shape(body, "windscreen", engine::MeshShape::Box, {0, wheel + lowerH + upperH / 2, size.length / 2},
          {size.width * 0.9f, upperH * 0.85f, 0.05f}, {engine::MakeMaterial("glass", kGlass)});
    const float axle = size.length * 0.33f;
    for (int w = 0; w < 4; ++w) {
        const float x = (w % 2 == 0 ? -1.0f : 1.0f) * (size.width / 2);
        const float z = (w < 2 ? 1.0f : -1.0f) * axle;
        GameObject* tyre = shape(body, fmt::format("wheel_{}", w), engine::MeshShape::Cylinder, {x, wheel, z},
                                 {2 * wheel, 0.35f, 2 * wheel}, {engine::MakeMaterial("tyre", kTyre)})
                               ->gameObject();
        tyre->transform.localEulerAngles = {0.0f, 0.0f, 90.0f};
    }

    // The identification plates front and back, the company logo and name on both sides.
    const float plateY = wheel + 0.45f;
    for (int i = 0; i < 2; ++i) {
        GameObject* id = body->CreateChild(fmt::format("carID_{}", i));
        id->transform.localPosition = {0, plateY, (i == 0 ? 1.0f : -1.0f) * (size.length / 2 + 0.02f)};
        id->transform.localEulerAngles = {0, i == 0 ? 0.0f : 180.0f, 0};
        id->rect = {0, 0, 1.2f, 0.3f};
        auto* t = id->AddComponent<engine::Text>();
        t->fontSize = 12;
        ctr->carID.emplace_back(t);

        const float side = i == 0 ? 1.0f : -1.0f;
        GameObject* logo = body->CreateChild(fmt::format("cmpImg_{}", i));
        logo->transform.localPosition = {side * (size.width / 2 + 0.02f), wheel + lowerH * 0.5f, size.length * 0.2f};
        logo->transform.localEulerAngles = {0, side * 90.0f, 0};
        logo->rect = {0, 0, 0.8f, 0.8f};
        ctr->cmpImg.emplace_back(logo->AddComponent<engine::Image>());

        GameObject* name = body->CreateChild(fmt::format("cmpname_{}", i));
        name->transform.localPosition = {side * (size.width / 2 + 0.02f), wheel + lowerH * 0.5f, -size.length * 0.1f};
        name->transform.localEulerAngles = {0, side * 90.0f, 0};
        name->rect = {0, 0, 3.0f, 0.5f};
        auto* nt = name->AddComponent<engine::Text>();
        nt->fontSize = 14;
        ctr->cmpname.emplace_back(nt);
    }

    GameObject* copilot = root->CreateChild("copilot");
    copilot->transform.localPosition = {size.width * 0.25f, wheel + lowerH, size.length * 0.4f};
    ctr->copilot = copilot->AddComponent<engine::Animator>();

    GameObject* sound = root->CreateChild("soundplay");
    ctr->soundplay = sound->AddComponent<engine::AudioSource>();

    // The rigid body stands still in the showroom; driving lets it go.
    auto* rigidbody = root->AddComponent<engine::Rigidbody>();
    rigidbody->mass = 12000.0f;
    rigidbody->isKinematic = true;
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->size = {size.width, size.height, size.length};
    box->center = {0.0f, size.height / 2, 0.0f};
    ctr->trig = root;
    return root;
}

}  // namespace content
