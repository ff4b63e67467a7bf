// A toll barrier: opens for the bus and for the traffic, and charges the motorway toll the first
// time the bus body itself opens a barrier in the level.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"

class EtcDoorSet : public engine::Component {
    ENGINE_COMPONENT(EtcDoorSet)
public:
    int DoorTnum = 0;    // qualifying colliders inside the barrier's volume
    int aniState = 0;    // 0 untouched, 1 open, 2 closed
    std::string o_name;  // object of the last qualifying collider that came in

    // Layers of the objects besides the bus body that open a barrier.
    static constexpr int kTrafficLayer = 30;
    static constexpr int kOutsideViewLayer = 8;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void changeDoor();

    static bool Qualifies(const engine::Collider& c);
};

// Swings a node (a barrier arm, a door leaf) between its closed and open angles as its animator's
// state says: "Dooropen" opens it, any other state closes it.
class GateSwing : public engine::Component {
    ENGINE_COMPONENT(GateSwing)
public:
    engine::Handle<engine::Animator> source;
    glm::vec3 closedEuler{0.0f};
    glm::vec3 openEuler{0.0f};
    float degreesPerSecond = 120.0f;
    void Update() override;
};
