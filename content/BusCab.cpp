// The driver's cab seen from the seat: windscreen frame, dashboard, steering wheel and the binnacle
// with the speedometer, the fuel gauge and the lamps, laid out for the in-cab view.
#include "content/BusCab.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "content/BusModels.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/DashboardObjects.h"

namespace content {
namespace {

using engine::GameObject;
using engine::MeshShape;

constexpr int kCabLayer = kBusCabLayer;
constexpr float kPi = 3.14159265f;

// Everything below is placed in metres from the driver's eyes (+z ahead, +y up, +x right), so the
// view from the seat is the same in every model. The lower band of the screen belongs to the
// driving HUD's buttons, so the binnacle stands higher than in a real bus: right of the wheel,
// between the horizon and that band, clear of the road straight ahead. Its face is square to the
// line of sight ahead at one depth, so the dials are seen round and their numbers unslanted.
constexpr glm::vec3 kPanelFace{0.24f, -0.1f, 0.62f};  // the binnacle face's centre
constexpr glm::vec2 kPanelSize{0.38f, 0.155f};
constexpr float kPanelDepth = 0.18f;
constexpr glm::vec2 kSpeedAt{-0.10f, 0.0f};  // the dials, from the face's centre
constexpr float kSpeedRadius = 0.064f;
constexpr glm::vec2 kFuelAt{0.03f, -0.012f};
constexpr float kFuelRadius = 0.05f;
constexpr float kDashTop = -0.30f;  // the dashboard's top, from the binnacle's foot to the windscreen
constexpr float kDashNear = 0.64f, kDashFar = 0.98f;
// The wheel in front of the eyes, its rim rising 35 degrees towards the front: its hub and side
// spokes low on the screen, the top of its rim over the dashboard.
constexpr glm::vec3 kWheelAt{0.0f, -0.31f, 0.6f};
constexpr float kWheelTilt = 55.0f;
constexpr float kWheelRadius = 0.2f;

// The face of the dials: the colour of the text painter's board, so that a number's board does not show.
const glm::vec4 kDialFace{22.0f / 255.0f, 22.0f / 255.0f, 22.0f / 255.0f, 1.0f};
const glm::vec4 kBlack{0.07f, 0.07f, 0.075f, 1.0f};
const glm::vec4 kChrome{0.72f, 0.74f, 0.78f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

GameObject* node(GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    g->transform.localEulerAngles = euler;
    g->layer = kCabLayer;
    return g;
}

engine::MaterialPtr glow(const std::string& name, glm::vec4 colour, const std::string& texture = {}) {
    auto m = engine::MakeMaterial(name, colour, texture);
    m->emissive = true;
    return m;
}

engine::MeshRenderer* shape(GameObject* parent, const std::string& name, engine::MeshPtr mesh, glm::vec3 pos,
                            glm::vec3 scale, engine::MaterialPtr material, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = node(parent, name, pos, euler);
    g->transform.localScale = scale;
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->materials = {std::move(material)};
    return r;
}

engine::MeshRenderer* box(GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                          engine::MaterialPtr material) {
    return shape(parent, name, engine::SharedShape(MeshShape::Box), pos, size, std::move(material));
}

// A disc of `radius` and `thickness` facing the driver (a cylinder turned onto the z axis).
engine::MeshRenderer* disc(GameObject* parent, const std::string& name, glm::vec3 pos, float radius, float thickness,
                           engine::MaterialPtr material) {
    return shape(parent, name, engine::SharedShape(MeshShape::Cylinder), pos, {2 * radius, thickness, 2 * radius},
                 std::move(material), {90.0f, 0.0f, 0.0f});
}

engine::MeshPtr customMesh() {
    auto m = std::make_shared<engine::Mesh>();
    m->shape = MeshShape::Custom;
    return m;
}

// ---- flat shapes in the x-y plane, facing the driver --------------------------------------------

// The text painter draws a word in 84 px type, centred on a 512 x 128 board, mirrored for a box's
// front face (whose u runs right to left). A word's quad cuts the word out of its board: as wide
// as its letters (Latin ones about half as wide as high, Chinese ones square) and most of the
// board's height.
constexpr float kBoardW = 512.0f, kBoardV0 = 0.1f, kBoardV1 = 0.9f;
constexpr float kCutHeightPx = (kBoardV1 - kBoardV0) * 128.0f;

float cutWidthPx(const std::string& words) {
    float w = 16.0f;
    for (size_t i = 0; i < words.size();) {
        const auto c = static_cast<unsigned char>(words[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        w += len == 1 ? 52.0f : 88.0f;
        i += len;
    }
    return std::min(w, kBoardW);
}

engine::MeshPtr wordQuad(float widthPx) {
    static std::map<int, engine::MeshPtr> cut;
    engine::MeshPtr& m = cut[static_cast<int>(widthPx)];
    if (m) return m;
    m = customMesh();
    const float u0 = 0.5f - widthPx / (2 * kBoardW), u1 = 0.5f + widthPx / (2 * kBoardW);
    m->positions = {{-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
    m->normals.assign(4, {0.0f, 0.0f, -1.0f});
    m->uvs = {{u1, kBoardV0}, {u0, kBoardV0}, {u0, kBoardV1}, {u1, kBoardV1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// `words` drawn by the text renderer in `colour`, centred at `at`, `height` metres high (the
// letters about two thirds of that).
engine::MeshRenderer* word(GameObject* parent, const std::string& name, const std::string& words, glm::vec3 at,
                           float height, glm::vec4 colour) {
    const float px = cutWidthPx(words);
    engine::MeshRenderer* r = shape(parent, name, wordQuad(px), at, {height * px / kCutHeightPx, height, 1.0f},
                                    glow("cab_word", colour, BusLook::SignTexture(words)));
    r->castShadows = false;
    return r;
}

// Polygons (fans from their first corner), unit sized.
engine::MeshPtr flatShape(const std::vector<std::vector<glm::vec2>>& polygons) {
    engine::MeshPtr m = customMesh();
    for (const auto& p : polygons) {
        const auto first = static_cast<unsigned>(m->positions.size());
        for (glm::vec2 c : p) {
            m->positions.emplace_back(c.x, c.y, 0.0f);
            m->normals.emplace_back(0.0f, 0.0f, -1.0f);
            m->uvs.emplace_back(0.5f, 0.5f);
        }
        for (unsigned i = 1; i + 1 < p.size(); ++i)
            m->indices.insert(m->indices.end(), {first, first + i, first + i + 1});
    }
    return m;
}

// An indicator lamp's arrow, pointing right (or left).
engine::MeshPtr arrowShape(bool left) {
    static engine::MeshPtr shapes[2];
    engine::MeshPtr& m = shapes[left ? 1 : 0];
    if (m) return m;
    const float s = left ? -1.0f : 1.0f;
    m = flatShape({{{s * 0.5f, 0.0f}, {0.0f, 0.45f}, {0.0f, -0.45f}},
                   {{-s * 0.5f, -0.17f}, {0.02f * s, -0.17f}, {0.02f * s, 0.17f}, {-s * 0.5f, 0.17f}}});
    return m;
}

// The hazard lamp's warning triangle: a red frame round a dark middle.
engine::MeshPtr triangleShape() {
    static engine::MeshPtr m;
    if (!m) m = flatShape({{{0.0f, 0.5f}, {-0.5f, -0.4f}, {0.5f, -0.4f}}});
    return m;
}

// A ring round the z axis: `radius` to the middle of its tube, the tube `tube` thick.
engine::MeshPtr ringShape(float radius, float tube) {
    static std::map<std::pair<int, int>, engine::MeshPtr> rings;
    engine::MeshPtr& m = rings[{static_cast<int>(radius * 1000), static_cast<int>(tube * 1000)}];
    if (m) return m;
    m = customMesh();
    constexpr int kAround = 40, kTube = 10;
    for (int i = 0; i <= kAround; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kAround;
        const glm::vec3 out{std::cos(a), std::sin(a), 0.0f};
        for (int j = 0; j <= kTube; ++j) {
            const float b = 2 * kPi * static_cast<float>(j) / kTube;
            const glm::vec3 n = std::cos(b) * out + std::sin(b) * glm::vec3(0.0f, 0.0f, 1.0f);
            m->positions.push_back(out * radius + n * (tube / 2));
            m->normals.push_back(n);
            m->uvs.emplace_back(static_cast<float>(i) / kAround, static_cast<float>(j) / kTube);
        }
    }
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j) {
            const auto a = static_cast<unsigned>(i * (kTube + 1) + j), b = a + kTube + 1;
            m->indices.insert(m->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

// ---- the dials ----------------------------------------------------------------------------------

// A positive turn about a dial's axis runs anticlockwise as the driver sees it, so a rising
// reading turns the needle the other way (BusLook turns them).
struct Scale {
    float sweep;                                       // degrees from the first mark to the last
    int ticks;                                         // marks, evenly over the sweep
    int majorEvery;                                    // every n-th mark long
    std::vector<std::pair<float, std::string>> words;  // numbers and letters, at a share of the sweep
    std::string caption;                               // under the needle's hub
};

// A round dial at `at` on the face: the black face in its bright bezel, the marks, the numbers
// and the needle on its pivot, which is returned.
GameObject* dial(GameObject* panel, const std::string& name, glm::vec2 at, float radius, const Scale& scale,
                 glm::vec4 needleColour) {
    const glm::vec3 c{at, 0.0f};
    // Front to back towards the driver (-z): the needle's hub, the needle, the marks, the words, the face.
    disc(panel, name, c + glm::vec3(0, 0, -0.003f), radius, 0.002f, glow("dial_face", kDialFace));
    disc(panel, name + "_rim", c, radius + 0.006f, 0.004f, engine::MakeMaterial("dial_rim", kChrome));
    const auto tickM = glow("dial_mark", kWhite);
    auto angleOf = [&](float share) { return glm::radians(-scale.sweep / 2 + scale.sweep * share); };
    for (int k = 0; k < scale.ticks; ++k) {
        const float share = static_cast<float>(k) / static_cast<float>(scale.ticks - 1);
        const bool major = k % scale.majorEvery == 0;
        const float a = angleOf(share), len = radius * (major ? 0.2f : 0.11f);
        const glm::vec2 dir{std::sin(a), std::cos(a)};
        GameObject* tick =
            box(panel, fmt::format("{}_mark_{}", name, k), c + glm::vec3(dir * (radius * 0.94f - len / 2), -0.0055f),
                {radius * (major ? 0.06f : 0.035f), len, 0.001f}, tickM)
                ->gameObject();
        tick->transform.localEulerAngles = {0.0f, 0.0f, -glm::degrees(a)};
    }
    const float wordHeight = std::max(radius * 0.33f, 0.018f);
    for (size_t i = 0; i < scale.words.size(); ++i) {
        const float a = angleOf(scale.words[i].first);
        const glm::vec2 dir{std::sin(a), std::cos(a)};
        word(panel, fmt::format("{}_number_{}", name, i), scale.words[i].second,
             c + glm::vec3(dir * (radius * 0.6f), -0.0045f), wordHeight, kWhite);
    }
    if (!scale.caption.empty())
        word(panel, name + "_caption", scale.caption, c + glm::vec3(0.0f, -radius * 0.72f, -0.0045f),
             wordHeight * 0.75f, kWhite);
    GameObject* pivot = node(panel, name + "Needle", c + glm::vec3(0, 0, -0.008f));
    box(pivot, "needle", {0.0f, radius * 0.4f, 0.0f}, {radius * 0.09f, radius * 0.85f, 0.003f},
        glow("needle", needleColour));
    disc(pivot, "hub", {0.0f, 0.0f, -0.003f}, radius * 0.11f, 0.004f, engine::MakeMaterial("needle_hub", kChrome));
    return pivot;
}

// ---- the frame, the dashboard and the wheel -----------------------------------------------------

void buildFrame(GameObject* shell, const CabShape& c) {
    GameObject* frame = node(shell, "cabFrame", glm::vec3(0.0f));
    const auto frameM = engine::MakeMaterial("cab_frame", {0.16f, 0.16f, 0.17f, 1.0f});
    const float W = c.width, top = c.screenTop, bottom = c.screenBottom, z = c.screenZ;
    auto bar = [&](const std::string& name, glm::vec3 pos, glm::vec3 size) { box(frame, name, pos, size, frameM); };
    bar("screenHeader", {0, top - 0.1f, z}, {W, 0.2f, 0.12f});
    bar("screenSill", {0, bottom - 0.03f, z}, {W, 0.08f, 0.12f});
    for (int side = -1; side <= 1; side += 2) {
        const char* lr = side < 0 ? "L" : "R";
        bar(fmt::format("aPillar{}", lr), {side * (W / 2 - 0.07f), (bottom + top) / 2, z - 0.02f},
            {0.1f, top - bottom, 0.12f});
        bar(fmt::format("bPillar{}", lr), {side * (W / 2 - 0.05f), (bottom + top) / 2, z - 1.6f},
            {0.1f, top - bottom, 0.16f});
        bar(fmt::format("sideRail{}", lr), {side * (W / 2 - 0.04f), c.beltLine, z - 1.5f}, {0.08f, 0.06f, 3.0f});
        bar(fmt::format("roofRail{}", lr), {side * (W / 2 - 0.05f), top - 0.05f, z - 1.5f}, {0.1f, 0.1f, 3.0f});
    }
    if (c.splitScreen) bar("screenSplit", {0.15f, (bottom + top) / 2, z}, {0.05f, top - bottom, 0.06f});
}

// Across the bus from side to side, in front of the wheel; and the binnacle's stand on it.
void buildDashboard(GameObject* shell, const CabShape& c) {
    const glm::vec3 e = c.eyes;
    const auto dashM = engine::MakeMaterial("dashboard", {0.15f, 0.15f, 0.16f, 1.0f});
    const float depth = kDashFar - kDashNear, height = 0.3f;
    box(shell, "CabDashboard", {0.0f, e.y + kDashTop - height / 2, e.z + (kDashNear + kDashFar) / 2},
        {c.width - 0.1f, height, depth}, dashM);
}

GameObject* buildWheel(GameObject* shell, glm::vec3 eyes) {
    GameObject* wheel = node(shell, "SteeringWheel", eyes + kWheelAt, {kWheelTilt, 0.0f, 0.0f});
    const auto rimM = engine::MakeMaterial("steering_wheel", {0.05f, 0.05f, 0.055f, 1.0f});
    const auto spokeM = engine::MakeMaterial("steering_spoke", {0.42f, 0.44f, 0.47f, 1.0f});
    const auto hubM = engine::MakeMaterial("steering_hub", {0.16f, 0.16f, 0.17f, 1.0f});
    shape(wheel, "rim", ringShape(kWheelRadius, 0.034f), glm::vec3(0.0f), glm::vec3(1.0f), rimM);
    // Three spokes: to the right, the left and down, as on most bus wheels.
    const float hub = 0.055f, from = hub * 0.8f, to = kWheelRadius - 0.01f;
    for (int i = 0; i < 3; ++i) {
        const float deg = 90.0f + 90.0f * static_cast<float>(i);  // 3, 6 and 9 o'clock
        const float a = glm::radians(deg);
        const glm::vec2 dir{std::sin(a), std::cos(a)};
        GameObject* spoke = box(wheel, fmt::format("spoke_{}", i), glm::vec3(dir * ((from + to) / 2), 0.004f),
                                {0.026f, to - from, 0.01f}, spokeM)
                                ->gameObject();
        spoke->transform.localEulerAngles = {0.0f, 0.0f, -deg};
    }
    disc(wheel, "hub", {0.0f, 0.0f, -0.004f}, hub, 0.04f, hubM);
    disc(wheel, "hornPad", {0.0f, 0.0f, -0.026f}, hub * 0.62f, 0.006f,
         engine::MakeMaterial("horn_pad", {0.3f, 0.31f, 0.33f, 1.0f}));
    // The column down into the floor.
    shape(wheel, "column", engine::SharedShape(MeshShape::Cylinder), {0.0f, 0.0f, 0.22f}, {0.07f, 0.4f, 0.07f}, hubM,
          {90.0f, 0.0f, 0.0f});
    return wheel;
}

// Where the binnacle's face is in the bus.
glm::vec3 panelFace(const CabShape& c) { return c.eyes + kPanelFace; }

}  // namespace

void BuildCabLamps(GameObject* bus, const CabShape& cab, PlayerCtr* ctr, BusLook* look) {
    if (!bus || !ctr || bus->Find("cabIcons")) return;
    // On the binnacle's face, right of the fuel gauge: the indicators and the hazard lamp over the
    // door lamps, and the warning lamps at the foot.
    GameObject* icons = node(bus, "cabIcons", panelFace(cab));
    auto* display = icons->AddComponent<vehicle::DashboardObjects>();
    const float x0 = 0.107f, dx = 0.033f;
    auto signal = [&](const char* name, float x, engine::MeshPtr mesh, engine::MaterialPtr on,
                      engine::MaterialPtr off) {
        engine::MeshRenderer* r =
            shape(icons, name, std::move(mesh), {x, 0.0575f, -0.004f}, {0.024f, 0.024f, 1.0f}, off);
        r->castShadows = false;
        auto* a = r->gameObject()->AddComponent<engine::Animator>();
        a->Play("lightIdel");
        if (look) look->signalLamps.push_back({a, r, std::move(on), std::move(off)});
        return a;
    };
    const auto greenOn = glow("cab_signal", {0.25f, 1.0f, 0.35f, 1.0f});
    const auto greenOff = glow("cab_signal", {0.05f, 0.15f, 0.07f, 1.0f});
    ctr->LeftSignal = display->leftSignal = signal("LeftSignal", x0, arrowShape(true), greenOn, greenOff);
    ctr->Hazard = display->hazard =
        signal("Hazard", x0 + dx, triangleShape(), glow("cab_hazard", {1.0f, 0.2f, 0.1f, 1.0f}),
               glow("cab_hazard", {0.2f, 0.05f, 0.04f, 1.0f}));
    ctr->RightSignal = display->rightSignal = signal("RightSignal", x0 + 2 * dx, arrowShape(false), greenOn, greenOff);

    // The door lamps, lit while their door stands open, each with its name under it.
    if (look) {
        const char* names[2] = {"cabLampFrontDoor", "cabLampRearDoor"};
        const char* labels[2] = {"前门", "后门"};
        for (int i = 0; i < 2; ++i) {
            const float x = 0.117f + 0.048f * static_cast<float>(i);
            engine::MeshRenderer* r =
                box(icons, names[i], {x, 0.0145f, -0.004f}, {0.03f, 0.018f, 0.004f}, look->doorOff);
            r->castShadows = false;
            look->doorLamps.emplace_back(r);
            word(icons, fmt::format("{}Label", names[i]), labels[i], {x, -0.0085f, -0.004f}, 0.017f, kWhite);
        }
    }

    // The warning lamps show the dashboard display's icons: low fuel, the head lights, the
    // handbrake. The icons themselves (and the wiper's) are the display's images.
    auto icon = [&](const char* name, float x) {
        GameObject* g = node(icons, name, {x, -0.0375f, -0.006f});
        g->rect = {0, 0, 0.02f, 0.02f};
        return g->AddComponent<engine::Image>();
    };
    ctr->wiper = icon("wiper", x0 - 0.02f);
    ctr->FuelIcon = display->fuelIcon = icon("FuelIcon", x0);
    ctr->Lights = display->lights = icon("Lights", x0 + dx);
    ctr->Park2 = display->park2 = icon("Park2", x0 + 2 * dx);
    const std::pair<engine::Image*, const char*> warnings[] = {
        {ctr->FuelIcon.get(), "油"}, {ctr->Lights.get(), "灯"}, {ctr->Park2.get(), "P"}};
    for (const auto& [image, letter] : warnings) {
        engine::MeshRenderer* r =
            word(icons, image->gameObject()->name + "Lamp", letter,
                 image->gameObject()->transform.localPosition + glm::vec3(0, 0, 0.002f), 0.024f, display->darkColor);
        if (look) look->warningLamps.push_back({image, r});
    }
}

GameObject* BuildCab(GameObject* shell, const CabShape& cab, BusLook* look) {
    if (!shell) return nullptr;
    if (GameObject* done = shell->Find("SteeringWheel")) return done;
    buildFrame(shell, cab);
    buildDashboard(shell, cab);
    GameObject* wheel = buildWheel(shell, cab.eyes);

    GameObject* panel = node(shell, "instrumentPanel", panelFace(cab));
    const auto backM = engine::MakeMaterial("instrument_panel", kBlack);
    box(panel, "panelBack", {0.0f, 0.0f, kPanelDepth / 2}, {kPanelSize.x, kPanelSize.y, kPanelDepth}, backM);
    // The hood over the dials, and the stand down to the dashboard behind the wheel's rim.
    box(panel, "panelHood", {0.0f, kPanelSize.y / 2 + 0.008f, kPanelDepth / 2 - 0.012f},
        {kPanelSize.x, 0.016f, kPanelDepth + 0.024f}, backM);
    const float standTop = kPanelFace.y - kPanelSize.y / 2, standH = standTop - kDashTop;
    box(panel, "panelStand", {0.0f, -kPanelSize.y / 2 - standH / 2, kPanelDepth - 0.015f},
        {kPanelSize.x * 0.7f, standH, 0.03f}, backM);

    const float top = look ? look->dialTopSpeed : 120.0f;
    Scale speed{look ? look->speedSweep : 270.0f, static_cast<int>(top / 10.0f) + 1, 2, {}, "km/h"};
    for (int v = 0; v <= static_cast<int>(top); v += 20) speed.words.emplace_back(v / top, std::to_string(v));
    const Scale fuel{look ? look->fuelSweep : 90.0f, 5, 2, {{0.0f, "E"}, {1.0f, "F"}}, "油"};
    GameObject* speedNeedle = dial(panel, "speedometer", kSpeedAt, kSpeedRadius, speed, {1.0f, 0.15f, 0.1f, 1.0f});
    GameObject* fuelNeedle = dial(panel, "fuelGauge", kFuelAt, kFuelRadius, fuel, {1.0f, 0.5f, 0.1f, 1.0f});
    if (look) {
        look->speedNeedle = speedNeedle;
        look->fuelNeedle = fuelNeedle;
    }
    return wheel;
}

}  // namespace content
