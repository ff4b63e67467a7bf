// Physics bookkeeping shared by the physics sources: the components that are on, in the order
// they came on (the order Bullet sees them in, which keeps runs reproducible).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::physics {

struct Registry {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    uint64_t version = 1;  // moves on whenever a collider or body comes or goes
    uint64_t nextSerial = 1;
};
Registry& registry();

void colliderOn(Collider* c);
void colliderOff(Collider* c);
void bodyOn(Rigidbody* rb);
void bodyOff(Rigidbody* rb);
// Builds a body now if a world exists and the body is on (the vehicle needs it before a step).
void buildBodyNow(Rigidbody* rb);

}  // namespace engine::physics
