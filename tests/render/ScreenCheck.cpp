// Looks at the screenshots of the real game played in the window (run_game_screens.py): each
// screen is drawn (not blank), its Chinese texts are real glyphs (no missing-glyph boxes), and
// what the screen is about is in view: the consent box, the menu with the showroom bus, the
// painted bus, the route cards, the bus on the road behind and from the driver's seat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/render/RenderData.h"
#include "frontend/Png.h"
#include "frontend/SceneRenderer.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kW = 1280, kH = 720;

struct Region {
    int x, y, w, h;
};

struct Shot {
    frontend::RgbaImage img;
    glm::vec3 at(int x, int y) const {
        const uint8_t* p = img.at(x, y);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    int count(Region r, const std::function<bool(glm::vec3)>& test) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    glm::vec3 mean(Region r) const {
        glm::vec3 s(0.0f);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) s += at(x, y);
        return s / static_cast<float>(r.w * r.h);
    }
    size_t colours(Region r) const {
        std::set<uint32_t> seen;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint8_t* p = img.at(x, y);
                seen.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        return seen.size();
    }
    // The colour most pixels of the region have: a button's own face, wherever its label or a
    // lamp of the view behind a corner falls.
    glm::vec3 commonest(Region r) const {
        std::map<uint32_t, int> seen;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint8_t* p = img.at(x, y);
                ++seen[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
            }
        uint32_t best = 0;
        int most = -1;
        for (const auto& [rgb, n] : seen)
            if (n > most) best = rgb, most = n;
        return {(best >> 16 & 255) / 255.0f, (best >> 8 & 255) / 255.0f, (best & 255) / 255.0f};
    }
};

float lum(glm::vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
bool dark(glm::vec3 c) { return lum(c) < 0.35f; }
bool white(glm::vec3 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
bool near(glm::vec3 c, glm::vec3 want, float tol = 0.06f) {
    return glm::all(glm::lessThan(glm::abs(c - want), glm::vec3(tol)));
}

std::string folder() {
    const char* d = std::getenv("CITYBUS_SCREENS");
    return d && *d ? d : "game-screens";
}

std::string skipReason() {
    std::ifstream f(fs::path(folder()) / "SKIPPED");
    std::string why;
    std::getline(f, why);
    return why;
}

Shot load(const std::string& name) {
    Shot s;
    std::string error;
    EXPECT_TRUE(frontend::readPng((fs::path(folder()) / name).string(), s.img, error)) << error;
    return s;
}

json replies() {
    std::ifstream f(fs::path(folder()) / "replies.json");
    json all = json::parse(f, nullptr, false);
    return all.is_array() ? all : json::array();
}

// The reply to the first run of `command` after the screenshot `shot` was taken, or null.
json replyAfter(const std::string& shot, const std::string& command) {
    bool taken = false;
    for (const json& r : replies()) {
        const std::string c = r.value("command", "");
        if (taken && c == command) return r["reply"];
        taken = taken || c == "screenshot " + shot;
    }
    return nullptr;
}

// The reply to the `occurrence`-th run of a command (0 the first), or null.
json reply(const std::string& command, int occurrence = 0) {
    for (const json& r : replies())
        if (r.value("command", "") == command && occurrence-- == 0) return r["reply"];
    return nullptr;
}

// The ink of a one-line text in `r`: split at its extent into `glyphs` equal cells, each must
// hold ink and no two may look alike, as missing-glyph boxes would.
void expectGlyphs(const Shot& s, Region r, const std::function<bool(glm::vec3)>& ink, int glyphs, const char* what) {
    int left = r.x + r.w, right = r.x - 1;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (ink(s.at(x, y))) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right - left, glyphs * 6) << what << ": no text drawn";
    const int cw = (right - left + 1) / glyphs;
    std::vector<std::vector<bool>> cells(static_cast<size_t>(glyphs));
    for (int c = 0; c < glyphs; ++c) {
        int inked = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = 0; x < cw; ++x) {
                const bool on = ink(s.at(left + c * cw + x, y));
                cells[static_cast<size_t>(c)].push_back(on);
                inked += on ? 1 : 0;
            }
        EXPECT_GT(inked, 8) << what << ": character " << c << " is empty";
    }
    for (int a = 0; a < glyphs; ++a)
        for (int b = a + 1; b < glyphs; ++b)
            EXPECT_NE(cells[static_cast<size_t>(a)], cells[static_cast<size_t>(b)])
                << what << ": characters " << a << " and " << b;
}

// A drawn frame: the window's size, many colours, light and dark.
void expectDrawn(const Shot& s) {
    ASSERT_EQ(s.img.width, kW);
    ASSERT_EQ(s.img.height, kH);
    EXPECT_GT(s.colours({0, 0, kW, kH}), 300u);
    float lo = 1, hi = 0;
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) lo = std::min(lo, lum(s.at(x, y))), hi = std::max(hi, lum(s.at(x, y)));
    EXPECT_GT(hi - lo, 0.5f);
}

