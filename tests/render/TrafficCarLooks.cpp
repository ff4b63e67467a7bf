// Each kind of traffic car in the real window, three-quarters from the front and from behind:
// its paint, its lit head lamps, and its brake lamps and indicators lit, seen in the pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "content/TrafficCars.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "tests/render/RenderWindow.h"
#include "traffic/TrafficCarLook.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

class TrafficCarLooks : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        SceneManager::Register("Cars", 90, [this](Scene& s) {
            camera = s.CreateObject("Main Camera");
            camera->tag = "MainCamera";
            camera->AddComponent<Camera>()->fieldOfView = 45.0f;
            GameObject* sun = s.CreateObject("Sun");
            sun->AddComponent<Light>();
            sun->transform.localEulerAngles = {50, 30, 0};
            GameObject* ground = s.CreateObject("Ground");
            ground->transform.localScale = {80, 1, 80};
            auto* gr = ground->AddComponent<MeshRenderer>();
            gr->mesh = SharedShape(MeshShape::Plane);
            gr->materials = {MakeMaterial("ground", {0.45f, 0.47f, 0.45f, 1})};
            car = content::BuildTrafficCar(s.CreateObject("Holder"), GetParam(), 0);
        });
        SceneManager::LoadScene("Cars");
        Engine::Frame(1.0f / 60.0f);
        std::string error;
        ASSERT_TRUE(render_check::OpenWindow(window, kW, kH, error)) << error;
    }
    void TearDown() override { render_check::CloseAll(window); }
    // Looks at the car from `eye` and draws; the pixels, saved as `name`.
    std::vector<unsigned char> shoot(glm::vec3 eye, const std::string& name) {
        camera->transform.localPosition = eye;
        camera->transform.LookAt({0, 0.9f, 0});
        return render_check::Shoot(window, name);
    }
    static int count(const std::vector<unsigned char>& px, const std::function<bool(glm::vec3)>& test) {
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            n += test({px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f});
        return n;
    }
    GameObject* camera = nullptr;
    GameObject* car = nullptr;
    frontend::Window window;
};

}  // namespace

TEST_P(TrafficCarLooks, PaintHeadLampsBrakeLampsAndIndicatorsShow) {
    auto* look = car->GetComponent<traffic::TrafficCarLook>();
    ASSERT_TRUE(look);
    // The kind's most colourful paint on every painted panel, so that it stands out from the road.
    glm::vec3 paint = glm::vec3(look->paints[0]);
    auto chroma = [](glm::vec3 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    for (const glm::vec4& p : look->paints)
        if (chroma(glm::vec3(p)) > chroma(paint)) paint = glm::vec3(p);
    for (auto& r : look->paintParts) r->materials[0]->color = glm::vec4(paint, 1.0f);
    // Lit or in shadow, a panel keeps the paint's hue: its colour is the paint's, scaled.
    auto painted = [paint](glm::vec3 c) {
        return glm::length(c) > 0.12f && glm::dot(glm::normalize(c), glm::normalize(paint)) > 0.985f;
    };
    const float reach = GetParam() == 4 ? 16.0f : GetParam() == 3 ? 10.0f : 8.0f;
    const std::string kind = content::TrafficCarKindName(GetParam());

    const auto front = shoot({reach * 0.6f, reach * 0.3f, reach * 0.8f}, "traffic_" + kind + "_front.png");
    EXPECT_GT(count(front, painted), 3000) << "the body in its paint";
    const int headLamps = count(front, [](glm::vec3 c) { return c.r > 0.93f && c.g > 0.9f && c.b > 0.75f; });
    EXPECT_GT(headLamps, 20) << "lit head lamps";

    // From behind, the brake lamps and the left indicators lit as the look lights them.
    look->setEnabled(false);  // keep the lamps as set here
    for (auto& r : look->brakeLamps) r->materials[0] = look->brakeOn;
    for (auto& r : look->leftIndicators) r->materials[0] = look->indicatorOn;
    const auto rear = shoot({-reach * 0.55f, reach * 0.3f, -reach * 0.85f}, "traffic_" + kind + "_rear.png");
    const int brake = count(rear, [](glm::vec3 c) { return c.r > 0.9f && c.g < 0.3f && c.b < 0.3f; });
    EXPECT_GT(brake, 30) << "bright red brake lamps";
    const int amber = count(rear, [](glm::vec3 c) { return c.r > 0.9f && c.g > 0.45f && c.g < 0.75f && c.b < 0.25f; });
    EXPECT_GT(amber, 8) << "a lit indicator";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TrafficCarLooks, ::testing::Range(0, content::kTrafficCarKinds),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(content::TrafficCarKindName(i.param));
                         });
