// A loaded test route with its level controller, a fresh store and profile, videos that complete,
// and a fixed random seed; the scene is left and the record reset after every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/LevelParts.h"
#include "content/RouteScenes.h"
#include "tests/support/GameTest.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/platform/Analytics.h"
#include "game/platform/MyHelper.h"
#include "game/platform/ToastRouter.h"

namespace leveltest {

using namespace testsupport;

class LevelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Random::Seed(11);
    }

    // Loads the test route of `buildIndex` with that route's row, as choosing it in the menu would,
    // and runs the level start.
    Game_Manager* load(int buildIndex = 1, int row = -1) {
        GameTempDate.SceneIndex = buildIndex;
        if (row >= 0) {
            GameTempDate.curUseLvinfo = &GameTempDate.lvinfo;
            GameTempDate.curUseLvIndex = row;
        }
        engine::SceneManager::Register("Scenes/TestRoute", buildIndex,
                                       [buildIndex](engine::Scene& s) { content::BuildTestRoute(s, buildIndex); });
        engine::SceneManager::LoadScene(buildIndex);
        runFrames(2);
        gm = Game_Manager::Instance.get();
        return gm;
    }

    static engine::GameObject* find(const std::string& name) { return findShown(name); }
    static std::string text(const std::string& name) { return textOf(name); }
    static std::vector<int>& gauges() { return GameTempDate.tInfopercentage; }
    // The gauges as the bus has them: the fuel through the tank (its one source), the rest in the
    // record.
    void setGauges(const std::vector<int>& values) {
        gauges() = values;
        if (gm && !values.empty()) gm->SetFuelPercent(values[0]);
    }
    void setGauge(int i, int value) {
        if (i == 0 && gm)
            gm->SetFuelPercent(value);
        else
            gauges()[static_cast<size_t>(i)] = value;
    }

    Game_Manager* gm = nullptr;
};

}  // namespace leveltest
