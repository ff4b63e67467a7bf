// A small driving scene per test: a level controller, a bus with its trigger handler and body
// collider, a physics world, and whatever road volumes the test places. The bus is moved by
// teleporting its body, so each test says exactly which volumes it is inside.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/road/BusCheck.h"
#include "game/bus/PlayerCtr.h"

namespace roadtest {

using namespace testsupport;

// A trigger volume named as the road names it.
inline engine::GameObject* volume(engine::GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 size) {
    engine::GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return g;
}

class RoadTest : public GameTest {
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

    // Builds the level: the controller with a centre hint text, the bus far from everything,
    // then the test's own road under "Road".
    void load(const std::function<void(engine::Scene&, engine::GameObject* road)>& buildRoad) {
        engine::SceneManager::Register("RoadTest", 90, [this, buildRoad](engine::Scene& s) {
            engine::GameObject* root = s.CreateObject("LevelRoot");
            engine::GameObject* gmObj = root->CreateChild("Game_Manager");
            auto* gm = gmObj->AddComponent<Game_Manager>();
            engine::GameObject* hintBox = root->CreateChild("hintBox");
            gm->TpopUp.centerHint = hintBox->CreateChild("centerHint")->AddComponent<engine::Text>();
            gm->BobaoRoad.assign(11, "bobao/road");
            gm->ads = root->CreateChild("ads");
            gm->ads->AddComponent<engine::AudioSource>();
            gm->ads->SetActive(false);
            gm->Player_CarData.m_camera = root->CreateChild("m_camera")->AddComponent<engine::Camera>();

            engine::GameObject* bus = root->CreateChild("Bus");
            bus->transform.localPosition = kParked;
            auto* ctr = bus->AddComponent<PlayerCtr>();
            engine::GameObject* bodyObj = bus->CreateChild("carBody");
            auto* box = bodyObj->AddComponent<engine::BoxCollider>();
            box->size = glm::vec3(1.0f);
            ctr->carBody = bodyObj;
            auto* rb = bus->AddComponent<engine::Rigidbody>();
            rb->useGravity = false;
            rb->mass = 1000.0f;
            check = bus->AddComponent<BusCheck>();

            buildRoad(s, root->CreateChild("Road"));
        });
        engine::SceneManager::LoadScene("RoadTest");
        runFrames(2);
        gm = Game_Manager::Instance.get();
        // Driving starts: the bus reads the road from now on.
        if (check) check->setEnabled(true);
        ASSERT_NE(gm, nullptr);
        busObj = engine::FindObject("Bus");
        ASSERT_NE(busObj, nullptr);
    }

    // Puts the bus at `pos` and lets physics report what it is now inside.
    void moveBus(glm::vec3 pos, int frames = 2) {
        busObj->transform.setPosition(pos);
        if (auto* rb = busObj->GetComponent<engine::Rigidbody>()) rb->velocity = glm::vec3(0.0f);
        runFrames(frames);
    }

    std::string hint() const { return gm->TpopUp.centerHint ? gm->TpopUp.centerHint->text : std::string(); }
    static engine::GameObject* find(const std::string& path) { return findAny(path); }

    static constexpr glm::vec3 kParked{0.0f, 0.0f, -500.0f};

    std::unique_ptr<engine::PhysicsWorld> world;
    Game_Manager* gm = nullptr;
    engine::GameObject* busObj = nullptr;
    engine::Handle<BusCheck> check;
};

}  // namespace roadtest
