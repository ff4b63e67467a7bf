// The driver's cab of a bus model as the in-cab view shows it: the windscreen's frame, the
// dashboard, the steering wheel and the instrument binnacle with its dials and lamps.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

class PlayerCtr;

namespace content {

class BusLook;

// What the cab needs to know of its bus, in the bus's own metres (+z ahead, +x right).
struct CabShape {
    glm::vec3 eyes{0.0f};    // the driver's eyes: the in-cab camera's point
    float width = 2.5f;      // of the bus
    float screenZ = 5.0f;    // the windscreen's plane
    float screenTop = 2.9f;  // its top and bottom edge
    float screenBottom = 0.8f;
    float beltLine = 1.4f;     // where the side windows start
    bool splitScreen = false;  // a middle bar in the windscreen
};

// The lamps and icons of the instrument binnacle, under "cabIcons" on `bus` with the dashboard
// display (vehicle::DashboardObjects) that drives them: the indicator lamps "LeftSignal" and "RightSignal" and the
// hazard lamp "Hazard" (each with its Animator, lit by `look` only while its animator blinks), the front and rear door
// lamps, and the warning lamps for low fuel, the head lights and the handbrake (the images "FuelIcon", "Lights" and
// "Park2", which `look` shows on the lamps), and the wiper icon. Fills the PlayerCtr's fields of them.
void BuildCabLamps(engine::GameObject* bus, const CabShape& cab, PlayerCtr* ctr, BusLook* look);

// The rest of the cab under `shell` (drawn only in the in-cab view): the windscreen's frame and
// pillars, "CabDashboard", the binnacle "instrumentPanel" with the speedometer (its numbers every
// 20 km/h up to the needle's last mark) and the fuel gauge (E to F), whose needles `look` turns,
// and "SteeringWheel" with its rim, spokes and hub, which the vehicle turns about its own z axis.
// Returns the steering wheel. Nothing twice.
engine::GameObject* BuildCab(engine::GameObject* shell, const CabShape& cab, BusLook* look);

}  // namespace content
