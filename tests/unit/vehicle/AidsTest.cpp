// Driving aids the game feeds or switches: cruise control, indicators, handling, the audio node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusFixture.h"
#include "vehicle/DashboardObjects.h"

using namespace bustest;
using namespace vehicle;

// Checks that cruise control, indicators, handling values, engine sound and dashboard follow what
// the game feeds or switches on the bus. The first test calls CruiseThrottle as a plain function;
// the others run the default bus in the simulated world. These set callbacks or fields on the
// controller, advance frames with the fixture's helpers, then read the controller's public state
// back. Where a callback captures a local by reference, changing that local between runs is how a
// test moves a game-side switch.
TEST(CruiseThrottle, HoldsFullThrottleOnlyBetween10KmhAndTheCruiseSpeed) {
    struct Case {
        bool active;
        float speed, cruise, pedal, expected;
    };
    // Both bounds are exclusive, and between them the pedal is overridden rather than added to: at
    // 79.9 a pedal of 0.2 gives 1.0, at 80.0 it gives 0.2 again.
    const Case cases[] = {
        {false, 50.0f, 80.0f, 0.3f, 0.3f},  // cruise off: the pedal
        {true, 10.0f, 80.0f, 0.0f, 0.0f},   // at 10 km/h not yet
        {true, 10.5f, 80.0f, 0.0f, 1.0f},  {true, 79.9f, 80.0f, 0.2f, 1.0f},
        {true, 80.0f, 80.0f, 0.2f, 0.2f},  // at the cruise speed the pedal alone drives
        {true, 95.0f, 80.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CruiseThrottle(c.active, c.speed, c.cruise, c.pedal), c.expected)
            << c.active << " " << c.speed << " " << c.cruise << " " << c.pedal;
}

TEST_F(BusTest, CruiseControlTakesTheBusUpToTheCruiseSpeedOnceAbove10Kmh) {
    PedalFeed feed;
    feed.cruiseActive = true;
    feed.cruiseSpeed = 40.0f;
    // The feed is captured by reference, so later changes to it reach the bus without setting the
    // callback again. It has to outlive the frames run here.
    bus->readPedals = [&] { return feed; };
    bus->StartEngine();
    seconds(3.0);
    EXPECT_LT(bus->speed, 0.5f) << "no automatic throttle from a standstill";
    // Body velocity is in metres per second: 12 / 3.6 is about 3.33 m/s, or 12 km/h, just over the
    // 10 km/h that cruise control needs before it adds throttle.
    busBody().velocity = {0, 0, 12.0f / 3.6f};
    seconds(40.0);
    EXPECT_GT(bus->speed, 38.0f);
    EXPECT_LT(bus->speed, 41.0f) << "held at the cruise speed";
    feed.cruiseActive = false;
    seconds(20.0);
    // The limit of 36 lies below the 38 required while cruising, so passing proves that speed was
    // lost after the switch-off.
    EXPECT_LT(bus->speed, 36.0f) << "off again: the bus rolls out";
}

TEST_F(BusTest, TheHandbrakeLeverStopsTheBus) {
    PedalFeed feed;
    bus->readPedals = [&] { return feed; };
    bus->StartEngine();
    feed.gas = 1.0f;
    // A timeout returns -1, so a result of at least 0 means the speed was reached. The assert ends
    // the test otherwise, because a bus that never moved would pass the stopping check below.
    ASSERT_GE(until([&] { return bus->speed >= 40.0f; }, 30.0), 0.0);
    feed.gas = 0.0f;
    feed.handbrake = 1.0f;
    EXPECT_GE(until([&] { return bus->speed < 0.5f; }, 10.0), 0.0);
}

TEST_F(BusTest, IndicatorButtonsShareOneStateAndTellTheLamps) {
    // Both callbacks write to one list, so the comparison also fixes the order of lamp and light
    // calls, not just their number.
    std::vector<std::string> calls;
    bus->onLightChange = [&](int type, bool on) {
        calls.push_back("LightChange(" + std::to_string(type) + (on ? ",on)" : ",off)"));
    };
    bus->onHazardLamp = [&](const std::string& state) { calls.push_back("lights[0]." + state); };
    struct Step {
        IndicatorMode press;
        IndicatorMode state;
        std::vector<std::string> calls;
    };
    // The rows form one sequence, each starting from the state the row before left, so they can't
    // be reordered. Pressing the active button switches it off, while another button changes over
    // directly. Light type 1 goes with left and 0 with right. From Off, Left turns 1 on, idles the
    // hazard lamp and turns 0 off even though 0 was not lit; a second Left only turns 1 off.
    const Step steps[] = {
        {IndicatorMode::Left, IndicatorMode::Left, {"LightChange(1,on)", "lights[0].lightIdel", "LightChange(0,off)"}},
        {IndicatorMode::Left, IndicatorMode::Off, {"LightChange(1,off)"}},
        {IndicatorMode::Right,
         IndicatorMode::Right,
         {"LightChange(0,on)", "lights[0].lightIdel", "LightChange(1,off)"}},
        {IndicatorMode::Hazard,
         IndicatorMode::Hazard,
         {"lights[0].lightChange", "LightChange(1,off)", "LightChange(0,off)"}},
        {IndicatorMode::Left, IndicatorMode::Left, {"LightChange(1,on)", "lights[0].lightIdel", "LightChange(0,off)"}},
        {IndicatorMode::Right,
         IndicatorMode::Right,
         {"LightChange(0,on)", "lights[0].lightIdel", "LightChange(1,off)"}},
        {IndicatorMode::Right, IndicatorMode::Off, {"LightChange(0,off)"}},
        {IndicatorMode::Hazard,
         IndicatorMode::Hazard,
         {"lights[0].lightChange", "LightChange(1,off)", "LightChange(0,off)"}},
        {IndicatorMode::Hazard, IndicatorMode::Off, {"lights[0].lightIdel"}},
    };
    int n = 0;
    for (const Step& s : steps) {
        calls.clear();
        bus->PressIndicator(s.press);
        EXPECT_EQ(bus->indicator, s.state) << "step " << n;
        EXPECT_EQ(calls, s.calls) << "step " << n;
        ++n;
    }
}

TEST_F(BusTest, HandlingValuesReachAllFourWheelsAndTheSteering) {
    const float restHeight = busTransform().position().y;
    // As the checks below show, the values are linear strength, angular strength, suspension
    // distance and steering sensitivity, in that order. The two strengths sit side by side and
    // differ (0.2 and 0.3), so swapping them would fail.
    bus->ApplyHandling({0.2f, 0.3f, 0.3f, 5.0f});
    EXPECT_EQ(bus->steerHelperLinearVelStrength, 0.2f);
    EXPECT_EQ(bus->steerHelperAngularVelStrength, 0.3f);
    EXPECT_EQ(bus->steeringSensitivity, 5.0f);
    ASSERT_EQ(bus->wheels.size(), 4u);
    for (const Wheel& w : bus->wheels) EXPECT_EQ(w.suspensionDistance, 0.3f) << w.name;
    // The new suspension distance is set at once, but the body needs simulated time to rise to its
    // new height.
    seconds(2.0);
    EXPECT_NEAR(busTransform().position().y - restHeight, 0.2f, 0.03f) << "longer springs lift the bus";
}

TEST_F(BusTest, SteeringSensitivitySetsHowFastTheWheelsFollow) {
    struct Case {
        float sensitivity;
        double secondsToFullLock;
    };
    // At a standstill: 15, the standard, turns from the centre to full lock in a second.
    for (const Case& c : {Case{15.0f, 1.0}, Case{5.0f, 3.0}, Case{30.0f, 0.5}}) {
        // Starting from exactly 0 keeps one case's leftover steering angle out of the next case's
        // timing.
        bus->steerInput = 0.0f;
        bus->steeringSensitivity = c.sensitivity;
        bus->SetDriveInput(0.0f, 0.0f, 1.0f);
        // The expected time is 15 divided by the sensitivity: 5 gives 3 s and 30 gives 0.5 s. The
        // 5 s limit leaves room for the slowest case.
        const double t = until([&] { return bus->steerInput >= 1.0f; }, 5.0);
        // Time is measured in whole frames, so the tolerance is one and a half frames, 0.025 s.
        EXPECT_NEAR(t, c.secondsToFullLock, 1.5 / 60.0) << c.sensitivity;
        bus->SetDriveInput(0.0f, 0.0f, 0.0f);
        seconds(3.0);
    }
}

TEST_F(BusTest, HandlingIsReadFromTheGameWhenTheBusStartsDriving) {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    BusModel other;
    other.name = "Bus2";
    VehicleController* second = BuildBus(*scene, other);
    // Ten metres to the side keeps the second bus clear of the first, which stands at x = 0.
    second->gameObject()->transform.localPosition = {10, 0.47f, 0};
    // The callback has to be in place before the next frame, since a single frame is all the test
    // allows for the values to arrive.
    second->readHandling = [] { return Handling{0.1f, 0.1f, 0.25f, 20.0f}; };
    frames(1);
    EXPECT_EQ(second->steeringSensitivity, 20.0f);
    EXPECT_EQ(second->wheels[3].suspensionDistance, 0.25f);
    EXPECT_EQ(VehicleController::Instance.get(), second) << "the last bus enabled is the player's";
}

TEST_F(BusTest, TheBusCarriesItsOwnAudioNode) {
    engine::GameObject* node = bus->gameObject()->Find("All Audio Sources");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetComponentsInChildren<engine::AudioSource>().size(), 4u);
    EXPECT_FALSE(bus->engineSound->isPlaying);
    bus->StartEngine();
    // The sound is checked one frame after the engine call, both for starting and for stopping.
    frames(1);
    EXPECT_TRUE(bus->engineSound->isPlaying);
    EXPECT_EQ(bus->engineSound->clip, bus->engineClip);
    bus->KillEngine();
    frames(1);
    EXPECT_FALSE(bus->engineSound->isPlaying);
}

