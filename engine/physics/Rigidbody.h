// A body in the physics world: dynamic ones move their object, kinematic ones follow it.
//
// The fields are read and written as plain values: the world pushes a changed field (velocity,
// mass, the kinematic flag) into Bullet at the start of the next step and writes the body's
// velocity back after it. Moving the object's transform of a dynamic body teleports it.
// The body's origin is its object's origin, which is also its centre of mass.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/physics/Collider.h"

class btRigidBody;

namespace engine {

class Rigidbody : public Component {
    ENGINE_DATA_COMPONENT(Rigidbody)
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass = 1.0f;  // kg
    bool isKinematic = false;
    bool useGravity = true;
    glm::vec3 velocity{0.0f};         // world, m/s
    glm::vec3 angularVelocity{0.0f};  // world, rad/s
    float linearDamping = 0.0f;       // fraction of velocity lost per second (Bullet's damping)
    float angularDamping = 0.05f;
    bool canSleep = true;  // a resting body stops being simulated until something touches it

    // Forces for the next physics step (world space, newtons); cleared after it.
    void AddForce(const glm::vec3& force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
    void AddTorque(const glm::vec3& torque);
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine internals and the vehicle package: the Bullet body, built on demand while the
    // component is in a world (null otherwise). The generation changes whenever the Bullet
    // body is thrown away, so holders of Bullet objects tied to it know to rebuild theirs.
    btRigidBody* bulletBody();
    int bodyGeneration() const { return generation_; }

    physics::Link link;
    int generation_ = 0;
    glm::vec3 pendingForce{0.0f}, pendingTorque{0.0f};
};

}  // namespace engine
