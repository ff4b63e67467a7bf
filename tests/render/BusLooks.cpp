// The player's bus in the real window: from outside with riders in its seats seen through the
// glass, its lamps and destination sign; from the driver's seat at a standstill and at 50 km/h,
// with the speedometer's needle found where it should point; and a passenger walking up to the
// open front door. Each picture is saved and looked at in its pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "content/BusModels.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "tests/render/RenderWindow.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kBus = 9;                                // a 12 m city bus with two doors
const glm::vec4 kRiderCoat{0.95f, 0.1f, 0.85f, 1.0f};  // a magenta no other part of the scene has

using Pixel = glm::vec3;
bool magenta(Pixel c) { return c.r > c.g + 0.2f && c.b > c.g + 0.15f; }
bool amber(Pixel c) { return c.r > 0.8f && c.g > 0.4f && c.g < 0.75f && c.b < 0.3f; }
bool brightRed(Pixel c) { return c.r > 0.85f && c.g < 0.3f && c.b < 0.3f; }

class BusLooks : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Register("Bus", 91, [this](Scene& s) {
            camera = s.CreateObject("Main Camera");
            camera->tag = "MainCamera";
            cam = camera->AddComponent<Camera>();
            cam->fieldOfView = 60.0f;
            cam->cullingMask = ~(1 << 10);
            GameObject* sun = s.CreateObject("Sun");
            sun->AddComponent<Light>();
            sun->transform.localEulerAngles = {50, 30, 0};
            GameObject* ground = s.CreateObject("Ground");
            ground->transform.localScale = {120, 1, 120};
            auto* gr = ground->AddComponent<MeshRenderer>();
            gr->mesh = SharedShape(MeshShape::Plane);
            gr->materials = {MakeMaterial("ground", {0.45f, 0.47f, 0.45f, 1})};
            bus = content::BuildBusModel(kBus, s.CreateObject("Holder"));
            bus->transform.localEulerAngles = glm::vec3(0.0f);
            bus->SetActive(true);
            ctr = bus->GetComponent<PlayerCtr>();
            content::DressBusForDriving(bus, ctr);
        });
        SceneManager::LoadScene("Bus");
        Engine::Frame(1.0f / 60.0f);
        look = bus->GetComponent<content::BusLook>();
        vehicle = bus->GetComponent<vehicle::VehicleController>();
        std::string error;
        ASSERT_TRUE(render_check::OpenWindow(window, kW, kH, error)) << error;
    }
    void TearDown() override { render_check::CloseAll(window); }
    // Riders in the seats: the first `n` seat spots, in the coat no other part wears.
    void seatRiders(int n) {
        int k = 0;
        for (int g = 0; g < ctr->Seats->childCount() && k < n; ++g)
            for (int j = 0; j < ctr->Seats->child(g)->childCount() && k < n; ++j, ++k)
                content::BuildPassengerFigure(ctr->Seats->child(g)->child(j), fmt::format("rider_{}", k), kRiderCoat,
                                              "Sitting");
    }
    std::vector<unsigned char> shoot(const std::string& name, int frames = 3) {
        return render_check::Shoot(window, name, frames);
    }
    void lookFrom(glm::vec3 eye, glm::vec3 at) {
        camera->transform.localPosition = eye;
        camera->transform.LookAt(at);
    }
    // The driver's eyes: the in-cab view's camera point and layers.
    void sitInCab() {
        GameObject* point = bus->FindDeep("CabPoint");
        ASSERT_TRUE(point);
        camera->transform.setPosition(point->transform.position());
        camera->transform.setRotation(point->transform.rotation());
        cam->cullingMask = ~(1 << 8);
    }
    // Where a point of the scene lands on the screen, in pixels from the top left.
    glm::vec2 onScreen(glm::vec3 world) const {
        const glm::mat4 vp = frontend::projectionMatrix(*cam, static_cast<float>(kW) / kH) *
                             frontend::viewMatrix(camera->transform.localToWorld());
        const glm::vec4 c = vp * glm::vec4(world, 1.0f);
        return {(c.x / c.w * 0.5f + 0.5f) * kW, (0.5f - c.y / c.w * 0.5f) * kH};
    }
    static int count(const std::vector<unsigned char>& px, const std::function<bool(Pixel)>& test,
                     glm::ivec4 box = {0, 0, kW, kH}) {
        int n = 0;
        for (int y = std::max(0, box.y); y < std::min(kH, box.y + box.w); ++y)
            for (int x = std::max(0, box.x); x < std::min(kW, box.x + box.z); ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                n += test({px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f});
            }
        return n;
    }
    static glm::ivec4 around(glm::vec2 p, int r) {
        return {static_cast<int>(p.x) - r, static_cast<int>(p.y) - r, 2 * r, 2 * r};
    }
    // The mean brightness of the pixels within `r` of where the named part of the bus is drawn.
    float brightnessAt(const std::vector<unsigned char>& px, const std::string& part, int r) const {
        GameObject* g = bus->FindDeep(part);
        EXPECT_TRUE(g) << part;
        if (!g) return 0.0f;
        const glm::ivec4 box = around(onScreen(g->transform.position()), r);
        float sum = 0.0f;
        int n = 0;
        for (int y = std::max(0, box.y); y < std::min(kH, box.y + box.w); ++y)
            for (int x = std::max(0, box.x); x < std::min(kW, box.x + box.z); ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                sum += (0.3f * px[i] + 0.59f * px[i + 1] + 0.11f * px[i + 2]) / 255.0f;
                ++n;
            }
        return n ? sum / static_cast<float>(n) : 0.0f;
    }

    GameObject* camera = nullptr;
    Camera* cam = nullptr;
    GameObject* bus = nullptr;
    PlayerCtr* ctr = nullptr;
    content::BusLook* look = nullptr;
    vehicle::VehicleController* vehicle = nullptr;
    frontend::Window window;
};

}  // namespace

