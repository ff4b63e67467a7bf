// The test route loaded as the menu would load it, with a physics world, a fresh store and
// profile, and a fixed seed; the package-wide settings (quality, controls, the frame-time source)
// go back to their start values after every test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"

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
#include "engine/Tween.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderData.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/platform/MyHelper.h"
#include "game/level/hud/FPSDisplay.h"
#include "game/bus/PlayerCtr.h"
#include "game/level/hud/SettingPanelCrt.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleInput.h"

namespace aidstest {

using namespace testsupport;

inline std::string text(const std::string& name) { return textOf(name); }

class AidsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Random::Seed(11);
        resetSettings();
        world = std::make_unique<engine::PhysicsWorld>();
    }
    void TearDown() override {
        GameTest::TearDown();
        world.reset();
        resetSettings();
    }
    static void resetSettings() {
        engine::QualitySettings::reset();
        vehicle::Controls::reset();
        FrameTimeSource::override = nullptr;
        Game_Manager::anisotropicFiltering = 1;
        SettingPanelCrt::ChangeCarInfo = nullptr;
    }

    // The test route of level 1, its level start run; with `drive` the start button is pressed.
    Game_Manager* load(bool drive = false) {
        GameTempDate.SceneIndex = 1;
        engine::SceneManager::Register("Scenes/TestRoute", 1, [](engine::Scene& s) { content::BuildTestRoute(s, 1); });
        engine::SceneManager::Register("Scenes/MainUIScene", 15, [](engine::Scene& s) { s.CreateObject("menu"); });
        engine::SceneManager::LoadScene(1);
        runFrames(2);
        gm = Game_Manager::Instance.get();
        if (gm && drive) click("ctngame");
        return gm;
    }
    static traffic::TrafficController* traffic() { return traffic::TrafficController::Instance.get(); }
    static vehicle::VehicleCamera* follow() { return vehicle::VehicleCamera::Instance.get(); }
    static vehicle::VehicleController* bus() {
        PlayerCtr* p = PlayerCtr::Instance.get();
        return p && p->car ? p->car->GetComponent<vehicle::VehicleController>() : nullptr;
    }
    engine::Camera* drivingCamera() const { return gm->Player_CarData.m_camera.get(); }

    Game_Manager* gm = nullptr;
    std::unique_ptr<engine::PhysicsWorld> world;
};

}  // namespace aidstest
