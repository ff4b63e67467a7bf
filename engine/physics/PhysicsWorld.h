// The one physics world: Bullet, stepped at the fixed 1/60 s by the frame loop.
//
// The program creates the world (a scene is not needed) and destroys it before the engine goes.
// While it lives, Engine::Frame runs one Step per fixed step, after the FixedUpdate hooks; each
// step brings new and changed colliders and bodies in, simulates, moves dynamic objects, and
// then, still on the main thread, delivers the contact callbacks:
//  - OnTriggerExit, then OnTriggerEnter, once per pair of colliders of which one is a trigger,
//    when they start or stop overlapping;
//  - OnCollisionEnter(other, impactSpeed) once per pair of solid colliders when they touch,
//    with the relative speed (m/s) of the two at the contact point just before the step.
// Each callback goes to every component of the collider's object and, when the collider is part
// of a Rigidbody on another object, of that object too; both sides of the pair are told, each
// with the other collider. A collider that is deactivated or destroyed leaves its pairs without
// an exit callback; activated again inside a volume it enters it again.
// Pairs need a Rigidbody on at least one side: static volumes do not see each other, and two
// kinematic bodies see each other only through a trigger. Layers that ignore each other
// (IgnoreLayerCollision) never pair.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>

class btActionInterface;
class btDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// The contact being reported while an OnCollisionEnter callback runs.
struct ContactInfo {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // pointing from the other collider towards the one being told
    float impactSpeed = 0.0f;
};

enum class QueryTriggers { Ignore, Collide };

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The live world, or null.
    static PhysicsWorld* current();
    // Hooks this world into the frame loop again (Engine::Shutdown drops the hook).
    void Install();

    void Step(float dt);
    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);

    // Nearest hit along the ray within maxDistance on the layers of layerMask (bit per layer).
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e6f,
                 int layerMask = ~0, QueryTriggers triggers = QueryTriggers::Ignore, const Rigidbody* ignore = nullptr);

    // Layers that never collide, trigger or touch each other (shared by every world, like a
    // project setting; back to "all collide" on restart).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // While an OnCollisionEnter callback runs: the contact it is about.
    static const ContactInfo& currentContact();

    // Figures for the benchmark and tests.
    int bodyCount() const;      // Bullet collision objects in the world
    int touchingPairs() const;  // collider pairs touching after the last step
    long steps() const;

    // For the vehicle package: actions stepped with the world and tied to a body; they are taken
    // out of the world (and the body's generation moves on) when the body leaves it.
    btDynamicsWorld* bulletWorld();
    void AddAction(Rigidbody& body, btActionInterface* action);
    void RemoveAction(Rigidbody& body, btActionInterface* action);

    // Engine internals.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Shorthand for the live world's ray cast; false when there is no world.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e6f,
             int layerMask = ~0, QueryTriggers triggers = QueryTriggers::Ignore);

}  // namespace engine
