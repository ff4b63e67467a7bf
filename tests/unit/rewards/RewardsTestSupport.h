// A stand-in for the main menu with the two reward panels, a fresh store and a set clock per test.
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
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/platform/MyHelper.h"
#include "game/platform/ToastRouter.h"

namespace rewardstest {

using namespace testsupport;

class RewardsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::SceneManager::Register("RewardsMenu", 91, [](engine::Scene& scene) {
            engine::GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
            engine::GameObject* sign = canvas->CreateChild("signPanel");
            sign->SetActive(false);
            content::BuildSignPanel(sign);
            engine::GameObject* lottery = canvas->CreateChild("lotteryPanel");
            lottery->SetActive(false);
            content::BuildLotteryPanel(lottery);
        });
    }

    // Loads the menu afresh, as a new program start would show it, with every panel closed.
    void loadMenu() {
        engine::SceneManager::LoadScene("RewardsMenu");
        runFrames(1);
    }
    // Opens a panel of the loaded menu and lets one frame pass.
    engine::GameObject* open(const char* panel) {
        engine::GameObject* g = find(panel);
        g->SetActive(true);
        runFrames(1);
        return g;
    }
    static engine::GameObject* find(const std::string& path) { return findOrFail(path); }
    static engine::Button* button(const std::string& path) { return find(path)->GetComponent<engine::Button>(); }
    // Clicks as a player would: nothing happens on a button that is not interactable.
    static void click(const std::string& path) {
        engine::EventSystem::Click(find(path));
        runFrames(1);
    }
    static std::vector<std::string> toasts() { return ToastRouter::TakeRecent(); }
};

}  // namespace rewardstest
