// How the 12-metre bus handles: how fast the keys bring the wheels to full lock, the grip it
// holds round a skid pad, the speed a hard turn scrubs off, and the lean of its body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BusFixture.h"
#include "engine/Input.h"

using namespace bustest;
using namespace vehicle;

namespace {
constexpr float kG = 9.81f;

class HandlingTest : public BusTest {
protected:
    void SetUp() override {
        // A wide flat pad around the start, room for circles at any speed.
        extra = [](engine::Scene& s) {
            engine::GameObject* pad = s.CreateObject("Pad");
            pad->transform.localPosition = {0, -0.5f, 0};
            pad->AddComponent<engine::BoxCollider>()->size = {900, 1, 900};
        };
        BusTest::SetUp();
    }
    void TearDown() override {
        engine::Input::reset();
        BusTest::TearDown();
    }
    // Heading in degrees, growing as the bus turns right.
    float heading() {
        const glm::vec3 f = busTransform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    float turnedSince(float from) {
        float d = heading() - from;
        while (d < -180.0f) d += 360.0f;
        while (d > 180.0f) d -= 360.0f;
        return d;
    }
    // The bus rolling straight ahead at `kmh`, engine running, nothing held.
    void launch(float kmh) {
        bus->StartEngine();
        busBody().velocity = busTransform().forward() * (kmh / 3.6f);
        for (int i = 0; i < 120; ++i) {  // two seconds for the body to settle from the push
            bus->SetDriveInput(holding(kmh), 0.0f, 0.0f);
            frames(1);
        }
        bus->SetDriveInput(0.0f, 0.0f, 0.0f);
    }
    // The throttle that holds `kmh`.
    float holding(float kmh) const { return std::clamp(0.3f + 0.25f * (kmh - bus->speed), 0.0f, 1.0f); }
    // Sideways acceleration now: speed times the rate of turn.
    float lateralG() { return glm::length(busBody().velocity) * std::abs(busBody().angularVelocity.y) / kG; }
};
}  // namespace

TEST_F(HandlingTest, TheKeysTurnTheWheelsFromTheCentreToFullLockInAboutASecondAndSlowerAtSpeed) {
    struct Case {
        float kmh;
        double atLeast, atMost;  // seconds from the centre to full lock
    };
    const Case cases[] = {
        {0.0f, 0.9, 1.1},
        {30.0f, 1.1, 1.5},
        {60.0f, 1.4, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        busTransform().localEulerAngles = {0, 0, 0};
        if (c.kmh > 0.0f) launch(c.kmh);
        bus->ClearDriveInput();
        ASSERT_EQ(bus->steerInput, 0.0f);
        engine::Input::SetKey("d", true);
        const double t = until([&] { return bus->steerInput >= 1.0f; }, 4.0);
        engine::Input::SetKey("d", false);
        EXPECT_GE(t, c.atLeast);
        EXPECT_LE(t, c.atMost);
        // Let go, the wheels come back to the centre quicker than they went out.
        const double back = until([&] { return bus->steerInput <= 0.0f; }, 4.0);
        EXPECT_GT(back, 0.0);
        EXPECT_LT(back, t);
        busBody().velocity = glm::vec3(0.0f);
        busBody().angularVelocity = glm::vec3(0.0f);
        seconds(0.5);
    }
}

TEST_F(HandlingTest, OnTheSkidPadTheBusHoldsAboutHalfAGSidewaysAndPushesWideBeyond) {
    struct Case {
        const char* what;
        float kmh;
        float steer;
        float aidStrength;  // both steering-aid sliders
    };
    const Case cases[] = {
        {"40 km/h at full lock", 40.0f, 1.0f, 0.1f},       {"60 km/h at full lock", 60.0f, 1.0f, 0.1f},
        {"60 km/h at three quarters", 60.0f, 0.75f, 0.1f}, {"60 km/h, aids at their strongest", 60.0f, 1.0f, 1.0f},
        {"40 km/h, aids off", 40.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        busTransform().localEulerAngles = {0, 0, 0};
        busBody().angularVelocity = glm::vec3(0.0f);
        bus->ApplyHandling({c.aidStrength, c.aidStrength, bus->wheels[0].suspensionDistance, 15.0f});
        launch(c.kmh);
        float sum = 0.0f, slowest = 1e9f, fastest = 0.0f;
        int n = 0;
        for (int i = 0; i < 60 * 8; ++i) {
            bus->SetDriveInput(holding(c.kmh), 0.0f, c.steer);
            frames(1);
            if (i >= 60 * 5) {
                sum += lateralG();
                slowest = std::min(slowest, bus->speed);
                fastest = std::max(fastest, bus->speed);
                ++n;
            }
        }
        const float steady = sum / static_cast<float>(n);
        EXPECT_GE(steady, 0.48f);
        EXPECT_LE(steady, 0.60f);
        EXPECT_GT(slowest, c.kmh - 4.0f) << "the circle is driven at the speed it is meant for";
        EXPECT_LT(fastest - slowest, 1.5f) << "steady";
        EXPECT_NEAR(busTransform().up().y, 1.0f, 0.02f) << "on its wheels";
    }
}

TEST_F(HandlingTest, AHardNinetyDegreeTurnScrubsOffSpeed) {
    // Off the throttle, `d` held until the bus has turned a quarter round, against the same
    // time rolling straight on.
    struct Case {
        float kmh;
        float minLostShare;  // of the speed it went in with
        double maxSeconds;   // to turn 90 degrees
    };
    const Case cases[] = {{50.0f, 0.12f, 5.0}, {60.0f, 0.14f, 5.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        busTransform().localEulerAngles = {0, 0, 0};
        busBody().angularVelocity = glm::vec3(0.0f);
        launch(c.kmh);
        bus->ClearDriveInput();
        const float from = heading(), entry = bus->speed;
        engine::Input::SetKey("d", true);
        float afterTwoSeconds = 0.0f;
        int steps = 0;
        for (; steps < 60 * 10 && turnedSince(from) < 90.0f; ++steps) {
            frames(1);
            if (steps == 119) afterTwoSeconds = turnedSince(from);
        }
        engine::Input::SetKey("d", false);
        const float turnedOut = bus->speed;
        EXPECT_LE(steps / 60.0, c.maxSeconds);
        EXPECT_LT(afterTwoSeconds, 60.0f) << "two seconds on the key turn a bus well under a right angle";
        EXPECT_GE(1.0f - turnedOut / entry, c.minLostShare);

        seconds(3.0);
        busTransform().localEulerAngles = {0, 0, 0};
        busBody().angularVelocity = glm::vec3(0.0f);
        launch(c.kmh);
        bus->ClearDriveInput();
        const float straightEntry = bus->speed;
        frames(steps);
        const float rolledLost = 1.0f - bus->speed / straightEntry;
        EXPECT_GT(1.0f - turnedOut / entry, 2.0f * rolledLost) << "the tyres, not the drag, took it";
        busBody().velocity = glm::vec3(0.0f);
        seconds(0.5);
    }
}

TEST_F(HandlingTest, TheBodyLeansOutOfABendAndDipsUnderTheBrakesWhileTheColliderStaysPut) {
    engine::GameObject* shell = bus->leanBody.get();
    ASSERT_TRUE(shell);
    engine::GameObject* collider = bus->gameObject()->Find("carBody");
    ASSERT_TRUE(collider && collider->GetComponent<engine::BoxCollider>());
    const glm::vec3 colliderAt = collider->transform.localPosition, colliderTurn = collider->transform.localEulerAngles;
    struct Case {
        const char* what;
        float steer, brake;
        float minRoll, maxRoll;    // degrees, positive leaning left
        float minPitch, maxPitch;  // degrees, positive nose down
    };
    const Case cases[] = {
        {"bend to the right", 1.0f, 0.0f, 2.5f, 6.0f, -1.0f, 1.0f},
        {"bend to the left", -1.0f, 0.0f, -6.0f, -2.5f, -1.0f, 1.0f},
        {"full brake straight on", 0.0f, 1.0f, -0.5f, 0.5f, 1.5f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        busTransform().localEulerAngles = {0, 0, 0};
        busBody().angularVelocity = glm::vec3(0.0f);
        launch(40.0f);
        EXPECT_NEAR(bus->bodyRoll, 0.0f, 0.3f) << "upright going straight";
        EXPECT_NEAR(bus->bodyPitch, 0.0f, 0.3f);
        float roll = 0.0f, pitch = 0.0f;
        for (int i = 0; i < 60 * 4 && bus->speed > 5.0f; ++i) {
            bus->SetDriveInput(c.brake > 0.0f ? 0.0f : holding(40.0f), c.brake, c.steer);
            frames(1);
            if (std::abs(bus->bodyRoll) > std::abs(roll)) roll = bus->bodyRoll;
            if (std::abs(bus->bodyPitch) > std::abs(pitch)) pitch = bus->bodyPitch;
        }
        EXPECT_GE(roll, c.minRoll);
        EXPECT_LE(roll, c.maxRoll);
        EXPECT_GE(pitch, c.minPitch);
        EXPECT_LE(pitch, c.maxPitch);
        // The shell shows the lean; the box the physics knows does not move on the bus.
        const glm::vec3 up = glm::inverse(busTransform().rotation()) * shell->transform.up();
        EXPECT_NEAR(glm::degrees(std::asin(std::clamp(-up.x, -1.0f, 1.0f))), bus->bodyRoll, 0.5f);
        EXPECT_EQ(collider->transform.localPosition, colliderAt);
        EXPECT_EQ(collider->transform.localEulerAngles, colliderTurn);
        bus->SetDriveInput(0.0f, 0.0f, 0.0f, 1.0f);  // the handbrake: the held foot brake would engage reverse
        until([&] { return bus->speed < 0.5f; }, 10.0);
        seconds(3.0);
        EXPECT_NEAR(bus->bodyRoll, 0.0f, 0.3f) << "settles at a standstill";
        EXPECT_NEAR(bus->bodyPitch, 0.0f, 0.3f);
    }
}

TEST_F(HandlingTest, ABusSwitchedOffMidBendSitsUprightAgain) {
    launch(40.0f);
    for (int i = 0; i < 120; ++i) {
        bus->SetDriveInput(holding(40.0f), 0.0f, 1.0f);
        frames(1);
    }
    ASSERT_GT(bus->bodyRoll, 2.0f);
    bus->setEnabled(false);  // the level left mid-bend: the bus goes back to the showroom
    EXPECT_EQ(bus->bodyRoll, 0.0f);
    const glm::vec3 up = glm::inverse(busTransform().rotation()) * bus->leanBody->transform.up();
    EXPECT_NEAR(up.x, 0.0f, 1e-4f);
    EXPECT_NEAR(up.z, 0.0f, 1e-4f);
}
