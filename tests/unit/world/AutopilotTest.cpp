// The route driver on real route scenes: it drives the run-up, stops inside the pickup bay and
// works the doors so that boarding starts and ends; on the road it stops for a red light and
// passes on green without a fine. The whole of every route is driven by the end-to-end run
// (tests/e2e/world_*.cbs); here CITYBUS_WORLD_ROUTES=all (or a list of levels, "7,17") drives
// them in-process and prints the table of game and wall times.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "content/RouteFile.h"
#include "game/data/LevelIndex.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficController.h"

namespace {

using worldtest::WorldTest;

class AutopilotOnRoute : public WorldTest {
protected:
    Game_Manager* start(int level) {
        Game_Manager* gm = load(level);
        if (!gm) return nullptr;
        std::string why;
        EXPECT_TRUE(Autopilot::Switch(true, &why)) << why;
        return gm;
    }
};

TEST_F(AutopilotOnRoute, RefusesWithoutALevel) {
    std::string why;
    EXPECT_FALSE(Autopilot::Switch(true, &why));
    EXPECT_EQ(why, "no level is loaded");
    EXPECT_TRUE(Autopilot::Switch(false));
}

// Level 7: the bus starts 300 units before the pickup bay; the driver starts the drive, stops in
// the bay, opens the doors, waits for boarding and closes the doors again.
TEST_F(AutopilotOnRoute, StopsInsideThePickupBayAndWorksTheDoors) {
    GameTempDate.wait_people = 8;
    Game_Manager* gm = start(7);
    ASSERT_NE(gm, nullptr);
    engine::GameObject* bay = findAny("StopBay");
    ASSERT_NE(bay, nullptr);

    ASSERT_GE(until([&] { return gm->GameState >= 1; }, 90.0), 0.0) << Autopilot::Instance->activity;
    // Stopped with the bus over the bay, the engine off and the hint for the doors.
    const glm::vec3 d = busObject()->transform.position() - bay->transform.position();
    EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 8.0f);
    auto* v = busObject()->GetComponent<vehicle::VehicleController>();
    EXPECT_LT(v->speed, 1.0f);

    ASSERT_GE(until([&] { return gm->GameState >= 2; }, 5.0), 0.0);
    EXPECT_TRUE(gm->Player_CarData.car_check[2]);
    EXPECT_TRUE(gm->Player_CarData.car_check[3]);
    ASSERT_GE(until([&] { return gm->GameState >= 3; }, 30.0), 0.0);
    // Off again, doors first.
    ASSERT_GE(until([&] { return v->speed > 10.0f; }, 20.0), 0.0);
    EXPECT_FALSE(gm->Player_CarData.car_check[2]);
    EXPECT_FALSE(gm->Player_CarData.car_check[3]);
    EXPECT_EQ(GameTempDate.kcCoin, 0);
}

// On the road: the first signalled junction ahead; wherever the bus meets it, it crosses without
// a red-light fine, and if the light was red it stood still before the line.
TEST_F(AutopilotOnRoute, CrossesSignalledJunctionsWithoutAFine) {
    GameTempDate.wait_people = 8;
    Game_Manager* gm = start(1);
    ASSERT_NE(gm, nullptr);
    ASSERT_GE(until([&] { return gm->GameState >= 3; }, 150.0), 0.0) << Autopilot::Instance->activity;
    // Two minutes of driving cross several junctions.
    until([&] { return false; }, 120.0);
    EXPECT_GT(Autopilot::Instance->progress, 900.0f) << Autopilot::Instance->activity;
    EXPECT_EQ(GameTempDate.kcCoin, 0) << "red lights stopped for: " << Autopilot::Instance->redLightStops;
    EXPECT_EQ(gm->TpopUp.gauge(2), 100) << "the bus hit something";
}

// ---- the whole routes, on request --------------------------------------------------------------

std::vector<int> requestedRoutes() {
    const char* env = std::getenv("CITYBUS_WORLD_ROUTES");
    std::vector<int> out;
    if (!env || !*env) return out;
    if (std::string(env) == "all") return RouteBuildIndices();
    std::stringstream ss(env);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(std::atoi(item.c_str()));
    return out;
}

