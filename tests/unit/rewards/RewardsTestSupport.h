// A stand-in for the main menu with the two reward panels, a fresh store and a set clock per test.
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
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/platform/MyHelper.h"
#include "game/platform/ToastRouter.h"

namespace rewardstest {

constexpr float kDt = 1.0f / 60.0f;

inline void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Frame(kDt);
}
inline void runSeconds(double s) { runFrames(static_cast<int>(s * 60.0 + 0.5)); }

class RewardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        store = engine::KeyValueStore::InMemory();
        engine::Prefs::SetStore(store.get());
        GameTempDate.resetToInitialValues();
        EventCtrl::Instance().Clear();
        MyHelper::Configure(AdOutcome::Complete, true);
        engine::Clock::Set(engine::DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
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
        engine::Clock::ResetToSystem();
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
    static engine::GameObject* find(const std::string& path) {
        engine::GameObject* g = engine::FindObject(path);
        if (!g) ADD_FAILURE() << "no object " << path;
        return g;
    }
    static engine::Button* button(const std::string& path) { return find(path)->GetComponent<engine::Button>(); }
    static std::string textOf(const std::string& path) { return find(path)->GetComponent<engine::Text>()->text; }
    // Clicks as a player would: nothing happens on a button that is not interactable.
    static void click(const std::string& path) {
        engine::EventSystem::Click(find(path));
        runFrames(1);
    }
    static std::vector<std::string> toasts() { return ToastRouter::TakeRecent(); }

    std::unique_ptr<engine::KeyValueStore> store;
};

}  // namespace rewardstest