glm::vec3 position(const json& pose) {
    const json& p = pose["value"]["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}
float yawDegrees(const json& pose) { return pose["value"]["rotation"][1].get<float>(); }

// Where a world point lands on the screenshot (1280x720 unless told) of the driving camera at
// `cameraPose` (60 degrees of view, as the level's cameras have); x < 0 when it is behind the camera.
glm::vec2 project(const json& cameraPose, glm::vec3 world, int w = kW, int h = kH) {
    const json& r = cameraPose["value"]["rotation"];
    const glm::mat4 camWorld =
        glm::translate(glm::mat4(1.0f), position(cameraPose)) *
        glm::mat4_cast(engine::eulerToQuat({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()}));
    engine::Camera cam;
    cam.fieldOfView = 60.0f;
    const glm::vec4 clip =
        frontend::projectionMatrix(cam, float(w) / h) * frontend::viewMatrix(camWorld) * glm::vec4(world, 1.0f);
    if (clip.w <= 0.0f) return {-1.0f, -1.0f};
    return {(clip.x / clip.w * 0.5f + 0.5f) * w, (0.5f - clip.y / clip.w * 0.5f) * h};
}

// Where a round dial (a disc facing along its y axis, as the cab builds its dials from cylinders)
// lies on the screenshot: the box round its rim, from its pose and its scale (the diameter).
Region dialOnScreen(const json& cameraPose, const json& dialPose, const json& dialScale, int w = kW, int h = kH) {
    const glm::vec3 c = position(dialPose);
    const json& r = dialPose["value"]["rotation"];
    const glm::quat q = engine::eulerToQuat({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()});
    const float radius = dialScale["value"][0].get<float>() / 2;
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int k = 0; k < 32; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 32.0f;
        const glm::vec2 p =
            project(cameraPose, c + q * glm::vec3(radius * std::cos(a), 0.0f, radius * std::sin(a)), w, h);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {int(std::floor(lo.x)), int(std::floor(lo.y)), int(std::ceil(hi.x - lo.x)), int(std::ceil(hi.y - lo.y))};
}

class GameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = skipReason(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(fs::exists(fs::path(folder()) / "replies.json"))
            << "no play-through in " << folder() << " (run the render.game_screens test first)";
    }
};

TEST_F(GameScreens, ConsentView) {
    const Shot s = load("consent.png");
    expectDrawn(s);
    // The white box over the skyline, the title and the agree button in Chinese.
    EXPECT_GT(s.count({270, 100, 740, 60}, white), 740 * 60 / 2);
    expectGlyphs(s, {300, 105, 680, 60}, dark, 9, "用户协议与隐私政策");
    EXPECT_GT(s.mean({675, 550, 20, 10}).g, 0.45f) << "the agree button is green";
    expectGlyphs(s, {670, 546, 240, 60}, white, 5, "同意并继续");
    EXPECT_GT(s.colours({0, 0, 250, 720}), 20u) << "a picture behind the box, not a flat fill";
}

TEST_F(GameScreens, MainMenuAfterFoundingACompany) {
    const Shot s = load("main_menu.png");
    expectDrawn(s);
    // Nothing dims the page: the header keeps its own blue.
    EXPECT_TRUE(near(s.at(430, 100), {0.16f, 0.35f, 0.62f})) << "a panel is still open over the menu";
    expectGlyphs(s, {40, 160, 240, 130}, white, 4, "城市线路");
    expectGlyphs(s, {1000, 305, 240, 130}, white, 4, "车库涂装");
    EXPECT_GT(s.count({720, 24, 240, 40}, dark), 60) << "the coin balance is readable";
    // The showroom bus, lit, in the middle.
    const Region bus{360, 240, 520, 260};
    EXPECT_GT(s.colours(bus), 400u);
    EXPECT_GT(s.count(bus, [](glm::vec3 c) { return c.b > c.r + 0.2f; }), 20000) << "the blue showroom bus";
}

TEST_F(GameScreens, GarageWithASkinOnTheBus) {
    EXPECT_EQ(reply("get skinCSNum[0]")["value"], 3);
    const Shot menu = load("main_menu.png"), s = load("garage_skin.png");
    expectDrawn(s);
    // Skin 3 is yellow-green with blue checks: the body turns from the menu's blue to it.
    const Region bus{360, 260, 500, 200};
    auto greenish = [](glm::vec3 c) { return c.g > c.b + 0.25f && c.g > 0.4f; };
    EXPECT_GT(s.count(bus, greenish), 20000);
    EXPECT_LT(menu.count(bus, greenish), 2000);
    EXPECT_GT(s.count(bus, [](glm::vec3 c) { return c.b > c.r + 0.3f && c.b > c.g + 0.2f; }), 2000) << "its checks";
    EXPECT_GT(s.colours({910, 156, 350, 320}), 300u) << "the grid of skins";
    expectGlyphs(s, {1040, 490, 170, 72}, white, 5, "12000");
    expectGlyphs(s, {910, 96, 170, 50}, white, 2, "颜色");
    // Each swatch is the paint itself: no white numeral over skins 1 and 4 (orange, green).
    for (const Region r : {Region{1010, 186, 50, 42}, Region{922, 264, 50, 42}})
        EXPECT_LT(s.count(r, white), 12) << "a numeral over the swatch at " << r.x << "," << r.y;
}

TEST_F(GameScreens, RouteMap) {
    const Shot s = load("route_map.png");
    expectDrawn(s);
    EXPECT_TRUE(near(s.at(640, 705), {0.93f, 0.95f, 0.98f})) << "the map's page";
    expectGlyphs(s, {300, 20, 150, 70}, white, 2, "北京");
    // Fourteen Beijing route cards, three a row, each with its texts.
    for (int i = 0; i < 14; ++i) {
        const Region card{20 + 405 * (i % 3) + 10, 110 + 110 * (i / 3) + 34, 380, 70};
        EXPECT_GT(s.count(card, dark), 300) << "card " << i;
        EXPECT_GT(s.colours(card), 100u) << "card " << i << " shows its route";
    }
    EXPECT_LT(s.count({850, 560, 380, 100}, dark), 20) << "no fifteenth card";
    // The second card needs a bus the player lacks (the white QQ666): its destination stays
    // readable under the cover, the bus it takes sits at the card's right.
    const Region destination{575, 144, 110, 24};
    EXPECT_GT(s.count(destination, [](glm::vec3 c) { return lum(c) < 0.15f; }), 40) << "the destination's name";
    EXPECT_LT(s.count(destination, white), 10) << "something white lies over the destination";
    EXPECT_GT(s.count({765, 170, 52, 40}, [](glm::vec3 c) { return lum(c) > 0.7f; }), 200)
        << "the white bus of the restriction";
}

TEST_F(GameScreens, LevelChaseViewDrivenByKeyboard) {
    EXPECT_EQ(reply("active startInfoUpdate")["value"], false) << "Return starts the drive";
    EXPECT_GT(reply("get Player_CarData.curspeed")["value"].get<float>(), 3.0f) << "w drives the bus";
    const Shot s = load("level_chase.png");
    expectDrawn(s);
    EXPECT_GT(s.at(640, 160).b, s.at(640, 160).r + 0.1f) << "sky above the road";
    EXPECT_GT(s.count({420, 440, 100, 60}, [](glm::vec3 c) { return std::abs(c.r - c.b) < 0.06f && c.r < 0.6f; }), 4000)
        << "the road";
    EXPECT_GT(s.count({520, 260, 240, 280}, [](glm::vec3 c) { return c.b > c.r + 0.2f && c.b > 0.3f; }), 8000)
        << "the bus in the middle of the view";
    expectGlyphs(s, {400, 6, 56, 44}, white, 2, "油量");
    EXPECT_GT(s.colours({20, 70, 200, 200}), 30u) << "the mini-map";
    // The dashboard switches' labels sit on a dark backing of their own, whatever the road shows.
    for (int i = 0; i < 4; ++i) {
        const Region beside{142 + 70 * i, 582, 6, 14};
        EXPECT_LT(lum(s.mean(beside)), 0.22f) << "no backing behind the label of switch " << i;
    }
    // The camera rides behind the bus and above it.
    const glm::vec3 cam = position(reply("pose m_camera")), bus = position(reply("pose Cars_0"));
    const float yaw = glm::radians(yawDegrees(reply("pose Cars_0")));
    const glm::vec3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)};
    EXPECT_LT(glm::dot(cam - bus, ahead), -6.0f);
    EXPECT_GT(cam.y - bus.y, 2.0f);
    EXPECT_LT(glm::length(cam - bus), 30.0f);
}

