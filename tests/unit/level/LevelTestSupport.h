// A loaded test route with its level controller, a fresh store and profile, videos that complete,
// and a fixed random seed; the scene is left and the record reset after every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/LevelParts.h"
#include "content/RouteScenes.h"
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

constexpr float kDt = 1.0f / 60.0f;

inline void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Frame(kDt);
}
inline void runSeconds(double s) { runFrames(static_cast<int>(s * 60.0 + 0.5)); }

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        store = engine::KeyValueStore::InMemory();
        engine::Prefs::SetStore(store.get());
        GameTempDate.resetToInitialValues();
        EventCtrl::Instance().Clear();
        MyHelper::Configure(AdOutcome::Complete, true);
        engine::Clock::Set(engine::DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
        engine::Random::Seed(11);
        Analytics::TakeRecent();
        ToastRouter::TakeRecent();
        engine::Log::TakeRecent();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
        engine::Prefs::SetStore(nullptr);
        GameTempDate.resetToInitialValues();
        EventCtrl::Instance().Clear();
        engine::Clock::ResetToSystem();
        MyHelper::Configure(AdOutcome::Complete, true);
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

    static engine::GameObject* find(const std::string& name) {
        return engine::FindObject(name, [](engine::GameObject* g) { return g->activeInHierarchy(); });
    }
    static engine::GameObject* findAny(const std::string& name) { return engine::FindObject(name); }
    static bool shown(const std::string& name) {
        engine::GameObject* g = findAny(name);
        return g && g->activeInHierarchy();
    }
    static std::string text(const std::string& name) {
        engine::GameObject* g = findAny(name);
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("<no text " + name + ">");
    }
    // As the console does: the first active match that is a button.
    static void click(const std::string& name) {
        engine::GameObject* g = engine::FindObject(
            name, [](engine::GameObject* o) { return o->activeInHierarchy() && o->GetComponent<engine::Button>(); });
        ASSERT_NE(g, nullptr) << name;
        engine::EventSystem::Click(g);
    }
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
    std::unique_ptr<engine::KeyValueStore> store;
};

}  // namespace leveltest
