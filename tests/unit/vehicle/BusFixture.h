// A flat road with the default city bus on it, in a physics world, for the vehicle tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/BusModel.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleInput.h"

namespace bustest {

// Gives each vehicle test its own physics world and scene, advanced in fixed steps of 1/60 s.
// SetUp registers a scene builder, loads the scene and lets the bus settle, after which `bus`
// points to its controller. Tests then change inputs, run frames and read the state back. A
// derived fixture has to call the base SetUp before it uses the scene or the bus.
constexpr float kDt = 1.0f / 60.0f;

inline void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Frame(kDt);
}
// Adding 0.5 rounds to the nearest frame, so a product just under a whole number doesn't lose one.
inline void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::PhysicsWorld>();
        engine::SceneManager::Register("road", 98, [this](engine::Scene& s) {
            engine::GameObject* road = s.CreateObject("Road");
            // The box is 1 high and centred at -0.5, so the road surface lies at y = 0. It reaches
            // from z = -500 to 2500.
            road->transform.localPosition = {0, -0.5f, 1000};
            road->AddComponent<engine::BoxCollider>()->size = {60, 1, 3000};
            bus = vehicle::BuildBus(s, model);
            bus->gameObject()->transform.localPosition = {0, 0.47f, 0};
            // The hook runs during loading, so it has to be set before BusTest::SetUp is called.
            if (extra) extra(s);
        });
        engine::SceneManager::LoadScene("road");
        engine::Engine::Frame(kDt);
        seconds(1.0);  // settle on the springs
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
        engine::Input::reset();
        vehicle::Controls::reset();
        // The world goes last, so it still exists while the engine shuts down.
        world.reset();
    }
    engine::Transform& busTransform() { return bus->gameObject()->transform; }
    engine::Rigidbody& busBody() { return *bus->gameObject()->GetComponent<engine::Rigidbody>(); }
    // Runs frames until the condition holds or the time is up; the seconds it took, or -1.
    double until(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            // Tested before each frame, so a condition that already holds returns 0.
            if (done()) return i / 60.0;
            engine::Engine::Frame(kDt);
        }
        return done() ? limit : -1.0;
    }

    vehicle::BusModel model;
    std::function<void(engine::Scene&)> extra;
    std::unique_ptr<engine::PhysicsWorld> world;
    vehicle::VehicleController* bus = nullptr;
};

}  // namespace bustest
