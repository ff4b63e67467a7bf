// The driving side of a bus model: switching it from the showroom to the road, and repairing its
// body when a repair refill is paid.
#include "engine/Log.h"
#include "game/level/Game_Manager.h"
#include "game/road/BusCheck.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleInput.h"

void PlayerCtr::CarActive() {
    if (carBody) carBody->SetActive(true);
    engine::GameObject* root = car ? car.get() : gameObject();
    Game_Manager* level = Game_Manager::Instance.get();
    // In the showroom the bus neither drives nor reads the road; from here on it does both.
    if (auto* v = root->GetComponent<vehicle::VehicleController>()) {
        if (level) level->wireVehicle();
        v->setEnabled(true);
    }
    if (auto* check = root->GetComponent<BusCheck>()) check->setEnabled(true);
    // Touch buttons until the player's own control type is applied at the start of driving.
    vehicle::Controls::SetMobileController(vehicle::ControllerType::TouchButtons);
    if (level)
        level->CarInit();
    else
        engine::Log::Line("CarActive: no level controller to hand the bus to");
}

void PlayerCtr::ReMesh() {
    if (Game_Manager* level = Game_Manager::Instance.get()) level->vehicleRepair();
}
