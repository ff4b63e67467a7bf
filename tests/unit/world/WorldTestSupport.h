// A route scene loaded in-process as the program would load it after the main menu: a fresh
// in-memory store and profile, a physics world, videos that complete, a fixed seed; the route's
// hand-over fields set as choosing its card would; everything torn down after the test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"

#include <functional>
#include <memory>
#include <string>

#include "content/RouteScenes.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/level/Game_Manager.h"
#include "game/platform/MyHelper.h"
#include "game/autopilot/Autopilot.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleController.h"

namespace worldtest {

using namespace testsupport;

class WorldTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Random::Seed(7);
        world = std::make_unique<engine::PhysicsWorld>();
    }
    void TearDown() override {
        GameTest::TearDown();
        world.reset();
    }

    // Loads the route scene of `buildIndex` with its table row, as choosing its card would.
    Game_Manager* load(int buildIndex) {
        auto& g = GameTempDate;
        g.SceneIndex = buildIndex;
        g.curUseLvinfo = LevelTableOf(g, buildIndex);
        g.curUseLvIndex = RouteOfBuildIndex(buildIndex) ? RouteOfBuildIndex(buildIndex)->row : 0;
        content::RegisterRouteScenes();
        engine::SceneManager::LoadScene(buildIndex);
        runFrames(2);
        return Game_Manager::Instance.get();
    }

    static engine::GameObject* find(const std::string& name) { return findShown(name); }
    static engine::GameObject* busObject() {
        PlayerCtr* p = PlayerCtr::Instance.get();
        return p && p->car ? p->car.get() : nullptr;
    }
    // Runs frames until the condition holds; the game seconds it took, or -1 when time ran out.
    static double until(const std::function<bool()>& done, double limitSeconds) {
        const int limit = static_cast<int>(limitSeconds * 60.0);
        for (int i = 0; i < limit; ++i) {
            if (done()) return i / 60.0;
            engine::Engine::Frame(kDt);
        }
        return done() ? limitSeconds : -1.0;
    }

    std::unique_ptr<engine::PhysicsWorld> world;
};

}  // namespace worldtest
