// The real main-menu scene over a fresh store, a set clock, no network and videos that complete.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"

#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/net/Http.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/menu/MainUICtr.h"
#include "game/menu/MenuSettings.h"
#include "game/platform/Analytics.h"
#include "game/platform/MyHelper.h"
#include "game/platform/ToastRouter.h"

namespace menutest {

using namespace testsupport;

inline engine::DateTime startTime() { return testStartTime(); }

class MenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Reachability::SetOffline(true);
        engine::Random::Seed(7);
        GameTempDate.SaveAllDate();  // the first start writes the new profile
        Analytics::TakeRecent();
        ToastRouter::TakeRecent();
    }

    // A player who founded a company, signed in today and (unless said otherwise) took the gift.
    void foundedCompany(bool signedToday = true, bool giftTaken = true) {
        GameDataManager::SetBool("hasCreateCmp3", true);
        GameDataManager::SetString("PlayerName", "小王");
        GameDataManager::SetString("CmpName", "城市公交");
        if (signedToday) GameDataManager::SetString("lastDay", engine::Clock::Now().toString());
        GameDataManager::SetInt("IsReceiveReward", giftTaken ? 1 : 0);
    }

    // Loads the menu and runs its start; `settle` also lets the first randomiser finish.
    void openMenu(bool settle = true) {
        content::RegisterMainMenuScene();
        // An empty scene under every route index: what the menu loads is checked, not the level.
        for (int index : RouteBuildIndices())
            engine::SceneManager::Register("Scenes/MenuTestLevel" + std::to_string(index), index,
                                           [](engine::Scene&) {});
        engine::SceneManager::LoadScene("Scenes/MainUIScene");
        runFrames(2);  // the load, then the menu's start
        if (settle) runSeconds(1.0);
        Analytics::TakeRecent();
    }

    static MainUICtr* menu() { return MainUICtr::Instance.get(); }
    static engine::GameObject* find(const std::string& path) { return findOrFail(path); }
    static void type(const std::string& path, const std::string& text) {
        engine::GameObject* g = find(path);
        if (auto* field = g ? g->GetComponent<engine::InputField>() : nullptr) field->SetText(text);
    }
    static std::vector<std::string> events() { return Analytics::TakeRecent(); }
    static std::vector<std::string> toasts() { return ToastRouter::TakeRecent(); }
};

}  // namespace menutest
