// The Bullet world: bringing components in, stepping, writing poses back, contact callbacks.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Broadphase groups: which kinds of volume may meet at all (see the header for the rules).
enum Category : int { kDynamic = 1, kKinematic = 2, kStatic = 4, kBodyTrigger = 8, kStaticTrigger = 16 };
// The categories that a category accepts. PairFilter asks both sides, so the table is kept
// symmetrical: kinematic and static volumes leave each other out, as do static triggers and static
// volumes. A change in one row needs the matching change in the other.
int maskFor(int category) {
    switch (category) {
        case kDynamic:
            return kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;
        case kKinematic:
            return kDynamic | kBodyTrigger | kStaticTrigger;
        case kStatic:
            return kDynamic | kBodyTrigger;
        case kBodyTrigger:
            return kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;
        case kStaticTrigger:
            return kDynamic | kKinematic | kBodyTrigger;
        default:
            return 0;
    }
}
// Stored as a Bullet object's user index. It tells which entry type the user pointer must be cast
// to, so index and pointer have to be set together.
enum ObjectKind { kColliderObject = 1, kBodyObject = 2 };

// Contacts closer than this start a solid pair; a trigger pair needs a real overlap.
constexpr float kSolidTouch = 0.01f;

// One row of 32 bits per layer: bit b of row a is set when a and b ignore each other.
// IgnoreLayerCollision writes both rows, so a lookup in one is enough.
std::array<uint32_t, 32>& ignoredLayers() {
    static std::array<uint32_t, 32> m{};
    return m;
}
const bool layersReset = OnRestart([] { ignoredLayers().fill(0); });
bool layersIgnore(int a, int b) {
    // A layer outside 0 to 31 has no row and would shift out of range, so it counts as not
    // ignored.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoredLayers()[static_cast<size_t>(a)] >> b) & 1u;
}

btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
// Bullet takes a quaternion as x, y, z, w while glm's constructor takes w first, so the order
// differs between this and the conversion back.
btQuaternion bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    bool operator==(const Pose& o) const {
        return position == o.position && rotation == o.rotation && scale == o.scale;
    }
};
// Splits a matrix into position, rotation and scale by taking the column lengths as the scale.
// Three columns that form a left-handed frame mean mirroring, which is put into x alone so that
// the rest is a proper rotation. Shear has no place in the result.
Pose decompose(const glm::mat4& m) {
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    glm::vec3 s(glm::length(c0), glm::length(c1), glm::length(c2));
    if (glm::dot(glm::cross(c0, c1), c2) < 0.0f) s.x = -s.x;  // mirrored
    auto safe = [](float v) { return std::abs(v) < 1e-8f ? 1e-8f : v; };
    const glm::mat3 r(c0 / safe(s.x), c1 / safe(s.y), c2 / safe(s.z));
    return {glm::vec3(m[3]), glm::normalize(glm::quat_cast(r)), s};
}
// Rotating bodies give their children poses that wobble in the last bits; only real moves count.
bool sameScale(const glm::vec3& a, const glm::vec3& b) {
    // The tolerance is relative to b but not below that for 1: a scale of 10 may differ by 0.001,
    // a scale of 0.1 by 0.0001.
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::max(glm::abs(b), glm::vec3(1.0f)) * 1e-4f));
}
bool nearlySame(const Pose& a, const Pose& b) {
    // The dot product is taken without its sign because a quaternion and its negative are the same
    // rotation.
    return glm::all(glm::lessThan(glm::abs(a.position - b.position), glm::vec3(1e-5f))) &&
           std::abs(glm::dot(a.rotation, b.rotation)) > 1.0f - 1e-7f && sameScale(a.scale, b.scale);
}
btTransform toBt(const Pose& p) { return btTransform(bt(p.rotation), bt(p.position)); }

// The contact being delivered. tell() fills it just before OnCollisionEnter and deliver() empties
// it at the end, so PhysicsWorld::currentContact has details only while such a callback runs.
ContactInfo& contactSlot() {
    static ContactInfo c;
    return c;
}
// Returned as a reference so that the world's constructor and destructor can replace the pointer.
PhysicsWorld*& currentWorld() {
    static PhysicsWorld* w = nullptr;
    return w;
}

}  // namespace

// ---- per-component Bullet state ---------------------------------------------------------------

struct BodyEntry;

// The world's record of one collider, created in sync and deleted in forgetCollider, with the
// collider's link.entry pointing to it. A solid collider under a body has an owner and lives in
// its compound; any other gets an object of its own, and a trigger under a body also has follows
// set. Owner and follows are not set together.
struct ColliderEntry {
    Collider* collider = nullptr;
    bool resolved = false;
    BodyEntry* owner = nullptr;    // its shape is a child of this body's compound
    BodyEntry* follows = nullptr;  // a trigger that moves with this body
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCollisionObject> object;  // volumes of their own
    bool inWorld = false;
    // The index in the owner's compound, given by rebuildBody; -1 until then. colliderAt uses it
    // to turn a contact's child index back into a collider.
    int childIndex = -1;
    glm::vec3 builtScale{0.0f};
    bool builtTrigger = false;
    Pose pose;  // world pose (own volume) or pose relative to the owner body
    bool hasPose = false;
    int category = 0;
    // The pose as last worked out from the transforms, and the versions of the transforms it
    // came from: an unmoved collider is not worked out again.
    Pose computed;
    // A computedStamp of 0 means the pose must be worked out. 1 means it came from the watch list
    // or from ownPose, which have other ways to notice a change. Larger values are transform
    // versions from the matrix path.
    uint64_t computedStamp = 0, computedOwnerStamp = 0;
    glm::vec3 computedCenter{0.0f};
    int watch = -1;  // its object's place in the world's watch list (volumes of their own)
};

// The world's record of one Rigidbody. The built fields hold the settings of the last rebuild, and
// the written fields what was last exchanged with the component. A difference from either means
// that game code changed something, which sync then pushes into Bullet.
struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> children;
    // Set when the compound or the settings are out of date; sync then calls rebuildBody. While it
    // is set the children's indices may be stale.
    bool dirty = true;
    bool inWorld = false;
    bool builtKinematic = false;
    float builtMass = -1.0f;
    bool builtGravity = true;
    bool written = false;
    glm::vec3 writtenPos{0.0f}, writtenEuler{0.0f};
    const GameObject* writtenParent = nullptr;
    glm::vec3 writtenVel{0.0f}, writtenAngVel{0.0f};
    // Velocities just before the simulation step. The solver has changed the current ones by the
    // time contacts are read, so impact speed is worked out from these.
    glm::vec3 preVel{0.0f}, preAngVel{0.0f};
    std::vector<btActionInterface*> actions;
};

