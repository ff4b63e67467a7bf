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
    float cabinFrom, cabinTo;  // z span of the glasshouse (the cab, for the lorry)
    float wheelRadius, wheelInset;
    float frontAxle, rearAxle;
    float lampHeight;  // head lamps above the sill; the tail lamps sit a touch higher
};

const Sheet& sheet(int kind) {
    static const Sheet sheets[kTrafficCarKinds] = {
        // name, length, width, bodyTop, roof, cabin from, to, wheel radius, inset, axles, lamps
        {"saloon", 4.6f, 1.8f, 0.95f, 1.45f, -1.3f, 0.9f, 0.32f, 0.2f, 1.45f, -1.4f, 0.4f},
        {"taxi", 4.7f, 1.8f, 0.95f, 1.45f, -1.3f, 0.9f, 0.32f, 0.2f, 1.5f, -1.4f, 0.4f},
        {"suv", 4.8f, 1.95f, 1.15f, 1.85f, -2.0f, 1.1f, 0.38f, 0.22f, 1.5f, -1.5f, 0.4f},
        {"lorry", 6.4f, 2.1f, 1.25f, 2.3f, 1.6f, 3.15f, 0.42f, 0.25f, 2.2f, -1.9f, 0.4f},
        {"citybus", 11.0f, 2.5f, 1.55f, 3.0f, -5.3f, 5.4f, 0.5f, 0.25f, 3.1f, -2.9f, 0.55f},
    };
    return sheets[kind];
}

