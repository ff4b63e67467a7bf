// A junction's lamp cycle and distance watch, read from its lamps and red-light checks.
#include <string>
#include <vector>

#include "RoadTestSupport.h"
#include "game/road/Traffic_LightCtr.h"

namespace roadtest {
namespace {

using engine::GameObject;

// Builds one junction, parks the bus near it or far away, and steps time frame by frame while
// reading which lamps and stop checks are active. loadJunction has to come first, since the other
// helpers read the controller it stores. The timed tests then park the bus in range and take the
// moment the first phase lights up as zero, so their times are offsets from that start.
constexpr glm::vec3 kJunction{0.0f, 0.0f, 1000.0f};

class TrafficLightTest : public RoadTest {
protected:
    // A junction with two heads per road and four checks, built at kJunction.
    void loadJunction() {
        load([this](engine::Scene&, GameObject* road) {
            GameObject* j = road->CreateChild("Junction");
            j->transform.localPosition = kJunction;
            auto* ctr = j->AddComponent<Traffic_LightCtr>();
            auto lamps = [j](const std::string& name) {
                Traffic_LightCtr::Lamps v;
                for (int i = 0; i < 2; ++i) v.emplace_back(j->CreateChild(name + "_" + std::to_string(i)));
                return v;
            };
            ctr->X_RedLight = lamps("X_RedLight");
            ctr->X_YellowLight = lamps("X_YellowLight");
            ctr->X_GreenLight = lamps("X_GreenLight");
            ctr->Z_RedLight = lamps("Z_RedLight");
            ctr->Z_YellowLight = lamps("Z_YellowLight");
            ctr->Z_GreenLight = lamps("Z_GreenLight");
            for (int i = 0; i < 4; ++i) ctr->stopChecks.emplace_back(j->CreateChild("RedA " + std::to_string(i)));
            lights = ctr;
        });
    }
    // With one of two heads lit, both on and off return false, so a half-switched pair fails
    // whichever is expected. An empty list satisfies both.
    static bool on(const Traffic_LightCtr::Lamps& lamps) {
        bool all = true;
        for (auto& l : lamps) all = all && l->activeSelf();
        return all;
    }
    static bool off(const Traffic_LightCtr::Lamps& lamps) {
        for (auto& l : lamps)
            if (l->activeSelf()) return false;
        return true;
    }
    // "1100": checks 0 and 1 live, 2 and 3 off.
    std::string checks() const {
        std::string s;
        for (auto& c : lights->stopChecks) s += c->activeSelf() ? '1' : '0';
        return s;
    }
    // Dark covers the stop checks too: a junction with its lamps out must not keep a red-light
    // check live.
    bool dark() const {
        const auto& l = *lights;
        return off(l.X_RedLight) && off(l.X_YellowLight) && off(l.X_GreenLight) && off(l.Z_RedLight) &&
               off(l.Z_YellowLight) && off(l.Z_GreenLight) && checks() == "0000";
    }
    // Runs until the first phase lights up and returns its start time.
    double untilFirstPhase() {
        // Watches red and green because either could come first. The limit of 600 frames keeps a
        // junction that never lights from hanging the test; the current time is returned in that
        // case as well.
        for (int i = 0; i < 600 && off(lights->X_RedLight) && off(lights->X_GreenLight); ++i) runFrames(1);
        return engine::Time::time;
    }
    // Stops on the first frame at or after t, so a reading can be slightly late. It cannot go
    // back, so callers pass rising times.
    void runUntil(double t) {
        while (engine::Time::time < t) runFrames(1);
    }
    void park(float distance) { busObj->transform.setPosition(kJunction + glm::vec3(distance, 0.0f, 0.0f)); }