namespace {
// Decides in the broadphase whether two volumes may meet: by category, then by layer, then by
// body. It reads the user index, pointer and layer index, so these must be set before an object
// joins the world.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (layersIgnore(o0->getUserIndex2(), o1->getUserIndex2())) return false;
        // A trigger riding on a body never meets that body's own shape.
        return bodyOf(o0) == nullptr || bodyOf(o0) != bodyOf(o1);
    }
    // The body an object belongs to: the body itself, or the one a trigger follows. Null for
    // volumes that stand alone, and these are not held back by the same-body test.
    static const BodyEntry* bodyOf(const btCollisionObject* o) {
        if (o->getUserIndex() == kBodyObject) return static_cast<const BodyEntry*>(o->getUserPointer());
        if (o->getUserIndex() == kColliderObject)
            return static_cast<const ColliderEntry*>(o->getUserPointer())->follows;
        return nullptr;
    }
};
}  // namespace

struct PhysicsWorld::Impl {
    PhysicsWorld* self = nullptr;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Holds pointers to the four members before it, so it has to be declared after them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // The registry starts at version 1, so the first sync brings in everything that is already on.
    uint64_t seenVersion = 0;
    long stepCount = 0;
    // True only while Bullet simulates. It stops a nested step and keeps a raycast or buildBodyNow
    // from changing the world in the middle of one.
    bool stepping = false;

    // The transforms the volumes of their own hang from (their objects and every ancestor),
    // parents before children, with their fields as last seen. Each step compares each once and
    // passes a change down; a volume is worked out again only when its chain moved. The list is
    // made again when colliders come or go, and from scratch (all counted as moved) when an
    // object changed parents.
    struct Watch {
        const Transform* t = nullptr;
        int parent = -1;
        glm::vec3 position{0.0f}, euler{0.0f}, scale{1.0f};
        bool moved = true;
    };
    std::vector<Watch> watched;
    uint64_t watchedVersion = 0, watchedParents = 0;

    // Rebuilds the watch list from the colliders that have no owner. Known transforms keep their
    // last seen fields and their moved flag, so a change made since the last look is still found
    // by lookOver. After a change of parents nothing is carried over, and every transform starts
    // out as moved.
    void rewatch() {
        auto& reg = physics::registry();
        const bool parentsChanged = GameObject::ParentEpoch() != watchedParents;
        std::unordered_map<const Transform*, Watch> before;
        if (!parentsChanged)
            for (const Watch& w : watched) before.emplace(w.t, w);
        watched.clear();
        std::unordered_map<const Transform*, int> index;
        auto add = [&](auto&& self, const Transform* t) -> int {
            if (auto it = index.find(t); it != index.end()) return it->second;
            const Transform* p = t->parent();
            // The parent is added before its child gets a place, so a parent's index is always the
            // lower one; lookOver depends on that order. Colliders under a common ancestor share
            // its entry through the index map.
            const int parent = p ? self(self, p) : -1;
            Watch w;
            if (auto old = before.find(t); old != before.end()) {
                w = old->second;  // as last seen: a change since still counts
            } else {
                w.t = t;
                w.position = t->localPosition;
                w.euler = t->localEulerAngles;
                w.scale = t->localScale;
                w.moved = true;
            }
            w.parent = parent;
            watched.push_back(w);
            index.emplace(t, static_cast<int>(watched.size()) - 1);
            return static_cast<int>(watched.size()) - 1;
        };
        // Colliders owned by a body get -1: their pose is relative to the body and is checked
        // another way.
        for (Collider* c : reg.colliders)
            if (ColliderEntry* e = entryOf(c)) e->watch = e->owner ? -1 : add(add, &c->gameObject()->transform);
        watchedVersion = reg.version;
        watchedParents = GameObject::ParentEpoch();
    }

    // Compares every watched transform with what was last seen; true for those that moved.
    void lookOver() {
        for (Watch& w : watched) {
            const Transform& t = *w.t;
            const bool own = t.localPosition != w.position || t.localEulerAngles != w.euler || t.localScale != w.scale;
            if (own) {
                w.position = t.localPosition;
                w.euler = t.localEulerAngles;
                w.scale = t.localScale;
            }
            // The parent stands earlier in the list, so its flag is already settled and one pass
            // carries a move from a root down to grandchildren. A flag that is set stays set until
            // sync has used it.
            w.moved = w.moved || own || (w.parent >= 0 && watched[static_cast<size_t>(w.parent)].moved);
        }
    }

    // Two colliders that touch. Handles are kept because either collider may be destroyed between
    // steps.
    struct Pair {
        Handle<Collider> a, b;
        bool trigger = false;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;
    // Pairs touching after the last step, keyed by the lower serial and then the higher, so a pair
    // has one key whichever way Bullet reports it. The map's order also gives exit events a
    // repeatable order.
    std::map<PairKey, Pair> pairs;

    // Null for a null collider and for one linked to another world, so callers can use it as the
    // membership test.
    ColliderEntry* entryOf(const Collider* c) const {
        return c && c->link.world == self ? static_cast<ColliderEntry*>(c->link.entry) : nullptr;
    }
    BodyEntry* entryOf(const Rigidbody* rb) const {
        return rb && rb->link.world == self ? static_cast<BodyEntry*>(rb->link.entry) : nullptr;
    }

    // -- structure ---------------------------------------------------------------------------

    void ensureBody(Rigidbody* rb) {
        // A body linked already, to this world or another, is left as it is.
        if (rb->link.world) return;
        auto* b = new BodyEntry();
        b->rb = rb;
        // An empty compound and a mass of 1 are enough to create the body. The new entry starts
        // dirty, so rebuildBody puts in the real shape, mass and inertia before it joins the
        // world.
        b->compound = std::make_unique<btCompoundShape>(false, 0);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->compound.get(), btVector3(1, 1, 1));
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(b);
        b->body->setUserIndex(kBodyObject);
        rb->link.world = self;
        rb->link.entry = b;
    }

    BodyEntry* bodyFor(const Collider* c) const {
        // Goes up from the collider's own object and takes the first live body linked to this
        // world, so a body on a child object wins over one on its parent.
        for (const GameObject* g = c->gameObject(); g; g = g->parent())
            for (auto& comp : g->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->isAlive())
                    if (BodyEntry* b = entryOf(rb)) return b;
        return nullptr;
    }

    void takeOutOfWorld(BodyEntry* b) {
        // Marks the body for a rebuild as well, since it comes back only through rebuildBody.
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->dirty = true;
    }

