// Scenes, the scene registry and scene loading.
#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "engine/Internal.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

Scene::~Scene() { destroyAll(); }

// With a parent, the new object joins the parent's children and this scene's root list is
// untouched. Either way the caller gets a borrowed pointer, taken before ownership moves into the
// tree.
GameObject* Scene::CreateObject(std::string objectName, GameObject* parent) {
    if (parent) return parent->CreateChild(std::move(objectName));
    auto g = std::make_unique<GameObject>(std::move(objectName));
    GameObject* raw = g.get();
    adoptRoot(std::move(g));
    return raw;
}

// Depth-first search that tests an object before its children. A dead object hides its whole
// subtree, while a live one that `accept` rejects still has its children searched.
static GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name,
                          const std::function<bool(GameObject*)>& accept) {
    for (auto& g : list) {
        if (!g->isAlive()) continue;
        if (g->name == name && (!accept || accept(g.get()))) return g.get();
        if (auto* f = findIn(g->children(), name, accept)) return f;
    }
    return nullptr;
}

GameObject* Scene::FindObject(std::string_view objectName, const std::function<bool(GameObject*)>& accept) const {
    return findIn(roots_, objectName, accept);
}

// Passes ownership of a root to the caller, with its scene link cleared. Returns null and changes
// nothing when `g` is not a root of this scene, for instance when it is a child.
std::unique_ptr<GameObject> Scene::detachRoot(GameObject* g) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& u) { return u.get() == g; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    owned->setSceneRoot(nullptr);
    internal::structureChanged();
    return owned;
}

void Scene::adoptRoot(std::unique_ptr<GameObject> g, int index) {
    g->setSceneRoot(this);
    internal::structureChanged();
    // A negative or too large index appends. With three roots, index 1 inserts before the second,
    // and both 3 and 4 end up last.
    if (index < 0 || index > static_cast<int>(roots_.size()))
        roots_.push_back(std::move(g));
    else
        roots_.insert(roots_.begin() + index, std::move(g));
}

void Scene::destroyAll() {
    // Each root is torn down while the list still owns all of them; memory is released only by the
    // clear() that follows.
    for (auto& g : roots_) g->destroyNow();
    roots_.clear();
    internal::structureChanged();
}

// ---- registry and loading ---------------------------------------------------------------------

namespace {
struct Entry {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
};
struct State {
    std::vector<Entry> registry;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::vector<std::shared_ptr<AsyncOperation>> pending;
};
State& state() {
    static auto& s = *new State;  // never destroyed: components may still be torn down at exit
    return s;
}
// A non-empty name decides alone and the index is ignored; the index counts only when the name is
// empty. The pointer refers into the registry vector, so it holds only until the next Register()
// or clearRegistry().
const Entry* lookup(std::string_view name, int index) {
    for (auto& e : state().registry)
        if ((!name.empty() && e.name == name) || (name.empty() && e.buildIndex == index)) return &e;
    return nullptr;
}
// Only queues the load; processPendingLoads() carries it out. The operation is shared between the
// queue and the caller, which is how the caller can follow progress or hold back activation. An
// unknown scene is logged and gives null.
std::shared_ptr<AsyncOperation> request(std::string_view name, int index, bool async) {
    const Entry* e = lookup(name, index);
    if (!e) {
        Log::Info("Scene '{}' ({}) couldn't be loaded because it has not been added to the build settings",
                  std::string(name), index);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = e->name;
    op->buildIndex = e->buildIndex;
    op->requestedFrame = Time::frameCount;
    op->allowSceneActivation = true;
    // The negative frame skips the waiting test in processPendingLoads(). An async request made in
    // frame 120 is passed over until the frame count reaches 121.
    if (!async) op->requestedFrame = -1;  // a plain load happens at the end of this frame
    state().pending.push_back(op);
    return op;
}
}  // namespace

void SceneManager::Register(std::string name, int buildIndex, SceneBuilder builder) {
    auto& reg = state().registry;
    // Names and indices both stay unique, so one call can displace two entries: registering "Menu"
    // at 2 removes an old "Menu" at 0 as well as a "Game" at 2. This runs before the push, which
    // moves `name` away.
    std::erase_if(reg, [&](const Entry& e) { return e.name == name || e.buildIndex == buildIndex; });
    reg.push_back({std::move(name), buildIndex, std::move(builder)});
}
bool SceneManager::IsRegistered(std::string_view name) { return lookup(name, -1) != nullptr; }
bool SceneManager::IsRegistered(int buildIndex) { return lookup({}, buildIndex) != nullptr; }
std::optional<std::string> SceneManager::NameOf(int buildIndex) {
    if (const Entry* e = lookup({}, buildIndex)) return e->name;
    return std::nullopt;
}

bool SceneManager::LoadScene(std::string_view name) { return request(name, -1, false) != nullptr; }
bool SceneManager::LoadScene(int buildIndex) { return request({}, buildIndex, false) != nullptr; }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) { return request(name, -1, true); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) { return request({}, buildIndex, true); }

