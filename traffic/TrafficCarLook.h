// What a traffic car shows of what it does: wheels that turn with its speed, brake lamps lit while
// it slows or stands, indicators that blink on the side it is about to turn to, and its paint.
//
// The car's shape is built by the game (one template per kind of car); this component sits next
// to its TrafficCar and switches the lamps' materials, so cars of one kind stay one batch each of
// the same shapes. Lamps are emissive materials, not lights.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/render/RenderData.h"

namespace traffic {

class TrafficCar;
class TrafficController;

class TrafficCarLook : public engine::Component {
    ENGINE_COMPONENT(TrafficCarLook)
public:
    std::vector<engine::Handle<engine::GameObject>> wheels;  // spun about their x axis
    float wheelRadius = 0.32f;
    std::vector<engine::Handle<engine::MeshRenderer>> brakeLamps, leftIndicators, rightIndicators;
    engine::MaterialPtr brakeOn, brakeOff, indicatorOn, indicatorOff;
    // The painted panels and the colours a car of this kind may come in, one dealt each time it
    // comes on the road.
    std::vector<engine::Handle<engine::MeshRenderer>> paintParts;
    std::vector<glm::vec4> paints;
    float signalAhead = 40.0f;  // metres before a turn the indicator starts
    float turnDegrees = 25.0f;  // a change of heading this big over that stretch is a turn
    float brakingDecel = 0.4f;  // m/s^2 of slowing that lights the brake lamps
    float blinkPeriod = 0.7f;   // seconds for one on and off of the indicators

    // What it shows now (read by the tests).
    bool braking = false;
    int signal = 0;  // -1 left, 0 none, 1 right
    float spinDegrees = 0.0f;
    int paintIndex = -1;

    void OnEnable() override;
    void LateUpdate() override;
    // The turn ahead of `car` on the controller's lanes: -1 left, 1 right, 0 none.
    static int TurnAhead(const TrafficController& traffic, const TrafficCar& car, float ahead, float degrees);

private:
    float lastSpeed_ = -1.0f;
    float slowing_ = 0.0f;
};

}  // namespace traffic