    // Undoes what resolve and sync built but keeps the entry, which can then be resolved again.
    // Works on a half-built entry too, as each part is tested first.
    void teardown(ColliderEntry* e) {
        if (e->object) {
            if (e->inWorld) world.removeCollisionObject(e->object.get());
            e->object.reset();
        }
        e->inWorld = false;
        if (e->owner) {
            // The body leaves the world before its compound loses a child, and the child leaves
            // the compound before the shape is freed below. In another order Bullet would hold a
            // pointer to a deleted shape.
            takeOutOfWorld(e->owner);
            if (e->shape) e->owner->compound->removeChildShape(e->shape);
            std::erase(e->owner->children, e);
        }
        physics::DestroyShape(e->shape);
        e->shape = nullptr;
        e->owner = e->follows = nullptr;
        e->childIndex = -1;
        e->resolved = false;
        e->hasPose = false;
        e->computedStamp = 0;  // its pose is worked out again, in its new frame
    }

    // Decides what a collider belongs to: solid ones become part of the nearest body, triggers
    // follow it. If the answer changed, the old arrangement is torn down first; if not, nothing
    // happens. No shape is made here; sync does that afterwards.
    void resolve(Collider* c, ColliderEntry* e) {
        BodyEntry* body = bodyFor(c);
        BodyEntry* wantOwner = c->isTrigger ? nullptr : body;
        BodyEntry* wantFollows = c->isTrigger ? body : nullptr;
        if (e->resolved && (e->owner != wantOwner || e->follows != wantFollows)) teardown(e);
        if (e->resolved) return;
        e->owner = wantOwner;
        e->follows = wantFollows;
        e->resolved = true;
        if (wantOwner) {
            wantOwner->children.push_back(e);
            // The new child needs a place in the compound, which it gets when sync rebuilds the
            // body.
            takeOutOfWorld(wantOwner);
        }
    }

