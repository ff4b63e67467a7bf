// Collision volumes: the Collider base with its trigger flag and centre, boxes and meshes.
//
// A collider exists in the physics world while its object is active in the hierarchy and the
// component is enabled; it is built lazily on the next physics step (or query) after that and
// removed at once when it is disabled, deactivated or destroyed. Its layer is its object's layer.
// Non-trigger colliders on an object with a Rigidbody, or below one, form that body's shape;
// every other collider is a volume of its own that follows its object's transform.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/Object.h"
#include "engine/render/RenderData.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;

namespace physics {
// A component's place in a physics world. Copies (Instantiate) start outside any world.
struct Link {
    PhysicsWorld* world = nullptr;
    void* entry = nullptr;
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
};
void DestroyShape(btCollisionShape* shape);
}  // namespace physics

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& o);
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0.0f};  // offset in the object's local space (scaled with it)

    // The Rigidbody whose shape this collider is part of (or, for a trigger, that it moves with):
    // the nearest one on this object or above it that is in the physics world.
    Rigidbody* attachedRigidbody() const;
    int layer() const { return gameObject() ? gameObject()->layer : 0; }
    // Unique, increasing number given when the collider joins the world; orders contact pairs.
    uint64_t serial() const { return serial_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine internals: the world asks the collider for a new Bullet shape, with the object's
    // world scale applied (freed with physics::DestroyShape), and whether what it built last is
    // still current.
    virtual btCollisionShape* buildShape(const glm::vec3& scale, bool forDynamicBody) = 0;
    virtual bool shapeChanged() const = 0;
    physics::Link link;
    uint64_t serial_ = 0;
};

class BoxCollider : public Collider {
    ENGINE_DATA_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};

    btCollisionShape* buildShape(const glm::vec3& scale, bool forDynamicBody) override;
    bool shapeChanged() const override { return builtSize_ != size; }

private:
    glm::vec3 builtSize_{-1.0f};
};

// Triangles of a mesh: `mesh`, or when that is null the mesh of the object's MeshRenderer.
// The engine's unit shapes (box, cylinder, sphere, plane) become the matching primitive. A
// concave mesh suits static scenery only; on a moving body it is used as its convex hull.
class MeshCollider : public Collider {
    ENGINE_DATA_COMPONENT(MeshCollider)
public:
    MeshPtr mesh;
    bool convex = false;

    btCollisionShape* buildShape(const glm::vec3& scale, bool forDynamicBody) override;
    bool shapeChanged() const override;

private:
    const Mesh* builtMesh_ = nullptr;
    int builtVersion_ = -1;
    bool builtConvex_ = false;
    mutable const MeshRenderer* renderer_ = nullptr;  // where the mesh came from last time
    MeshPtr resolvedMesh() const;
};

}  // namespace engine