TEST_F(BusLooks, RidersShowThroughTheWindowsAndTheSignShowsTheTerminal) {
    ASSERT_TRUE(look && vehicle);
    seatRiders(14);
    look->destination = "长安街";
    // From the door side, a little ahead: the riders' magenta coats through the side glass.
    lookFrom({9.0f, 2.2f, 7.0f}, {0.0f, 1.4f, 0.0f});
    const auto side = shoot("bus_outside_riders.png");
    EXPECT_GT(count(side, magenta), 200) << "seated riders seen through the glass";
    EXPECT_EQ(look->shownDestination, "长安街");
    // The sign's letters are amber on a dark board: both within the sign's place on the screen.
    GameObject* sign = bus->FindDeep("routeSign");
    ASSERT_TRUE(sign);
    lookFrom({1.0f, 2.5f, 10.5f}, {0.0f, 2.2f, 5.0f});
    const auto front = shoot("bus_front_sign.png");
    const glm::ivec4 signBox = around(onScreen(sign->transform.position()), 80);
    // Lit letters: the sign's orange, brighter than the board (thin strokes blur to darker shades).
    const auto lit = [](Pixel c) { return c.r > 0.35f && c.g > 0.4f * c.r && c.g < 0.7f * c.r && c.b < 0.25f * c.r; };
    const int letters = count(front, lit, signBox), board = count(
                                                        front, [](Pixel c) { return glm::length(c) < 0.2f; }, signBox);
    EXPECT_GT(letters, 150) << "the terminal's name in amber";
    EXPECT_GT(board, 300) << "a dark board between the letters";
}

TEST_F(BusLooks, BrakeLampsAndIndicatorsLightFromBehind) {
    ASSERT_TRUE(look && vehicle);
    lookFrom({-4.0f, 2.0f, -14.0f}, {0.0f, 1.0f, -5.0f});
    const auto dark = shoot("bus_rear_lamps_off.png");
    vehicle->brakeInput = 1.0f;
    vehicle->indicator = vehicle::IndicatorMode::Hazard;
    look->LateUpdate();
    ASSERT_TRUE(look->braking);
    // The indicators blink: a frame in the lit half of the second.
    for (int i = 0; i < 120 && !look->leftLit; ++i) Engine::Frame(1.0f / 60.0f), vehicle->brakeInput = 1.0f;
    ASSERT_TRUE(look->leftLit && look->rightLit);
    look->setEnabled(false);  // keep them as they are while the picture is taken
    const auto lit = shoot("bus_rear_lamps_on.png");
    EXPECT_GT(count(lit, brightRed), count(dark, brightRed) + 100) << "the brake lamps light";
    EXPECT_GT(count(lit, amber), count(dark, amber) + 40) << "the indicators light";
}