    void forgetCollider(Collider* c) {
        ColliderEntry* e = entryOf(c);
        if (!e) return;
        teardown(e);
        delete e;
        c->link.world = nullptr;
        c->link.entry = nullptr;
        // Touching pairs with this collider are dropped, so a later step produces no exit event
        // for them.
        const uint64_t id = c->serial();
        std::erase_if(pairs, [id](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
    }

    void forgetBody(Rigidbody* rb) {
        BodyEntry* b = entryOf(rb);
        if (!b) return;
        // Actions are unhooked first, while the Bullet body still exists. They are not deleted
        // here.
        for (btActionInterface* a : b->actions) world.removeAction(a);
        b->actions.clear();
        ++rb->generation_;
        // Its colliders fall back to volumes of their own on the next step.
        for (Collider* c : physics::registry().colliders)
            if (ColliderEntry* e = entryOf(c); e && (e->owner == b || e->follows == b)) teardown(e);
        // Tearing down an owned collider already took the body out, so this covers a body without
        // any. By now no entry refers to b and it can be deleted.
        if (b->inWorld) world.removeRigidBody(b->body.get());
        delete b;
        rb->link.world = nullptr;
        rb->link.entry = nullptr;
        // Makes the next sync resolve every collider again, which finds the ones torn down here a
        // new body or a volume of their own.
        ++physics::registry().version;
    }

    // The collider's pose: in the world for a volume of its own, relative to the owner otherwise.
    Pose colliderPose(const Collider* c, const BodyEntry* owner) const {
        const Transform& t = c->gameObject()->transform;
        glm::mat4 m = t.localToWorld();
        // Moves the origin to the collider's centre, taken through the full matrix: with scale 2 a
        // centre of (1, 0, 0) shifts it by two units along the object's x axis.
        m[3] = m * glm::vec4(c->center, 1.0f);
        if (owner) {
            const Transform& bt = owner->rb->gameObject()->transform;
            // The body's frame has rotation and position but no scale, because Bullet bodies have
            // none. The scale stays in the matrix and comes out in the pose, from where it goes
            // into the shape.
            const glm::mat4 inv =
                glm::mat4_cast(glm::inverse(bt.rotation())) * glm::translate(glm::mat4(1.0f), -bt.position());
            m = inv * m;
        }
        return decompose(m);
    }

    // The pose in its body of a collider on the body's own object, straight from its scale and
    // centre; false when the object is not the body's or a scale in its chain is not plainly
    // positive (or any parent's is not one), where only the matrices give it.
    static bool ownPose(const Collider* c, const BodyEntry* owner, Pose& out) {
        if (!owner || owner->rb->gameObject() != c->gameObject()) return false;
        const Transform& t = c->gameObject()->transform;
        if (!(t.localScale.x > 0.0f && t.localScale.y > 0.0f && t.localScale.z > 0.0f)) return false;
        if (const Transform* p = t.parent(); p && p->lossyScale() != glm::vec3(1.0f)) return false;
        // Scale (2, 1, 1) and centre (1, 0, 0) put the shape at (2, 0, 0) in the body, with no
        // matrices involved.
        out.position = t.localScale * c->center;
        out.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        out.scale = t.localScale;
        return true;
    }

    // Makes the compound and the Bullet settings anew from the component and puts the body back in
    // the world. Needs the children's shapes and poses to be current, so sync handles all
    // colliders first.
    void rebuildBody(BodyEntry* b) {
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        // The body is taken out because its collision group is given on adding, and kinematic and
        // dynamic bodies use different ones.
        if (b->inWorld) world.removeRigidBody(body);
        b->inWorld = false;
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->children.size()));
        int index = 0;
        for (ColliderEntry* child : b->children) {
            // A child without a shape takes no index, so the indices keep matching the places in
            // the compound.
            if (!child->shape) continue;
            compound->addChildShape(toBt(child->pose), child->shape);
            child->childIndex = index++;
        }
        // The body gets the new compound before the assignment below frees the old one. The child
        // shapes are not owned by the compound and pass on to the new one.
        body->setCollisionShape(compound.get());
        b->compound = std::move(compound);

        // A mass of zero would make Bullet treat the body as static, so a dynamic body has at
        // least 0.001.
        const float mass = std::max(rb->mass, 1e-3f);
        int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (rb->isKinematic) {
            body->setMassProps(0.0f, btVector3(0, 0, 0));
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body is moved by its transform and must not fall asleep.
            body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // For a body without shapes, the inertia of a solid sphere of radius 1: mass 10 gives
            // 4 on each axis. With shapes, the compound works it out.
            btVector3 inertia(0.4f * mass, 0.4f * mass, 0.4f * mass);
            if (index > 0) b->compound->calculateLocalInertia(mass, inertia);
            body->setMassProps(mass, inertia);
            body->setCollisionFlags(flags);
            body->forceActivationState(rb->canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        }
        body->updateInertiaTensor();
        body->setDamping(std::clamp(rb->linearDamping, 0.0f, 1.0f), std::clamp(rb->angularDamping, 0.0f, 1.0f));
        if (rb->useGravity) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        } else {
            // Without this flag, adding the body to the world would give it the world's gravity.
            // When useGravity comes back on, the rebuild clears the flag and adding the body
            // restores gravity.
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        body->setUserIndex2(rb->gameObject()->layer);
        // Only for the first build. A later rebuild, for a new mass or child, leaves Bullet's pose
        // and velocity alone, and changes made by game code arrive through pushState.
        if (!b->written) {
            const Transform& t = rb->gameObject()->transform;
            const btTransform pose(bt(t.rotation()), bt(t.position()));
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            body->setLinearVelocity(bt(rb->velocity));
            body->setAngularVelocity(bt(rb->angularVelocity));
            body->setInterpolationLinearVelocity(bt(rb->velocity));
            b->writtenVel = rb->velocity;
            b->writtenAngVel = rb->angularVelocity;
            rememberPose(b);
        }
        const int category = rb->isKinematic ? kKinematic : kDynamic;
        world.addRigidBody(body, category, maskFor(category));
        if (!rb->useGravity) body->setGravity(btVector3(0, 0, 0));
        body->activate(true);
        b->inWorld = true;
        b->dirty = false;
        // Sync compares these with the component to notice when another rebuild is due.
        b->builtKinematic = rb->isKinematic;
        b->builtMass = rb->mass;
        b->builtGravity = rb->useGravity;
    }

    // Called after a pose was pushed into Bullet or written back from it, so a later difference
    // comes from outside the physics. The parent is remembered too, since a new one can change the
    // world pose while the local fields stay the same.
    static void rememberPose(BodyEntry* b) {
        const GameObject* g = b->rb->gameObject();
        b->writtenPos = g->transform.localPosition;
        b->writtenEuler = g->transform.localEulerAngles;
        b->writtenParent = g->parent();
        b->written = true;
    }

    // Gives a collider without an owner its own collision object. The shape and the pose must be
    // set already.
    void addVolume(ColliderEntry* e) {
        Collider* c = e->collider;
        e->object = std::make_unique<btCollisionObject>();
        btCollisionObject* o = e->object.get();
        o->setCollisionShape(e->shape);
        o->setUserPointer(e);
        o->setUserIndex(kColliderObject);
        o->setUserIndex2(c->layer());
        o->setWorldTransform(toBt(e->pose));
        o->setInterpolationWorldTransform(toBt(e->pose));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger that follows a body replaces the static flag with the kinematic one, because
        // it moves with that body.
        if (e->follows) flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        e->category = c->isTrigger ? (e->follows ? kBodyTrigger : kStaticTrigger) : kStatic;
        world.addCollisionObject(o, e->category, maskFor(e->category));
        // Volumes that only move when their object does are updated by hand, not every step.
        o->forceActivationState(e->follows ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        e->inWorld = true;
    }

    // Brings the world up to date with the components: new ones in, changed shapes rebuilt,
    // poses, velocities and forces pushed.
    void sync() {
        // No transform is written below: each is checked once however many colliders hang under it.
        const Transform::Pass pass;
        auto& reg = physics::registry();
        if (reg.version != seenVersion) {
            // Stored before the loops, so a change of version during them would be noticed by the
            // next sync.
            seenVersion = reg.version;
            // All bodies get their entries before any collider is resolved, since bodyFor finds
            // only linked ones.
            for (Rigidbody* rb : reg.bodies) ensureBody(rb);
            for (Collider* c : reg.colliders) {
                // A collider that belongs to another world stays there.
                if (c->link.world && c->link.world != self) continue;
                auto* e = static_cast<ColliderEntry*>(c->link.entry);
                if (!e) {
                    e = new ColliderEntry();
                    e->collider = c;
                    c->link.world = self;
                    c->link.entry = e;
                }
                resolve(c, e);
            }
        }

        // The watch list has to match the current colliders and parents before lookOver, and the
        // moved flags have to be settled before the loop reads them.
        if (reg.version != watchedVersion || GameObject::ParentEpoch() != watchedParents) rewatch();
        lookOver();
        for (Collider* c : reg.colliders) {
            ColliderEntry* e = entryOf(c);
            if (!e) continue;
            // Changing isTrigger moves a collider between being part of a body and having a volume
            // of its own, so it is taken apart and resolved anew rather than adjusted.
            if (e->shape && e->builtTrigger != c->isTrigger) {
                teardown(e);
                resolve(c, e);
                if (!e->owner && e->watch < 0) watchedVersion = 0;  // it left its body: watch it from the next step
            }
            const bool onOwner = e->owner && e->owner->rb->gameObject() == c->gameObject();
            const bool watchedVolume = !e->owner && e->watch >= 0;
            // Versions are asked for only where neither the watch list nor the body's own object
            // answers the question. A collider on the body's object that ownPose refuses keeps
            // stamp 0, so its pose is worked out on every sync.
            const uint64_t stamp = onOwner || watchedVolume ? 0 : c->gameObject()->transform.worldVersion();
            const uint64_t ownerStamp = e->owner && !onOwner ? e->owner->rb->gameObject()->transform.worldVersion() : 0;
            // Unmoved since the last step (same transforms, same centre): what follows from the
            // pose (scale, child transform, volume pose) is as it was left.
            bool moved = false;
            // Three ways to a pose: the watch list for volumes of their own, ownPose for colliders
            // on the body's object, and matrices with version stamps for the rest, such as
            // colliders on a child of the body.
            if (watchedVolume) {
                if (e->computedStamp == 0 || watched[static_cast<size_t>(e->watch)].moved ||
                    c->center != e->computedCenter) {
                    e->computed = colliderPose(c, nullptr);
                    e->computedStamp = 1;
                    e->computedCenter = c->center;
                    moved = true;
                }
            } else if (Pose own; ownPose(c, e->owner, own)) {
                // On the body's own object: its place in the body does not change as the body moves.
                if (e->computedStamp == 0 || !(own == e->computed)) {
                    e->computed = own;
                    e->computedStamp = 1;
                    moved = true;
                }
            } else if (e->computedStamp <= 1 || stamp != e->computedStamp || ownerStamp != e->computedOwnerStamp ||
                       c->center != e->computedCenter) {
                e->computed = colliderPose(c, e->owner);
                e->computedStamp = stamp;
                e->computedOwnerStamp = ownerStamp;
                e->computedCenter = c->center;
                moved = true;
            }
            const Pose& pose = e->computed;
            // The shape is rebuilt when there is none, when the collider's settings or mesh
            // changed, or when the scale really differs. The tolerance keeps the small errors of a
            // rotating parent from rebuilding it on every step.
            if (!e->shape || c->shapeChanged() || (moved && !sameScale(pose.scale, e->builtScale))) {
                moved = true;
                if (e->owner) {
                    // The old shape has to leave the compound, or its own object the world, before
                    // it is destroyed.
                    takeOutOfWorld(e->owner);
                    if (e->shape) e->owner->compound->removeChildShape(e->shape);
                } else if (e->object) {
                    if (e->inWorld) world.removeCollisionObject(e->object.get());
                    e->object.reset();
                    e->inWorld = false;
                }
                physics::DestroyShape(e->shape);
                // The second argument is true for any collider owned by a body, kinematic bodies
                // included, so a concave mesh becomes a hull there.
                e->shape = c->buildShape(pose.scale, e->owner != nullptr);
                e->shape->setUserPointer(e);
                e->builtScale = pose.scale;
                e->builtTrigger = c->isTrigger;
                e->pose = pose;
                e->hasPose = true;
            }
            if (e->owner) {
                // A dirty owner is rebuilt after this loop and reads the pose then. Its child
                // indices cannot be used meanwhile, because removing a child from a compound
                // changes the places of others.
                if (e->owner->dirty || e->childIndex < 0) {
                    e->pose = pose;
                } else if (moved && !nearlySame(pose, e->pose)) {
                    e->pose = pose;
                    // True also refreshes the compound's bounds. The body is woken, since a
                    // changed shape may have lost its support.
                    e->owner->compound->updateChildTransform(e->childIndex, toBt(pose), true);
                    e->owner->body->activate(true);
                }
                e->hasPose = true;
                continue;
            }
            if (!e->object) {
                e->pose = pose;
                addVolume(e);
            } else if (moved && !(pose == e->pose)) {
                // These objects sleep, and Bullet does not refresh the bounds of sleeping ones
                // here, so the broadphase is told of the move directly. Without that, contacts and
                // rays would use the old place.
                e->pose = pose;
                e->object->setWorldTransform(toBt(pose));
                world.updateSingleAabb(e->object.get());
            }
            // The layer may change at any time without a new version, so it is copied on every
            // sync for PairFilter to read.
            e->object->setUserIndex2(c->layer());
        }

        // Cleared only after every collider has read them, because several may hang from one
        // transform.
        for (Watch& w : watched) w.moved = false;

        // Bodies come after the colliders: rebuildBody needs finished child shapes, and pushState
        // must work on the rebuilt body.
        for (Rigidbody* rb : reg.bodies) {
            BodyEntry* b = entryOf(rb);
            if (!b) continue;
            if (b->builtKinematic != rb->isKinematic || b->builtMass != rb->mass || b->builtGravity != rb->useGravity)
                b->dirty = true;
            if (b->dirty) rebuildBody(b);
            pushState(b);
        }
    }

    // Carries changes made by game code into Bullet. Values equal to the last written ones are
    // skipped, so a resting body is not woken for nothing and Bullet's own results are not pushed
    // back at it.
    void pushState(BodyEntry* b) {
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        const Transform& t = rb->gameObject()->transform;
        body->setUserIndex2(rb->gameObject()->layer);
        const float linDamp = std::clamp(rb->linearDamping, 0.0f, 1.0f),
                    angDamp = std::clamp(rb->angularDamping, 0.0f, 1.0f);
        if (body->getLinearDamping() != linDamp || body->getAngularDamping() != angDamp)
            body->setDamping(linDamp, angDamp);
        // A kinematic body takes its pose from the transform on every sync. Forces mean nothing to
        // it and are thrown away, so they do not act later if it turns dynamic.
        if (rb->isKinematic) {
            body->setWorldTransform(btTransform(bt(t.rotation()), bt(t.position())));
            rb->pendingForce = rb->pendingTorque = glm::vec3(0.0f);
            return;
        }
        // A transform that differs from the last written pose was moved by game code, and the body
        // jumps there. The interpolation pose is set along with it so that no motion is read into
        // the jump.
        if (!b->written || t.localPosition != b->writtenPos || t.localEulerAngles != b->writtenEuler ||
            rb->gameObject()->parent() != b->writtenParent) {
            const btTransform pose(bt(t.rotation()), bt(t.position()));
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
            rememberPose(b);
        }
        if (rb->velocity != b->writtenVel) {
            body->setLinearVelocity(bt(rb->velocity));
            body->activate(true);
            b->writtenVel = rb->velocity;
        }
        if (rb->angularVelocity != b->writtenAngVel) {
            body->setAngularVelocity(bt(rb->angularVelocity));
            body->activate(true);
            b->writtenAngVel = rb->angularVelocity;
        }
        if (rb->pendingForce != glm::vec3(0.0f)) {
            body->applyCentralForce(bt(rb->pendingForce));
            body->activate(true);
        }
        if (rb->pendingTorque != glm::vec3(0.0f)) {
            body->applyTorque(bt(rb->pendingTorque));
            body->activate(true);
        }
        // Raycasts sync too, so several syncs may come before one step. Bullet has already added
        // these forces up; clearing them keeps each from being applied twice.
        rb->pendingForce = rb->pendingTorque = glm::vec3(0.0f);
    }

    // Copies the results of a step into transforms and components. The same values are stored as
    // written, so the next pushState sees no change unless game code makes one.
    void writeBack() {
        for (Rigidbody* rb : physics::registry().bodies) {
            BodyEntry* b = entryOf(rb);
            if (!b || !b->inWorld) continue;
            btRigidBody* body = b->body.get();
            // A sleeping body has not moved, so its transform is left untouched, and kinematic
            // bodies lead their transform rather than follow it.
            if (!rb->isKinematic && body->isActive()) {
                const btTransform& tr = body->getWorldTransform();
                Transform& t = rb->gameObject()->transform;
                t.setPosition(gl(tr.getOrigin()));
                t.setRotation(gl(tr.getRotation()));
                rememberPose(b);
            }
            rb->velocity = gl(body->getLinearVelocity());
            rb->angularVelocity = gl(body->getAngularVelocity());
            b->writtenVel = rb->velocity;
            b->writtenAngVel = rb->angularVelocity;
        }
    }

    // -- contacts ------------------------------------------------------------------------------

    Collider* colliderAt(const btCollisionObject* o, int childIndex) const {
        // Turns Bullet's object and child index into a collider. An object of its own names its
        // collider directly; in a body the index is looked up among the children, with the single
        // child as the answer when no index matches.
        if (o->getUserIndex() == kColliderObject)
            return static_cast<const ColliderEntry*>(o->getUserPointer())->collider;
        if (o->getUserIndex() == kBodyObject) {
            const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
            for (const ColliderEntry* c : b->children)
                if (c->childIndex == childIndex) return c->collider;
            if (b->children.size() == 1) return b->children[0]->collider;
        }
        return nullptr;
    }

    // The velocity of a body's point before the step: its linear part plus spin cross arm. A spin
    // of (0, 2, 0) at an arm of (1, 0, 0) adds (0, 0, -2). Volumes of their own count as standing
    // still.
    glm::vec3 velocityAt(const btCollisionObject* o, const glm::vec3& p) const {
        if (o->getUserIndex() != kBodyObject) return glm::vec3(0.0f);
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        const glm::vec3 com = gl(b->body->getWorldTransform().getOrigin());
        return b->preVel + glm::cross(b->preAngVel, p - com);
    }

    // A callback to be made after the step. contactA is the contact as a sees it and contactB as b
    // does, with the normal reversed.
    struct Event {
        enum Kind { Exit, Enter, Collide } kind;
        Handle<Collider> a, b;
        ContactInfo contactA, contactB;
    };

    // Compares the pairs touching now with those of the last step. New pairs become Enter or
    // Collide events, and vanished trigger pairs become Exit. It only gathers them, so no game
    // code runs while Bullet's contact lists are being read.
    std::vector<Event> collectEvents() {
        std::map<PairKey, Pair> now;
        std::vector<Event> events;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                Collider* c0 = colliderAt(o0, pt.m_index0);
                Collider* c1 = colliderAt(o1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                // Checked again because the broadphase went by the body's layer, while a child
                // collider on another object may have a different one.
                if (layersIgnore(c0->layer(), c1->layer())) continue;
                const bool trigger = c0->isTrigger || c1->isTrigger;
                PairKey key = c0->serial() < c1->serial() ? PairKey{c0->serial(), c1->serial()}
                                                          : PairKey{c1->serial(), c0->serial()};
                // A pair may have many contact points; the first that qualifies decides and
                // supplies the contact details.
                if (now.count(key)) continue;
                const bool was = pairs.count(key) > 0;
                const float dist = pt.getDistance();
                // The distance limit holds only for starting a pair. A known one lasts as long as
                // Bullet reports any contact point: at a distance of 0.02 a new solid pair is
                // passed over, but an old one goes on and is not announced a second time.
                if (!was && dist > (trigger ? 0.0f : kSolidTouch)) continue;
                now[key] = Pair{Handle<Collider>(c0), Handle<Collider>(c1), trigger};
                if (was) continue;
                Event ev{trigger ? Event::Enter : Event::Collide, Handle<Collider>(c0), Handle<Collider>(c1), {}, {}};
                if (!trigger) {
                    const glm::vec3 pA = gl(pt.getPositionWorldOnA()), pB = gl(pt.getPositionWorldOnB());
                    const glm::vec3 p = 0.5f * (pA + pB);
                    const float speed = glm::length(velocityAt(o0, p) - velocityAt(o1, p));
                    // The collider of body 0 is stored as a, so it gets the normal pointing
                    // towards itself and b gets the opposite.
                    const glm::vec3 n = gl(pt.m_normalWorldOnB);  // from body 1 towards body 0
                    ev.contactA = {p, n, speed};
                    ev.contactB = {p, -n, speed};
                }
                events.push_back(std::move(ev));
            }
        }
        // Solid pairs end without an event; they only leave the set, so touching again counts as a
        // new collision.
        std::vector<Event> exits;
        for (auto& [key, pair] : pairs)
            if (pair.trigger && !now.count(key)) exits.push_back({Event::Exit, pair.a, pair.b, {}, {}});
        // Replaced before any callback runs, so a collider switched off in one is removed from the
        // new set.
        pairs = std::move(now);
        // Exits go ahead of the new contacts.
        exits.insert(exits.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
        return exits;
    }

    // Calls the components on the collider's own object and then those on its body's object, if
    // that is another one, so a script beside the Rigidbody hears about contacts of child
    // colliders.
    static void tell(Collider& self, Collider& other, const Event& ev, const ContactInfo& contact) {
        std::vector<GameObject*> targets{self.gameObject()};
        if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != self.gameObject())
            targets.push_back(rb->gameObject());
        Handle<Collider> selfH(&self), otherH(&other);
        for (GameObject* g : targets) {
            // A callback may add or destroy components, which would upset a loop over the object's
            // own list. The handles taken here turn null for destroyed ones.
            std::vector<Handle<Component>> comps;
            for (auto& c : g->components()) comps.emplace_back(c.get());
            for (auto& h : comps) {
                // A callback may also have destroyed one of the two colliders, and then there is
                // nobody left to tell about or to pass on.
                if (!selfH || !otherH) return;
                Component* c = h.get();
                if (!c) continue;
                switch (ev.kind) {
                    case Event::Enter:
                        c->OnTriggerEnter(other);
                        break;
                    case Event::Exit:
                        c->OnTriggerExit(other);
                        break;
                    case Event::Collide:
                        contactSlot() = contact;
                        c->OnCollisionEnter(other, contact.impactSpeed);
                        break;
                }
            }
        }
    }

    void deliver(const std::vector<Event>& events) {
        for (const Event& ev : events) {
            Collider* a = ev.a.get();
            Collider* b = ev.b.get();
            if (!a || !b) continue;
            // An earlier event of this step may have switched a collider off. That cancels a new
            // contact but not an exit, so whoever saw the trigger being entered can still learn
            // that it ended.
            if (ev.kind != Event::Exit && (!a->isActiveAndEnabled() || !b->isActiveAndEnabled())) continue;
            tell(*a, *b, ev, ev.contactA);
            // Fetched again because the callbacks for the first side may have destroyed either
            // collider.
            a = ev.a.get();
            b = ev.b.get();
            if (!a || !b) continue;
            tell(*b, *a, ev, ev.contactB);
        }
        contactSlot() = ContactInfo{};
    }

    // One physics step: components in, simulation, poses out, callbacks last. The callbacks run
    // after writeBack and with stepping off, so they see the new poses and may cast rays or switch
    // colliders on and off.
    void step(float dt) {
        if (stepping || dt <= 0.0f) return;
        sync();
        // Taken after sync, so velocities set by game code since the last step count towards
        // impact speed.
        for (Rigidbody* rb : physics::registry().bodies)
            if (BodyEntry* b = entryOf(rb)) {
                b->preVel = gl(b->body->getLinearVelocity());
                b->preAngVel = gl(b->body->getAngularVelocity());
            }
        stepping = true;
        // With zero substeps Bullet advances by exactly dt in a single step, without splitting or
        // interpolating. Keeping the time step fixed is up to the caller.
        world.stepSimulation(dt, 0, dt);
        stepping = false;
        ++stepCount;
        writeBack();
        deliver(collectEvents());
    }
};

// ---- registry ---------------------------------------------------------------------------------

namespace physics {

Registry& registry() {
    static Registry r;
    return r;
}

// Appends the collider, once, and gives it a new serial on every call. The raised version makes
// the next sync build it; nothing is built here.
void colliderOn(Collider* c) {
    auto& r = registry();
    if (std::find(r.colliders.begin(), r.colliders.end(), c) == r.colliders.end()) r.colliders.push_back(c);
    c->serial_ = r.nextSerial++;
    ++r.version;
}

void colliderOff(Collider* c) {
    auto& r = registry();
    auto it = std::find(r.colliders.begin(), r.colliders.end(), c);
    // Disabling, destroying and the destructor all lead here. Returning early on a repeat leaves
    // the version alone and saves resolving every collider again.
    if (it == r.colliders.end() && !c->link.world) return;
    // The Bullet side goes at once rather than at the next sync, as the component may be about to
    // be freed.
    if (c->link.world) c->link.world->impl().forgetCollider(c);
    it = std::find(r.colliders.begin(), r.colliders.end(), c);
    if (it != r.colliders.end()) r.colliders.erase(it);
    ++r.version;
}

void bodyOn(Rigidbody* rb) {
    auto& r = registry();
    if (std::find(r.bodies.begin(), r.bodies.end(), rb) == r.bodies.end()) r.bodies.push_back(rb);
    ++r.version;
}

// Like colliderOff, for bodies: the Bullet body goes at once, and its colliders are resolved again
// at the next sync.
void bodyOff(Rigidbody* rb) {
    auto& r = registry();
    auto it = std::find(r.bodies.begin(), r.bodies.end(), rb);
    if (it == r.bodies.end() && !rb->link.world) return;
    if (rb->link.world) rb->link.world->impl().forgetBody(rb);
    it = std::find(r.bodies.begin(), r.bodies.end(), rb);
    if (it != r.bodies.end()) r.bodies.erase(it);
    ++r.version;
}

// Runs a full sync when the body is on but not yet linked, so other waiting components come in
// too. During a simulation step nothing is built, and the body may still be unlinked on return.
void buildBodyNow(Rigidbody* rb) {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w || rb->link.world) return;
    auto& r = registry();
    if (std::find(r.bodies.begin(), r.bodies.end(), rb) == r.bodies.end()) return;
    if (!w->impl().stepping) w->impl().sync();
}

}  // namespace physics