    engine::Handle<Traffic_LightCtr> lights;
};

// What the junction shows at a time into the cycle, counted from the first phase's start.
struct Moment {
    double at;
    bool xGreen;  // X green and Z red; otherwise X red and Z green
    bool yellow;
    const char* checks;
};

TEST_F(TrafficLightTest, NearTheBusItAlternatesThirteenSecondPhases) {
    loadJunction();
    park(20.0f);
    const double start = untilFirstPhase();
    // A phase is steady for 10 seconds, then yellow blinks in half-second turns until 13: on at
    // 10.2, off at 10.7, on at 11.2. The roads swap at 13 and swap back at 26, so 23.3 is 10.3
    // into the second phase and 39.2 is just into the fourth. Times keep clear of the exact
    // switches.
    const Moment moments[] = {
        {0.1, false, false, "0011"}, {5.0, false, false, "0011"},  {9.9, false, false, "0011"},
        {10.2, false, true, "0011"}, {10.7, false, false, "0011"}, {11.2, false, true, "0011"},
        {12.2, false, true, "0011"}, {12.7, false, false, "0011"}, {13.2, true, false, "1100"},
        {20.0, true, false, "1100"}, {23.3, true, true, "1100"},   {26.2, false, false, "0011"},
        {39.2, true, false, "1100"},
    };
    for (const Moment& m : moments) {
        runUntil(start + m.at);
        const auto& l = *lights;
        SCOPED_TRACE("t = " + std::to_string(m.at));
        // Each of these two lines requires a full set of four lamp groups, so a mixed state makes
        // both false and fails one of them.
        EXPECT_EQ(on(l.X_GreenLight) && on(l.Z_RedLight) && off(l.X_RedLight) && off(l.Z_GreenLight), m.xGreen);
        EXPECT_EQ(on(l.X_RedLight) && on(l.Z_GreenLight) && off(l.X_GreenLight) && off(l.Z_RedLight), !m.xGreen);
        EXPECT_EQ(on(l.X_YellowLight) && on(l.Z_YellowLight), m.yellow);
        EXPECT_EQ(off(l.X_YellowLight) && off(l.Z_YellowLight), !m.yellow);
        // Checks 0 and 1 are live while Z is red, checks 2 and 3 while X is red.
        EXPECT_EQ(checks(), m.checks);
        EXPECT_EQ(l.isXroad, m.xGreen);
    }
}

struct Distance {
    float units;
    bool lit;
};

class JunctionDistanceTest : public TrafficLightTest, public ::testing::WithParamInterface<Distance> {};

TEST_P(JunctionDistanceTest, OnlyAJunctionWithin150UnitsRuns) {
    loadJunction();
    // Switched on beforehand, so a distant junction passes as dark only if the controller itself
    // turns them off.
    for (auto& c : lights->stopChecks) c->SetActive(true);
    park(GetParam().units);
    // Long enough for a near junction to light up, yet short of the 13-second phase, so X must
    // still be red.
    runSeconds(5.0);
    EXPECT_EQ(lights->isactive, GetParam().lit);
    EXPECT_EQ(dark(), !GetParam().lit);
    EXPECT_EQ(lights->xSignal(), GetParam().lit ? Traffic_LightCtr::Signal::Red : Traffic_LightCtr::Signal::Dark);
}

INSTANTIATE_TEST_SUITE_P(Distances, JunctionDistanceTest,
                         ::testing::Values(Distance{0.0f, true}, Distance{149.0f, true}, Distance{151.0f, false},
                                           Distance{500.0f, false}));

TEST_F(TrafficLightTest, AJunctionTheBusLeavesFinishesItsPhaseBeforeGoingDark) {
    loadJunction();
    park(20.0f);
    const double start = untilFirstPhase();
    runUntil(start + 3.0);
    park(400.0f);
    // Just before the phase ends at 13: isactive has already followed the distance, while the
    // lamps and checks still hold. Yellow is left out because it blinks at this point.
    runUntil(start + 12.9);
    EXPECT_FALSE(lights->isactive);
    EXPECT_TRUE(on(lights->X_RedLight));
    EXPECT_EQ(checks(), "0011");
    runUntil(start + 13.5);
    EXPECT_TRUE(dark());
    // The phase does not move on while dark: coming back starts with the X road green.
    park(10.0f);
    // Gives the junction time to notice the bus and light up again, well within one phase.
    runSeconds(2.0);
    EXPECT_TRUE(on(lights->X_GreenLight));
}

TEST_F(TrafficLightTest, EachPhaseReArmsThePairsTheBusSwitchedOff) {
    loadJunction();
    park(20.0f);
    const double start = untilFirstPhase();
    runUntil(start + 2.0);
    lights->stopChecks[2]->SetActive(false);  // the bus ran this approach's pair
    // Half a second into the third phase. Checks 2 and 3 go off at 13 with the swap and are due
    // again at 26, when the one switched off by hand must be back too.
    runUntil(start + 26.5);
    EXPECT_EQ(checks(), "0011");
}

}  // namespace
}  // namespace roadtest
