// Scene objects, transforms, components and their life cycle.
#include "engine/Object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <cmath>

#include "engine/Internal.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace engine {

// ---- rotations --------------------------------------------------------------------------------

glm::quat eulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    // The rightmost factor acts first. quatToEuler picks its matrix elements for exactly this
    // product, so the order can't be changed in one of the two alone.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Brings an angle into 0 up to 360. fmod keeps the sign of its input, so -90 stays -90 and becomes
// 270. A tiny negative such as -0.0001 would end just under 360; the last test turns it into 0.
static float wrap360(float deg) {
    float v = std::fmod(deg, 360.0f);
    if (v < 0) v += 360.0f;
    if (v >= 359.9995f) v = 0.0f;
    return v;
}

glm::vec3 quatToEuler(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm matrices are indexed column first, so this swaps to the usual row and column.
    auto at = [&](int row, int col) { return m[col][row]; };
    // In the Y * X * Z product, row 1, column 2 holds -sin(x). The clamp matters because rounding
    // can push the value slightly past 1, where asin gives NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x at 90 or -90 degrees, Y and Z turn about the same axis and can't be told apart,
        // so z is set to 0 and y takes the whole turn. At x = 90, y = 30, z = 10 the result is y =
        // 20; at x = -90 it is y = 40.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

// ---- transform --------------------------------------------------------------------------------

Transform* Transform::parent() const { return owner_ && owner_->parent() ? &owner_->parent()->transform : nullptr; }
namespace {
uint64_t nextTransformVersion() {
    static uint64_t counter = 0;
    // Counting up before returning makes the first version 1, which leaves 0 free to mean that
    // nothing is cached.
    return ++counter;
}
}  // namespace

void Transform::refreshLocal() const {
    Cache& c = cache_;
    if (c.localVersion != 0 && c.position == localPosition && c.euler == localEulerAngles && c.scale == localScale)
        return;
    // The rotation is worked out again only when the angles differ, so an object that merely moves
    // or scales skips the sines and cosines but still gets a new matrix and version.
    if (c.localVersion == 0 || c.euler != localEulerAngles) c.rotation = eulerToQuat(localEulerAngles);
    c.position = localPosition;
    c.euler = localEulerAngles;
    c.scale = localScale;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(c.rotation);
    c.local = glm::scale(m, localScale);
    c.localVersion = nextTransformVersion();
}

// Fills the cache just as refreshLocal would, so the next refreshLocal finds the fields equal and
// returns early. The rotation must therefore match the angles: a different one would stay in use
// until the angles change. A new version is taken even if nothing moved, so the world matrices
// below are rebuilt too.
void Transform::setLocalPose(const glm::vec3& position, const glm::vec3& euler, const glm::quat& rotation) {
    localPosition = position;
    localEulerAngles = euler;
    Cache& c = cache_;
    c.rotation = rotation;
    c.position = localPosition;
    c.euler = localEulerAngles;
    c.scale = localScale;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(c.rotation);
    c.local = glm::scale(m, localScale);
    c.localVersion = nextTransformVersion();
}

namespace {
struct PassState {
    uint64_t current = 0;  // 0: no pass open
    uint64_t last = 0;
    int depth = 0;
};
PassState& passState() {
    static PassState p;
    return p;
}
}  // namespace

Transform::Pass::Pass() {
    PassState& p = passState();
    // Nested passes join the outermost one and share its number. Since last keeps counting, a
    // later pass gets a fresh number: marks left in checkedInPass by pass 1 don't match in pass 2,
    // and each transform is checked again.
    if (p.depth++ == 0) p.current = ++p.last;
}

Transform::Pass::~Pass() {
    PassState& p = passState();
    if (--p.depth == 0) p.current = 0;
}

// Rebuilds the world matrix only when the local version, the parent or the parent's world version
// differs from what it was made from. When a grandparent moves, it takes a new world version, its
// child sees the mismatch and takes one too, and so on down to this transform.
const glm::mat4& Transform::world() const {
    Cache& c = cache_;
    const uint64_t pass = passState().current;
    if (pass != 0 && c.checkedInPass == pass) return c.world;
    c.checkedInPass = pass;
    refreshLocal();
    const Transform* p = parent();
    // The parent's world() has to run before its worldVersion is read, as that call may rebuild
    // the matrix and move the version on.
    const glm::mat4* parentWorld = p ? &p->world() : nullptr;
    const uint64_t parentVersion = p ? p->cache_.worldVersion : 0;
    if (c.worldVersion != 0 && c.worldLocalVersion == c.localVersion && c.worldParent == p &&
        c.worldParentVersion == parentVersion)
        return c.world;
    c.world = parentWorld ? *parentWorld * c.local : c.local;
    c.worldParent = p;
    c.worldParentVersion = parentVersion;
    c.worldLocalVersion = c.localVersion;
    c.worldVersion = nextTransformVersion();
    return c.world;
}

glm::quat Transform::localRotation() const {
    refreshLocal();
    return cache_.rotation;
}
// The Euler angles are what is stored, so the quaternion is turned into angles and worked out from
// them again on the next read. The angles read back may be a different triple for the same
// rotation.
void Transform::setLocalRotation(const glm::quat& q) { localEulerAngles = quatToEuler(q); }

glm::mat4 Transform::localMatrix() const {
    refreshLocal();
    return cache_.local;
}
glm::mat4 Transform::localToWorld() const { return world(); }
glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }
void Transform::setPosition(const glm::vec3& world) {
    if (Transform* p = parent())
        localPosition = glm::vec3(p->worldToLocal() * glm::vec4(world, 1.0f));
    else
        localPosition = world;
}
glm::quat Transform::rotation() const {
    glm::quat q = localRotation();
    // Multiplies the local rotations up the chain, each parent on the left. Working with
    // quaternions and not the world matrix keeps scale out of the result.
    for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}