TEST_F(BusLooks, InCabNeedleShowsTheSpeed) {
    ASSERT_TRUE(look && vehicle && look->speedNeedle);
    sitInCab();
    GameObject* face = bus->FindDeep("speedometer");
    ASSERT_TRUE(face);
    const float radius = face->transform.localScale.x / 2;
    auto tip = [&] { return onScreen(look->speedNeedle->transform.TransformPoint({0.0f, radius * 0.7f, 0.0f})); };
    auto needleAt = [](const std::vector<unsigned char>& px, glm::vec2 p) {
        return count(px, brightRed, around(p, 7));
    };

    vehicle->speed = 0.0f;
    const auto still = shoot("bus_incab_0kmh.png");
    const glm::vec2 tip0 = tip();
    vehicle->speed = 50.0f;
    const auto moving = shoot("bus_incab_50kmh.png");
    const glm::vec2 tip50 = tip();
    EXPECT_GT(glm::distance(tip0, tip50), 20.0f) << "the needle's tip moves on the screen";
    EXPECT_GT(needleAt(still, tip0), 10) << "the needle at 0";
    EXPECT_EQ(needleAt(still, tip50), 0) << "nothing red at the 50 mark while standing";
    EXPECT_GT(needleAt(moving, tip50), 10) << "the needle at 50";
    EXPECT_EQ(needleAt(moving, tip0), 0) << "it left the 0 mark";
    // The needle reads like a speedometer: 0 low on the left, 50 towards the top.
    EXPECT_LT(tip0.x, tip50.x);
    EXPECT_GT(tip0.y, tip50.y);
    // The cab's frame is there: dark pillars at both edges of the windscreen.
    const auto dark = [](Pixel c) { return glm::length(c) < 0.35f; };
    EXPECT_GT(count(moving, dark, {0, 0, 120, kH}), 5000) << "the left pillar";
    EXPECT_GT(count(moving, dark, {kW - 120, 0, 120, kH}), 5000) << "the right pillar";
}

// The dashboard's lamps light only while what they show is on: the left indicator blinking and the
// front door open light theirs; the right indicator, the hazard lamp and the rear door's stay dark,
// and the left one is dark again once the indicator is off.
TEST_F(BusLooks, InCabLampsLightOnlyWhileOn) {
    ASSERT_TRUE(look && vehicle && ctr->car_anis.size() == 4);
    sitInCab();
    vehicle->indicator = vehicle::IndicatorMode::Left;
    ctr->car_anis[2]->Play("open");
    for (int i = 0; i < 120 && !look->leftLit; ++i) Engine::Frame(1.0f / 60.0f);
    ASSERT_TRUE(look->leftLit);
    look->setEnabled(false);  // as they are while the picture is taken
    const auto on = shoot("bus_incab_lamps_on.png");
    struct Pair {
        const char *lit, *dark;
    };
    for (const Pair p :
         {Pair{"LeftSignal", "RightSignal"}, Pair{"LeftSignal", "Hazard"}, Pair{"cabLampFrontDoor", "cabLampRearDoor"}})
        EXPECT_GT(brightnessAt(on, p.lit, 5), brightnessAt(on, p.dark, 5) + 0.15f)
            << p.lit << " (on) is no brighter than " << p.dark << " (off)";

    vehicle->indicator = vehicle::IndicatorMode::Off;
    ctr->car_anis[2]->Play("close");
    look->setEnabled(true);
    const auto off = shoot("bus_incab_lamps_off.png");
    for (const char* lamp : {"LeftSignal", "cabLampFrontDoor"})
        EXPECT_LT(brightnessAt(off, lamp, 5), brightnessAt(on, lamp, 5) - 0.15f) << lamp << " still lit when off";
    EXPECT_NEAR(brightnessAt(off, "LeftSignal", 5), brightnessAt(off, "RightSignal", 5), 0.05f)
        << "both indicator lamps dark alike";
}