// The colours a car of each kind may come in.
const std::vector<glm::vec4>& paintsOf(int kind) {
    static const std::vector<glm::vec4> paints[kTrafficCarKinds] = {
        // saloon
        {{0.75f, 0.1f, 0.1f, 1},
         {0.1f, 0.25f, 0.6f, 1},
         {0.85f, 0.85f, 0.85f, 1},
         {0.12f, 0.12f, 0.13f, 1},
         {0.55f, 0.55f, 0.58f, 1},
         {0.2f, 0.4f, 0.25f, 1}},
        // taxi
        {{0.95f, 0.75f, 0.1f, 1}, {0.15f, 0.55f, 0.3f, 1}, {0.2f, 0.45f, 0.8f, 1}, {0.8f, 0.3f, 0.1f, 1}},
        // suv
        {{0.15f, 0.15f, 0.17f, 1},
         {0.9f, 0.9f, 0.9f, 1},
         {0.4f, 0.15f, 0.1f, 1},
         {0.3f, 0.35f, 0.4f, 1},
         {0.1f, 0.3f, 0.5f, 1}},
        // lorry
        {{0.2f, 0.35f, 0.7f, 1}, {0.85f, 0.85f, 0.8f, 1}, {0.15f, 0.5f, 0.3f, 1}, {0.8f, 0.5f, 0.1f, 1}},
        // city bus
        {{0.1f, 0.55f, 0.35f, 1}, {0.15f, 0.4f, 0.75f, 1}, {0.8f, 0.2f, 0.15f, 1}},
    };
    return paints[kind];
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

// One car as it is built: its figures, the materials every car shares, its own paint, and the
// look that drives its lamps, wheels and paint on the road.
struct Car {
    const Sheet& s;
    const Kit& k;
    GameObject* root;
    GameObject* body;
    traffic::TrafficCarLook* look;
    MaterialPtr paint;
    float bottom;  // the body's sill: a little under the hubs, so the lower half of each wheel shows

    float cabinMid() const { return (s.cabinFrom + s.cabinTo) / 2.0f; }
    float cabinLength() const { return s.cabinTo - s.cabinFrom; }
    engine::MeshRenderer* box(const std::string& name, glm::vec3 pos, glm::vec3 scale, const MaterialPtr& m) const {
        return part(body, name, MeshShape::Box, pos, scale, m);
    }
    // A panel in the car's paint, which the look deals afresh each time the car comes on the road.
    engine::MeshRenderer* painted(const std::string& name, glm::vec3 pos, glm::vec3 scale) const {
        auto* r = box(name, pos, scale, paint);
        look->paintParts.emplace_back(r);
        return r;
    }
    // A part on the body's surface (a lamp, a bumper): the body's shadow is its shadow too.
    engine::MeshRenderer* fitting(const std::string& name, glm::vec3 pos, glm::vec3 scale, const MaterialPtr& m) const {
        auto* r = box(name, pos, scale, m);
        r->castShadows = false;
        return r;
    }
    engine::MeshRenderer* glass(const std::string& name, glm::vec3 pos, glm::vec3 scale) const {
        return box(name, pos, scale, k.glass);
    }
    // The painted body from the sill to the waist, over `length` about `z`.
    void lowerBody(float z, float length) const {
        painted("lowerBody", {0, (bottom + s.bodyTop) / 2, z}, {s.width, s.bodyTop - bottom, length});
    }
    // The painted pillars between the windows: a pair "pillar_<i>_0" (left) and "_1" (right) at
    // each z, `x` out from the middle, `height` high about `y`.
    void pillars(const std::vector<float>& zs, float x, float y, float height, float thickness) const {
        for (size_t i = 0; i < zs.size(); ++i)
            for (int side = -1; side <= 1; side += 2)
                painted(fmt::format("pillar_{}_{}", i, side < 0 ? 0 : 1), {side * x, y, zs[i]},
                        {0.04f, height, thickness});
    }
};

// Saloon, taxi and SUV: a lower body, a glasshouse over the cabin with its door pillars, a roof
// (in the paint unless `roof` says otherwise). The windscreen comes with `windscreen`.
void carBody(const Car& c, const MaterialPtr& roof) {
    const Sheet& s = c.s;
    c.lowerBody(0, s.length);
    c.glass("glasshouse", {0, (s.bodyTop + s.roof) / 2 - 0.03f, c.cabinMid()},
            {s.width * 0.9f, s.roof - s.bodyTop - 0.06f, c.cabinLength()});
    auto* top =
        c.box("roof", {0, s.roof - 0.04f, c.cabinMid()}, {s.width * 0.9f, 0.08f, c.cabinLength() * 0.92f}, roof);
    if (roof == c.paint) c.look->paintParts.emplace_back(top);
    // Beside the front doors and the rear ones.
    const float half = c.cabinLength() * 0.5f;
    c.pillars({c.cabinMid() + 0.1f * half, c.cabinMid() - 0.5f * half}, s.width * 0.45f + 0.005f,
              (s.bodyTop + s.roof) / 2, s.roof - s.bodyTop - 0.06f, 0.12f);
}

void windscreen(const Car& c) {
    const Sheet& s = c.s;
    c.glass("windscreen", {0, (s.bodyTop + s.roof) / 2, s.cabinTo + 0.02f},
            {s.width * 0.85f, s.roof - s.bodyTop - 0.12f, 0.04f});
}

void saloon(const Car& c) {
    carBody(c, c.paint);
    windscreen(c);
}

// A taxi: a white roof, a white band round it under the waist, and the lit sign on the roof.
void taxi(const Car& c) {
    const Sheet& s = c.s;
    carBody(c, c.k.white);
    c.box("upperBand", {0, s.bodyTop - 0.2f, 0}, {s.width * 1.01f, 0.16f, s.length * 1.005f}, c.k.white);
    c.box("roofSign", {0, s.roof + 0.13f, c.cabinMid()}, {0.8f, 0.24f, 0.3f}, c.k.sign);
    for (int face = 0; face < 2; ++face) {
        GameObject* label = node(c.body, fmt::format("roofSignText_{}", face),
                                 {0, s.roof + 0.13f, c.cabinMid() + (face == 0 ? 0.16f : -0.16f)});
        label->transform.localEulerAngles = {0, face == 0 ? 0.0f : 180.0f, 0};
        label->rect = {0, 0, 0.75f, 0.22f};
        auto* t = label->AddComponent<engine::Text>();
        t->text = "出租";
        t->fontSize = 12;
        t->color = {0.15f, 0.1f, 0.05f, 1};
    }
    windscreen(c);
}

// An SUV: taller, with rails on the roof.
void suv(const Car& c) {
    const Sheet& s = c.s;
    carBody(c, c.paint);
    c.box("roofRails", {0, s.roof + 0.04f, c.cabinMid()}, {s.width * 0.8f, 0.06f, c.cabinLength() * 0.8f}, c.k.trim);
    windscreen(c);
}

// The lorry: a cab in the paint, a white box behind it on a dark frame.
void lorry(const Car& c) {
    const Sheet& s = c.s;
    const float W = s.width, L = s.length;
    c.lowerBody(c.cabinMid(), c.cabinLength());
    c.painted("cab", {0, (s.bodyTop + s.roof) / 2, c.cabinMid() - 0.1f},
              {W * 0.98f, s.roof - s.bodyTop, c.cabinLength() - 0.2f});
    c.glass("windscreen", {0, s.bodyTop + 0.5f, s.cabinTo - 0.14f}, {W * 0.9f, 0.65f, 0.05f});
    for (int side = -1; side <= 1; side += 2)
        c.glass(side < 0 ? "doorGlassL" : "doorGlassR", {side * (W / 2 - 0.005f), s.bodyTop + 0.45f, c.cabinMid()},
                {0.03f, 0.55f, c.cabinLength() * 0.55f});
    c.box("frame", {0, c.bottom + 0.15f, (-L / 2 + s.cabinFrom) / 2}, {W * 0.8f, 0.25f, s.cabinFrom + L / 2}, c.k.trim);
    const float boxFrom = c.bottom + 0.3f, boxTo = s.roof + 0.2f, boxFront = s.cabinFrom - 0.1f;
    c.box("cargoBox", {0, (boxFrom + boxTo) / 2, (-L / 2 + boxFront) / 2},
          {W * 1.02f, boxTo - boxFrom, boxFront + L / 2}, c.k.white);
}

// The city bus: a painted body, a window band all round between its pillars, a painted roof and
// a route sign over the windscreen.
void cityBus(const Car& c) {
    const Sheet& s = c.s;
    const float W = s.width, L = s.length, bandTop = s.roof - 0.3f;
    c.lowerBody(0, L);
    c.glass("windowBand", {0, (s.bodyTop + bandTop) / 2, 0}, {W * 0.98f, bandTop - s.bodyTop, L * 0.98f});
    c.painted("roof", {0, s.roof - 0.15f, 0}, {W, 0.3f, L});
    std::vector<float> zs;
    for (int i = 0; i < 7; ++i) zs.push_back(-L / 2 + 0.6f + i * 1.6f);
    c.pillars(zs, W / 2 - 0.005f, (s.bodyTop + bandTop) / 2, bandTop - s.bodyTop, 0.2f);
    c.box("routeSign", {0, s.roof - 0.45f, L / 2 + 0.01f}, {W * 0.7f, 0.25f, 0.04f}, c.k.sign);
}

// Bumpers, then the lamps: head lamps (always lit), tail lamps, brake lamps and the four indicators.
void bumpersAndLamps(const Car& c) {
    const Sheet& s = c.s;
    const float W = s.width, L = s.length;
    c.fitting("bumperFront", {0, c.bottom + 0.12f, L / 2 + 0.03f}, {W * 1.01f, 0.22f, 0.08f}, c.k.trim);
    c.fitting("bumperRear", {0, c.bottom + 0.12f, -L / 2 - 0.03f}, {W * 1.01f, 0.22f, 0.08f}, c.k.trim);
    const float lampY = c.bottom + s.lampHeight, tailY = lampY + 0.05f;
    for (int side = -1; side <= 1; side += 2) {
        const char* lr = side < 0 ? "L" : "R";
        const float x = side * (W / 2 - 0.25f), corner = side * (W / 2 - 0.04f);
        c.fitting(fmt::format("headLamp{}", lr), {x, lampY, L / 2 + 0.02f}, {0.36f, 0.14f, 0.04f}, c.k.head);
        c.fitting(fmt::format("tailLamp{}", lr), {x, tailY, -L / 2 - 0.02f}, {0.22f, 0.12f, 0.04f}, c.k.tail);
        c.look->brakeLamps.emplace_back(c.fitting(fmt::format("brakeLamp{}", lr), {x, tailY + 0.15f, -L / 2 - 0.02f},
                                                  {0.22f, 0.12f, 0.04f}, c.k.brakeOff));
        auto& signals = side < 0 ? c.look->leftIndicators : c.look->rightIndicators;
        signals.emplace_back(c.fitting(fmt::format("indicatorFront{}", lr), {corner, lampY, L / 2 + 0.02f},
                                       {0.12f, 0.12f, 0.05f}, c.k.signalOff));
        signals.emplace_back(c.fitting(fmt::format("indicatorRear{}", lr), {corner, tailY, -L / 2 - 0.02f},
                                       {0.12f, 0.12f, 0.05f}, c.k.signalOff));
    }
}

// Wheels: a tyre and a rim with a bar across it, so that the turning shows.
void wheels(const Car& c) {
    const Sheet& s = c.s;
    for (int w = 0; w < 4; ++w) {
        const float side = w % 2 == 0 ? -1.0f : 1.0f;
        // Its outer face a touch outside the body's side.
        GameObject* wheel =
            node(c.root, fmt::format("wheel_{}", w),
                 {side * (s.width / 2 - s.wheelInset / 2 + 0.03f), s.wheelRadius, w < 2 ? s.frontAxle : s.rearAxle});
        GameObject* tyre = part(wheel, "tyre", MeshShape::Cylinder, glm::vec3(0.0f),
                                {2 * s.wheelRadius, s.wheelInset, 2 * s.wheelRadius}, c.k.tyre)
                               ->gameObject();
        tyre->transform.localEulerAngles = {0, 0, 90};
        GameObject* rim = part(wheel, "rim", MeshShape::Cylinder, {side * 0.01f, 0, 0},
                               {1.25f * s.wheelRadius, s.wheelInset + 0.01f, 1.25f * s.wheelRadius}, c.k.rim)
                              ->gameObject();
        rim->transform.localEulerAngles = {0, 0, 90};
        // The rim and its bar lie within the tyre's shadow.
        rim->GetComponent<engine::MeshRenderer>()->castShadows = false;
        part(wheel, "spoke", MeshShape::Box, {side * (s.wheelInset / 2 + 0.01f), 0, 0},
             {0.02f, 1.2f * s.wheelRadius, 0.12f}, c.k.trim)
            ->castShadows = false;
        c.look->wheels.emplace_back(wheel);
    }
}

// The head lamps' light and a number plate at each end.
void lightAndPlates(const Car& c) {
    const float L = c.s.length;
    node(c.root, "HeadLights", {0.0f, c.bottom + c.s.lampHeight, L / 2})->AddComponent<engine::Light>()->intensity =
        0.8f;
    auto* plates = c.root->AddComponent<CarNbCtr>();
    for (int p = 0; p < 2; ++p) {
        GameObject* plate = node(c.root, fmt::format("noText_{}", p),
                                 {0.0f, c.bottom + 0.15f, (p == 0 ? 0.5f : -0.5f) * L + (p == 0 ? 0.08f : -0.08f)});
        if (p == 1) plate->transform.localEulerAngles = {0, 180, 0};
        auto* number = plate->AddComponent<engine::Text>();
        number->fontSize = 12;
        plates->noText.emplace_back(number);
    }
}

}  // namespace

