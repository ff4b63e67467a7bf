// The 15 bus models as boxes, cylinders and spheres, from the small light bus and the minibuses to
// the city buses and the long-distance coach: each with its own size, paint panels, glass, doors,
// wheels, plates, the company's logo and name, seats, boarding path, luggage, dashboard parts, the
// driver's place and its handling; and the passenger figures that wait, walk and ride.
#include "content/BusModels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/BusCab.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/road/BusCheck.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/DashboardObjects.h"
#include "vehicle/VehicleController.h"

namespace content {
namespace {

using engine::GameObject;
using engine::MeshShape;

enum class Style { Minibus, Van, CityBus, Coach };

// One model's figures. Lengths in metres along the bus, +z ahead, +x to the right (the doors'
// side); the bus stands on its origin under the middle of its length.
struct ModelSheet {
    Style style;
    float length, width, height;
    float wheelRadius;
    float frontOverhang, rearOverhang;  // from the bumpers to the axles
    float floor;                        // passenger floor above the road
    float mass, topSpeed, engineForce, enginePower, fuelTank;
    bool middleDoor;  // a second passenger door; without one, toggle 3 opens the rear or the hold
    bool coDriver;
};

// Light buses and minibuses up to about 8 m, city buses to 12.5 m and a 13.7 m coach. The pull
// and the brakes keep about the same share of the weight across the range, so every model
// accelerates and stops like a bus; the small ones are a little livelier and faster. The engines
// are on the strong side, so that a bus gets up to motorway speed within a stretch of motorway.
constexpr ModelSheet kSheets[kBusCount] = {
    {Style::Minibus, 7.5f, 2.3f, 2.95f, 0.42f, 1.15f, 1.75f, 0.70f, 5600, 105, 11000, 133000, 120, false, false},
    {Style::Van, 6.0f, 2.05f, 2.6f, 0.38f, 0.95f, 1.25f, 0.60f, 3600, 110, 7600, 98000, 80, false, false},
    {Style::Van, 6.8f, 2.1f, 2.7f, 0.40f, 1.0f, 1.45f, 0.62f, 4300, 110, 9000, 112000, 90, false, false},
    {Style::Minibus, 7.6f, 2.3f, 2.9f, 0.43f, 1.2f, 1.75f, 0.72f, 6000, 105, 12000, 140000, 130, false, true},
    {Style::Minibus, 8.5f, 2.4f, 3.0f, 0.45f, 1.4f, 2.0f, 0.78f, 7500, 105, 15000, 168000, 150, false, true},
    {Style::CityBus, 9.6f, 2.45f, 3.1f, 0.47f, 2.0f, 2.3f, 0.40f, 9000, 90, 17500, 189000, 170, true, false},
    {Style::CityBus, 10.5f, 2.5f, 3.15f, 0.48f, 2.2f, 2.6f, 0.40f, 10500, 90, 20000, 217000, 190, true, false},
    {Style::CityBus, 11.0f, 2.5f, 3.2f, 0.5f, 2.4f, 2.8f, 0.42f, 11000, 90, 21000, 224000, 200, true, false},
    {Style::CityBus, 11.5f, 2.5f, 3.15f, 0.5f, 2.5f, 2.9f, 0.40f, 11500, 95, 22000, 238000, 200, true, false},
    {Style::CityBus, 12.0f, 2.5f, 3.2f, 0.5f, 2.6f, 3.1f, 0.40f, 12000, 95, 23000, 252000, 210, true, false},
    {Style::CityBus, 12.0f, 2.55f, 3.25f, 0.5f, 2.6f, 3.1f, 0.42f, 12300, 95, 23500, 259000, 210, true, false},
    {Style::CityBus, 12.2f, 2.55f, 3.3f, 0.5f, 2.6f, 3.2f, 0.42f, 12600, 100, 24000, 266000, 220, true, false},
    {Style::Coach, 12.5f, 2.55f, 3.55f, 0.52f, 2.6f, 3.2f, 1.15f, 13500, 110, 25500, 308000, 300, true, false},
    {Style::Coach, 12.8f, 2.55f, 3.65f, 0.52f, 2.7f, 3.3f, 1.2f, 14200, 115, 27000, 329000, 320, true, false},
    {Style::Coach, 13.7f, 2.55f, 3.8f, 0.53f, 2.8f, 3.5f, 1.25f, 15500, 120, 29500, 364000, 400, false, false},
};

constexpr float kBrakeShare = 5.7f;  // N of brake per kg: about 0.6 g at full brake
constexpr float kClearance = 0.32f;  // bottom of the body above the road
constexpr float kSeatPitch = 0.8f;   // rows of seats, front to back
constexpr float kCoachPitch = 0.85f;
constexpr int kOutsideLayer = kBusShellLayer;

const glm::vec4 kTrim{0.85f, 0.85f, 0.85f, 1.0f};
// Tinted glass that lets the seats and the riders be seen from outside.
const glm::vec4 kGlass{0.2f, 0.3f, 0.36f, 0.45f};
const glm::vec4 kBrakeOff{0.35f, 0.05f, 0.05f, 1.0f};
const glm::vec4 kBrakeOn{1.0f, 0.08f, 0.06f, 1.0f};
const glm::vec4 kAmberOff{0.45f, 0.3f, 0.08f, 1.0f};
const glm::vec4 kAmberOn{1.0f, 0.6f, 0.08f, 1.0f};
const glm::vec4 kTyre{0.08f, 0.08f, 0.08f, 1.0f};
const glm::vec4 kRim{0.7f, 0.72f, 0.75f, 1.0f};
const glm::vec4 kDark{0.12f, 0.12f, 0.13f, 1.0f};
const glm::vec4 kFloor{0.35f, 0.35f, 0.38f, 1.0f};
const glm::vec4 kSeatBlue{0.2f, 0.3f, 0.6f, 1.0f};
const glm::vec4 kBag{0.45f, 0.3f, 0.18f, 1.0f};

const ModelSheet& sheetOf(int bus) { return kSheets[bus >= 0 && bus < kBusCount ? bus : 0]; }

GameObject* node(GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    g->transform.localEulerAngles = euler;
    return g;
}

engine::MeshRenderer* piece(GameObject* parent, const std::string& name, MeshShape s, glm::vec3 pos, glm::vec3 scale,
                            std::vector<engine::MaterialPtr> materials, int layer = 0) {
    GameObject* g = node(parent, name, pos);
    g->transform.localScale = scale;
    g->layer = layer;
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(s);
    r->materials = std::move(materials);
    return r;
}

engine::MaterialPtr lamp(const std::string& name, glm::vec4 colour) {
    auto m = engine::MakeMaterial(name, colour);
    m->emissive = true;
    return m;
}

float frontAxle(const ModelSheet& s) { return s.length / 2.0f - s.frontOverhang; }
float rearAxle(const ModelSheet& s) { return -s.length / 2.0f + s.rearOverhang; }
float frontDoorZ(const ModelSheet& s) {
    return s.style == Style::Van ? s.length / 2.0f - 1.9f : s.length / 2.0f - 0.95f;
}
float middleDoorZ(const ModelSheet& s) { return s.middleDoor ? (s.style == Style::Coach ? 0.2f : -0.4f) : -1e9f; }
float beltLine(const ModelSheet& s) {
    return s.style == Style::Coach ? s.floor + 0.75f : s.floor + 0.55f + (s.style == Style::CityBus ? 0.45f : 0.42f);
}

// ---- the shell -------------------------------------------------------------------------------

struct Shell {
    const ModelSheet& s;
    PlayerCtr* ctr;
    GameObject* body;
    engine::MaterialPtr paint, trim;  // shared by the painted panels; the renderers take copies
    std::string plain;
    BusLook* look;

