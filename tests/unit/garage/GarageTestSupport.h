// A main menu with just the garage in it: the controller, the showroom with the bus holder, the
// garage interface and the video reward panel, a fresh store, a set clock and no network.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/MenuParts.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/net/Http.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/menu/MainUICtr.h"
#include "game/platform/Analytics.h"
#include "game/platform/MyHelper.h"
#include "game/platform/ToastRouter.h"
#include "game/rewards/GetCoins.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

namespace garagetest {

constexpr float kDt = 1.0f / 60.0f;

inline void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Frame(kDt);
}
inline void runSeconds(double s) { runFrames(static_cast<int>(s * 60.0 + 0.5)); }

// The store, clock, ads and record as a fresh install has them, torn down after every test.
class FreshProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        store = engine::KeyValueStore::InMemory();
        engine::Prefs::SetStore(store.get());
        GameTempDate.resetToInitialValues();
        EventCtrl::Instance().Clear();
        engine::Reachability::SetOffline(true);
        MyHelper::Configure(AdOutcome::Complete, true);
        engine::Clock::Set(engine::DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
        GameTempDate.SaveAllDate();  // the first start writes the new profile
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
        MyHelper::Configure(AdOutcome::Complete, true);
        engine::Reachability::SetOffline(false);
        engine::Clock::ResetToSystem();
    }

    static engine::GameObject* find(const std::string& path) {
        engine::GameObject* g = engine::FindObject(path);
        if (!g) ADD_FAILURE() << "no object " << path;
        return g;
    }
    static bool activeNow(const std::string& path) {
        engine::GameObject* g = engine::FindObject(path);
        return g && g->activeInHierarchy();
    }
    static engine::Button* button(const std::string& path) { return find(path)->GetComponent<engine::Button>(); }
    static std::string textOf(const std::string& path) {
        engine::GameObject* g = find(path);
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("<no text>");
    }
    // Clicks as a player would: nothing happens on a button that is not interactable or not shown.
    static void click(const std::string& path) {
        engine::GameObject* g = engine::FindObject(path, [](engine::GameObject* o) { return o->activeInHierarchy(); });
        if (!g) {
            ADD_FAILURE() << "no shown object " << path;
            return;
        }
        engine::EventSystem::Click(g);
    }
    static std::vector<std::string> events() { return Analytics::TakeRecent(); }
    static std::vector<std::string> toasts() { return ToastRouter::TakeRecent(); }

    std::unique_ptr<engine::KeyValueStore> store;
};

// The garage's part of the main menu, built the way the menu scene builds it.
class GarageTest : public FreshProfileTest {
protected:
    void loadGarage() {
        engine::SceneManager::Register("GarageMenu", 92, [](engine::Scene& scene) {
            engine::GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
            auto* ctr = canvas->AddComponent<MainUICtr>();
            ctr->hint.assign(3, nullptr);
            content::BuildShowroom(scene, ctr);
            engine::GameObject* main = canvas->CreateChild("MainUI");
            ctr->MainUI = main;
            content::BuildGarageUi(canvas, ctr);
            engine::GameObject* bar = canvas->CreateChild("exitChoosePanel");
            bar->SetActive(false);
            ctr->exitChoosePanel = bar;
            content::BuildGetCoins(canvas);
        });
        engine::SceneManager::LoadScene("GarageMenu");
        runFrames(2);  // the load, then the menu's start
        events();
    }
    static MainUICtr* menu() { return MainUICtr::Instance.get(); }
    static PlayerCtr* shownBus() { return PlayerCtr::Instance.get(); }
};

}  // namespace garagetest
