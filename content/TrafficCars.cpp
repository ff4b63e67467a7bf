// The traffic's cars: five kinds from boxes and cylinders, their lamps emissive materials shared
// by every car of a kind, so each kind draws in a few instanced batches.
#include "content/TrafficCars.h"

#include <fmt/format.h>

#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/road/CarNbCtr.h"
#include "traffic/TrafficCarLook.h"

namespace content {
namespace {

using engine::GameObject;
using engine::MaterialPtr;
using engine::MeshShape;

// One kind's figures, metres: +z ahead, standing on its origin.
struct Sheet {
    const char* name;
    float length, width;
    float bodyTop;             // top of the painted lower body
    float roof;                // top of the roof (the cab's, for the lorry)
    float cabinFrom, cabinTo;  // z span of the glasshouse
    float wheelRadius, wheelInset;
    float frontAxle, rearAxle;
    std::vector<glm::vec4> paints;
};

const Sheet& sheet(int kind) {
    static const std::vector<Sheet> sheets = {
        {"saloon",
         4.6f,
         1.8f,
         0.95f,
         1.45f,
         -1.3f,
         0.9f,
         0.32f,
         0.2f,
         1.45f,
         -1.4f,
         {{0.75f, 0.1f, 0.1f, 1},
          {0.1f, 0.25f, 0.6f, 1},
          {0.85f, 0.85f, 0.85f, 1},
          {0.12f, 0.12f, 0.13f, 1},
          {0.55f, 0.55f, 0.58f, 1},
          {0.2f, 0.4f, 0.25f, 1}}},
        {"taxi",
         4.7f,
         1.8f,
         0.95f,
         1.45f,
         -1.3f,
         0.9f,
         0.32f,
         0.2f,
         1.5f,
         -1.4f,
         {{0.95f, 0.75f, 0.1f, 1}, {0.15f, 0.55f, 0.3f, 1}, {0.2f, 0.45f, 0.8f, 1}, {0.8f, 0.3f, 0.1f, 1}}},
        {"suv",
         4.8f,
         1.95f,
         1.15f,
         1.85f,
         -2.0f,
         1.1f,
         0.38f,
         0.22f,
         1.5f,
         -1.5f,
         {{0.15f, 0.15f, 0.17f, 1},
          {0.9f, 0.9f, 0.9f, 1},
          {0.4f, 0.15f, 0.1f, 1},
          {0.3f, 0.35f, 0.4f, 1},
          {0.1f, 0.3f, 0.5f, 1}}},
        {"lorry",
         6.4f,
         2.1f,
         1.25f,
         2.3f,
         1.6f,
         3.15f,
         0.42f,
         0.25f,
         2.2f,
         -1.9f,
         {{0.2f, 0.35f, 0.7f, 1}, {0.85f, 0.85f, 0.8f, 1}, {0.15f, 0.5f, 0.3f, 1}, {0.8f, 0.5f, 0.1f, 1}}},
        {"citybus",
         11.0f,
         2.5f,
         1.15f,
         3.0f,
         -5.3f,
         5.4f,
         0.5f,
         0.25f,
         3.1f,
         -2.9f,
         {{0.1f, 0.55f, 0.35f, 1}, {0.15f, 0.4f, 0.75f, 1}, {0.8f, 0.2f, 0.15f, 1}}},
    };
    return sheets[static_cast<size_t>(kind)];
}

const glm::vec4 kGlass{0.22f, 0.3f, 0.38f, 1.0f};
const glm::vec4 kTyre{0.07f, 0.07f, 0.07f, 1.0f};
const glm::vec4 kRim{0.72f, 0.73f, 0.75f, 1.0f};
const glm::vec4 kTrim{0.15f, 0.15f, 0.16f, 1.0f};

// The materials every car shares (the renderer batches by shape, texture and emissiveness).
struct Kit {
    MaterialPtr glass = engine::MakeMaterial("traffic_glass", kGlass);
    MaterialPtr tyre = engine::MakeMaterial("traffic_tyre", kTyre);
    MaterialPtr rim = engine::MakeMaterial("traffic_rim", kRim);
    MaterialPtr trim = engine::MakeMaterial("traffic_trim", kTrim);
    MaterialPtr white = engine::MakeMaterial("traffic_white", {0.92f, 0.92f, 0.9f, 1.0f});
    MaterialPtr head = lamp("traffic_head_lamp", {1.0f, 0.97f, 0.85f, 1.0f});
    MaterialPtr tail = lamp("traffic_tail_lamp", {0.55f, 0.04f, 0.04f, 1.0f});
    MaterialPtr brakeOn = lamp("traffic_brake_on", {1.0f, 0.12f, 0.1f, 1.0f});
    MaterialPtr brakeOff = engine::MakeMaterial("traffic_brake_off", {0.3f, 0.05f, 0.05f, 1.0f});
    MaterialPtr signalOn = lamp("traffic_indicator_on", {1.0f, 0.6f, 0.05f, 1.0f});
    MaterialPtr signalOff = engine::MakeMaterial("traffic_indicator_off", {0.45f, 0.3f, 0.1f, 1.0f});
    MaterialPtr sign = lamp("traffic_roof_sign", {1.0f, 0.92f, 0.55f, 1.0f});
    static MaterialPtr lamp(const std::string& name, glm::vec4 c) {
        auto m = engine::MakeMaterial(name, c);
        m->emissive = true;
        return m;
    }
};
const Kit& kit() {
    static const Kit k;
    return k;
}

GameObject* node(GameObject* parent, const std::string& name, glm::vec3 pos) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    return g;
}

engine::MeshRenderer* part(GameObject* parent, const std::string& name, MeshShape s, glm::vec3 pos, glm::vec3 scale,
                           const MaterialPtr& m) {
    GameObject* g = node(parent, name, pos);
    g->transform.localScale = scale;
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(s);
    r->materials = {m};
    return r;
}

}  // namespace