    engine::MeshRenderer* painted(const std::string& name, glm::vec3 pos, glm::vec3 scale, bool unnamedFirst = false) {
        auto* r = piece(body, name, MeshShape::Box, pos, scale,
                        unnamedFirst
                            ? std::vector<engine::MaterialPtr>{engine::MakeMaterial("", kTrim, plain)}
                            : std::vector<engine::MaterialPtr>{engine::MakeMaterial(paint->name, paint->color, plain),
                                                               engine::MakeMaterial("", kTrim, plain)},
                        kOutsideLayer);
        ctr->carbodymr.emplace_back(r);
        return r;
    }
    engine::MeshRenderer* glass(const std::string& name, glm::vec3 pos, glm::vec3 scale) {
        return piece(body, name, MeshShape::Box, pos, scale, {engine::MakeMaterial("glass", kGlass)}, kOutsideLayer);
    }
};

void buildPanels(Shell& sh) {
    const ModelSheet& s = sh.s;
    const float belt = beltLine(s);
    const float roofH = s.style == Style::Coach ? 0.32f : 0.25f;
    const float top = s.height - roofH;
    const float L = s.length, W = s.width;
    // The lower body up to the windows, and the roof; the body material first, so that it is
    // what shows, and an unnamed one that takes the trim colour with the paint.
    // The lower body is a closed box: the seats and the riders' legs inside it are not drawn
    // for views from outside.
    sh.painted("carbodymr_0", {0, (kClearance + belt) / 2, 0}, {W, belt - kClearance, L})->hidesInside = true;
    sh.painted("carbodymr_1", {0, top + roofH / 2, 0}, {W * 0.98f, roofH, L * 0.99f});
    // The window band: glass all round, the pillars between the windows in the body colour.
    sh.glass("windowBand", {0, (belt + top) / 2, -0.05f}, {W * 0.97f, top - belt, L * 0.96f});
    const float pane = s.style == Style::Coach ? 1.5f : s.style == Style::CityBus ? 1.3f : 1.1f;
    const float from = -L / 2 + 0.4f, to = L / 2 - (s.style == Style::Van ? 1.5f : 0.9f);
    int k = 0;
    for (float z = from; z <= to; z += pane)
        for (int side = -1; side <= 1; side += 2)
            sh.painted(fmt::format("pillar_{}", k++), {side * (W / 2 - 0.005f), (belt + top) / 2, z},
                       {0.03f, top - belt, 0.28f});
    // Front and back: the windscreen and the rear window, framed in the trim.
    const float screenBottom = s.style == Style::Van ? belt : s.floor + 0.45f;
    GameObject* screen =
        sh.glass("windscreen", {0, (screenBottom + top) / 2, L / 2 - 0.02f}, {W * 0.92f, top - screenBottom, 0.06f})
            ->gameObject();
    if (s.style == Style::Coach) screen->transform.localEulerAngles = {-6.0f, 0.0f, 0.0f};
    sh.glass("rearWindow", {0, (belt + 0.3f + top) / 2, -L / 2 + 0.02f}, {W * 0.8f, top - belt - 0.3f, 0.05f});
    sh.painted("frontPanel", {0, (kClearance + screenBottom) / 2, L / 2 - 0.01f},
               {W * 0.99f, screenBottom - kClearance, 0.04f});
    if (s.style == Style::Van) {
        // The short bonnet of a van-built bus.
        sh.painted("bonnet", {0, belt - 0.1f, L / 2 - 0.45f}, {W * 0.96f, 0.2f, 0.9f});
    }
    // Bumpers, the skirt and the roof's air conditioning in the trim colour.
    sh.painted("bumperFront", {0, kClearance + 0.2f, L / 2 + 0.05f}, {W * 1.01f, 0.35f, 0.12f}, true);
    sh.painted("bumperRear", {0, kClearance + 0.2f, -L / 2 - 0.05f}, {W * 1.01f, 0.35f, 0.12f}, true);
    sh.painted("skirt", {0, kClearance + 0.06f, 0}, {W * 1.01f, 0.12f, L * 0.995f}, true);
    if (s.style == Style::CityBus || s.style == Style::Coach)
        sh.painted("roofUnit", {0, s.height + 0.15f, -L * 0.1f}, {W * 0.7f, 0.3f, std::min(3.0f, L * 0.25f)}, true);
    if (s.style == Style::Coach) {
        // The hold's hatch seams between the axles on both sides.
        const float a = rearAxle(s) + 0.9f, b = frontAxle(s) - 0.9f;
        for (int side = -1; side <= 1; side += 2)
            for (int h = 0; h <= 3; ++h)
                piece(sh.body, fmt::format("holdSeam_{}_{}", side < 0 ? 0 : 1, h), MeshShape::Box,
                      {side * (W / 2 + 0.005f), (kClearance + s.floor) / 2 + 0.05f, a + (b - a) * h / 3.0f},
                      {0.02f, s.floor - kClearance - 0.15f, 0.04f}, {engine::MakeMaterial("seam", kDark)},
                      kOutsideLayer);
    }
    // The route sign over the windscreen and the lamps.
    // The destination sign: its face is a text texture of the route's terminal (BusLook sets it).
    auto* sign = piece(sh.body, "routeSign", MeshShape::Box, {0, top - 0.18f, L / 2 + 0.01f}, {W * 0.7f, 0.28f, 0.04f},
                       {lamp("route_sign", {1.0f, 0.55f, 0.1f, 1.0f})}, kOutsideLayer);
    sh.look->sign = sign;
    for (int side = -1; side <= 1; side += 2) {
        const float x = side * (W / 2 - 0.3f);
        piece(sh.body, side < 0 ? "headLightL" : "headLightR", MeshShape::Box, {x, kClearance + 0.5f, L / 2 + 0.03f},
              {0.35f, 0.18f, 0.04f}, {lamp("head_light", {1.0f, 0.98f, 0.85f, 1.0f})}, kOutsideLayer);
        piece(sh.body, side < 0 ? "tailLightL" : "tailLightR", MeshShape::Box, {x, kClearance + 0.7f, -L / 2 - 0.03f},
              {0.22f, 0.4f, 0.04f}, {lamp("tail_light", {0.9f, 0.1f, 0.1f, 1.0f})}, kOutsideLayer);
        // Mirrors on their arms at the front corners, seen from the driver's seat too.
        piece(sh.body, side < 0 ? "mirrorL" : "mirrorR", MeshShape::Box,
              {side * (W / 2 + 0.28f), top - 0.5f, L / 2 - 0.1f}, {0.08f, 0.45f, 0.22f},
              {engine::MakeMaterial("mirror", kDark)});
        piece(sh.body, side < 0 ? "mirrorArmL" : "mirrorArmR", MeshShape::Box,
              {side * (W / 2 + 0.14f), top - 0.35f, L / 2 - 0.1f}, {0.28f, 0.04f, 0.04f},
              {engine::MakeMaterial("mirror", kDark)});
        // The brake lamps under the tail lamps and the indicators at the four corners, dark
        // until BusLook lights them.
        auto* brake =
            piece(sh.body, side < 0 ? "brakeLightL" : "brakeLightR", MeshShape::Box,
                  {x, kClearance + 0.35f, -L / 2 - 0.035f}, {0.22f, 0.2f, 0.04f}, {sh.look->brakeOff}, kOutsideLayer);
        sh.look->brakeLamps.emplace_back(brake);
        auto& blinkers = side < 0 ? sh.look->leftIndicators : sh.look->rightIndicators;
        for (int end = -1; end <= 1; end += 2) {
            const float ix = side * (W / 2 - 0.1f);
            const float iy = end > 0 ? kClearance + 0.5f : kClearance + 1.0f;
            auto* ind =
                piece(sh.body, fmt::format("indicator{}{}", end > 0 ? 'F' : 'R', side < 0 ? 'L' : 'R'), MeshShape::Box,
                      {ix, iy, end * (L / 2 + 0.035f)}, {0.16f, 0.12f, 0.04f}, {sh.look->indicatorOff}, kOutsideLayer);
            blinkers.emplace_back(ind);
        }
        // A side repeater over the front wheel.
        auto* rep = piece(sh.body, side < 0 ? "indicatorSideL" : "indicatorSideR", MeshShape::Box,
                          {side * (W / 2 + 0.01f), kClearance + 0.75f, frontAxle(s) + 0.6f}, {0.02f, 0.08f, 0.18f},
                          {sh.look->indicatorOff}, kOutsideLayer);
        blinkers.emplace_back(rep);
    }
}

void buildWheels(Shell& sh) {
    const ModelSheet& s = sh.s;
    const float x = s.width / 2 - 0.15f;
    for (int w = 0; w < 4; ++w) {
        // The hub the vehicle package turns and spins; the tyre lies across it.
        GameObject* hub = node(sh.body->parent(), fmt::format("wheel_{}", w),
                               {(w % 2 == 0 ? -1.0f : 1.0f) * x, s.wheelRadius, w < 2 ? frontAxle(s) : rearAxle(s)});
        GameObject* tyre =
            piece(hub, "tyre", MeshShape::Cylinder, glm::vec3(0.0f),
                  {2 * s.wheelRadius, w < 2 ? 0.3f : 0.42f, 2 * s.wheelRadius}, {engine::MakeMaterial("tyre", kTyre)})
                ->gameObject();
        tyre->transform.localEulerAngles = {0.0f, 0.0f, 90.0f};
        GameObject* rim = piece(hub, "rim", MeshShape::Cylinder, glm::vec3(0.0f),
                                {1.2f * s.wheelRadius, w < 2 ? 0.32f : 0.44f, 1.2f * s.wheelRadius},
                                {engine::MakeMaterial("wheel_rim", kRim)})
                              ->gameObject();
        rim->transform.localEulerAngles = {0.0f, 0.0f, 90.0f};
        // The arch over the tyre.
        piece(sh.body, fmt::format("wheelArch_{}", w), MeshShape::Box,
              {(w % 2 == 0 ? -1.0f : 1.0f) * (s.width / 2 + 0.003f), kClearance + 0.25f,
               w < 2 ? frontAxle(s) : rearAxle(s)},
              {0.02f, 0.5f, 2.2f * s.wheelRadius + 0.2f}, {engine::MakeMaterial("arch", kDark)}, kOutsideLayer);
    }
}

// The plates front and back with the bus's identification text, and the company's logo and name
// on both sides.
void buildIdentity(Shell& sh) {
    const ModelSheet& s = sh.s;
    const float plateY = kClearance + 0.3f;
    for (int i = 0; i < 2; ++i) {
        const float end = (i == 0 ? 1.0f : -1.0f) * (s.length / 2 + 0.12f);
        piece(sh.body, fmt::format("plate_{}", i), MeshShape::Box, {0, plateY, end}, {0.46f, 0.15f, 0.02f},
              {engine::MakeMaterial("plate", {0.15f, 0.3f, 0.8f, 1.0f})}, kOutsideLayer);
        GameObject* id = node(sh.body, fmt::format("carID_{}", i), {0, plateY, end + (i == 0 ? 0.02f : -0.02f)},
                              {0, i == 0 ? 0.0f : 180.0f, 0});
        id->rect = {0, 0, 1.2f, 0.3f};
        auto* t = id->AddComponent<engine::Text>();
        t->fontSize = 12;
        t->color = {1, 1, 1, 1};
        sh.ctr->carID.emplace_back(t);

        const float side = i == 0 ? 1.0f : -1.0f;
        const float y = (kClearance + beltLine(s)) / 2 + 0.1f;
        GameObject* logo = node(sh.body, fmt::format("cmpImg_{}", i),
                                {side * (s.width / 2 + 0.02f), y, s.length * 0.12f}, {0, side * 90.0f, 0});
        const float size = std::min(0.8f, beltLine(s) - kClearance - 0.2f);
        logo->rect = {0, 0, size, size};
        sh.ctr->cmpImg.emplace_back(logo->AddComponent<engine::Image>());

        GameObject* name = node(sh.body, fmt::format("cmpname_{}", i),
                                {side * (s.width / 2 + 0.02f), y, -s.length * 0.15f}, {0, side * 90.0f, 0});
        name->rect = {0, 0, std::min(3.0f, s.length * 0.35f), 0.5f};
        auto* nt = name->AddComponent<engine::Text>();
        nt->fontSize = 14;
        sh.ctr->cmpname.emplace_back(nt);
    }
}

// ---- the doors and the other moving parts -----------------------------------------------------

BusPartMotion* moving(GameObject* part, engine::Animator* source, glm::vec3 openPos, glm::vec3 openEuler,
                      float seconds) {
    auto* m = part->AddComponent<BusPartMotion>();
    m->source = source;
    m->closedPosition = part->transform.localPosition;
    m->closedEuler = part->transform.localEulerAngles;
    m->openPosition = openPos;
    m->openEuler = openEuler;
    m->seconds = seconds;
    return m;
}

// A passenger door on the right side at `z`, `wide` metres: two leaves that fold out on a city bus
// or a coach, one leaf that slides back on the smaller buses.
GameObject* buildDoor(Shell& sh, const std::string& name, float z, float wide, engine::Animator* source) {
    const ModelSheet& s = sh.s;
    const float top = s.height - (s.style == Style::Coach ? 0.35f : 0.3f);
    const float bottom = kClearance + 0.05f;
    const float x = s.width / 2 + 0.02f;
    GameObject* door = node(sh.body, name, {x, 0, z});
    const int leaves = s.style == Style::CityBus || s.style == Style::Coach ? 2 : 1;
    const float leafW = wide / static_cast<float>(leaves);
    for (int i = 0; i < leaves; ++i) {
        const float hingeZ = leaves == 2 ? (i == 0 ? wide / 2 : -wide / 2) : 0.0f;
        GameObject* hinge = node(door, fmt::format("{}_leaf_{}", name, i), {0, 0, hingeZ});
        const float toward = leaves == 2 ? (i == 0 ? -1.0f : 1.0f) : 0.0f;
        piece(hinge, "pane", MeshShape::Box, {0, (bottom + top) / 2, toward * leafW / 2},
              {0.04f, top - bottom, leafW - 0.04f}, {engine::MakeMaterial("glass", kGlass)}, kOutsideLayer);
        piece(hinge, "frame", MeshShape::Box, {0.01f, bottom + 0.4f, toward * leafW / 2}, {0.05f, 0.8f, leafW - 0.02f},
              {engine::MakeMaterial("door_frame", kDark)}, kOutsideLayer);
        if (leaves == 2)
            moving(hinge, source, hinge->transform.localPosition, {0, toward * 85.0f, 0}, 1.0f);
        else
            moving(hinge, source, {0.12f, 0, -wide - 0.1f}, glm::vec3(0.0f), 1.2f);
    }
    return door;
}

// The four dashboard toggles: 0 the wipers, 1 the roof hatch, 2 the front door, 3 the middle door
// (or, on a bus with one door, the rear door of a minibus and the luggage hold of the coach).
void buildToggles(GameObject* bus, Shell& sh, PlayerCtr* ctr) {
    const ModelSheet& s = sh.s;
    GameObject* anis = node(bus, "car_anis", glm::vec3(0.0f));
    std::vector<engine::Animator*> a;
    for (int i = 0; i < 4; ++i) {
        auto* anim = node(anis, fmt::format("car_anis_{}", i), glm::vec3(0.0f))->AddComponent<engine::Animator>();
        anim->Play("close");
        ctr->car_anis.emplace_back(anim);
        a.push_back(anim);
    }
    // The dashboard's door lamps follow the front and the rear door's toggles.
    sh.look->doorToggles = {a[2], a[3]};
    const float top = s.height - (s.style == Style::Coach ? 0.32f : 0.25f);
    const float screenBottom = s.style == Style::Van ? beltLine(s) : s.floor + 0.45f;
    // Wipers: two arms at the foot of the windscreen, sweeping while on.
    for (int side = -1; side <= 1; side += 2) {
        GameObject* pivot = node(sh.body, side < 0 ? "wiperL" : "wiperR",
                                 {side * s.width * 0.25f, screenBottom + 0.05f, s.length / 2 + 0.03f});
        piece(pivot, "blade", MeshShape::Box, {0, (top - screenBottom) * 0.35f, 0},
              {0.03f, (top - screenBottom) * 0.7f, 0.03f}, {engine::MakeMaterial("wiper_blade", kDark)}, kOutsideLayer);
        pivot->transform.localEulerAngles = {0, 0, -70.0f};
        BusPartMotion* m = moving(pivot, a[0], pivot->transform.localPosition, {0, 0, 10.0f}, 0.4f);
        m->sweep = true;
    }
    // The roof hatch tilts up at its front edge.
    GameObject* hatch = node(sh.body, "roofHatch", {0, s.height + 0.01f, s.length * 0.2f});
    piece(hatch, "lid", MeshShape::Box, {0, 0.02f, -0.4f}, {0.9f, 0.05f, 0.8f}, {engine::MakeMaterial("hatch", kDark)},
          kOutsideLayer);
    moving(hatch, a[1], hatch->transform.localPosition, {25.0f, 0, 0}, 1.5f);

    buildDoor(sh, "door_2", frontDoorZ(s), s.style == Style::Van ? 1.1f : 1.2f, a[2]);
    if (s.middleDoor) {
        buildDoor(sh, "door_3", middleDoorZ(s), s.style == Style::Coach ? 0.9f : 1.3f, a[3]);
    } else if (s.style == Style::Coach) {
        // The luggage hold's hatch lifts up on its top edge.
        GameObject* hold = node(sh.body, "door_3", {s.width / 2 + 0.02f, s.floor - 0.05f, 0.0f});
        piece(hold, "hatch", MeshShape::Box, {0, -(s.floor - kClearance) / 2 + 0.05f, 0},
              {0.04f, s.floor - kClearance - 0.1f, 2.0f}, {engine::MakeMaterial("hold_hatch", kTrim)}, kOutsideLayer);
        moving(hold, a[3], hold->transform.localPosition, {0, 0, 80.0f}, 1.5f);
    } else {
        // The rear door swings up on its top hinge.
        GameObject* rear = node(sh.body, "door_3", {0, top - 0.1f, -s.length / 2 - 0.04f});
        piece(rear, "pane", MeshShape::Box, {0, -(top - 0.1f - beltLine(s)) / 2, 0},
              {s.width * 0.6f, top - 0.1f - beltLine(s), 0.04f}, {engine::MakeMaterial("glass", kGlass)},
              kOutsideLayer);
        moving(rear, a[3], rear->transform.localPosition, {75.0f, 0, 0}, 1.5f);
    }
}

// The co-driver's seat behind the front door and the co-driver: its parent node walks it out of
// the door ("copilotout") and back in ("copilotin"); buses 3 and 4 have someone sitting there.
void buildCoDriver(GameObject* root, const ModelSheet& s, PlayerCtr* ctr, int bus) {
    const glm::vec3 seat{s.width / 2 - 0.45f, s.floor, frontDoorZ(s) - 1.0f};
    GameObject* walk = node(root, "copilotWalk", seat);
    auto* doorWalk = walk->AddComponent<engine::Animator>();
    doorWalk->Play("copilotin");
    BusPartMotion* m = moving(walk, doorWalk, {s.width / 2 + 0.9f, 0.0f, frontDoorZ(s)}, {0, 90.0f, 0}, 2.0f);
    m->openState = "copilotout";
    GameObject* figure = s.coDriver ? BuildPassengerFigure(walk, "copilot", {0.15f, 0.35f, 0.25f, 1.0f}, "Sitting")
                                    : walk->CreateChild("copilot");
    if (!figure->GetComponent<engine::Animator>()) figure->AddComponent<engine::Animator>()->Play("Sitting");
    ctr->copilot = figure->GetComponent<engine::Animator>();
    (void)bus;
}

// ---- the driver's cab ----------------------------------------------------------------------

CabShape cabShape(const ModelSheet& s, const vehicle::BusModel& m) {
    CabShape c;
    c.eyes = m.cabPoint;
    c.width = s.width;
    c.screenTop = s.height - (s.style == Style::Coach ? 0.32f : 0.25f);
    c.screenBottom = s.style == Style::Van ? beltLine(s) : s.floor + 0.45f;
    c.screenZ = s.length / 2 - (s.style == Style::Van ? 0.9f : 0.08f);
    c.beltLine = beltLine(s);
    c.splitScreen = s.style == Style::CityBus || s.style == Style::Coach;
    return c;
}

}  // namespace

// ---- moving parts and figures -----------------------------------------------------------------

// How the needles turn: a positive turn about a dial's axis runs anticlockwise as the driver sees
// it, so a rising reading turns the needle the other way.
constexpr float kNeedleTurn = 1.0f;

std::string BusLook::CurrentTerminal() {
    const LevelTable* table = GameTempDate.curUseLvinfo;
    const int row = GameTempDate.curUseLvIndex;
    if (!table || row < 0 || row >= static_cast<int>(table->size()) || (*table)[static_cast<size_t>(row)].size() < 2)
        return {};
    return (*table)[static_cast<size_t>(row)][1];
}

void BusLook::LateUpdate() {
    auto* v = gameObject()->GetComponent<vehicle::VehicleController>();
    auto show = [](std::vector<engine::Handle<engine::MeshRenderer>>& lamps, bool lit, const engine::MaterialPtr& on,
                   const engine::MaterialPtr& off) {
        // Only a change swaps materials, so the lamps stay in their batches between changes.
        for (auto& r : lamps)
            if (r && !r->materials.empty() && (r->materials[0] == on) != lit) r->materials[0] = lit ? on : off;
    };
    braking = v && (v->brakeInput > 0.05f || v->handbrakeInput > 0.5f);
    const bool blink = v && v->indicatorLampOn();
    const auto mode = v ? v->indicator : vehicle::IndicatorMode::Off;
    leftLit = blink && (mode == vehicle::IndicatorMode::Left || mode == vehicle::IndicatorMode::Hazard);
    rightLit = blink && (mode == vehicle::IndicatorMode::Right || mode == vehicle::IndicatorMode::Hazard);
    show(brakeLamps, braking, brakeOn, brakeOff);
    show(leftIndicators, leftLit, indicatorOn, indicatorOff);
    show(rightIndicators, rightLit, indicatorOn, indicatorOff);
    for (size_t i = 0; i < doorLamps.size() && i < doorToggles.size(); ++i) {
        std::vector<engine::Handle<engine::MeshRenderer>> one{doorLamps[i]};
        show(one, doorToggles[i] && doorToggles[i]->currentState == "open", doorOn, doorOff);
    }
    for (SignalLamp& s : signalLamps) {
        std::vector<engine::Handle<engine::MeshRenderer>> one{s.lamp};
        show(one, blink && s.state && s.state->currentState == "lightChange", s.on, s.off);
    }
    for (WarningLamp& w : warningLamps)
        if (w.icon && w.lamp && !w.lamp->materials.empty() && w.lamp->materials[0]->color != w.icon->color)
            w.lamp->materials[0]->color = w.icon->color;

    speedDegrees = v ? speedSweep * std::clamp(v->speed / std::max(dialTopSpeed, 1.0f), 0.0f, 1.0f) : 0.0f;
    fuelDegrees = v ? fuelSweep * std::clamp(v->fuelTank / std::max(v->fuelTankCapacity, 1.0f), 0.0f, 1.0f) : fuelSweep;
    if (speedNeedle)
        speedNeedle->transform.localEulerAngles = {0.0f, 0.0f, kNeedleTurn * (speedSweep / 2 - speedDegrees)};
    if (fuelNeedle) fuelNeedle->transform.localEulerAngles = {0.0f, 0.0f, kNeedleTurn * (fuelSweep / 2 - fuelDegrees)};

    const std::string want = destination.empty() ? CurrentTerminal() : destination;
    if (sign && want != shownDestination && !sign->materials.empty()) {
        sign->materials[0]->texture = want.empty() ? std::string() : SignTexture(want);
        shownDestination = want;
    }
}

void BusPartMotion::Update() {
    const bool open = source && source->currentState == openState;
    const float dt = engine::Time::deltaTime;
    const float rate = seconds > 0.0f ? dt / seconds : 1.0f;
    openness = std::clamp(openness + (open ? rate : -rate), 0.0f, 1.0f);
    float f = openness;
    if (sweep && open) {
        // To and fro across the screen while the wipers run.
        const float phase = source ? source->stateTime / std::max(sweepPeriod, 0.1f) : 0.0f;
        f = 0.5f - 0.5f * std::cos(phase * 2.0f * 3.14159265f);
    }
    transform().localPosition = glm::mix(closedPosition, openPosition, f);
    transform().localEulerAngles = glm::mix(closedEuler, openEuler, f);
}

void FigurePose::Pose(const std::string& state, float t) {
    auto pitch = [](engine::Handle<GameObject>& g, float deg) {
        if (g) g->transform.localEulerAngles = {deg, 0.0f, 0.0f};
    };
    float hip = kStandingHip, legSwing = 0.0f, knee = 0.0f, thigh = 0.0f, arm = 0.0f;
    if (state == "Walk") {
        const float s = std::sin(t * 2.0f * 3.14159265f * 1.6f);
        legSwing = 28.0f * s;
        arm = -22.0f * s;
        knee = 12.0f + 12.0f * std::abs(s);
    } else if (state == "Sitting") {
        hip = kSeatHeight;
        thigh = -90.0f;
        knee = 90.0f;
        arm = -25.0f;
    } else {
        // Standing: "Idle" at the stop and "stand_iedl" on the pavement, a slight sway.
        arm = 3.0f * std::sin(t * 1.3f);
    }
    if (pelvis) pelvis->transform.localPosition.y = hip;
    pitch(hipL, thigh + legSwing);
    pitch(hipR, thigh - legSwing);
    pitch(kneeL, knee);
    pitch(kneeR, knee);
    pitch(armL, arm);
    pitch(armR, -arm + (state == "Sitting" ? -50.0f : 0.0f));
}

void FigurePose::Update() {
    engine::Animator* a = animator.get();
    if (!a) return;
    // A seated passenger keeps still: posed once when it sits down.
    if (a->currentState == "Sitting" && posed_ == "Sitting") return;
    if ((a->currentState == "Sitting") != (posed_ == "Sitting")) {
        // Seated, it is under a roof whose shadow it sits in (it casts none of its own) and which
        // hides it from the map.
        const bool seated = a->currentState == "Sitting";
        for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            r->castShadows = !seated;
            r->gameObject()->layer = seated ? kBusInsideLayer : 0;
        }
    }
    Pose(a->currentState, a->stateTime);
    posed_ = a->currentState;
}