TEST_F(BusTest, TheDashboardMirrorsIndicatorsFuelAndHandbrake) {
    engine::GameObject* dash = bus->gameObject()->CreateChild("Dashboard");
    auto* d = dash->AddComponent<DashboardObjects>();
    d->leftSignal = dash->CreateChild("LeftSignal")->AddComponent<engine::Animator>();
    d->rightSignal = dash->CreateChild("RightSignal")->AddComponent<engine::Animator>();
    d->hazard = dash->CreateChild("Hazard")->AddComponent<engine::Animator>();
    d->fuelIcon = dash->CreateChild("FuelIcon")->AddComponent<engine::Image>();
    d->park2 = dash->CreateChild("Park2")->AddComponent<engine::Image>();
    struct Case {
        IndicatorMode mode;
        const char *left, *right, *hazard;
    };
    const Case cases[] = {
        {IndicatorMode::Left, "lightChange", "lightIdel", "lightIdel"},
        {IndicatorMode::Right, "lightIdel", "lightChange", "lightIdel"},
        {IndicatorMode::Hazard, "lightChange", "lightChange", "lightChange"},
        {IndicatorMode::Off, "lightIdel", "lightIdel", "lightIdel"},
    };
    for (const Case& c : cases) {
        // No press leads straight to Off, so that row presses whatever is active to toggle it off.
        // It therefore has to follow a lit row: here Hazard is pressed a second time.
        bus->PressIndicator(c.mode == IndicatorMode::Off ? bus->indicator : c.mode);
        frames(1);
        EXPECT_EQ(d->leftSignal->currentState, c.left) << static_cast<int>(c.mode);
        EXPECT_EQ(d->rightSignal->currentState, c.right) << static_cast<int>(c.mode);
        EXPECT_EQ(d->hazard->currentState, c.hazard) << static_cast<int>(c.mode);
    }
    // A tank at a tenth of its capacity and a fully pulled handbrake, the fourth input, should
    // light both icons; a full tank and a released lever should darken them again.
    bus->fuelTank = bus->fuelTankCapacity * 0.1f;
    bus->SetDriveInput(0.0f, 0.0f, 0.0f, 1.0f);
    frames(1);
    EXPECT_EQ(d->fuelIcon->color, d->litColor);
    EXPECT_EQ(d->park2->color, d->litColor);
    bus->fuelTank = bus->fuelTankCapacity;
    bus->SetDriveInput(0.0f, 0.0f, 0.0f, 0.0f);
    frames(2);
    EXPECT_EQ(d->fuelIcon->color, d->darkColor);
    EXPECT_EQ(d->park2->color, d->darkColor);
}