void Transform::setRotation(const glm::quat& world) {
    if (Transform* p = parent())
        setLocalRotation(glm::inverse(p->rotation()) * world);
    else
        setLocalRotation(world);
}
glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(eulerToQuat(d)); }
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale;
    // Multiplies the scales axis by axis and ignores the rotations between them, so under a
    // rotated parent with uneven scale this is only an approximation.
    for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale;
    return s;
}
glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}
void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction to normalise, so the rotation is
    // left as it is.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAt looks down -Z; our forward is +Z.
    setRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

// ---- game objects -----------------------------------------------------------------------------

namespace {
uint64_t& structureEpoch() {
    static uint64_t epoch = 1;
    return epoch;
}
}  // namespace

void internal::structureChanged() { ++structureEpoch(); }
uint64_t StructureEpoch() { return structureEpoch(); }

GameObject::GameObject(std::string n) : name(std::move(n)) {
    transform.owner_ = this;
    internal::structureChanged();
}
GameObject::~GameObject() { internal::structureChanged(); }

Scene* GameObject::scene() const {
    // Only a root carries scene_, and adoptChild clears it, so the answer comes from the top of
    // the chain. It is null for an object that is not in a scene yet.
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

namespace {
// Moves on whenever an object's own flag or its parent changes: every cached answer of
// activeInHierarchy() is then worked out again on its next call.
uint64_t& hierarchyEpoch() {
    static uint64_t epoch = 1;
    return epoch;
}
}  // namespace

bool GameObject::activeInHierarchy() const {
    const uint64_t epoch = hierarchyEpoch();
    // activeEpoch_ starts at 0 and the shared epoch at 1, so a new object's first call works the
    // answer out. The call on the parent refreshes the caches of the ancestors it reaches as well.
    if (activeEpoch_ == epoch) return activeCached_;
    activeCached_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy());
    activeEpoch_ = epoch;
    return activeCached_;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    // The old answer must be read before the flag changes, and the epoch must move before the
    // second read, or the cached value would come back. Switching on a child of an inactive parent
    // changes its flag but not the answer, so no callbacks run.
    const bool before = activeInHierarchy();
    activeSelf_ = on;
    ++hierarchyEpoch();
    internal::structureChanged();
    if (before != activeInHierarchy()) refreshActiveState();
}

GameObject* GameObject::child(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)].get() : nullptr;
}