namespace {

struct Figure {
    float height, girth;
    glm::vec4 skin, hair, trousers;
    bool longHair, bag, shirtUnder;
};

Figure figureFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    auto pick = [&h](uint32_t n) {
        h = h * 1103515245u + 12345u;
        return (h >> 16) % n;
    };
    static const float heights[] = {0.9f, 0.96f, 1.0f, 1.04f, 1.08f};
    static const float girths[] = {0.88f, 1.0f, 1.0f, 1.15f, 1.3f};
    static const glm::vec4 skins[] = {
        {0.95f, 0.8f, 0.65f, 1}, {0.87f, 0.7f, 0.55f, 1}, {0.76f, 0.58f, 0.42f, 1}, {0.98f, 0.86f, 0.74f, 1}};
    static const glm::vec4 hairs[] = {
        {0.06f, 0.05f, 0.05f, 1}, {0.1f, 0.08f, 0.06f, 1}, {0.6f, 0.6f, 0.62f, 1}, {0.3f, 0.18f, 0.1f, 1}};
    static const glm::vec4 trousers[] = {{0.2f, 0.22f, 0.3f, 1},
                                         {0.1f, 0.1f, 0.12f, 1},
                                         {0.6f, 0.55f, 0.4f, 1},
                                         {0.45f, 0.46f, 0.5f, 1},
                                         {0.25f, 0.35f, 0.6f, 1}};
    Figure f;
    f.height = heights[pick(5)];
    f.girth = girths[pick(5)];
    f.skin = skins[pick(4)];
    f.hair = hairs[pick(4)];
    f.trousers = trousers[pick(5)];
    f.longHair = pick(3) == 0;
    f.bag = pick(4) == 0;
    f.shirtUnder = pick(2) == 0;
    return f;
}

}  // namespace

