// Collider shapes and their coming and going with their object.
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace physics {
// Frees a shape made by a collider's buildShape; null is accepted. Bullet's triangle mesh shape
// does not own the mesh it reads, so the btTriangleMesh allocated in MeshCollider::buildShape has
// to be deleted here as well.
void DestroyShape(btCollisionShape* shape) {
    if (!shape) return;
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        auto* tri = static_cast<btBvhTriangleMeshShape*>(shape);
        btStridingMeshInterface* mesh = tri->getMeshInterface();
        // The shape goes first because it refers to the mesh, whose pointer was fetched while the
        // shape still existed.
        delete shape;
        delete mesh;
        return;
    }
    delete shape;
}
}  // namespace physics

namespace {
// Boxes thinner than Bullet's default margin would turn inside out; keep the margin inside.
btBoxShape* makeBox(glm::vec3 half) {
    // The absolute value lets a mirrored (negative) scale through, and the floor makes a flat box
    // at least 0.01 thick.
    half = glm::max(glm::abs(half), glm::vec3(0.005f));
    auto* box = new btBoxShape(btVector3(half.x, half.y, half.z));
    const float minHalf = std::min({half.x, half.y, half.z});
    // A half extent of 0.005 gets a margin of 0.00125; from 0.16 upwards the margin is the usual
    // 0.04.
    box->setMargin(std::min(0.04f, minHalf * 0.25f));
    return box;
}
}  // namespace

// Only the settings are copied. The link and the serial keep their defaults, so the copy is
// outside any world until its own OnEnable.
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}

// Disabling and destroying may both have run before this; colliderOff returns at once for a
// collider that is neither listed nor linked.
Collider::~Collider() { physics::colliderOff(this); }

void Collider::OnEnable() { physics::colliderOn(this); }
void Collider::OnDisable() { physics::colliderOff(this); }
void Collider::OnDestroy() { physics::colliderOff(this); }

Rigidbody* Collider::attachedRigidbody() const {
    // link.world is set when the world syncs, so a body switched on since then is passed over and
    // the search goes on upwards.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        for (auto& c : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isAlive() && rb->link.world) return rb;
    return nullptr;
}

// Size (2, 1, 1) at scale (3, 1, 1) gives half extents (3, 0.5, 0.5). The centre is not applied
// here; it goes into the pose the world works out. Recording the size is what makes shapeChanged
// false again.
btCollisionShape* BoxCollider::buildShape(const glm::vec3& scale, bool) {
    builtSize_ = size;
    return makeBox(size * scale * 0.5f);
}

MeshPtr MeshCollider::resolvedMesh() const {
    if (mesh) return mesh;
    if (GameObject* g = gameObject())
        if (auto* r = g->GetComponent<MeshRenderer>()) return r->mesh;
    return nullptr;
}

// Asked every physics step: no shared-pointer copies, and the renderer found last time is
// looked for among the object's components by address before it is searched for by type.
bool MeshCollider::shapeChanged() const {
    const Mesh* m = mesh.get();
    if (!m) {
        const MeshRenderer* r = nullptr;
        if (GameObject* g = gameObject()) {
            // The remembered address is only compared until a live component matches it, so a
            // stale pointer is not followed.
            for (auto& c : g->components())
                if (c.get() == renderer_ && c->isAlive()) r = renderer_;
            if (!r) r = renderer_ = g->GetComponent<MeshRenderer>();
        }
        m = r ? r->mesh.get() : nullptr;
    }
    return m != builtMesh_ || (m && m->version != builtVersion_) || convex != builtConvex_;
}

btCollisionShape* MeshCollider::buildShape(const glm::vec3& scale, bool forDynamicBody) {
    const MeshPtr m = resolvedMesh();
    builtMesh_ = m.get();
    builtVersion_ = m ? m->version : -1;
    builtConvex_ = convex;
    // The world uses the result without a null check, so a collider without a mesh still returns a
    // shape, one that touches nothing.
    if (!m) return new btEmptyShape();
    // Primitives take the scale without its sign; hulls and triangles below use the signed scale,
    // so they come out mirrored.
    const glm::vec3 s = glm::abs(scale);
    switch (m->shape) {
        case MeshShape::Box:
            return makeBox(s * 0.5f);
        case MeshShape::Plane:
            return makeBox({s.x * 0.5f, 0.005f, s.z * 0.5f});
        case MeshShape::Sphere:
            // A sphere cannot be stretched, so the largest axis decides: scale (1, 2, 1) gives
            // radius 1.
            return new btSphereShape(0.5f * std::max({s.x, s.y, s.z}));
        case MeshShape::Cylinder:
            return new btCylinderShape(btVector3(0.5f * s.x, 0.5f * s.y, 0.5f * s.z));
        case MeshShape::Custom:
            break;
    }
    const auto& pos = m->positions;
    std::vector<unsigned> idx = m->indices;
    // Without indices, consecutive triples of positions form the triangles; one or two positions
    // left at the end are not used.
    if (idx.empty())
        for (unsigned i = 0; i + 2 < pos.size(); i += 3) idx.insert(idx.end(), {i, i + 1, i + 2});
    int skipped = 0;
    auto vertex = [&](unsigned i) { return btVector3(pos[i].x * scale.x, pos[i].y * scale.y, pos[i].z * scale.z); };
    if (convex || forDynamicBody) {
        auto* hull = new btConvexHullShape();
        for (unsigned i : idx) {
            if (i >= pos.size()) {
                ++skipped;
                continue;
            }
            // False puts off the bounding box, which is worked out once after the last point.
            hull->addPoint(vertex(i), false);
        }
        hull->recalcLocalAabb();
        if (skipped)
            Log::Info("MeshCollider on '{}': {} vertex indices point past the {} vertices and were left out", name(),
                      skipped, pos.size());
        if (hull->getNumPoints() == 0) {
            delete hull;
            return new btEmptyShape();
        }
        return hull;
    }
    auto* tris = new btTriangleMesh();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] >= pos.size() || idx[t + 1] >= pos.size() || idx[t + 2] >= pos.size()) {
            ++skipped;
            continue;
        }
        tris->addTriangle(vertex(idx[t]), vertex(idx[t + 1]), vertex(idx[t + 2]));
    }
    if (skipped)
        Log::Info("MeshCollider on '{}': {} triangles point past the {} vertices and were left out", name(), skipped,
                  pos.size());
    if (tris->getNumTriangles() == 0) {
        delete tris;
        return new btEmptyShape();
    }
    // The shape keeps using tris, so it is not freed here but in DestroyShape.
    return new btBvhTriangleMeshShape(tris, true);
}

}  // namespace engine
