// Building a drivable bus from its model figures.
#include "vehicle/BusModel.h"

#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "vehicle/VehicleController.h"

namespace vehicle {

using engine::GameObject;

// Copies the figures into the controller and fills the tank, so calling it on a used bus refuels
// it. The mass goes to the Rigidbody too, when there is one. BuildBus calls this once both
// components are on the root.
void ApplyModel(VehicleController& v, const BusModel& m) {
    v.mass = m.mass;
    v.topSpeed = m.topSpeed;
    v.maxEngineForce = m.maxEngineForce;
    v.enginePower = m.enginePower;
    v.brakeForce = m.brakeForce;
    v.handbrakeForce = m.brakeForce;
    v.fuelTankCapacity = m.fuelTankCapacity;
    v.fuelTank = m.fuelTankCapacity;
    if (auto* rb = v.gameObject() ? v.gameObject()->GetComponent<engine::Rigidbody>() : nullptr) rb->mass = m.mass;
}

VehicleController* BuildBus(engine::Scene& scene, const BusModel& m, GameObject* parent) {
    GameObject* root = scene.CreateObject(m.name, parent);
    auto* rb = root->AddComponent<engine::Rigidbody>();
    rb->mass = m.mass;
    // A sleeping body would not respond to the wheel forces, so the bus is kept awake even when
    // parked.
    rb->canSleep = false;

    // The origin sits at axle height, so the centre of mass is low and the bus stays upright.
    const float bodyBottom = 0.3f;
    GameObject* body = root->CreateChild("carBody");
    body->layer = m.bodyLayer;
    // Centred between the axles and raised by half its height. With the default figures that is y
    // = 0.3 + 1.55 = 1.85 and z = -2.6 + 3 = 0.4.
    body->transform.localPosition = {0, bodyBottom + m.height * 0.5f, m.rearAxle + m.wheelbase * 0.5f};
    auto* box = body->AddComponent<engine::BoxCollider>();
    box->size = {m.width, m.height, m.length};
    // The visible shell is a child of its own, so that its scale and its lean leave the collider
    // alone.
    GameObject* shell = body->CreateChild("Body");
    shell->transform.localScale = {m.width, m.height, m.length};
    auto* mr = shell->AddComponent<engine::MeshRenderer>();
    mr->mesh = engine::SharedShape(engine::MeshShape::Box);
    mr->materials.push_back(engine::MakeMaterial("M_body", {0.9f, 0.9f, 0.85f, 1.0f}));

    auto* v = root->AddComponent<VehicleController>();
    ApplyModel(*v, m);
    // The shell leans about a roll centre a little above the axles.
    v->leanBody = shell;
    // The pivot is given in the frame of carBody, so the body's own height is taken off: 0.6 -
    // 1.85 = -1.25 with the default height.
    v->leanPivot = {0.0f, 0.6f - body->transform.localPosition.y, 0.0f};
    GameObject* wheels = root->CreateChild("Wheels");
    const float frontZ = m.rearAxle + m.wheelbase;
    struct Spot {
        const char* name;
        float x, z;
        bool front;
    };
    const Spot spots[4] = {{"FL", -m.track * 0.5f, frontZ, true},
                           {"FR", m.track * 0.5f, frontZ, true},
                           {"RL", -m.track * 0.5f, m.rearAxle, false},
                           {"RR", m.track * 0.5f, m.rearAxle, false}};
    for (const Spot& s : spots) {
        GameObject* w = wheels->CreateChild(s.name);
        w->transform.localPosition = {s.x, 0.0f, s.z};
        GameObject* tyre = w->CreateChild("Tyre");
        tyre->transform.localEulerAngles = {0, 0, 90};  // the unit cylinder stands on Y; the axle is X
        // The diameter goes on X and Z: a radius of 0.5 gives a scale of 1.
        tyre->transform.localScale = {m.wheelRadius * 2.0f, 0.3f, m.wheelRadius * 2.0f};
        auto* t = tyre->AddComponent<engine::MeshRenderer>();
        t->mesh = engine::SharedShape(engine::MeshShape::Cylinder);
        t->materials.push_back(engine::MakeMaterial("M_tyre", {0.1f, 0.1f, 0.1f, 1.0f}));
        Wheel wheel;
        wheel.name = s.name;
        wheel.visual = w;
        wheel.radius = m.wheelRadius;
        wheel.suspensionDistance = m.suspensionDistance;
        // The spring's top sits one spring length above the hub, so a spring at its rest length
        // puts the hub at y = 0, where the wheel object was placed.
        wheel.connection = {s.x, m.suspensionDistance, s.z};
        wheel.steered = s.front;
        // The rear axle both drives the bus and carries the handbrake.
        wheel.driven = wheel.handbrake = !s.front;
        v->wheels.push_back(wheel);
    }
    // Without a cab, cabPoint stays null and VehicleCamera passes over its in-cab mode.
    if (m.hasCab) {
        GameObject* cab = root->CreateChild("CabPoint");
        cab->transform.localPosition = m.cabPoint;
        v->cabPoint = cab;
        GameObject* sw = root->CreateChild("SteeringWheel");
        // Half a metre below and ahead of the eyes: (-0.6, 1.7, 5.3) with the default cab point.
        sw->transform.localPosition = m.cabPoint + glm::vec3(0.0f, -0.5f, 0.5f);
        sw->transform.localEulerAngles = {-60.0f, 0.0f, 0.0f};
        v->steeringWheel = sw;
    }
    return v;
}

}  // namespace vehicle