const char* TrafficCarKindName(int kind) { return kind >= 0 && kind < kTrafficCarKinds ? sheet(kind).name : ""; }

GameObject* BuildTrafficCar(GameObject* parent, int kind, int layer) {
    if (!parent || kind < 0 || kind >= kTrafficCarKinds) return nullptr;
    const Sheet& s = sheet(kind);
    const Kit& k = kit();
    // The body's sill sits a little under the hubs, so the lower half of each wheel shows.
    const float L = s.length, W = s.width, bottom = s.wheelRadius * 0.9f;
    GameObject* car = node(parent, fmt::format("carTemplates_{}", kind), glm::vec3(0.0f));
    car->layer = layer;
    auto* box = car->AddComponent<engine::BoxCollider>();
    box->size = {W, s.roof, L};
    box->center = {0.0f, s.roof / 2.0f, 0.0f};
    auto* look = car->AddComponent<traffic::TrafficCarLook>();
    look->paints = s.paints;
    look->wheelRadius = s.wheelRadius;
    look->brakeOn = k.brakeOn;
    look->brakeOff = k.brakeOff;
    look->indicatorOn = k.signalOn;
    look->indicatorOff = k.signalOff;
    const MaterialPtr paint = engine::MakeMaterial("M_traffic_car", s.paints[0]);
    auto painted = [&](GameObject* p, const std::string& name, glm::vec3 pos, glm::vec3 scale) {
        auto* r = part(p, name, MeshShape::Box, pos, scale, paint);
        look->paintParts.emplace_back(r);
        return r;
    };

    GameObject* body = node(car, "Body", glm::vec3(0.0f));
    const float cabinMid = (s.cabinFrom + s.cabinTo) / 2.0f, cabinLen = s.cabinTo - s.cabinFrom;
    switch (kind) {
        case 3: {  // the lorry: a cab in the paint, a white box behind it on a dark frame
            painted(body, "lowerBody", {0, (bottom + s.bodyTop) / 2, cabinMid}, {W, s.bodyTop - bottom, cabinLen});
            painted(body, "cab", {0, (s.bodyTop + s.roof) / 2, cabinMid - 0.1f},
                    {W * 0.98f, s.roof - s.bodyTop, cabinLen - 0.2f});
            part(body, "windscreen", MeshShape::Box, {0, s.bodyTop + 0.5f, s.cabinTo - 0.14f}, {W * 0.9f, 0.65f, 0.05f},
                 k.glass);
            for (int side = -1; side <= 1; side += 2)
                part(body, side < 0 ? "doorGlassL" : "doorGlassR", MeshShape::Box,
                     {side * (W / 2 - 0.005f), s.bodyTop + 0.45f, cabinMid}, {0.03f, 0.55f, cabinLen * 0.55f}, k.glass);
            part(body, "frame", MeshShape::Box, {0, bottom + 0.15f, (-L / 2 + s.cabinFrom) / 2},
                 {W * 0.8f, 0.25f, s.cabinFrom + L / 2}, k.trim);
            part(body, "cargoBox", MeshShape::Box,
                 {0, (bottom + 0.3f + s.roof + 0.2f) / 2, (-L / 2 + s.cabinFrom - 0.1f) / 2},
                 {W * 1.02f, s.roof + 0.2f - bottom - 0.3f, s.cabinFrom - 0.1f + L / 2}, k.white);
            break;
        }
        case 4: {  // the city bus: a painted body, a window band all round, a route sign
            painted(body, "lowerBody", {0, (bottom + s.bodyTop) / 2 + 0.2f, 0}, {W, s.bodyTop - bottom + 0.4f, L});
            part(body, "windowBand", MeshShape::Box, {0, (s.bodyTop + 0.4f + s.roof - 0.3f) / 2, 0},
                 {W * 0.98f, s.roof - 0.3f - s.bodyTop - 0.4f, L * 0.98f}, k.glass);
            painted(body, "roof", {0, s.roof - 0.15f, 0}, {W, 0.3f, L});
            for (int i = 0; i < 7; ++i)
                for (int side = -1; side <= 1; side += 2)
                    painted(body, fmt::format("pillar_{}_{}", i, side < 0 ? 0 : 1),
                            {side * (W / 2 - 0.005f), (s.bodyTop + 0.4f + s.roof - 0.3f) / 2, -L / 2 + 0.6f + i * 1.6f},
                            {0.04f, s.roof - 0.3f - s.bodyTop - 0.4f, 0.2f});
            part(body, "routeSign", MeshShape::Box, {0, s.roof - 0.45f, L / 2 + 0.01f}, {W * 0.7f, 0.25f, 0.04f},
                 k.sign);
            break;
        }
        default: {  // saloon, taxi, SUV: a lower body, a glasshouse, a roof in the paint
            painted(body, "lowerBody", {0, (bottom + s.bodyTop) / 2, 0}, {W, s.bodyTop - bottom, L});
            part(body, "glasshouse", MeshShape::Box, {0, (s.bodyTop + s.roof) / 2 - 0.03f, cabinMid},
                 {W * 0.9f, s.roof - s.bodyTop - 0.06f, cabinLen}, k.glass);
            const bool twoTone = kind == 1;
            auto* roof = part(body, "roof", MeshShape::Box, {0, s.roof - 0.04f, cabinMid},
                              {W * 0.9f, 0.08f, cabinLen * 0.92f}, twoTone ? k.white : paint);
            if (!twoTone) look->paintParts.emplace_back(roof);
            for (int i = 0; i < 2; ++i)  // the pillars beside the doors, in the paint
                for (int side = -1; side <= 1; side += 2)
                    painted(body, fmt::format("pillar_{}_{}", i, side < 0 ? 0 : 1),
                            {side * (W * 0.45f + 0.005f), (s.bodyTop + s.roof) / 2,
                             cabinMid + (i == 0 ? 0.1f : -0.5f) * cabinLen * 0.5f},
                            {0.04f, s.roof - s.bodyTop - 0.06f, 0.12f});
            if (twoTone) {
                // A taxi: a white band round it under the waist, and the lit sign on the roof.
                part(body, "upperBand", MeshShape::Box, {0, s.bodyTop - 0.2f, 0}, {W * 1.01f, 0.16f, L * 1.005f},
                     k.white);
                part(body, "roofSign", MeshShape::Box, {0, s.roof + 0.13f, cabinMid}, {0.8f, 0.24f, 0.3f}, k.sign);
                for (int face = 0; face < 2; ++face) {
                    GameObject* label = node(body, fmt::format("roofSignText_{}", face),
                                             {0, s.roof + 0.13f, cabinMid + (face == 0 ? 0.16f : -0.16f)});
                    label->transform.localEulerAngles = {0, face == 0 ? 0.0f : 180.0f, 0};
                    label->rect = {0, 0, 0.75f, 0.22f};
                    auto* t = label->AddComponent<engine::Text>();
                    t->text = "出租";
                    t->fontSize = 12;
                    t->color = {0.15f, 0.1f, 0.05f, 1};
                }
            }
            if (kind == 2)
                part(body, "roofRails", MeshShape::Box, {0, s.roof + 0.04f, cabinMid},
                     {W * 0.8f, 0.06f, cabinLen * 0.8f}, k.trim);
            part(body, "windscreen", MeshShape::Box, {0, (s.bodyTop + s.roof) / 2, s.cabinTo + 0.02f},
                 {W * 0.85f, s.roof - s.bodyTop - 0.12f, 0.04f}, k.glass);
            break;
        }
    }
    // Bumpers, then the lamps: head lamps (always lit), tail lamps, brake lamps and the four indicators.
    part(body, "bumperFront", MeshShape::Box, {0, bottom + 0.12f, L / 2 + 0.03f}, {W * 1.01f, 0.22f, 0.08f}, k.trim);
    part(body, "bumperRear", MeshShape::Box, {0, bottom + 0.12f, -L / 2 - 0.03f}, {W * 1.01f, 0.22f, 0.08f}, k.trim);
    const float lampY = kind == 4 ? bottom + 0.55f : bottom + 0.4f, tailY = kind == 3 ? bottom + 0.45f : lampY + 0.05f;
    for (int side = -1; side <= 1; side += 2) {
        const char* lr = side < 0 ? "L" : "R";
        const float x = side * (W / 2 - 0.25f);
        part(body, fmt::format("headLamp{}", lr), MeshShape::Box, {x, lampY, L / 2 + 0.02f}, {0.36f, 0.14f, 0.04f},
             k.head);
        part(body, fmt::format("tailLamp{}", lr), MeshShape::Box, {x, tailY, -L / 2 - 0.02f}, {0.22f, 0.12f, 0.04f},
             k.tail);
        look->brakeLamps.emplace_back(part(body, fmt::format("brakeLamp{}", lr), MeshShape::Box,
                                           {x, tailY + 0.15f, -L / 2 - 0.02f}, {0.22f, 0.12f, 0.04f}, k.brakeOff));
        auto& signals = side < 0 ? look->leftIndicators : look->rightIndicators;
        signals.emplace_back(part(body, fmt::format("indicatorFront{}", lr), MeshShape::Box,
                                  {side * (W / 2 - 0.04f), lampY, L / 2 + 0.02f}, {0.12f, 0.12f, 0.05f}, k.signalOff));
        signals.emplace_back(part(body, fmt::format("indicatorRear{}", lr), MeshShape::Box,
                                  {side * (W / 2 - 0.04f), tailY, -L / 2 - 0.02f}, {0.12f, 0.12f, 0.05f}, k.signalOff));
    }
    // Wheels: a tyre and a rim with a bar across it, so that the turning shows.
    for (int w = 0; w < 4; ++w) {
        const float side = w % 2 == 0 ? -1.0f : 1.0f;
        // Its outer face a touch outside the body's side.
        GameObject* wheel =
            node(car, fmt::format("wheel_{}", w),
                 {side * (W / 2 - s.wheelInset / 2 + 0.03f), s.wheelRadius, w < 2 ? s.frontAxle : s.rearAxle});
        GameObject* tyre = part(wheel, "tyre", MeshShape::Cylinder, glm::vec3(0.0f),
                                {2 * s.wheelRadius, s.wheelInset, 2 * s.wheelRadius}, k.tyre)
                               ->gameObject();
        tyre->transform.localEulerAngles = {0, 0, 90};
        GameObject* rim = part(wheel, "rim", MeshShape::Cylinder, {side * 0.01f, 0, 0},
                               {1.25f * s.wheelRadius, s.wheelInset + 0.01f, 1.25f * s.wheelRadius}, k.rim)
                              ->gameObject();
        rim->transform.localEulerAngles = {0, 0, 90};
        part(wheel, "spoke", MeshShape::Box, {side * (s.wheelInset / 2 + 0.01f), 0, 0},
             {0.02f, 1.2f * s.wheelRadius, 0.12f}, k.trim);
        look->wheels.emplace_back(wheel);
    }
    node(car, "HeadLights", {0.0f, lampY, L / 2})->AddComponent<engine::Light>()->intensity = 0.8f;
    auto* plates = car->AddComponent<CarNbCtr>();
    for (int p = 0; p < 2; ++p) {
        GameObject* plate = node(car, fmt::format("noText_{}", p),
                                 {0.0f, bottom + 0.15f, (p == 0 ? 0.5f : -0.5f) * L + (p == 0 ? 0.08f : -0.08f)});
        if (p == 1) plate->transform.localEulerAngles = {0, 180, 0};
        auto* number = plate->AddComponent<engine::Text>();
        number->fontSize = 12;
        plates->noText.emplace_back(number);
    }
    return car;
}

}  // namespace content