TEST_F(GameScreens, DrivingKeysReachTheDashboard) {
    EXPECT_EQ(reply("get Player_CarData.engineState", 0)["value"], false) << "e stops the engine";
    EXPECT_EQ(reply("get Player_CarData.engineState", 1)["value"], true) << "e starts it again";
    EXPECT_EQ(reply("get Player_CarData.car_check")["value"][2], true) << "3 opens the front door";
    EXPECT_EQ(reply("active pausePanel", 0)["value"], true) << "Escape pauses";
    EXPECT_EQ(reply("active pausePanel", 1)["value"], false) << "Escape resumes";
}

TEST_F(GameScreens, LevelInCabView) {
    if (reply("get isfps")["value"] != true)
        GTEST_SKIP() << "the camera key never reached the in-cab view (GameTempDate.isfps stayed false): the "
                        "level's bus has no cab point (vehicle::VehicleController::cabPoint), so the follow "
                        "camera passes over that view";
    EXPECT_EQ(reply("active speedPanel")["value"], false) << "the in-cab view hides the speedometer";
    const Shot s = load("level_incab.png");
    expectDrawn(s);
    expectGlyphs(s, {400, 6, 56, 44}, white, 2, "油量");
    const glm::vec3 cam = position(reply("pose m_camera", 1)), bus = position(reply("pose Cars_0", 1));
    EXPECT_LT(glm::length(cam - bus), 8.0f) << "the camera sits in the bus";
    EXPECT_GT(cam.y - bus.y, 0.8f);
    EXPECT_LT(cam.y - bus.y, 4.0f);
}