GameObject* BuildPassengerFigure(GameObject* parent, const std::string& name, glm::vec4 coat,
                                 const std::string& state) {
    if (!parent) return nullptr;
    GameObject* g = parent->CreateChild(name);
    auto* pose = g->AddComponent<FigurePose>();
    // Each figure's build, skin, hair and trousers come from its name, so the same passenger
    // looks the same every run: tall or short, slim or stout, in one of a few sets of clothes.
    const Figure look = figureFor(name);
    g->transform.localScale = {look.height * look.girth, look.height, look.height * std::sqrt(look.girth)};
    GameObject* pelvis = node(g, "pelvis", {0.0f, FigurePose::kStandingHip, 0.0f});
    pose->pelvis = pelvis;
    const auto coatM = engine::MakeMaterial("passenger", coat);
    const auto skinM = engine::MakeMaterial("passenger_skin", look.skin);
    const auto legM = engine::MakeMaterial("passenger_legs", look.trousers);
    piece(pelvis, "body", MeshShape::Box, {0.0f, 0.3f, 0.0f}, {0.42f, 0.62f, 0.24f}, {coatM});
    piece(pelvis, "collar", MeshShape::Box, {0.0f, 0.6f, 0.0f}, {0.2f, 0.06f, 0.16f}, {look.shirtUnder ? legM : coatM});
    piece(pelvis, "head", MeshShape::Sphere, {0.0f, 0.78f, 0.0f}, glm::vec3(0.24f), {skinM});
    piece(pelvis, "hair", MeshShape::Sphere, {0.0f, 0.83f, -0.025f}, {0.25f, look.longHair ? 0.24f : 0.17f, 0.25f},
          {engine::MakeMaterial("passenger_hair", look.hair)});
    if (look.longHair)
        piece(pelvis, "hairBack", MeshShape::Box, {0.0f, 0.7f, -0.09f}, {0.22f, 0.22f, 0.07f},
              {engine::MakeMaterial("passenger_hair", look.hair)});
    if (look.bag)
        piece(pelvis, "shoulderBag", MeshShape::Box, {0.24f, 0.12f, 0.02f}, {0.07f, 0.26f, 0.2f},
              {engine::MakeMaterial("passenger_bag", kBag)});
    for (int side = -1; side <= 1; side += 2) {
        GameObject* hip = node(pelvis, side < 0 ? "hipL" : "hipR", {side * 0.11f, 0.0f, 0.0f});
        piece(hip, "thigh", MeshShape::Box, {0.0f, -0.22f, 0.0f}, {0.15f, 0.45f, 0.16f}, {legM});
        GameObject* knee = node(hip, side < 0 ? "kneeL" : "kneeR", {0.0f, -0.45f, 0.0f});
        piece(knee, "shin", MeshShape::Box, {0.0f, -0.21f, 0.0f}, {0.13f, 0.42f, 0.14f}, {legM});
        piece(knee, "shoe", MeshShape::Box, {0.0f, -0.42f, 0.05f}, {0.13f, 0.06f, 0.24f},
              {engine::MakeMaterial("shoe", kDark)});
        GameObject* arm = node(pelvis, side < 0 ? "armL" : "armR", {side * 0.27f, 0.56f, 0.0f});
        piece(arm, "sleeve", MeshShape::Box, {0.0f, -0.27f, 0.0f}, {0.11f, 0.56f, 0.12f}, {coatM});
        (side < 0 ? pose->hipL : pose->hipR) = hip;
        (side < 0 ? pose->kneeL : pose->kneeR) = knee;
        (side < 0 ? pose->armL : pose->armR) = arm;
    }
    auto* anim = g->AddComponent<engine::Animator>();
    anim->Play(state);
    pose->animator = anim;
    pose->Pose(state, 0.0f);
    return g;
}

