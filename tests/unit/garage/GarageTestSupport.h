// A main menu with just the garage in it: the controller, the showroom with the bus holder, the
// garage interface and the video reward panel, a fresh store, a set clock and no network.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"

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

using namespace testsupport;

// The store, clock, ads and record as a fresh install has them, torn down after every test.
class FreshProfileTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Reachability::SetOffline(true);
        GameTempDate.SaveAllDate();  // the first start writes the new profile
        Analytics::TakeRecent();
        ToastRouter::TakeRecent();
        engine::Log::TakeRecent();
    }

    static engine::GameObject* find(const std::string& path) { return findOrFail(path); }
    static bool activeNow(const std::string& path) { return shown(path); }
    static engine::Button* button(const std::string& path) { return find(path)->GetComponent<engine::Button>(); }
    // Clicks as a player would: nothing happens on a button that is not interactable or not shown.
    static void click(const std::string& path) { tap(path); }
    static std::vector<std::string> events() { return Analytics::TakeRecent(); }
    static std::vector<std::string> toasts() { return ToastRouter::TakeRecent(); }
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