int GameObject::siblingIndex() const {
    // A root is looked up among its scene's roots. An object with neither parent nor scene
    // searches its own children, is not found there, and gets 0.
    const auto& list = parent_ ? parent_->children_ : (scene() ? scene()->roots() : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetAsLastSibling() {
    if (parent_) {
        // detachChild clears parent_, so the parent is kept in p. A root object is left where it
        // is.
        GameObject* p = parent_;
        p->adoptChild(p->detachChild(this));
    }
}

namespace {
uint64_t& parentEpoch() {
    static uint64_t epoch = 1;
    return epoch;
}
}  // namespace

uint64_t GameObject::ParentEpoch() { return parentEpoch(); }

// Hands ownership to the caller, and dropping the result destroys the subtree. It returns null if
// c is not a direct child. No lifecycle callbacks run here; a caller that changes the active state
// follows up with refreshActiveState.
std::unique_ptr<GameObject> GameObject::detachChild(GameObject* c) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& u) { return u.get() == c; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    ++hierarchyEpoch();
    ++parentEpoch();
    internal::structureChanged();
    return owned;
}

// Takes ownership of c, which must not be null. An index from 0 to the child count inserts there;
// the default -1 or one beyond the end appends. As in detachChild, callbacks are left to the
// caller.
void GameObject::adoptChild(std::unique_ptr<GameObject> c, int index) {
    c->parent_ = this;
    ++hierarchyEpoch();
    ++parentEpoch();
    internal::structureChanged();
    c->scene_ = nullptr;
    if (index < 0 || index > childCount())
        children_.push_back(std::move(c));
    else
        children_.insert(children_.begin() + index, std::move(c));
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ && (newParent || scene_)) return;
    for (GameObject* g = newParent; g; g = g->parent_)
        if (g == this) return;  // never under our own subtree
    // Active state and world pose depend on the old chain of parents, so they are read before the
    // object is detached.
    const bool before = activeInHierarchy();
    const glm::vec3 worldPos = transform.position();
    const glm::quat worldRot = transform.rotation();
    const glm::vec3 worldScale = transform.lossyScale();

    std::unique_ptr<GameObject> self;
    if (parent_) {
        self = parent_->detachChild(this);
    } else if (Scene* s = scene()) {
        self = s->detachRoot(this);
    }
    // Without a parent or scene that owns the object there is no ownership to pass on, so the move
    // is dropped.
    if (!self) return;
    if (newParent) {
        newParent->adoptChild(std::move(self));
    } else {
        // A null parent means the active scene, which need not be the one the object came from, or
        // the persistent scene if none is active.
        Scene* target = SceneManager::GetActiveScene();
        if (!target) target = SceneManager::PersistentScene();
        target->adoptRoot(std::move(self));
    }
    if (worldPositionStays) {
        transform.setPosition(worldPos);
        transform.setRotation(worldRot);
        // World scale 2 under a parent of scale 4 becomes local scale 0.5. The lower bound keeps a
        // parent scale of 0 from causing a division by zero.
        const glm::vec3 ps = newParent ? newParent->transform.lossyScale() : glm::vec3(1.0f);
        transform.localScale = worldScale / glm::max(ps, glm::vec3(1e-6f));
    }
    if (before != activeInHierarchy()) refreshActiveState();
}

GameObject* GameObject::CreateChild(std::string childName) {
    auto c = std::make_unique<GameObject>(std::move(childName));
    GameObject* raw = c.get();
    adoptChild(std::move(c));
    return raw;
}

// Takes one name per round: "A/B" first matches "A" and leaves "B", then matches "B" and leaves
// nothing. An empty path returns this object. The first living child with the name is followed,
// with no return to a later sibling of the same name.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->isAlive() && c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child. Dead children are skipped together with everything below
// them.
GameObject* GameObject::FindDeep(std::string_view childName) const {
    for (auto& c : children_) {
        if (!c->isAlive()) continue;
        if (c->name == childName) return c.get();
        if (auto* g = c->FindDeep(childName)) return g;
    }
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The order of steps matters: the component must be bound and in the list before Awake can
    // run, and its order and hooks must be set before refreshComponent, because setListed sorts by
    // one and selects lists by the other. On an active object, Awake and OnEnable may thus run
    // before AddComponent returns.
    Component* raw = c.get();
    raw->bindTo(this);
    internal::structureChanged();
    components_.push_back(std::move(c));
    raw->life.order = internal::takeOrder();
    raw->life.hooks = internal::hooksOf(raw);
    internal::refreshComponent(raw);
}