// ---- the models -------------------------------------------------------------------------------

vehicle::BusModel BusHandling(int bus) {
    const ModelSheet& s = sheetOf(bus);
    vehicle::BusModel m;
    m.name = fmt::format("Cars_{}", bus >= 0 && bus < kBusCount ? bus : 0);
    m.mass = s.mass;
    m.length = s.length;
    m.width = s.width;
    m.height = s.height;
    m.wheelbase = frontAxle(s) - rearAxle(s);
    m.track = s.width - 0.3f;
    m.wheelRadius = s.wheelRadius;
    m.rearAxle = rearAxle(s);
    m.topSpeed = s.topSpeed;
    m.maxEngineForce = s.engineForce;
    m.enginePower = s.enginePower;
    m.brakeForce = kBrakeShare * s.mass;
    m.fuelTankCapacity = s.fuelTank;
    m.hasCab = true;
    // The driver sits on the left behind the windscreen, eyes a little over a metre above the
    // floor (higher in the coach's raised cab).
    const float eyes = (s.style == Style::Coach ? s.floor - 0.1f : std::max(s.floor, 0.55f)) + 1.25f;
    m.cabPoint = {-s.width / 2 + 0.6f, eyes, s.length / 2 - (s.style == Style::Van ? 1.6f : 0.85f)};
    return m;
}