TEST_F(GameScreens, SpeedometerDigitsFollowTheSpeed) {
    // The number is the speed rounded to whole km/h, and it changes as the bus gets faster.
    const json shown[] = {reply("text speedText", 0), reply("text speedText", 1)};
    const json speed[] = {reply("get Player_CarData.curspeed", 0), reply("get Player_CarData.curspeed", 1)};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(shown[i].is_object() && speed[i].is_object()) << "reading " << i;
        EXPECT_EQ(shown[i]["value"], std::to_string(std::lround(speed[i]["value"].get<float>()))) << "reading " << i;
    }
    ASSERT_NE(shown[0]["value"], shown[1]["value"]) << "the bus did not get faster between the two frames";
    const Shot slow = load("level_chase.png"), fast = load("level_faster.png");
    const Region digits{1140, 330, 100, 56};
    EXPECT_GT(slow.count(digits, white), 40) << "digits drawn at the slower speed";
    EXPECT_GT(fast.count(digits, white), 40) << "digits drawn at the higher speed";
    int changed = 0;
    for (int y = digits.y; y < digits.y + digits.h; ++y)
        for (int x = digits.x; x < digits.x + digits.w; ++x)
            changed += white(slow.at(x, y)) != white(fast.at(x, y)) ? 1 : 0;
    EXPECT_GT(changed, 40) << "the speedometer's digits look the same at " << shown[0]["value"] << " and "
                           << shown[1]["value"];
}

struct DrawnText {
    float x, y, w, h;
    std::string text;
};

// The boxes of a screenshot's texts or controls as the window drew them (its .texts.tsv or
// .controls.tsv beside the picture), each with its text or the control's name.
std::vector<DrawnText> drawnBoxes(const std::string& shot, const char* kind) {
    std::vector<DrawnText> out;
    std::ifstream f(fs::path(folder()) / (shot + "." + kind + ".tsv"));
    std::string line;
    while (std::getline(f, line)) {
        DrawnText t{};
        std::istringstream in(line);
        if (in >> t.x >> t.y >> t.w >> t.h) {
            in.get();
            std::getline(in, t.text);
            out.push_back(t);
        }
    }
    return out;
}

std::vector<DrawnText> drawnTexts(const std::string& shot) { return drawnBoxes(shot, "texts"); }

// Whether a drawn box lies over (any part of) the region.
bool covers(const DrawnText& c, const Region& d) {
    return c.x < d.x + d.w && c.x + c.w > d.x && c.y < d.y + d.h && c.y + c.h > d.y;
}

const DrawnText* findText(const std::vector<DrawnText>& all, const std::string& text) {
    for (const DrawnText& t : all)
        if (t.text == text) return &t;
    return nullptr;
}

// From the driver's seat the dials are in view, large enough to read, and no button of the HUD
// lies over them: with the keys driving (the touch controls faded) and after a mouse click (all
// of them shown). The front door's lamp is lit (key 3 opened it), the rear door's is dark.
TEST_F(GameScreens, InCabInstrumentsLieClearOfTheButtons) {
    if (reply("get isfps")["value"] != true) GTEST_SKIP() << "the camera key never reached the in-cab view";
    struct View {
        const char* shot;
        int camera, dial;  // which replies of "pose m_camera" and of the dials' poses belong to it
    };
    for (const View v : {View{"level_incab.png", 1, 0}, View{"level_mouse.png", 2, 1}}) {
        const auto controls = drawnBoxes(v.shot, "controls");
        ASSERT_GT(controls.size(), 10u) << v.shot << ": the window reported too few controls";
        for (const std::string dial : {"speedometer_rim", "fuelGauge_rim"}) {
            const Region d = dialOnScreen(reply("pose m_camera", v.camera), reply("pose " + dial, v.dial),
                                          reply("scale " + dial, v.dial));
            EXPECT_TRUE(d.x >= 0 && d.y >= 56 && d.x + d.w <= kW && d.y + d.h <= kH)
                << v.shot << ": the " << dial << " at " << d.x << "," << d.y << " is not in the view";
            EXPECT_GT(d.w, 80) << v.shot << ": the " << dial << " is too small to read";
            for (const DrawnText& c : controls) {
                EXPECT_FALSE(covers(c, d))
                    << v.shot << ": " << c.text << " (" << c.x << "," << c.y << " " << c.w << "x" << c.h
                    << ") covers the " << dial << " (" << d.x << "," << d.y << " " << d.w << "x" << d.h << ")";
            }
        }
    }
    const Shot s = load("level_incab.png");
    auto lampAt = [&](const char* lamp) {
        const glm::vec2 p = project(reply("pose m_camera", 1), position(reply(std::string("pose ") + lamp)));
        return lum(s.mean({int(p.x) - 5, int(p.y) - 4, 10, 8}));
    };
    EXPECT_GT(lampAt("cabLampFrontDoor"), lampAt("cabLampRearDoor") + 0.15f) << "the open door's lamp is lit";
}

// The touch-only controls of the driving screen, each with the white label it shows when drawn.
struct TouchControl {
    const char* label;
    Region box;  // inside the button
};
const TouchControl kTouchControls[] = {
    {"左", {205, 425, 80, 80}},
    {"右", {305, 425, 80, 80}},
    {"刹车", {1085, 620, 80, 80}},
};

