// The figures of one bus model and a builder that turns them into a drivable bus.
//
// Buses in the game weigh from a light minibus (about 3.5 t) to a long city bus (about 15 t)
// and top out at 90 to 120 km/h; the defaults are a 12 m city bus.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace engine {
class Scene;
}

namespace vehicle {

class VehicleController;

struct BusModel {
    std::string name = "Bus";
    float mass = 12000.0f;  // kg
    float length = 12.0f;   // m
    float width = 2.5f;
    float height = 3.1f;
    float wheelbase = 6.0f;  // m between the axles
    float track = 2.1f;      // m between left and right wheels
    float wheelRadius = 0.5f;
    float rearAxle = -2.6f;   // z of the rear axle from the bus's origin (the front axle is ahead by the wheelbase)
    float topSpeed = 100.0f;  // km/h
    float maxEngineForce = 20000.0f;
    float enginePower = 160000.0f;
    float brakeForce = 60000.0f;
    float fuelTankCapacity = 200.0f;  // litres
    float suspensionDistance = 0.1f;
    bool hasCab = true;
    glm::vec3 cabPoint{-0.6f, 2.2f, 4.8f};  // the driver's eyes (the driver sits on the left)
    int bodyLayer = 0;                      // layer of the "carBody" collider
};

// Builds the bus under `parent` (or as a root of the scene): the root with its Rigidbody and
// VehicleController, a "carBody" box collider with the body mesh, the wheels "FL", "FR", "RL",
// "RR" with their meshes, "CabPoint" and "SteeringWheel" when the model has a cab.
VehicleController* BuildBus(engine::Scene& scene, const BusModel& model, engine::GameObject* parent = nullptr);
// Applies the model's figures to a controller (before it drives).
void ApplyModel(VehicleController& v, const BusModel& model);

}  // namespace vehicle
