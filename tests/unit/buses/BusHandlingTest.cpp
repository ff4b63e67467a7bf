// Every one of the 15 models as it drives: on a skid pad each holds about half a g sideways with
// its own weight and size, stays on its wheels, and its body leans out of the bend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/BusModels.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "vehicle/VehicleController.h"

namespace {

using engine::GameObject;
using worldtest::runFrames;
using worldtest::WorldTest;

// Puts one bus model on a wide flat pad, brings it to 40 km/h, turns the wheel fully right and
// measures how hard it corners and how far its body leans. The fixture builds the scene and keeps
// the bus and its controller for the test, which runs once per model. Speed is held by a throttle
// worked out anew each frame, so the sideways force is taken in a steady circle.
class BusOnTheSkidPad : public WorldTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::SceneManager::Register("SkidPad", 16, [this](engine::Scene& s) {
            GameObject* pad = s.CreateObject("Pad");
            pad->transform.localPosition = {0, -0.5f, 0};
            // One unit thick and centred at -0.5, the pad has its top at height 0.
            pad->AddComponent<engine::BoxCollider>()->size = {600, 1, 600};
            GameObject* yard = s.CreateObject("yard");
            bus = content::BuildBusModel(GetParam(), yard);
            bus->transform.localEulerAngles = glm::vec3(0.0f);
            bus->SetActive(true);
            ASSERT_TRUE(content::DressBusForDriving(bus, bus->GetComponent<PlayerCtr>()));
            bus->GetComponent<engine::Rigidbody>()->isKinematic = false;
            v = bus->GetComponent<vehicle::VehicleController>();
            v->setEnabled(true);
        });
        engine::SceneManager::LoadScene(16);
        // Gives the bus time to settle on its wheels before the test reads it.
        runFrames(60);
    }
    GameObject* bus = nullptr;
    vehicle::VehicleController* v = nullptr;
};

TEST_P(BusOnTheSkidPad, HoldsAboutHalfAGAtFullLockAndLeansOutOfTheBend) {
    const vehicle::BusModel model = content::BusHandling(GetParam());
    engine::Rigidbody* rb = bus->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(v->mass, model.mass);
    EXPECT_EQ(rb->mass, model.mass);
    EXPECT_NEAR(v->wheelbase(), model.wheelbase, 1e-3f);
    ASSERT_TRUE(v->leanBody);

    constexpr float kKmh = 40.0f;
    v->StartEngine();
    // Starts at speed, 40 / 3.6 = 11.1 m/s, so no run-up is needed.
    rb->velocity = bus->transform.forward() * (kKmh / 3.6f);
    // Throttle follows the speed error: 0.3 at 40 km/h, full at 37.2 and below, none from 41.2 up.
    auto holding = [&] { return std::clamp(0.3f + 0.25f * (kKmh - v->speed), 0.0f, 1.0f); };
    for (int i = 0; i < 90; ++i) {
        v->SetDriveInput(holding(), 0.0f, 0.0f);
        runFrames(1);
    }
    float sum = 0.0f, slowest = 1e9f, lean = 0.0f;
    int n = 0;
    for (int i = 0; i < 60 * 7; ++i) {
        v->SetDriveInput(holding(), 0.0f, 1.0f);
        runFrames(1);
        // The first 240 of 420 frames let the turn build up; the last 180 are measured.
        if (i >= 60 * 4) {
            // In a steady circle, speed times yaw rate is the sideways acceleration. 11.1 m/s at
            // 0.45 rad/s gives 5.0 m/s², or 0.51 g.
            sum += glm::length(rb->velocity) * std::abs(rb->angularVelocity.y) / 9.81f;
            slowest = std::min(slowest, v->speed);
            lean = std::max(lean, v->bodyRoll);
            ++n;
        }
    }
    const float steady = sum / static_cast<float>(n);
    EXPECT_GE(steady, 0.48f);
    EXPECT_LE(steady, 0.60f);
    // Without this a bus that had slowed down could pass on grip measured at another speed.
    EXPECT_GT(slowest, kKmh - 5.0f);
    EXPECT_GT(bus->transform.up().y, 0.99f) << "on its wheels";
    EXPECT_GE(lean, 2.0f) << "leans out of the bend, visibly";
    // Undoing the bus's own rotation leaves just the body's tilt against the chassis. An x of
    // -0.03 is about 1.7 degrees to the left.
    const glm::vec3 up = glm::inverse(bus->transform.rotation()) * v->leanBody->transform.up();
    EXPECT_LT(up.x, -0.03f) << "the body's top swings to the outside (left) of a right-hand bend";
}

// The range leaves out its end, so models 0 to 14 run.
INSTANTIATE_TEST_SUITE_P(Models, BusOnTheSkidPad, ::testing::Range(0, 15));

}  // namespace