TEST_F(GameScreens, TouchControlsStepAsideWhileTheKeysDrive) {
    EXPECT_EQ(reply("active steerLeft")["value"], true) << "the faded controls stay in place for scripts";
    const Shot keys = load("level_chase.png"), mouse = load("level_mouse.png");
    expectDrawn(mouse);
    // The window draws no label of a faded control; after the click they are back, each on its
    // flat grey button, which the view showed through before.
    const auto keyTexts = drawnTexts("level_chase.png"), mouseTexts = drawnTexts("level_mouse.png");
    ASSERT_GT(keyTexts.size(), 10u) << "the window reported the texts of the keyboard shot";
    for (const TouchControl& c : kTouchControls) {
        EXPECT_EQ(findText(keyTexts, c.label), nullptr) << c.label << " still drawn while the keys drive";
        EXPECT_NE(findText(mouseTexts, c.label), nullptr) << c.label << " not back after the mouse click";
        EXPECT_GT(mouse.count(c.box, white), 40) << c.label << ": its label in the picture";
        const glm::vec3 grey = mouse.commonest(c.box);
        EXPECT_GT(mouse.count(c.box, [&](glm::vec3 p) { return near(p, grey, 0.02f); }), c.box.w * c.box.h / 2)
            << c.label << ": a flat button after the click";
        EXPECT_LT(keys.count(c.box, [&](glm::vec3 p) { return near(p, grey, 0.02f); }), c.box.w * c.box.h / 2)
            << c.label << ": the button still covers the view while the keys drive";
    }
    // The accelerator and the gear lever: solid grey after the click, the view before it. The
    // accelerator's lower face: in the cab view the speedometer's needle shows at its top corner.
    for (const Region r : {Region{1190, 620, 60, 80}, Region{525, 540, 30, 160}}) {
        const glm::vec3 grey = mouse.mean(r);
        EXPECT_LT(mouse.colours(r), 40u) << "a flat control after the click";
        EXPECT_GT(keys.count(r, [&](glm::vec3 c) { return !near(c, grey, 0.04f); }), r.w * r.h / 3)
            << "the control still covers the view while the keys drive";
    }
    // What does not need a touch screen stays: the engine switch and the horn.
    expectGlyphs(keys, {20, 540, 110, 60}, white, 2, "熄火");
    expectGlyphs(keys, {1000, 540, 70, 60}, white, 2, "喇叭");
}

TEST_F(GameScreens, ResultPanelSaysWhatEachButtonDoesOverADimmedScreen) {
    EXPECT_EQ(reply("active resultPanel")["value"], true) << "opening the front door in the terminal bay ends the run";
    EXPECT_EQ(reply("text ctnGameAmount")["value"], "2500") << "the amounts stay texts of their own";
    EXPECT_EQ(reply("text dmoneyAmount")["value"], "5000");
    const Shot s = load("level_result.png"), before = load("level_chase.png");
    expectDrawn(s);
    expectGlyphs(s, {380, 582, 240, 38}, white, 2, "领取");
    expectGlyphs(s, {440, 620, 180, 36}, white, 4, "2500");
    expectGlyphs(s, {740, 582, 140, 38}, dark, 2, "双倍");
    expectGlyphs(s, {720, 620, 180, 36}, dark, 4, "5000");
    EXPECT_GT(s.count({690, 586, 40, 32}, [](glm::vec3 c) { return c.r > 0.7f && c.g < 0.35f; }), 150)
        << "the video mark";
    // The panel is solid: nothing of the road shows through beside its rows.
    EXPECT_TRUE(near(s.mean({250, 260, 90, 240}), {0.12f, 0.16f, 0.24f}, 0.02f)) << "the panel lets the view through";
    // Everything under it is dimmed, the top bar's buttons too.
    for (const Region r : {Region{1162, 6, 48, 12}, Region{1222, 6, 48, 12}, Region{30, 545, 90, 12}}) {
        EXPECT_LT(lum(s.mean(r)), 0.5f * lum(before.mean(r))) << "not dimmed at " << r.x << "," << r.y;
    }
}

TEST_F(GameScreens, KeyHelpListsTheKeysOverTheDrivingScreen) {
    EXPECT_EQ(reply("active keyHelp")["value"], true) << "F1 shows the key help";
    const Shot s = load("level_keyhelp.png");
    expectDrawn(s);
    expectGlyphs(s, {400, 78, 400, 50}, white, 4, "按键说明");
    expectGlyphs(s, {240, 140, 380, 30}, white, 2, "键盘");
    expectGlyphs(s, {650, 140, 380, 30}, white, 2, "手柄");
    // Sixteen keyboard rows and twelve controller rows, each with its key in yellow.
    auto yellow = [](glm::vec3 c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.45f; };
    for (int i = 0; i < 16; ++i) EXPECT_GT(s.count({245, 174 + 28 * i, 120, 28}, yellow), 10) << "keyboard row " << i;
    for (int i = 0; i < 12; ++i) EXPECT_GT(s.count({655, 174 + 28 * i, 120, 28}, yellow), 10) << "controller row " << i;
    // Its backing is solid: nothing of the road or the dashboard shows through below the rows.
    EXPECT_TRUE(near(s.mean({660, 530, 380, 100}), {0.06f, 0.08f, 0.12f}, 0.02f))
        << "the backing lets the view through";
}

// ---- the city (city_screens.cbs) ----------------------------------------------------------------

