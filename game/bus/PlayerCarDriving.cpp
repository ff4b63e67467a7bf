// The driving side of a bus model: switching it from the showroom to the road.
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleInput.h"

void PlayerCtr::CarActive() {
    if (carBody) carBody->SetActive(true);
    engine::GameObject* root = car ? car.get() : gameObject();
    // In the showroom the bus neither drives nor reads the road; from here on it does both.
    if (auto* v = root->GetComponent<vehicle::VehicleController>()) v->setEnabled(true);
    for (auto& part : drivingParts)
        if (part) part->setEnabled(true);
    // Touch buttons until the player's own control type is applied at the start of driving.
    vehicle::Controls::SetMobileController(vehicle::ControllerType::TouchButtons);
}