void GameObject::refreshActiveState() {
    // Copies, since a callback may add components or reparent children.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps)
        if (c->isAlive()) internal::refreshComponent(c);
    // Handles let a child destroyed by an earlier callback read null and be skipped. This object's
    // components are refreshed before its children's.
    std::vector<Handle<GameObject>> kids;
    for (auto& c : children_) kids.emplace_back(c.get());
    for (auto& k : kids)
        if (k) k->refreshActiveState();
}

// Ends the life of the whole subtree, children first, but frees no memory: the objects stay in
// place, marked dead, until their owner lets go of them.
void GameObject::destroyNow() {
    if (!isAlive()) return;
    for (auto& c : children_) c->destroyNow();
    for (auto& c : components_) {
        if (!c->isAlive()) continue;
        if (c->life.onEnableCalled) {
            // Cleared before the callback, so that OnDisable is not called a second time if it
            // leads back here or to refreshComponent.
            c->life.onEnableCalled = false;
            internal::setListed(c.get(), false);
            c->OnDisable();
        }
        internal::setListed(c.get(), false);
        routines::stopAll(c.get());
        // OnDestroy pairs with Awake: a component whose object was never active gets neither.
        if (c->life.awoken && !c->life.destroyed) {
            c->life.destroyed = true;
            c->OnDestroy();
        }
        c->markDestroyed();
    }
    tween::Kill(this);
    markDestroyed();
}

void GameObject::removeDeadComponents() {
    std::erase_if(components_, [](auto& c) { return !c->isAlive(); });
}

// ---- components -------------------------------------------------------------------------------

Component::~Component() {
    // The hook lists hold raw pointers, so a component deleted while still listed must be taken
    // out. life.hooks was stored in attach, so no virtual call is needed during destruction.
    if (life.listed) internal::setListed(this, false);
    internal::structureChanged();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    internal::structureChanged();
    internal::refreshComponent(this);
}

void Component::StartCoroutine(Routine routine, std::string routineName) {
    // Only the object's active state counts here, not the component's enabled flag, which matches
    // refreshComponent: it stops routines when the object goes inactive, not when the component is
    // merely disabled.
    if (!isAlive() || !gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::Info("Coroutine '{}' couldn't be started because {} is inactive", routineName,
                  gameObject_ ? gameObject_->name : std::string("<none>"));
        return;
    }
    routines::start(this, std::move(routine), std::move(routineName));
}
void Component::StopCoroutine(std::string_view routineName) { routines::stop(this, routineName); }
void Component::StopAllCoroutines() { routines::stopAll(this); }

