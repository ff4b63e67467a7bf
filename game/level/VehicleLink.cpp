// The player vehicle as the level controller sees it: engine switch, fuel tank, gears, repair,
// control scheme, the bus body held in place, and the vehicle's calls back into the level. The
// tank is the fuel's one source: the fuel gauge reads it; a level without a vehicle-package
// vehicle (a bare test scene) has the record's fuel entry alone.
#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "game/data/GameTempDate.h"
#include "game/level/DrivingInterface.h"
#include "game/level/Game_Manager.h"
#include "game/bus/PlayerCtr.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleInput.h"

namespace {

// The bus's rigid body: on its root, or on the node that stands for it.
engine::Rigidbody* busBody() {
    PlayerCtr* bus = PlayerCtr::Instance.get();
    if (!bus) return nullptr;
    if (bus->car)
        if (auto* rb = bus->car->GetComponent<engine::Rigidbody>()) return rb;
    if (bus->trig)
        if (auto* rb = bus->trig->GetComponent<engine::Rigidbody>()) return rb;
    return nullptr;
}

// The player vehicle: the current bus's own controller.
vehicle::VehicleController* busVehicle() {
    PlayerCtr* bus = PlayerCtr::Instance.get();
    if (!bus || !bus->car) return nullptr;
    return bus->car->GetComponent<vehicle::VehicleController>();
}

}  // namespace

void Game_Manager::vehicleEngine(bool on) {
    if (vehicle::VehicleController* v = busVehicle()) v->SetEngine(on);
}

float Game_Manager::vehicleFuel() const {
    if (vehicle::VehicleController* v = busVehicle()) return v->fuelTank;
    return 0.0f;
}

float Game_Manager::vehicleFuelCapacity() const {
    if (vehicle::VehicleController* v = busVehicle()) return v->fuelTankCapacity;
    return 0.0f;
}

void Game_Manager::setVehicleFuel(float content) {
    if (vehicle::VehicleController* v = busVehicle()) v->fuelTank = content;
}

void Game_Manager::setVehicleConsumption(float rate) {
    if (vehicle::VehicleController* v = busVehicle()) v->fuelConsumptionRate = rate;
}

void Game_Manager::vehicleStop() {
    if (vehicle::VehicleController* v = busVehicle()) v->speed = 0.0f;
    if (engine::Rigidbody* rb = busBody()) {
        rb->velocity = glm::vec3(0.0f);
        rb->angularVelocity = glm::vec3(0.0f);
    }
}

void Game_Manager::setBusKinematic(bool kinematic) {
    if (engine::Rigidbody* rb = busBody()) rb->isKinematic = kinematic;
}

bool Game_Manager::busKinematic() const {
    engine::Rigidbody* rb = busBody();
    return rb && rb->isKinematic;
}

void Game_Manager::fillTankToGauge() {
    setVehicleFuel(vehicleFuelCapacity() * static_cast<float>(TpopUp.gauge(0)) / 100.0f);
}

int Game_Manager::FuelPercent() const {
    const float capacity = vehicleFuelCapacity();
    if (tankInUse && busVehicle() && capacity > 0.0f)
        // A hair over, so that a tank filled to p percent reads p, not p - 1, after rounding.
        return static_cast<int>(vehicleFuel() * 100.0f / capacity + 1e-3f);
    return TpopUp.gauge(0);
}

void Game_Manager::SetFuelPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    const bool tank = tankInUse && busVehicle() && vehicleFuelCapacity() > 0.0f;
    if (tank) setVehicleFuel(vehicleFuelCapacity() * static_cast<float>(percent) / 100.0f);
    auto& g = RePop_Up::gauges();
    if (!g.empty()) g[0] = tank ? FuelPercent() : percent;
}

int Game_Manager::Gauge(int i) const { return i == 0 ? FuelPercent() : TpopUp.gauge(i); }

bool Game_Manager::centreTraffic() {
    traffic::TrafficController* t = traffic::TrafficController::Instance.get();
    if (!t) return false;
    // The traffic fills the roads round the bus wherever it drives; without a bus, round the
    // controller's own object.
    if (PlayerCtr* bus = PlayerCtr::Instance.get()) t->center = bus->car ? bus->car.get() : bus->gameObject();
    return true;
}