Scene* SceneManager::GetActiveScene() { return state().active.get(); }
Scene* SceneManager::PersistentScene() {
    auto& p = state().persistent;
    // Created on first use, and again on the first use after unloadAll().
    if (!p) p = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    return p.get();
}
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    if (state().active) out.push_back(state().active.get());
    out.push_back(PersistentScene());
    return out;
}

// Swaps the active scene at once: destroys the old one, builds the new one, then wakes its
// objects. An unknown scene returns null before anything is destroyed, so the current scene
// survives a failed load.
Scene* SceneManager::loadNow(std::string_view name, int buildIndex) {
    const Entry* e = lookup(name, buildIndex);
    if (!e) return nullptr;
    const Entry entry = *e;  // the builder may register scenes
    auto& s = state();
    if (s.active) {
        // The old scene is still the active one while its objects are torn down, so
        // GetActiveScene() keeps returning it until the reset.
        s.active->destroyAll();
        s.active.reset();
    }
    s.active = std::make_unique<Scene>(entry.name, entry.buildIndex);
    // Becomes active before the builder runs, so lookups made while building already search the
    // new scene.
    Scene* scene = s.active.get();
    scene->setBuilding(true);
    entry.builder(*scene);
    scene->setBuilding(false);
    // The scene's components wake once the whole tree stands, so fields set by the builder are there.
    std::vector<Handle<GameObject>> roots;
    // Waking one root may destroy others or change the root list, so the loop below walks a
    // separate list of handles and tests each before use.
    for (auto& r : scene->roots()) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r) r->refreshActiveState();
    Log::Info("Scene loaded: {} ({})", entry.name, entry.buildIndex);
    return scene;
}

void SceneManager::processPendingLoads() {
    auto& s = state();
    // The last plain load of a frame wins; async loads activate once allowed, a frame after the request.
    std::vector<std::shared_ptr<AsyncOperation>> keep;
    std::shared_ptr<AsyncOperation> toLoad;
    for (auto& op : s.pending) {
        if (op->requestedFrame >= 0 && Time::frameCount <= op->requestedFrame) {
            keep.push_back(op);
            continue;
        }
        // Reached once the operation may load; max() keeps progress from ever moving backwards.
        op->progress = std::max(op->progress, 0.9f);
        // A held operation stays queued and is tested again on each call until its owner sets the
        // flag.
        if (!op->allowSceneActivation) {
            keep.push_back(op);
            continue;
        }
        if (toLoad)
            keep.push_back(op);
        else
            toLoad = op;
    }
    // The queue is replaced before loading, so requests made by the builder or by waking
    // components are added to the new queue and not overwritten.
    s.pending = std::move(keep);
    if (toLoad) {
        loadNow(toLoad->sceneName, toLoad->buildIndex);
        // Set after loadNow() returns, so a caller that sees `isDone` finds the scene built and
        // its objects woken.
        toLoad->progress = 1.0f;
        toLoad->isDone = true;
    }
}

void SceneManager::unloadAll() {
    auto& s = state();
    // Queued loads are dropped first. Then the objects of both scenes are destroyed before either
    // Scene is freed, so teardown code in one can still reach the other.
    s.pending.clear();
    if (s.active) s.active->destroyAll();
    if (s.persistent) s.persistent->destroyAll();
    s.active.reset();
    s.persistent.reset();
}

void SceneManager::clearRegistry() { state().registry.clear(); }

// ---- lookup by name or path -------------------------------------------------------------------

GameObject* FindObject(std::string_view path, const std::function<bool(GameObject*)>& accept) {
    // The parts are views into `path`. "A/B/C" gives three, and a plain name gives one, which
    // leaves no parents to check.
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Compares ancestors from the nearest outwards: for "A/B/C" the parent must be B and the
    // grandparent A. A need not be a root, so the path can match at any depth.
    auto matches = [&](GameObject* g) {
        GameObject* p = g->parent();
        for (int i = static_cast<int>(parts.size()) - 2; i >= 0; --i, p = p->parent())
            if (!p || p->name != parts[static_cast<size_t>(i)]) return false;
        return !accept || accept(g);
    };
    // The last part is searched as the name, with the ancestor test as filter, so a C under the
    // wrong parent is passed over and the search goes on.
    for (Scene* s : SceneManager::LoadedScenes())
        if (auto* g = s->FindObject(parts.back(), matches)) return g;
    return nullptr;
}

}  // namespace engine