namespace internal {

namespace {
uint64_t& orderCounter() {
    static uint64_t next = 1;
    return next;
}
HookList* hookLists() {
    static auto* lists = new HookList[kHookCount];  // outlives every scene torn down at exit
    return lists;
}
bool before(const Component* a, uint64_t order) { return a->life.order < order; }
}  // namespace

uint64_t takeOrder() { return orderCounter()++; }
uint64_t nextOrder() { return orderCounter(); }

// Which of the frame hooks the component's class overrides: the address its virtual call
// resolves to against the base class's (a GNU extension; elsewhere every hook counts).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
uint8_t hooksOf(Component* c) {
    if (!c->hasFrameHooks()) return 0;
    // A plain base object supplies the addresses to compare with. A class that overrides just
    // Update gets the bits of kStart and kUpdate, 1 + 4 = 5.
    static Component plain;
    using Fn = void (*)(Component*);
    uint8_t bits = 1u << kStart;  // every ticking component is started, which gates its other hooks
    if ((Fn)(c->*(&Component::FixedUpdate)) != (Fn)(plain.*(&Component::FixedUpdate))) bits |= 1u << kFixedUpdate;
    if ((Fn)(c->*(&Component::Update)) != (Fn)(plain.*(&Component::Update))) bits |= 1u << kUpdate;
    if ((Fn)(c->*(&Component::LateUpdate)) != (Fn)(plain.*(&Component::LateUpdate))) bits |= 1u << kLateUpdate;
    if ((Fn)(c->*(&Component::OnGUI)) != (Fn)(plain.*(&Component::OnGUI))) bits |= 1u << kOnGUI;
    return bits;
}
#pragma GCC diagnostic pop
#else
uint8_t hooksOf(Component* c) { return c->hasFrameHooks() ? static_cast<uint8_t>((1u << kHookCount) - 1) : 0; }
#endif

void HookList::insert(Component* c) {
    // The list is sorted by life.order, so a component enabled late returns to its creation place:
    // order 5 goes between 3 and 7. The order must not change while it is listed, or erase would
    // not find it.
    auto at = std::lower_bound(items.begin(), items.end(), c->life.order, before);
    if (at != items.end() && *at == c) return;
    items.insert(at, c);
    ++version;
}

void HookList::erase(Component* c) {
    auto at = std::lower_bound(items.begin(), items.end(), c->life.order, before);
    if (at == items.end() || *at != c) return;
    items.erase(at);
    ++version;
}

HookList& hookList(Hook h) { return hookLists()[h]; }

void setListed(Component* c, bool on) {
    if (on == c->life.listed || (on && c->life.hooks == 0)) return;
    c->life.listed = on;
    for (int h = 0; h < kHookCount; ++h) {
        if (!(c->life.hooks & (1u << h))) continue;
        // A component that has started stays out of the Start list, so enabling it again does not
        // start it twice.
        if (h == kStart && c->life.started) continue;
        if (on)
            hookLists()[h].insert(c);
        else
            hookLists()[h].erase(c);
    }
}

void clearHookLists() {
    for (int h = 0; h < kHookCount; ++h) {
        // Clearing the flag keeps a later setListed(c, false) from searching the emptied lists.
        // onEnableCalled is untouched, so a component that is still enabled is not listed again
        // until it has been disabled and enabled.
        for (Component* c : hookLists()[h].items) c->life.listed = false;
        hookLists()[h].items.clear();
        ++hookLists()[h].version;
    }
}

int& deferLifecycle() {
    static int depth = 0;
    return depth;
}

// Brings a component in line with its enabled flag and its object's active state; calling it again
// with nothing changed runs no callback. While calls are held back or the scene is building it
// does nothing, so the caller has to refresh again afterwards, as Instantiate does.
void refreshComponent(Component* c) {
    GameObject* g = c->gameObject();
    if (!g || !c->isAlive() || c->life.destroyed) return;
    if (deferLifecycle() > 0) return;
    if (Scene* s = g->scene(); s && s->isBuilding()) return;
    const bool activeObject = g->activeInHierarchy();
    // Awake runs once, when the object is first active, even if the component itself is disabled.
    if (activeObject && !c->life.awoken) {
        c->life.awoken = true;
        c->Awake();
        if (!c->isAlive()) return;
    }
    // Worked out afresh because Awake may have disabled the component or deactivated its object.
    const bool should = c->enabled() && g->activeInHierarchy();
    if (should && !c->life.onEnableCalled) {
        // The flag is set and the component listed before the callback, so an OnEnable that
        // disables its own component finds a complete state to undo.
        c->life.onEnableCalled = true;
        setListed(c, true);
        c->OnEnable();
    } else if (!should && c->life.onEnableCalled) {
        c->life.onEnableCalled = false;
        setListed(c, false);
        c->OnDisable();
    }
    if (!g->activeInHierarchy()) routines::stopAll(c);
}

static std::vector<Handle<GameObject>>& pendingObjects() {
    static auto& list = *new std::vector<Handle<GameObject>>;
    return list;
}
static std::vector<Handle<Component>>& pendingComponents() {
    static auto& list = *new std::vector<Handle<Component>>;
    return list;
}

void queueDestroy(GameObject* g) { pendingObjects().emplace_back(g); }
void queueDestroy(Component* c) { pendingComponents().emplace_back(c); }

void runDestroys() {
    // OnDestroy may destroy more; keep going until nothing is queued.
    for (int guard = 0; guard < 64; ++guard) {
        // Both queues are emptied before any callback runs, so whatever OnDisable or OnDestroy
        // queues lands in the next round and doesn't disturb the loops below. After 64 rounds the
        // rest waits for the next call, so callbacks that keep queueing can't hang the frame.
        auto objs = std::move(pendingObjects());
        pendingObjects().clear();
        auto comps = std::move(pendingComponents());
        pendingComponents().clear();
        if (objs.empty() && comps.empty()) break;
        for (auto& h : comps) {
            Component* c = h.get();
            if (!c) continue;
            if (c->life.onEnableCalled) {
                c->life.onEnableCalled = false;
                setListed(c, false);
                c->OnDisable();
            }
            setListed(c, false);
            routines::stopAll(c);
            if (c->life.awoken && !c->life.destroyed) {
                c->life.destroyed = true;
                c->OnDestroy();
            }
            c->markDestroyed();
            // This frees the component, so c must not be used afterwards. On a dead object the
            // components are left to be freed along with it.
            if (GameObject* g = c->gameObject(); g && g->isAlive()) g->removeDeadComponents();
        }
        for (auto& h : objs) {
            GameObject* g = h.get();
            if (!g) continue;
            // The callbacks run while the object still hangs in its tree, so they can reach its
            // parent and scene. The owner returned by the detach call is then dropped, which frees
            // the subtree.
            g->destroyNow();
            if (GameObject* p = g->parent()) {
                p->detachChild(g);
            } else if (Scene* s = g->scene()) {
                s->detachRoot(g);
            }
        }
    }
}

}  // namespace internal