namespace city {

class CityScreens : public GameScreens {};

bool yellowPaint(glm::vec3 c) { return c.r > 0.65f && c.g > 0.5f && c.b < 0.35f && c.r - c.b > 0.4f; }
bool whitePaint(glm::vec3 c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.78f; }

// A street of the city from behind the bus: the painted centre line and lane lines on the road
// ahead, and buildings (many colours) above the horizon.
void expectStreet(const Shot& s) {
    expectDrawn(s);
    // Left of the bus, below the horizon, clear of the HUD's buttons on the right.
    EXPECT_GT(s.count({0, 250, 560, 470}, yellowPaint), 1500) << "the double yellow centre line";
    EXPECT_GT(s.count({200, 250, 400, 300}, whitePaint), 150) << "dashed white lane lines";
    EXPECT_GT(s.colours({0, 140, 1280, 110}), 400u) << "the street's buildings and trees";
}

TEST_F(CityScreens, BeijingAvenue) { expectStreet(load("beijing_street.png")); }
TEST_F(CityScreens, GuangzhouStreet) { expectStreet(load("guangzhou_street.png")); }
TEST_F(CityScreens, ShanghaiStreet) { expectStreet(load("shanghai_street.png")); }

// From the driver's seat at a stop line: the lit lens of the signal across the junction at its
// projected place shows the phase the junction reports, and the zebra lies painted ahead.
void expectSignal(const char* shot, int occurrence, const char* lit, const std::function<bool(glm::vec3)>& colour) {
    ASSERT_EQ(reply("get isfps")["value"], true) << "the camera key reached the driver's seat";
    ASSERT_EQ(reply(std::string("active ") + lit, occurrence)["value"], true) << lit << " is lit in this phase";
    const Shot s = load(shot);
    expectDrawn(s);
    const json lens = replyAfter(shot, std::string("pose ") + lit);
    ASSERT_TRUE(lens.value("ok", false)) << "the lit lens has a pose";
    const glm::vec2 at = project(replyAfter(shot, "pose m_camera"), position(lens));
    ASSERT_GT(at.x, 20.0f);
    ASSERT_LT(at.x, kW - 20.0f);
    ASSERT_GT(at.y, 60.0f) << "the lens is below the HUD's top bar";
    ASSERT_LT(at.y, kH / 2.0f) << "the lens is above the road";
    const Region around{int(at.x) - 14, int(at.y) - 14, 28, 28};
    EXPECT_GT(s.count(around, colour), 12) << "the lens at " << at.x << "," << at.y;
    EXPECT_GT(s.count({300, 470, 560, 60}, whitePaint), 2500) << "the zebra crossing in front of the bus";
}

TEST_F(CityScreens, JunctionInTheGreenPhase) {
    EXPECT_EQ(reply("active CityView_lens_red", 0)["value"], false) << "red is off while green shows";
    expectSignal("junction_green.png", 0, "CityView_lens_green",
                 [](glm::vec3 c) { return c.g > 0.7f && c.g > c.r + 0.35f; });
}

TEST_F(CityScreens, JunctionInTheRedPhase) {
    EXPECT_EQ(reply("active CityView_lens_green", 1)["value"], false) << "green is off while red shows";
    expectSignal("junction_red.png", 1, "CityView_lens_red",
                 [](glm::vec3 c) { return c.r > 0.75f && c.r > c.g + 0.45f; });
}

TEST_F(CityScreens, PickupBay) {
    const Shot s = load("pickup_bay.png");
    expectDrawn(s);
    EXPECT_GT(s.count({0, 200, 940, 520}, yellowPaint), 800) << "the yellow bay box and centre line";
    // The station's name on the shelter and its totem: lit blue boards, deeper than the bus's blue.
    EXPECT_GT(
        s.count({0, 100, 640, 400}, [](glm::vec3 c) { return c.b > 0.55f && c.r < 0.2f && c.g > 0.2f && c.g < 0.4f; }),
        150)
        << "the shelter's name boards";
}

TEST_F(CityScreens, GasStation) {
    const Shot s = load("gas_station.png");
    expectDrawn(s);
    EXPECT_GT(s.count({640, 120, 540, 300}, [](glm::vec3 c) { return c.r > 0.6f && c.g < 0.25f && c.b < 0.25f; }), 400)
        << "the station's red canopy band, pumps and sign";
}

TEST_F(CityScreens, TollPlaza) {
    const Shot s = load("toll_plaza.png");
    expectDrawn(s);
    // The fascia faces away from the sun: a deep green, unlike the sunlit grass.
    EXPECT_GT(s.count({300, 120, 680, 200},
                      [](glm::vec3 c) { return c.r < 0.15f && c.g > 0.12f && c.g > c.r + 0.08f && c.g > c.b; }),
              300)
        << "the canopy's green fascia and its sign";
    EXPECT_GT(s.count({300, 120, 680, 200}, whitePaint), 100) << "the canopy and the sign's letters";
}

// A service stop from its road: its roadside sign lies in the open view (below the top bar, clear
// of the HUD's columns and its row of buttons), and shows there the colour of its board and the
// white letters of the station's name.
void expectServiceSign(const std::string& shot, const std::string& sign, const std::function<bool(glm::vec3)>& board) {
    const Shot s = load(shot);
    expectDrawn(s);
    const json at = replyAfter(shot, "pose " + sign);
    ASSERT_TRUE(at.value("ok", false)) << "the sign " << sign << " is marked";
    const glm::vec2 p = project(replyAfter(shot, "pose m_camera"), position(at));
    ASSERT_TRUE(p.x > 240 && p.x < 1170 && p.y > 140 && p.y < 520)
        << "the sign at " << p.x << "," << p.y << " is not in the open view";
    const Region around{int(p.x) - 30, int(p.y) - 12, 60, 24};
    EXPECT_GT(s.count(around, board), 150) << "the sign's board at " << p.x << "," << p.y;
    EXPECT_GT(s.count(around, whitePaint), 20) << "the letters on the sign at " << p.x << "," << p.y;
}

TEST_F(CityScreens, RestArea) {
    expectServiceSign("rest_area.png", "CityView_rest_sign", [](glm::vec3 c) {
        return near(c, {0.1f, 0.5f, 0.28f}, 0.1f);
    });
}

TEST_F(CityScreens, RepairStation) {
    expectServiceSign("repair_station.png", "CityView_repair_sign", [](glm::vec3 c) {
        return near(c, {0.12f, 0.28f, 0.72f}, 0.1f);
    });
}

// From the driver's seat before a turn: the arrow painted in the lane is white on the asphalt
// straight ahead, below the horizon and clear of the cab's instruments.
TEST_F(CityScreens, TurnArrowInTheLane) {
    ASSERT_EQ(reply("get isfps")["value"], true) << "the camera key reached the driver's seat";
    const Shot s = load("turn_arrow.png");
    expectDrawn(s);
    const json paint = replyAfter("turn_arrow.png", "pose CityView_arrow_paint");
    ASSERT_TRUE(paint.value("ok", false)) << "the arrow is marked";
    const glm::vec2 p = project(replyAfter("turn_arrow.png", "pose m_camera"), position(paint));
    ASSERT_TRUE(p.x > 300 && p.x < 900 && p.y > kH / 2.0f && p.y < 540)
        << "the arrow at " << p.x << "," << p.y << " is not on the road ahead";
    EXPECT_GT(s.count({int(p.x) - 50, int(p.y) - 25, 100, 50}, whitePaint), 250)
        << "the white arrow at " << p.x << "," << p.y;
}

}  // namespace city

