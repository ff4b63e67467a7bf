// Driving the bus: engine switch, pull, brakes, steering, gears, fuel and the speed display.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BusFixture.h"

using namespace bustest;
using namespace vehicle;

namespace {
// Km/h, about 3.6 times the body's speed in m/s. Tests that need the direction read forwardSpeed,
// which goes negative in reverse.
float kmh(VehicleController* v) { return v->speed; }
}  // namespace

TEST_F(BusTest, WithTheEngineOffFullThrottleMovesNothingAndBurnsNoFuel) {
    bus->KillEngine();
    const glm::vec3 start = busTransform().position();
    const float fuel = bus->fuelTank;
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    seconds(5.0);
    // The length counts height too, so the 2 cm has to cover settling on the wheels as well as
    // creep.
    EXPECT_LT(glm::length(busTransform().position() - start), 0.02f);
    EXPECT_EQ(bus->fuelTank, fuel);
    EXPECT_EQ(bus->fuelLoad, 0.0f);
}

TEST_F(BusTest, FullThrottleFromRestReaches50KmhWithin8To15Seconds) {
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    // until gives the seconds taken, or a negative value when its limit runs out, so the lower
    // bound also catches a bus that never reaches 50.
    const double t = until([&] { return kmh(bus) >= 50.0f; }, 30.0);
    EXPECT_GE(t, 8.0);
    EXPECT_LE(t, 15.0);
    EXPECT_NEAR(busTransform().position().x, 0.0f, 0.5f) << "runs straight";
    EXPECT_GT(busTransform().position().z, 30.0f) << "forward is +z";
}

TEST_F(BusTest, BrakingFrom50KmhStopsWithin40Metres) {
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    ASSERT_GE(until([&] { return kmh(bus) >= 50.0f; }, 30.0), 0.0);
    const float from = busTransform().position().z;
    bus->SetDriveInput(0.0f, 1.0f, 0.0f);
    // The brake stays held, and at a standstill the automatic box takes that for reverse, so the
    // distance is read as soon as the speed drops below 0.5 km/h.
    ASSERT_GE(until([&] { return kmh(bus) < 0.5f; }, 20.0), 0.0);
    const float distance = busTransform().position().z - from;
    // 50 km/h is 13.9 m/s, so 40 m means a mean deceleration of about 2.4 m/s² and 8 m about 12
    // m/s².
    EXPECT_LT(distance, 40.0f);
    EXPECT_GT(distance, 8.0f) << "a bus does not stop like a wall";
}

TEST_F(BusTest, TopSpeedStaysWithinTheModelsFigure) {
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    seconds(90.0);
    EXPECT_LE(kmh(bus), bus->topSpeed + 1.0f);
    EXPECT_GT(kmh(bus), bus->topSpeed - 8.0f);
}

TEST_F(BusTest, SteeringRightTurnsTheBusRight) {
    bus->StartEngine();
    bus->SetDriveInput(0.6f, 0.0f, 0.0f);
    seconds(6.0);
    bus->SetDriveInput(0.3f, 0.0f, 1.0f);
    seconds(3.0);
    const glm::vec3 f = busTransform().forward();
    // With +z as straight ahead, f.x is the sine of the heading: 0.3 is about 17 degrees. It turns
    // negative past 180 degrees, so the turn has to stay short.
    EXPECT_GT(f.x, 0.3f) << "heading swung towards +x (right)";
    EXPECT_NEAR(busTransform().up().y, 1.0f, 0.05f) << "stays upright";
}

TEST_F(BusTest, NeutralCutsThePullAndReverseDrivesBackwards) {
    bus->StartEngine();
    bus->semiAutomaticGear = true;
    bus->NGear = true;
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    seconds(3.0);
    EXPECT_LT(kmh(bus), 0.5f) << "neutral";
    bus->NGear = false;
    bus->ChangeGear(-1);
    EXPECT_TRUE(bus->changingGear);
    // The full throttle set for the neutral check is still held, and in reverse it pulls
    // backwards. The wait also lets the gear change finish before currentGear is read.
    seconds(4.0);
    EXPECT_EQ(bus->currentGear, -1);
    EXPECT_LT(bus->forwardSpeed, -1.0f);
    EXPECT_LE(kmh(bus), bus->reverseTopSpeed + 0.5f);
}