// Controls held as the keys are (the console's `drive`) get cruise control and the automatic box
// as the keys do; inputs held from outside (the autopilot) replace everything.
TEST_F(BusTest, HeldControlsGetCruiseControlAndTheAutomaticBoxLikeTheKeys) {
    PedalFeed feed;
    feed.cruiseActive = true;
    feed.cruiseSpeed = 40.0f;
    bus->readPedals = [&] { return feed; };
    bus->StartEngine();
    busBody().velocity = {0, 0, 12.0f / 3.6f};
    // All held inputs are zero, so any gain in speed has to come from cruise control.
    bus->HoldControls(0.0f, 0.0f, 0.0f);
    seconds(40.0);
    EXPECT_GT(bus->speed, 38.0f) << "cruise control drives the held controls";
    EXPECT_LT(bus->speed, 41.0f);

    // Cruise control goes off first so that it can't add throttle while the held brake slows the
    // bus.
    feed.cruiseActive = false;
    bus->HoldControls(0.0f, 1.0f, 0.0f);
    ASSERT_GE(until([&] { return bus->speed < 0.5f; }, 30.0), 0.0);
    seconds(1.0);
    EXPECT_EQ(bus->currentGear, -1) << "the automatic box engages reverse on the held brake";

    // The held controls are released and the gear taken out of reverse, so the last check starts
    // without leftovers from the steps above.
    bus->ReleaseControls();
    bus->currentGear = 0;
    busBody().velocity = {0, 0, 12.0f / 3.6f};
    feed.cruiseActive = true;
    bus->SetDriveInput(0.0f, 0.0f, 0.0f);
    // At about 12 km/h with a cruise speed of 40, cruise control would give the driver's keys full
    // throttle. A throttle of exactly 0 shows that it leaves inputs from SetDriveInput alone.
    seconds(0.5);
    EXPECT_EQ(bus->throttleInput, 0.0f) << "the autopilot's inputs are not the driver's keys";
}
