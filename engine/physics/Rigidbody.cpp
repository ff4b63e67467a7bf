// Rigid bodies: forces queued for the next step and their coming and going with their object.
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsInternal.h"

namespace engine {

// Takes over the settings and velocities only; the link, generation and pending forces start at
// their defaults, so pushes queued on the original are not applied again by the copy.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      isKinematic(o.isKinematic),
      useGravity(o.useGravity),
      velocity(o.velocity),
      angularVelocity(o.angularVelocity),
      linearDamping(o.linearDamping),
      angularDamping(o.angularDamping),
      canSleep(o.canSleep) {}

Rigidbody::~Rigidbody() { physics::bodyOff(this); }

void Rigidbody::OnEnable() { physics::bodyOn(this); }
void Rigidbody::OnDisable() { physics::bodyOff(this); }
void Rigidbody::OnDestroy() { physics::bodyOff(this); }

void Rigidbody::AddForce(const glm::vec3& force) { pendingForce += force; }
void Rigidbody::AddTorque(const glm::vec3& torque) { pendingTorque += torque; }
void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    pendingForce += force;
    // The lever arm starts at the object's origin, the centre of mass: force (0, 0, 10) applied 2
    // m along +x adds torque (0, -20, 0).
    pendingTorque += glm::cross(worldPoint - transform().position(), force);
}

}  // namespace engine