// Null when there is no world, when the body is off, or when it could not be built in the middle
// of a step. The pointer lasts until the body is switched off or its world goes, so callers should
// ask again rather than keep it.
btRigidBody* Rigidbody::bulletBody() {
    physics::buildBodyNow(this);
    if (!link.world) return nullptr;
    return static_cast<BodyEntry*>(link.entry)->body.get();
}

void Rigidbody::WakeUp() {
    // A body not yet in a world has nothing to wake; it is activated anyway when it is built.
    if (link.world) static_cast<BodyEntry*>(link.entry)->body->activate(true);
}

// ---- the world --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->world.setGravity(btVector3(0, -9.81f, 0));
    // Keeps Bullet from refreshing the bounds of sleeping objects on every step. In return, sync
    // must call updateSingleAabb for a volume that moved.
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    if (currentWorld()) Log::Info("A second physics world replaces the first as the live one");
    // The newest world becomes the live one and takes over the engine's physics step.
    currentWorld() = this;
    Install();
}

// Releases the components before impl_ is destroyed, since their entries are taken out through its
// Bullet world. Colliders go before bodies, and the cleared links let them join a later world.
PhysicsWorld::~PhysicsWorld() {
    auto& reg = physics::registry();
    for (Collider* c : reg.colliders)
        if (c->link.world == this) impl_->forgetCollider(c);
    for (Rigidbody* rb : reg.bodies)
        if (rb->link.world == this) impl_->forgetBody(rb);
    // A world that was replaced earlier must not take the step callback away from its successor.
    if (currentWorld() == this) {
        currentWorld() = nullptr;
        Engine::SetPhysicsStep(nullptr);
    }
}