TEST_F(BusLooks, PassengerWalksUpToTheOpenFrontDoor) {
    ASSERT_TRUE(look && vehicle);
    ctr->car_anis[2]->Play("open");
    GameObject* path = ctr->wait_peoplePath.get();
    ASSERT_TRUE(path);
    GameObject* walker = content::BuildPassengerFigure(bus, "boarding", kRiderCoat, "Walk");
    const glm::vec3 from = path->child(0)->transform.localPosition, to = path->child(1)->transform.localPosition;
    walker->transform.localPosition = glm::mix(from, to, 0.4f);
    walker->transform.localEulerAngles = {0.0f, -90.0f, 0.0f};  // facing the door
    for (int i = 0; i < 90; ++i) Engine::Frame(1.0f / 60.0f);   // the door folds open
    auto* leaf = bus->FindDeep("door_2_leaf_0");
    ASSERT_TRUE(leaf && leaf->GetComponent<content::BusPartMotion>());
    EXPECT_FLOAT_EQ(leaf->GetComponent<content::BusPartMotion>()->openness, 1.0f);
    auto* pose = walker->GetComponent<content::FigurePose>();
    // Mid-stride: the legs apart.
    for (int i = 0; i < 60 && std::abs(pose->hipL->transform.localEulerAngles.x) < 20.0f; ++i)
        Engine::Frame(1.0f / 60.0f);
    EXPECT_GT(std::abs(pose->hipL->transform.localEulerAngles.x - pose->hipR->transform.localEulerAngles.x), 35.0f);
    GameObject* door = bus->FindDeep("door_2");
    lookFrom(door->transform.position() + glm::vec3(6.0f, 1.2f, 3.5f),
             door->transform.position() + glm::vec3(0.5f, 1.0f, 0.0f));
    const auto px = shoot("bus_boarding_walk.png", 1);
    const glm::ivec4 box = around(onScreen(walker->transform.position() + glm::vec3(0, 0.9f, 0)), 150);
    EXPECT_GT(count(px, magenta, box), 1500) << "the walker by the door";
}

TEST_F(BusLooks, WhatTheLowerBodyHidesIsLeftOutWithoutChangingThePicture) {
    // The lower body is a closed box: the seats and the riders' legs inside it are left out of
    // views from outside, which must show exactly what they showed with them drawn (doors open,
    // from every side, from above, down at the wheels and close to the panels); the in-cab view,
    // which does not draw the body, keeps them.
    ASSERT_TRUE(look && vehicle);
    seatRiders(40);
    ctr->car_anis[2]->Play("open");
    for (int i = 0; i < 90; ++i) Engine::Frame(1.0f / 60.0f);
    MeshRenderer* lower = bus->FindDeep("carbodymr_0")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(lower->hidesInside);
    // The same moment drawn with and without the rule: the pixels and the triangles sent.
    auto draw = [&](bool hiding, long& triangles) {
        lower->hidesInside = hiding;
        for (int i = 0; i < 2; ++i) window.draw();
        triangles = window.lastTriangles();
        std::vector<unsigned char> px;
        int w = 0, h = 0;
        EXPECT_TRUE(window.readPixels(px, w, h));
        return px;
    };
    struct View {
        glm::vec3 eye, at;
        const char* name;
    };
    const View views[] = {{{9.0f, 2.2f, 7.0f}, {0.0f, 1.4f, 0.0f}, "door side, ahead"},
                          {{-7.0f, 1.6f, -3.0f}, {0.0f, 1.2f, 0.0f}, "the other side"},
                          {{0.0f, 4.0f, -14.0f}, {0.0f, 1.0f, 0.0f}, "behind, as the chase camera"},
                          {{1.0f, 2.5f, 12.0f}, {0.0f, 1.5f, 0.0f}, "in front"},
                          {{0.5f, 12.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, "from above"},
                          {{3.5f, 0.4f, 2.0f}, {0.0f, 0.6f, 0.0f}, "down at the wheels"},
                          {{1.9f, 1.3f, 0.5f}, {0.0f, 1.3f, 0.5f}, "close to the panels"}};
    for (const View& v : views) {
        lookFrom(v.eye, v.at);
        long all = 0, left = 0;
        const auto drawn = draw(false, all);
        const auto hidden = draw(true, left);
        EXPECT_TRUE(drawn == hidden) << v.name << ": the picture changed";
        EXPECT_LT(left, all - 500) << v.name << ": nothing was left out";
    }
    sitInCab();
    long all = 0, left = 0;
    const auto drawn = draw(false, all);
    const auto hidden = draw(true, left);
    EXPECT_TRUE(drawn == hidden) << "in the cab: the picture changed";
    EXPECT_EQ(left, all) << "in the cab, which does not draw the body, everything is drawn";
}