int BusModelIndex(const GameObject* bus) {
    const BusModelTag* tag = bus ? bus->GetComponent<BusModelTag>() : nullptr;
    return tag && tag->bus >= 0 && tag->bus < kBusCount ? tag->bus : -1;
}

GameObject* BuildBusModel(int bus, GameObject* parent) {
    if (bus < 0 || bus >= kBusCount || !parent) return nullptr;
    const ModelSheet& s = kSheets[bus];
    const std::string bodyName = PlayerCtr::BodyMaterialName(bus);
    const glm::vec4 own = BusPalette::OwnColors()[static_cast<size_t>(bus)];
    // Skin k of bus b is the picture "skin_" + (k + 13 b), the same the garage grid shows; skin 0
    // is the plain body, pale so that the body colour shows through.
    const std::string plain = fmt::format("skin_{}", PlayerCtr::kPaintChoices * bus);

    GameObject* root = parent->CreateChild(fmt::format("Cars_{}", bus));
    root->SetActive(false);  // shown by the bus holder when chosen
    // Facing the showroom camera half sideways, so the side with the company name is seen.
    root->transform.localEulerAngles = {0.0f, 215.0f, 0.0f};
    root->AddComponent<BusModelTag>()->bus = bus;
    auto* ctr = root->AddComponent<PlayerCtr>();
    ctr->defColor = kTrim;
    ctr->busSkin.push_back(plain);
    for (int k = 1; k < PlayerCtr::kPaintChoices; ++k)
        ctr->busSkin.push_back(fmt::format("skin_{}", k + PlayerCtr::kPaintChoices * bus));

    GameObject* body = root->CreateChild("carBody");
    ctr->carBody = body;
    // The visible body hangs on "bodyLean", which the driving bus tilts in bends and under the
    // brakes; the wheels and the collider stay on "carBody".
    GameObject* lean = body->CreateChild("bodyLean");
    auto* look = root->AddComponent<BusLook>();
    look->brakeOff = engine::MakeMaterial("brake_light", kBrakeOff);
    look->brakeOn = lamp("brake_light", kBrakeOn);
    look->indicatorOff = engine::MakeMaterial("indicator", kAmberOff);
    look->indicatorOn = lamp("indicator", kAmberOn);
    look->doorOff = engine::MakeMaterial("door_lamp", {0.15f, 0.25f, 0.15f, 1.0f});
    look->doorOn = lamp("door_lamp", {0.2f, 1.0f, 0.3f, 1.0f});
    look->dialTopSpeed = s.topSpeed > 100.0f ? 140.0f : 120.0f;
    Shell sh{s,     ctr, lean, engine::MakeMaterial(bodyName, own, plain), engine::MakeMaterial("", kTrim, plain),
             plain, look};
    buildPanels(sh);
    buildWheels(sh);
    buildIdentity(sh);
    buildToggles(root, sh, ctr);
    buildCoDriver(root, s, ctr, bus);

    GameObject* sound = root->CreateChild("soundplay");
    ctr->soundplay = sound->AddComponent<engine::AudioSource>();

    // The rigid body stands still in the showroom; driving lets it go.
    auto* rigidbody = root->AddComponent<engine::Rigidbody>();
    rigidbody->mass = s.mass;
    rigidbody->isKinematic = true;
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->size = {s.width, s.height, s.length};
    box->center = {0.0f, s.height / 2, 0.0f};
    ctr->trig = root;
    return root;
}