PhysicsWorld* PhysicsWorld::current() { return currentWorld(); }

void PhysicsWorld::Install() {
    Engine::SetPhysicsStep([this](float dt) { Step(dt); });
}

void PhysicsWorld::Step(float dt) { impl_->step(dt); }

glm::vec3 PhysicsWorld::gravity() const { return gl(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const glm::vec3& g) { impl_->world.setGravity(bt(g)); }

// Counts all collision objects, so colliders with volumes of their own are included beside the
// rigid bodies.
int PhysicsWorld::bodyCount() const { return impl_->world.getNumCollisionObjects(); }
int PhysicsWorld::touchingPairs() const { return static_cast<int>(impl_->pairs.size()); }
long PhysicsWorld::steps() const { return impl_->stepCount; }
btDynamicsWorld* PhysicsWorld::bulletWorld() { return &impl_->world; }

// Ties a Bullet action to a body, so that forgetBody can unhook it when the body goes. The body
// must be in this world already; a null or repeated action is ignored. The action is not deleted
// by the world.
void PhysicsWorld::AddAction(Rigidbody& body, btActionInterface* action) {
    BodyEntry* b = impl_->entryOf(&body);
    if (!b || !action) return;
    if (std::find(b->actions.begin(), b->actions.end(), action) != b->actions.end()) return;
    impl_->world.addAction(action);
    b->actions.push_back(action);
}

void PhysicsWorld::RemoveAction(Rigidbody& body, btActionInterface* action) {
    BodyEntry* b = impl_->entryOf(&body);
    if (!b) return;
    auto it = std::find(b->actions.begin(), b->actions.end(), action);
    if (it == b->actions.end()) return;
    impl_->world.removeAction(action);
    b->actions.erase(it);
}

namespace {
// Collects the nearest hit of a ray along with its collider. Filtering by trigger and ignored body
// happens per object in needsCollision, and by layer per hit in addSingleResult, since the
// colliders of one body may have different layers.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        // All bits set, so the broadphase categories hide nothing from a ray.
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    const PhysicsWorld::Impl* world = nullptr;
    int layerMask = ~0;
    bool hitTriggers = false;
    const BodyEntry* ignore = nullptr;
    Collider* hitCollider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers are recognised by the no-response flag that addVolume gives them.
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        // bodyOf covers the triggers that follow the ignored body as well as its own shape.
        if (ignore && PairFilter::bodyOf(o) == ignore) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->colliderAt(r.m_collisionObject, child);
        // Returning the current fraction unchanged leaves the ray at its length, so a refused hit
        // does not hide what lies behind it.
        if (!c) return m_closestHitFraction;
        const int layer = c->layer();
        if (layer >= 0 && layer < 32 && !(layerMask & (1 << layer))) return m_closestHitFraction;
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};
}  // namespace