TEST_F(AutopilotOnRoute, DrivesTheRequestedRoutesToTheEnd) {
    const std::vector<int> levels = requestedRoutes();
    if (levels.empty()) GTEST_SKIP() << "set CITYBUS_WORLD_ROUTES=all (or levels like 7,17) to drive whole routes";
    std::printf("%-20s %8s %8s %7s %5s %5s\n", "route", "game s", "wall s", "fines", "reds", "cond");
    for (int level : levels) {
        TearDown();
        SetUp();
        GameTempDate.wait_people = 8;
        const auto t0 = std::chrono::steady_clock::now();
        Game_Manager* gm = start(level);
        ASSERT_NE(gm, nullptr) << level;
        // With CITYBUS_WORLD_TRACE set, every fine, state and activity change is told as it happens.
        const bool trace = std::getenv("CITYBUS_WORLD_TRACE") != nullptr;
        engine::Log::SetEcho(trace);
        int lastCoin = 0, lastState = -1;
        std::string lastActivity;
        std::map<std::string, double> standing;  // seconds stood still on the road, by reason
        const double game = until(
            [&] {
                if (Autopilot* a = Autopilot::Instance.get();
                    a && gm->GameState == 3 && busObject() &&
                    busObject()->GetComponent<vehicle::VehicleController>()->speed < 2.0f)
                    standing[a->stoppingFor.empty() ? a->activity : a->stoppingFor] += worldtest::kDt;
                if (trace) {
                    Autopilot* a = Autopilot::Instance.get();
                    const glm::vec3 p = busObject() ? busObject()->transform.position() : glm::vec3(0.0f);
                    const std::string act =
                        a ? a->activity + (a->stoppingFor.empty() ? "" : " [" + a->stoppingFor + "]") : "";
                    if (GameTempDate.kcCoin != lastCoin || gm->GameState != lastState || act != lastActivity) {
                        std::printf("  t=%7.1f state %d coins %5d at (%.1f, %.1f) s=%.0f v=%.0f %s | %s\n",
                                    engine::Time::time, gm->GameState, GameTempDate.kcCoin, p.x, p.z,
                                    a ? a->progress : 0.0f,
                                    busObject()->GetComponent<vehicle::VehicleController>()->speed, act.c_str(),
                                    gm->TpopUp.centerHint ? gm->TpopUp.centerHint->text.c_str() : "");
                        if (std::getenv("CITYBUS_WORLD_CARS"))
                            if (traffic::TrafficController* tc = traffic::TrafficController::Instance.get())
                                for (const auto& h : tc->cars())
                                    if (traffic::TrafficCar* car = h.get();
                                        car && car->gameObject()->activeInHierarchy()) {
                                        const glm::vec3 cp = car->transform().position();
                                        if (glm::distance(cp, p) < 25.0f)
                                            std::printf("      car at (%.1f, %.1f) v %.1f holding %d heading %.0f\n",
                                                        cp.x, cp.z, car->speed, static_cast<int>(car->holding),
                                                        car->transform().eulerAngles().y);
                                    }
                        lastCoin = GameTempDate.kcCoin;
                        lastState = gm->GameState;
                        lastActivity = act;
                    }
                }
                return gm->GameState >= 6;
            },
            std::getenv("CITYBUS_WORLD_LIMIT") ? std::atof(std::getenv("CITYBUS_WORLD_LIMIT")) : 15.0 * 60.0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Autopilot* a = Autopilot::Instance.get();
        std::printf("%-20s %8.1f %8.1f %7d %5d %5d  %s\n", content::RouteFileName(level).c_str(), game, wall,
                    GameTempDate.kcCoin, a ? a->redLightStops : -1, gm->TpopUp.gauge(2),
                    game < 0 ? (a ? a->activity.c_str() : "?") : "");
        for (const auto& [why, secs] : standing)
            if (secs > 1.0) std::printf("    stood %5.1f s: %s\n", secs, why.c_str());
        std::fflush(stdout);
        EXPECT_GE(game, 0.0) << content::RouteFileName(level) << ": " << (a ? a->activity : "");
        EXPECT_GE(GameTempDate.kcCoin, -GameTempDate.fee_deduction[0]) << content::RouteFileName(level);
    }
}

}  // namespace
