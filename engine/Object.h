// Scene objects, their transforms and the components that give them behaviour.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"

namespace engine {

class GameObject;
class Component;
class Scene;
class Collider;
class Routine;

// Position, rotation (Euler angles in degrees, applied Z, then X, then Y) and scale relative to
// the parent; the world pose is derived from the chain of parents.
class Transform {
public:
    glm::vec3 localPosition{0.0f};
    glm::vec3 localEulerAngles{0.0f};
    glm::vec3 localScale{1.0f};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    glm::quat localRotation() const;
    void setLocalRotation(const glm::quat& q);

    // Writes the local position and angles together with the rotation they stand for (the
    // caller's own, cheaper, working of eulerToQuat(euler)), so that it is not worked out again.
    void setLocalPose(const glm::vec3& position, const glm::vec3& euler, const glm::quat& rotation);

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    // Changes whenever the world matrix does (it is worked out on the call); never 0.
    uint64_t worldVersion() const {
        world();
        return cache_.worldVersion;
    }

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& worldDegrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // While a pass is open no transform may be written: each world matrix is then checked against
    // its fields once in the pass and answered from the cache after that. The physics sync reads
    // the poses of every collider in one pass, so a parent shared by many colliders is checked once.
    class Pass {
    public:
        Pass();
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    };

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
    void Translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;

    // The fields are public and written anywhere, so the matrices are cached against the values
    // they were made from: a transform that did not change costs a comparison, not sines and
    // matrix products. Versions come from one counter, so a stale parent can never match.
    struct Cache {
        glm::vec3 position{0.0f}, euler{0.0f}, scale{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::mat4 local{1.0f};
        uint64_t localVersion = 0;  // 0: nothing cached yet
        glm::mat4 world{1.0f};
        const Transform* worldParent = nullptr;
        uint64_t worldParentVersion = 0, worldLocalVersion = 0, worldVersion = 0;
        uint64_t checkedInPass = 0;  // the pass in which the world matrix was last checked
    };
    mutable Cache cache_;
    void refreshLocal() const;
    const glm::mat4& world() const;
};

// Moves on whenever an object or component comes or goes, an object changes its parent or its
// active flag, or a component its enabled flag: while it stands still, a walk of the scenes finds
// the same objects and components (their fields may still change), so what it found can be kept.
uint64_t StructureEpoch();

glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q);

// Placement of an interface element in screen units: offset from the parent element's top-left
// corner, and size. Objects under a Canvas use it; the front end lays them out from it.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class GameObject : public Trackable {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform;
    UiRect rect;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);

    GameObject* parent() const { return parent_; }
    Scene* scene() const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const;
    int siblingIndex() const;
    void SetAsLastSibling();
    // Moves this object under another parent (or to the root of its scene when null).
    void SetParent(GameObject* newParent, bool worldPositionStays = false);

    GameObject* CreateChild(std::string childName);
    // The descendant at "A/B/C" below this object, whatever its active state.
    GameObject* Find(std::string_view path) const;
    // The first descendant (depth first) with this exact name.
    GameObject* FindDeep(std::string_view childName) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->isAlive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->isAlive()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine internals.
    void attach(std::unique_ptr<Component> c);
    void refreshActiveState();
    std::unique_ptr<GameObject> detachChild(GameObject* c);
    void adoptChild(std::unique_ptr<GameObject> c, int index = -1);
    void setSceneRoot(Scene* s) { scene_ = s; }
    // Moves on whenever an object gets or loses a parent (so the world poses below it may change).
    static uint64_t ParentEpoch();
    void destroyNow();  // OnDestroy on the subtree, marks every object and component dead
    void removeDeadComponents();

private:
    friend class Scene;
    bool activeSelf_ = true;
    GameObject* parent_ = nullptr;
    // activeInHierarchy() as last worked out, valid while no object changed its flag or parent.
    mutable uint64_t activeEpoch_ = 0;
    mutable bool activeCached_ = true;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Behaviour attached to a GameObject. The engine calls the hooks; code never calls them itself.
class Component : public Trackable {
public:
    Component() { internal::structureChanged(); }
    Component(const Component& o) : Trackable(o), enabled_(o.enabled_) { internal::structureChanged(); }
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const { return gameObject_->transform; }
    const std::string& name() const { return gameObject_->name; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collider& other, float impactSpeed) {}
    // Pointer hooks, delivered by the EventSystem to every component of the object.
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerClick() {}
    virtual void OnDrag(glm::vec2 delta) {}

    // Clone of this component for Instantiate; a component that cannot be copied returns null
    // and is left out of the clone.
    virtual std::unique_ptr<Component> cloneComponent() const { return nullptr; }
    virtual const char* typeName() const { return "Component"; }
    // Whether the frame loop calls Start, FixedUpdate, Update, LateUpdate and OnGUI on it.
    virtual bool hasFrameHooks() const { return true; }

    // Routines owned by this component (see Routine.h). Starting runs the routine up to its first
    // wait at once; a routine ends with its owner's destruction or deactivation.
    void StartCoroutine(Routine routine, std::string routineName = {});
    void StopCoroutine(std::string_view routineName);
    void StopAllCoroutines();

    // Engine internals.
    struct LifeState {
        bool awoken = false;
        bool onEnableCalled = false;
        bool started = false;
        bool destroyed = false;
        uint64_t order = 0;   // creation order among all components: the order hooks are called in
        uint8_t hooks = 0;    // the frame hooks its class overrides (see internal::Hook)
        bool listed = false;  // in the frame loop's hook lists (from OnEnable to OnDisable)
    };
    LifeState life;
    void bindTo(GameObject* g) { gameObject_ = g; }

private:
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
};

#define ENGINE_COMPONENT_COMMON(Type)                                                                              \
public:                                                                                                            \
    std::unique_ptr<::engine::Component> cloneComponent() const override { return std::make_unique<Type>(*this); } \
    const char* typeName() const override { return #Type; }

#define ENGINE_COMPONENT(Type)                           \
    ENGINE_COMPONENT_COMMON(Type)                        \
    bool hasFrameHooks() const override { return true; } \
                                                         \
private:

// A component that is data only (renderers, colliders, interface graphics): it overrides none of
// Start, FixedUpdate, Update, LateUpdate and OnGUI, and the frame loop passes it by. A class
// derived from it with ENGINE_COMPONENT gets its hooks called again.
#define ENGINE_DATA_COMPONENT(Type)                       \
    ENGINE_COMPONENT_COMMON(Type)                         \
    bool hasFrameHooks() const override { return false; } \
                                                          \
private:

// Clones a subtree as a child of `parent` (or as a root of the active scene when parent is null),
// keeping its local pose; the clone awakes once it is whole. Handles
// inside the clone that pointed into the original subtree point into the clone.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
template <class T>
T* Instantiate(const T* original, GameObject* parent = nullptr) {
    GameObject* g = Instantiate(original->gameObject(), parent);
    return g ? g->GetComponent<T>() : nullptr;
}
// Removes the object (and its subtree) at the end of the frame; handles read null from then on.
void Destroy(GameObject* g);
void Destroy(Component* c);
// Moves a root object to the persistent scene that survives scene loads.
void DontDestroyOnLoad(GameObject* g);

}  // namespace engine