namespace {
// Passes a child shape's hit on with the child's index, as Bullet does for compounds.
struct ChildAdder : btCollisionWorld::RayResultCallback {
    RayCallback* target;
    int child;
    // Starts from the target's nearest hit, so a shape farther away is given up early.
    ChildAdder(RayCallback* t, int c) : target(t), child(c) { m_closestHitFraction = t->m_closestHitFraction; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        r.m_localShapeInfo = &info;
        const btScalar f = target->addSingleResult(r, normalInWorldSpace);
        // Taken from the target rather than from the hit, because the target may have refused it
        // because of its layer.
        m_closestHitFraction = target->m_closestHitFraction;
        return f;
    }
};

// The broadphase walk of a ray, with an exact test for boxes: Bullet's iterative convex cast
// wanders by centimetres on long road boxes, which would make the wheels of a bus chatter.
struct RayWalk : btBroadphaseRayCallback {
    btVector3 from, to;
    RayCallback* cb;
    // Fills in what Bullet's tree walk needs: inverse direction, signs and length. A ray from the
    // origin to (0, 0, 5) gets the inverse (large, large, 1) and a length of 5. The two ends must
    // differ, as the direction is normalised; Raycast sees to that.
    RayWalk(const btVector3& f, const btVector3& t, RayCallback* c) : from(f), to(t), cb(c) {
        const btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(t - f);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // A hit at the very start cannot be beaten, so the walk ends.
        if (cb->m_closestHitFraction == 0.0f) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb->needsCollision(o->getBroadphaseHandle())) return true;
        test(o, o->getCollisionShape(), o->getWorldTransform(), -1);
        return true;
    }
    // Goes down into compounds, multiplying the transforms, and passes on the child's index so
    // that colliderAt can name the collider. Boxes get the exact test and other shapes Bullet's
    // own.
    void test(btCollisionObject* o, const btCollisionShape* shape, const btTransform& at, int child) {
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                test(o, compound->getChildShape(i), at * compound->getChildTransform(i), i);
            return;
        }
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            box(o, static_cast<const btBoxShape*>(shape), at, child);
            return;
        }
        btTransform f, t;
        f.setIdentity();
        t.setIdentity();
        f.setOrigin(from);
        t.setOrigin(to);
        ChildAdder adder(cb, child);
        btCollisionWorld::rayTestSingle(f, t, o, shape, at, adder);
    }
    // Slab test in the box's own frame; a ray that starts inside the box does not hit it.
    void box(btCollisionObject* o, const btBoxShape* shape, const btTransform& at, int child) {
        const btTransform inv = at.inverse();
        const btVector3 a = inv * from, b = inv * to, d = b - a;
        // With the margin included these are the full half extents, so the ray meets the surface
        // that the collider describes.
        const btVector3 half = shape->getHalfExtentsWithMargin();
        float enter = -1e30f, exit = 1e30f;
        int axis = -1;
        float sign = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces is either between them for its whole length or
            // misses the box.
            if (std::abs(d[i]) < 1e-12f) {
                if (a[i] < -half[i] || a[i] > half[i]) return;
                continue;
            }
            // Where the ray crosses the two faces, as fractions of its length. From z = -5 to 5
            // against a half extent of 1: d is 10, so t0 is 0.4 and t1 is 0.6. The latest entry
            // over all axes is the hit.
            float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) {
                enter = t0;
                axis = i;
                sign = d[i] > 0.0f ? -1.0f : 1.0f;  // the face the ray comes in through
            }
            exit = std::min(exit, t1);
            if (enter > exit) return;
        }
        // A negative entry means the ray starts inside the box or past it, one above 1 that it
        // ends too early, and the last test drops hits behind a nearer one.
        if (axis < 0 || enter < 0.0f || enter > 1.0f || enter >= cb->m_closestHitFraction) return;
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        // The normal is turned into world space here, which is what the true below tells the
        // callback.
        btCollisionWorld::LocalRayResult r(o, &info, at.getBasis() * n, enter);
        cb->addSingleResult(r, true);
    }
};
}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggers triggers, const Rigidbody* ignore) {
    const float len = glm::length(direction);
    // Written as negated comparisons so that a NaN is refused too. The distance must be finite
    // because it is used to work out the end point.
    if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return false;
    // Colliders added or moved since the last step are brought in first, so the ray meets them
    // where they are now. While Bullet is stepping, the world is used as it stands.
    if (!impl_->stepping) impl_->sync();
    const glm::vec3 dir = direction / len;
    const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    RayCallback cb(from, to);
    cb.world = impl_.get();
    cb.layerMask = layerMask;
    cb.hitTriggers = triggers == QueryTriggers::Collide;
    cb.ignore = impl_->entryOf(ignore);
    RayWalk walk(from, to, &cb);
    impl_->broadphase.rayTest(from, to, walk);
    if (!cb.hasHit() || !cb.hitCollider) return false;
    hit.collider = cb.hitCollider;
    hit.rigidbody = nullptr;
    // Set for solid parts of a body only. A trigger that merely follows a body is an object of its
    // own and leaves this null.
    if (cb.m_collisionObject->getUserIndex() == kBodyObject)
        hit.rigidbody = static_cast<const BodyEntry*>(cb.m_collisionObject->getUserPointer())->rb;
    hit.point = gl(cb.m_hitPointWorld);
    hit.normal = glm::normalize(gl(cb.m_hitNormalWorld));
    // The fraction runs along the whole ray: 0.4 of a 25 unit ray is 10 units, whatever the length
    // of the direction passed in.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

// Casts against the live world; without one the answer is false and hit is left as it was.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Info("IgnoreLayerCollision: layers run from 0 to 31, not {} and {}", a, b);
        return;
    }
    auto& m = ignoredLayers();
    // Called for both orders, so that the table stays symmetrical: ignoring 2 and 5 sets bit 5 in
    // row 2 and bit 2 in row 5.
    const auto set = [&](int x, int y) {
        if (ignore)
            m[static_cast<size_t>(x)] |= (1u << y);
        else
            m[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) { return layersIgnore(a, b); }

// Meaningful inside OnCollisionEnter; once the events of a step are delivered it is back to an
// empty contact.
const ContactInfo& PhysicsWorld::currentContact() { return contactSlot(); }

}  // namespace engine
