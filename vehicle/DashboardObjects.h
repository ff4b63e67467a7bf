// The bus's in-cab dashboard display: its indicator lamps follow the indicator state, and its
// warning icons light for low fuel, the head lights and the handbrake.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Widgets.h"
#include "vehicle/VehicleController.h"

namespace vehicle {

class DashboardObjects : public engine::Component {
    ENGINE_COMPONENT(DashboardObjects)
public:
    engine::Handle<VehicleController> vehicle;  // null: the controller on this object or above
    // Lamps play "lightChange" (blinking) or "lightIdel" (dark).
    engine::Handle<engine::Animator> leftSignal, rightSignal, hazard;
    engine::Handle<engine::Image> fuelIcon, lights, park2;
    float lowFuelFraction = 0.15f;
    glm::vec4 litColor{1.0f, 0.6f, 0.0f, 1.0f};
    glm::vec4 darkColor{0.25f, 0.25f, 0.25f, 1.0f};

    void Update() override;

private:
    int shown_ = -1;  // the indicator state the lamps show
};

}  // namespace vehicle