const char* TrafficCarKindName(int kind) { return kind >= 0 && kind < kTrafficCarKinds ? sheet(kind).name : ""; }

GameObject* BuildTrafficCar(GameObject* parent, int kind, int layer) {
    if (!parent || kind < 0 || kind >= kTrafficCarKinds) return nullptr;
    const Sheet& s = sheet(kind);
    const Kit& k = kit();
    GameObject* root = node(parent, fmt::format("carTemplates_{}", kind), glm::vec3(0.0f));
    root->layer = layer;
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->size = {s.width, s.roof, s.length};
    box->center = {0.0f, s.roof / 2.0f, 0.0f};
    auto* look = root->AddComponent<traffic::TrafficCarLook>();
    look->paints = paintsOf(kind);
    look->wheelRadius = s.wheelRadius;
    look->brakeOn = k.brakeOn;
    look->brakeOff = k.brakeOff;
    look->indicatorOn = k.signalOn;
    look->indicatorOff = k.signalOff;
    const Car car{s,
                  k,
                  root,
                  node(root, "Body", glm::vec3(0.0f)),
                  look,
                  engine::MakeMaterial("M_traffic_car", look->paints[0]),
                  s.wheelRadius * 0.9f};
    static void (*const kBuild[kTrafficCarKinds])(const Car&) = {saloon, taxi, suv, lorry, cityBus};
    kBuild[kind](car);
    bumpersAndLamps(car);
    wheels(car);
    lightAndPlates(car);
    return root;
}

}  // namespace content