void Game_Manager::applyTrafficSettings(const TrafficSettings& s) {
    traffic::TrafficController* t = traffic::TrafficController::Instance.get();
    if (!t) return;
    t->poolSize = s.poolSize;
    t->density = s.density;
    t->spawnInterval = s.spawnInterval;
    t->minSpawnDistance = s.minSpawnDistance;
    t->headlightCullDistance = s.headLightCullDistance;
    t->activationRadius = s.activationRadius;
    t->spawnRadius = s.spawnRadius;
}

void Game_Manager::vehicleControllerType(int type) {
    vehicle::Controls::SetMobileController(vehicle::Controls::TypeFromIndex(type));
}

void Game_Manager::vehicleRepair() {
    vehicle::VehicleController* v = busVehicle();
    if (!v) return;
    v->repaired = false;
    v->repairNow = true;
    v->Repair();
}

void Game_Manager::vehicleGear(int gear) {
    vehicle::VehicleController* v = busVehicle();
    if (!v) return;
    v->semiAutomaticGear = true;
    v->ChangeGear(gear);
    v->NGear = false;
}

void Game_Manager::wireVehicle() {
    // The hooks reach the controller of the moment, so a later level's controller takes over.
    if (vehicle::VehicleController* v = busVehicle()) {
        v->onSpeed = [](float kmh) {
            if (Game_Manager* gm = Instance.get()) gm->ShowSpeed(kmh);
        };
        v->onCollision = [](float) {
            if (Game_Manager* gm = Instance.get()) gm->CarBodyChange();
        };
        v->onLightChange = [](int lightType, bool isActive) {
            if (Game_Manager* gm = Instance.get()) gm->LightChange(lightType, isActive);
        };
        v->onHazardLamp = [](const std::string& state) {
            Game_Manager* gm = Instance.get();
            if (gm && !gm->lights.empty() && gm->lights[0]) gm->lights[0]->Play(state);
        };
        v->readInCabView = [] { return GameTempDate.isfps; };
        v->readPedals = [] {
            vehicle::PedalFeed feed;
            if (Game_Manager* gm = Instance.get()) {
                const PlayerCarData& d = gm->Player_CarData;
                feed.gas = d.gasR;
                feed.handbrake = d.breakR;
                feed.cruiseActive = d.activeCControl;
                feed.cruiseSpeed = static_cast<float>(d.CControlspeed);
            }
            return feed;
        };
        v->readHandling = [] {
            vehicle::Handling h;
            const auto& c = GameTempDate.carCtrInfo;
            if (c.size() >= 4) {
                h.steerHelperLinearVelStrength = c[0];
                h.steerHelperAngularVelStrength = c[1];
                h.suspensionDistance = c[2];
                h.steeringSensitivity = c[3];
            }
            return h;
        };
    }
    if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get()) {
        cam->onChangeCameraView = [](bool isFps) {
            if (Game_Manager* gm = Instance.get()) gm->ChangeCameraView(isFps);
        };
        // The orbit control of the driving interface turns the camera only in the orbit view.
        engine::Handle<engine::GameObject> orbit;
        if (engine::GameObject* root = gameObject()->parent())
            if (auto* ui = root->GetComponentInChildren<DrivingInterface>())
                orbit = ui->gameObject()->FindDeep("orbitControl");
        cam->onCameraSwitched = [orbit](int count) {
            if (orbit) orbit->SetActive(count == static_cast<int>(vehicle::CameraMode::Orbit));
        };
    }
}

bool Game_Manager::reportCollision(float kmh) {
    Player_CarData.curspeed = kmh;
    vehicle::VehicleController* v = busVehicle();
    if (!v || !v->isActiveAndEnabled()) {
        // Without a driving vehicle the report comes straight to the damage rule.
        CarBodyChange();
        return true;
    }
    engine::GameObject* car = v->gameObject();
    const glm::vec3 front = car->transform.position() + car->transform.forward() * 5.0f;
    return v->ReportCollision(front, -car->transform.forward(), 0, kmh);
}