bool AddBusInterior(GameObject* bus, PlayerCtr* ctr) {
    const int index = BusModelIndex(bus);
    if (index < 0 || !ctr) return false;
    if (ctr->Seats) return true;
    const ModelSheet& s = kSheets[index];
    const float W = s.width;

    GameObject* inside = node(bus, "interior", glm::vec3(0.0f));
    piece(inside, "floor", MeshShape::Box, {0, s.floor - 0.03f, 0}, {W - 0.1f, 0.06f, s.length - 0.2f},
          {engine::MakeMaterial("floor", kFloor)});

    // Rows of seats from behind the front door to the back; two seats and the aisle on a narrow
    // bus, two and two on a wide one, with the middle door's space left free. Each row is a seat
    // group standing in the aisle, where a boarding passenger heads; its spots are the seats.
    const float pitch = s.style == Style::Coach ? kCoachPitch : kSeatPitch;
    const bool wide = W >= 2.35f;
    const std::vector<float> seatX =
        wide ? std::vector<float>{-W / 2 + 0.35f, -W / 2 + 0.8f, W / 2 - 0.8f, W / 2 - 0.35f}
             : std::vector<float>{-W / 2 + 0.35f, -W / 2 + 0.8f, W / 2 - 0.4f};
    const float aisleX = wide ? 0.0f : (seatX[1] + seatX[2]) / 2 - 0.05f;
    GameObject* seats = node(bus, "Seats", glm::vec3(0.0f));
    GameObject* frames = node(inside, "seatFrames", glm::vec3(0.0f));
    const glm::vec4 cushion = s.style == Style::Coach ? glm::vec4(0.55f, 0.15f, 0.15f, 1.0f) : kSeatBlue;
    std::vector<float> rowZ;
    for (float z = frontDoorZ(s) - 1.3f - (s.coDriver ? 0.6f : 0.0f); z > -s.length / 2 + 0.5f; z -= pitch)
        rowZ.push_back(z);
    // Beside the middle door, the two rows nearest to it keep only the seats across the aisle.
    size_t nearest = rowZ.size();
    if (s.middleDoor)
        for (size_t r = 0; r < rowZ.size(); ++r)
            if (nearest == rowZ.size() || std::abs(rowZ[r] - middleDoorZ(s)) < std::abs(rowZ[nearest] - middleDoorZ(s)))
                nearest = r;
    const size_t partner =
        nearest + 1 < rowZ.size() && (nearest == 0 || rowZ[nearest] > middleDoorZ(s)) ? nearest + 1 : nearest - 1;
    int row = 0;
    for (size_t r = 0; r < rowZ.size(); ++r) {
        const float z = rowZ[r];
        const bool byTheDoor = r == nearest || (nearest < rowZ.size() && r == partner);
        GameObject* group = node(seats, fmt::format("Seats_{}", row), {aisleX, s.floor, z});
        for (size_t j = 0; j < seatX.size(); ++j) {
            if (byTheDoor && seatX[j] > 0.0f) continue;
            node(group, fmt::format("seat_{}_{}", row, j), {seatX[j] - aisleX, 0.0f, 0.0f});
            piece(frames, fmt::format("cushion_{}_{}", row, j), MeshShape::Box,
                  {seatX[j], s.floor + FigurePose::kSeatHeight - 0.06f, z + 0.12f}, {0.42f, 0.1f, 0.42f},
                  {engine::MakeMaterial("seat", cushion)});
            piece(frames, fmt::format("seatBack_{}_{}", row, j), MeshShape::Box, {seatX[j], s.floor + 0.78f, z - 0.12f},
                  {0.42f, 0.62f, 0.08f}, {engine::MakeMaterial("seat", cushion)});
        }
        ++row;
    }
    ctr->Seats = seats;

    // The co-driver's folding seat: its cushion hangs down while the co-driver is out.
    GameObject* walk = bus->Find("copilotWalk");
    const glm::vec3 coSeat =
        walk ? walk->transform.localPosition : glm::vec3(W / 2 - 0.45f, s.floor, frontDoorZ(s) - 1.0f);
    GameObject* copilotSeats =
        node(bus, "copilotSeats", coSeat + glm::vec3(0, FigurePose::kSeatHeight - 0.05f, -0.2f), {270.0f, 0.0f, 0.0f});
    piece(copilotSeats, "cushion", MeshShape::Box, {0, 0.2f, 0}, {0.42f, 0.42f, 0.08f},
          {engine::MakeMaterial("seat", kSeatBlue)});
    ctr->copilotSeats = copilotSeats;

    // The boarding path: up to the front door from the kerb, up the steps, into the aisle; then
    // each passenger goes on to its row. Heading for the fourth point puts the luggage on the rack.
    GameObject* boarding = node(bus, "wait_peoplePath", glm::vec3(0.0f));
    const float dz = frontDoorZ(s);
    const glm::vec3 points[] = {{W / 2 + 1.4f, 0.0f, dz},
                                {W / 2 + 0.35f, 0.0f, dz},
                                {W / 2 - 0.45f, s.floor, dz},
                                {aisleX, s.floor, dz - 0.6f},
                                {aisleX, s.floor, dz - 1.3f}};
    for (int i = 0; i < 5; ++i) node(boarding, fmt::format("boardPoint_{}", i), points[i]);
    ctr->wait_peoplePath = boarding;

    // A bag on the rack over each row, shown when its passenger boards.
    GameObject* luggage = node(bus, "Luggages", glm::vec3(0.0f));
    const float rack = std::min(s.floor + 1.85f, s.height - 0.45f);
    for (int g = 0; g < row; ++g) {
        const float z = seats->child(g)->transform.localPosition.z;
        GameObject* bag = piece(luggage, fmt::format("Luggage_{}", g), MeshShape::Box,
                                {g % 2 == 0 ? -W / 2 + 0.4f : W / 2 - 0.4f, rack, z}, {0.5f, 0.3f, 0.35f},
                                {engine::MakeMaterial("luggage", kBag)})
                              ->gameObject();
        bag->SetActive(false);
    }
    ctr->Luggages = luggage;

    // What is inside lies in the roof's shadow and casts none of its own, and the map does not see it.
    for (GameObject* under : {inside, copilotSeats, luggage})
        for (engine::MeshRenderer* r : under->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            r->castShadows = false;
            r->gameObject()->layer = kBusInsideLayer;
        }

    // The driver's lamps and icons on the instrument binnacle, and the wiper icon.
    BuildCabLamps(bus, cabShape(s, BusHandling(index)), ctr, bus->GetComponent<BusLook>());

    if (!bus->Find("All Audio Sources"))
        node(bus, "All Audio Sources", glm::vec3(0.0f))->AddComponent<engine::AudioSource>()->clip = "sfx/engine";
    return true;
}