TEST_F(BusTest, AutomaticBoxEngagesReverseWhenTheBrakeIsHeldAtAStandstill) {
    bus->StartEngine();
    bus->SetDriveInput(0.0f, 1.0f, 0.0f);
    seconds(3.0);
    EXPECT_EQ(bus->currentGear, -1);
    EXPECT_LT(bus->forwardSpeed, -0.5f);
}

TEST_F(BusTest, ForwardGearsShiftUpWithSpeed) {
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    std::vector<int> gears;
    for (int i = 0; i < 60 * 40; ++i) {
        engine::Engine::Frame(kDt);
        // Only changes are recorded, so hunting between gears, such as 1, 2, 1, would show up and
        // fail the exact comparison below.
        if (gears.empty() || gears.back() != bus->currentGear) gears.push_back(bus->currentGear);
    }
    EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_GT(bus->engineRPM, bus->minEngineRPM);
    EXPECT_LE(bus->engineRPM, bus->maxEngineRPM);
}

TEST_F(BusTest, FuelBurnsOnlyWhileRunningAndInProportionToLoad) {
    struct Case {
        const char* what;
        bool running;
        float throttle;
        float litresPerSecond;
    };
    // The load rises in a straight line from 0.1 at idle to 1 at full throttle: half gives 0.1 +
    // 0.9 * 0.5 = 0.55, hence 0.1375 litres a second.
    const Case cases[] = {
        {"engine off", false, 1.0f, 0.0f},
        {"idling", true, 0.0f, 0.25f * 0.1f},
        {"half throttle", true, 0.5f, 0.25f * 0.55f},
        {"full throttle", true, 1.0f, 0.25f * 1.0f},
    };
    for (const Case& c : cases) {
        bus->SetEngine(c.running);
        bus->semiAutomaticGear = true;
        bus->gearShiftingDelay = 0.0f;
        bus->SetDriveInput(c.throttle, 0.0f, 0.0f);
        frames(2);
        // Read afresh for each case, since the tank is not refilled and the resetting frames below
        // may burn fuel too.
        const float before = bus->fuelTank;
        seconds(2.0);
        EXPECT_NEAR((before - bus->fuelTank) / 2.0f, c.litresPerSecond, 0.004f) << c.what;
        busTransform().localPosition = {0, 0.47f, 0};  // back to the start for the next case
        busBody().velocity = glm::vec3(0.0f);
        frames(30);
    }
}

TEST_F(BusTest, AnEmptyTankStopsTheEngineAndItWillNotStartAgain) {
    int told = 0;
    bus->onOutOfFuel = [&] { ++told; };
    // At 0.25 litres a second under full load this lasts about 0.04 s, well within the second that
    // follows.
    bus->fuelTank = 0.01f;
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    seconds(1.0);
    EXPECT_FALSE(bus->engineRunning);
    EXPECT_EQ(bus->fuelTank, 0.0f);
    // Told once, although the throttle stays down for the rest of the second.
    EXPECT_EQ(told, 1);
    bus->StartEngine();
    EXPECT_FALSE(bus->engineRunning);
}

TEST_F(BusTest, TheShownSpeedReachesTheGameEveryFrame) {
    std::vector<float> shown;
    bus->onSpeed = [&](float v) { shown.push_back(v); };
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    frames(120);
    // Has to stop the test on failure, because back() on an empty vector is undefined.
    ASSERT_EQ(shown.size(), 120u);
    EXPECT_FLOAT_EQ(shown.back(), bus->speed);
    EXPECT_NEAR(shown.back(), glm::length(busBody().velocity) * 3.6f, 0.5f);
}

TEST_F(BusTest, KinematicFreezeHoldsTheBusAndReleasesIt) {
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    seconds(5.0);
    // The stop sequence of a bay: velocity zero and kinematic, released a second later.
    busBody().velocity = glm::vec3(0.0f);
    // The throttle is still fully down, so the freeze has to hold against the pull.
    busBody().isKinematic = true;
    bus->speed = 0.0f;
    const glm::vec3 held = busTransform().position();
    seconds(1.0);
    EXPECT_LT(glm::length(busTransform().position() - held), 1e-3f);
    busBody().isKinematic = false;
    // No frame runs between the release and this line, so the old throttle never acts on the freed
    // bus.
    bus->SetDriveInput(0.0f, 0.0f, 0.0f);
    seconds(2.0);
    EXPECT_LT(kmh(bus), 1.0f);
    EXPECT_NEAR(busTransform().up().y, 1.0f, 0.01f);
}