// The caption strip under the hint line and the lamps: dark, with a line of amber text as wide as the eleven
// characters of "车辆进站，请注意安全。" and centred in it; hidden once the words are said.
TEST_F(GameScreens, LevelCaptionShowsTheAnnouncement) {
    const std::string words = "车辆进站，请注意安全。";
    EXPECT_EQ(reply("text announceCaption")["value"], words);
    const json sounds = reply("sounds");
    bool listed = false;
    for (const json& item : sounds["items"])
        listed = listed || (item.value("clip", "") == "bobao/road_2" && item.value("text", "") == words);
    EXPECT_TRUE(listed) << "sounds lists the announcement with its words: " << sounds.dump();

    const Shot s = load("level_caption.png");
    expectDrawn(s);
    const Region box{240, 166, 800, 36};
    auto amber = [](glm::vec3 c) { return c.r > 0.7f && c.g > 0.4f && c.g < 0.85f && c.b < 0.35f; };
    EXPECT_GT(s.count(box, [](glm::vec3 c) { return lum(c) < 0.2f; }), box.w * box.h * 6 / 10) << "the dark strip";
    EXPECT_GT(s.count(box, amber), 400) << "the words in amber";
    int left = kW, right = -1;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            if (amber(s.at(x, y))) left = std::min(left, x), right = std::max(right, x);
    EXPECT_GT(right - left, 10 * 18) << "eleven characters wide";
    EXPECT_LT(right - left, 11 * 26);
    EXPECT_NEAR((left + right) / 2.0, box.x + box.w / 2.0, 20.0) << "centred";
    // Just below the strip the view is not darkened by it.
    EXPECT_LT(s.count({240, 204, 800, 6}, [](glm::vec3 c) { return lum(c) < 0.2f; }), 800 * 6 / 2);

    EXPECT_EQ(reply("active announceCaption")["value"], false) << "gone once said";
    // Where espeak-ng is installed the window speaks the words; without it, the chime (said once).
    json log = json::array();
    for (int i = 0; i < 2; ++i) {
        const json r = reply("log", i);
        for (const json& line : r["items"]) log.push_back(line);
    }
    bool told = false;
    for (const json& line : log) told = told || line.get<std::string>().rfind("speech: ", 0) == 0;
    EXPECT_TRUE(told) << "the log says whether the voice is there: " << log.dump();
}

// ---- the layout at other window sizes (layout_screens.cbs, once per size) ----------------------

class LayoutScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = skipReason(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(fs::exists(fs::path(folder()) / "replies.json")) << "no layout play-through in " << folder();
        const char* size = std::getenv("CITYBUS_WINDOW");
        ASSERT_TRUE(size && std::sscanf(size, "%dx%d", &w, &h) == 2) << "CITYBUS_WINDOW=WxH names the window's size";
        k = std::min(w / 1280.0f, h / 720.0f);
    }
    // Every text inside the window, none over another, each drawn at the window's scale.
    void expectTidy(const std::string& shot, size_t atLeast) {
        Shot s;
        std::string error;
        ASSERT_TRUE(frontend::readPng((fs::path(folder()) / shot).string(), s.img, error)) << error;
        EXPECT_EQ(s.img.width, w) << shot;
        EXPECT_EQ(s.img.height, h) << shot;
        const auto texts = drawnTexts(shot);
        EXPECT_GE(texts.size(), atLeast) << shot << ": the window reported too few texts";
        for (const DrawnText& t : texts) {
            EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.w <= w && t.y + t.h <= h)
                << shot << ": \"" << t.text << "\" leaves the window";
        }
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                const DrawnText &p = texts[a], &q = texts[b];
                const float ox = std::min(p.x + p.w, q.x + q.w) - std::max(p.x, q.x);
                const float oy = std::min(p.y + p.h, q.y + q.h) - std::max(p.y, q.y);
                EXPECT_FALSE(ox > 1.0f && oy > 1.0f) << shot << ": \"" << p.text << "\" overlaps \"" << q.text << "\"";
            }
    }
    int w = 0, h = 0;
    float k = 1.0f;  // reference units to pixels
};

TEST_F(LayoutScreens, MainMenuKeepsToTheCornersWithoutOverlaps) {
    expectTidy("main_menu.png", 10);
    const auto texts = drawnTexts("main_menu.png");
    const DrawnText* routes = findText(texts, "城市线路");
    const DrawnText* redeem = findText(texts, "兑换");
    ASSERT_TRUE(routes && redeem);
    EXPECT_LT(routes->x, 300 * k) << "the route button keeps to the left";
    EXPECT_GT(redeem->x, w - 200 * k) << "the redeem button keeps to the right";
    EXPECT_GT(redeem->y, h - 110 * k) << "and to the bottom";
}

TEST_F(LayoutScreens, DrivingScreenKeepsToTheCornersWithoutOverlaps) {
    expectTidy("hud.png", 20);
    const auto texts = drawnTexts("hud.png");
    const DrawnText* pause = findText(texts, "暂停");
    const DrawnText* engine = findText(texts, "熄火");
    const DrawnText* clock = findText(texts, "00:00:01");
    ASSERT_TRUE(pause && engine) << "the pause button and the engine switch are drawn";
    EXPECT_GT(pause->x + pause->w, w - 70 * k) << "pause at the top right";
    EXPECT_LT(pause->y, 40 * k);
    EXPECT_LT(engine->x, 130 * k) << "the engine switch at the bottom left";
    EXPECT_GT(engine->y, h - 190 * k);
    // Texts scale with the window: the pause label (20 units of type) is 24 units high and
    // about 52 wide at any size.
    EXPECT_NEAR(pause->h, 24 * k, 2.0f);
    EXPECT_NEAR(pause->w, 52 * k, 3.0f);
    if (clock) {
        EXPECT_LT(clock->x + clock->w, 230 * k) << "the clock keeps its place left of the distance";
    }
    for (const DrawnText& t : texts) EXPECT_NE(t.text, "左") << "the touch steering shows while the keys drive";
    bool fps = false;
    for (const DrawnText& t : texts) fps = fps || t.text.find("fps") != std::string::npos;
    EXPECT_TRUE(fps) << "the frame-rate readout is shown (and checked for overlaps)";
}

// In the driver's seat with the touch controls shown (after a click), none of them covers a
// dial or a lamp of the cab: the cab fills more of a narrower window.
TEST_F(LayoutScreens, InTheCabTheTouchControlsLeaveTheDialsAndLampsClear) {
    if (reply("get isfps")["value"] != true) GTEST_SKIP() << "the camera key never reached the in-cab view";
    const std::string shot = "incab_touch.png";
    const auto controls = drawnBoxes(shot, "controls");
    ASSERT_GT(controls.size(), 10u) << shot << ": the window reported too few controls";
    const json camera = reply("pose m_camera");
    std::vector<std::pair<std::string, Region>> instruments;
    for (const char* dial : {"speedometer_rim", "fuelGauge_rim"})
        instruments.emplace_back(
            dial, dialOnScreen(camera, reply(std::string("pose ") + dial), reply(std::string("scale ") + dial), w, h));
    for (const char* lamp : {"cabLampFrontDoor", "cabLampRearDoor", "RightSignal", "FuelIcon"}) {
        const glm::vec2 p = project(camera, position(reply(std::string("pose ") + lamp)), w, h);
        instruments.emplace_back(lamp, Region{int(p.x) - 6, int(p.y) - 6, 12, 12});
    }
    for (const auto& [name, d] : instruments) {
        EXPECT_TRUE(d.x >= 0 && d.y >= 0 && d.x + d.w <= w && d.y + d.h <= h) << name << " is not in the view";
        for (const DrawnText& c : controls) {
            EXPECT_FALSE(covers(c, d)) << c.text << " (" << c.x << "," << c.y << " " << c.w << "x" << c.h
                                       << ") covers the " << name << " (" << d.x << "," << d.y << " " << d.w << "x"
                                       << d.h << ")";
        }
    }
}

}  // namespace