bool DressBusForDriving(GameObject* bus, PlayerCtr* ctr) {
    const int index = BusModelIndex(bus);
    if (index < 0 || !ctr) return false;
    AddBusInterior(bus, ctr);
    if (bus->GetComponent<vehicle::VehicleController>()) return true;
    const vehicle::BusModel m = BusHandling(index);

    engine::Rigidbody* body = bus->GetComponent<engine::Rigidbody>();
    if (!body) body = bus->AddComponent<engine::Rigidbody>();
    body->canSleep = false;
    // The body's box rides on the springs, clear of the road, on the node named "carBody" that
    // the toll barriers know; the showroom box reaching down to the road is put out of use.
    GameObject* shell = ctr->carBody ? ctr->carBody.get() : bus;
    if (shell != bus)
        if (auto* showroomBox = bus->GetComponent<engine::BoxCollider>()) showroomBox->setEnabled(false);
    if (!shell->GetComponent<engine::BoxCollider>()) {
        constexpr float kBoxBottom = 0.4f;
        auto* box = shell->AddComponent<engine::BoxCollider>();
        box->size = {m.width, m.height - kBoxBottom, m.length};
        box->center = {0.0f, kBoxBottom + (m.height - kBoxBottom) / 2.0f, 0.0f};
    }

    auto* v = bus->AddComponent<vehicle::VehicleController>();
    v->setEnabled(false);
    vehicle::ApplyModel(*v, m);
    if (GameObject* lean = shell->Find("bodyLean")) {
        v->leanBody = lean;
        v->leanPivot = {0.0f, m.wheelRadius + 0.15f, 0.0f};  // the roll centre, a little above the axles
    }
    // The model stands on its origin: each spring hangs a wheel radius above the road.
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int w = 0; w < 4; ++w) {
        vehicle::Wheel wheel;
        wheel.name = names[w];
        wheel.visual = shell->FindDeep(fmt::format("wheel_{}", w));
        wheel.radius = m.wheelRadius;
        wheel.suspensionDistance = m.suspensionDistance;
        const float x = (w % 2 == 0 ? -1.0f : 1.0f) * (m.track / 2.0f);
        const float z = w < 2 ? m.rearAxle + m.wheelbase : m.rearAxle;
        wheel.connection = {x, m.wheelRadius + m.suspensionDistance, z};
        wheel.steered = w < 2;
        wheel.driven = wheel.handbrake = w >= 2;
        v->wheels.push_back(wheel);
    }

    // The driver's place for the in-cab view: the eye point, and the cab in front of it, drawn only
    // in that view; the shell is drawn only in the others, so the driver sees the road through it.
    GameObject* cab = node(shell, "CabPoint", m.cabPoint);
    v->cabPoint = cab;
    v->steeringWheel = BuildCab(shell, cabShape(kSheets[index], m), bus->GetComponent<BusLook>());
    if (!bus->GetComponent<BusCheck>()) {
        auto* check = bus->AddComponent<BusCheck>();
        check->setEnabled(false);
        ctr->drivingParts.emplace_back(check);
    }
    return true;
}

}  // namespace content