// ---- instantiate, destroy ---------------------------------------------------------------------

static GameObject* cloneObjects(const GameObject* src, std::unique_ptr<GameObject>& out,
                                std::vector<std::pair<const GameObject*, GameObject*>>& pairs,
                                detail::CloneContext& ctx) {
    out = std::make_unique<GameObject>(src->name);
    GameObject* g = out.get();
    g->tag = src->tag;
    g->layer = src->layer;
    g->rect = src->rect;
    g->transform.localPosition = src->transform.localPosition;
    g->transform.localEulerAngles = src->transform.localEulerAngles;
    g->transform.localScale = src->transform.localScale;
    // The new object has no components yet, so switching it off runs no callbacks.
    if (!src->activeSelf()) g->SetActive(false);
    ctx.map[src] = g;
    pairs.emplace_back(src, g);
    for (auto& c : src->children()) {
        if (!c->isAlive()) continue;
        std::unique_ptr<GameObject> child;
        cloneObjects(c.get(), child, pairs, ctx);
        g->adoptChild(std::move(child));
    }
    return g;
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    if (!original || !original->isAlive()) return nullptr;
    detail::CloneContext ctx;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    std::unique_ptr<GameObject> root;
    // attach would otherwise wake each component at once, before its siblings and the rest of the
    // subtree exist.
    ++internal::deferLifecycle();
    GameObject* copy = cloneObjects(original, root, pairs, ctx);
    std::vector<std::pair<GameObject*, std::unique_ptr<Component>>> made;
    detail::activeClone = &ctx;
    for (auto& [src, dst] : pairs)
        for (auto& c : src->components()) {
            if (!c->isAlive()) continue;
            auto cc = c->cloneComponent();
            if (!cc) continue;
            // Each original is mapped to its copy, and the fixups run only after the map is
            // complete, so they can also find components cloned later than the one that refers to
            // them.
            ctx.map[c.get()] = cc.get();
            made.emplace_back(dst, std::move(cc));
        }
    detail::activeClone = nullptr;
    for (auto& f : ctx.fixups) f();
    for (auto& [dst, cc] : made) dst->attach(std::move(cc));
    if (parent) {
        parent->adoptChild(std::move(root));
    } else {
        Scene* s = SceneManager::GetActiveScene();
        if (!s) s = SceneManager::PersistentScene();
        s->adoptRoot(std::move(root));
    }
    // The hold must be released before the refresh, or refreshComponent would return without
    // waking anything. A copy placed in a scene that is still building is not woken here.
    --internal::deferLifecycle();
    if (Scene* s = copy->scene(); !s || !s->isBuilding()) copy->refreshActiveState();
    return copy;
}

void Destroy(GameObject* g) {
    // This only queues, so the object keeps working until runDestroys reaches it.
    if (g && g->isAlive()) internal::queueDestroy(g);
}
void Destroy(Component* c) {
    if (c && c->isAlive()) internal::queueDestroy(c);
}

void DontDestroyOnLoad(GameObject* g) {
    if (!g || !g->isAlive()) return;
    while (g->parent()) g = g->parent();  // the whole root moves, as a root must
    Scene* from = g->scene();
    Scene* to = SceneManager::PersistentScene();
    // An object outside any scene, or already in the persistent one, stays where it is.
    if (!from || from == to) return;
    if (auto owned = from->detachRoot(g)) to->adoptRoot(std::move(owned));
}

}  // namespace engine
