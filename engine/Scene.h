// Scenes: trees of objects built by registered builder functions, loaded by name or build index.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isBuilding() const { return building_; }

    GameObject* CreateObject(std::string objectName, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // First object (depth first, creation order) whose name matches and that passes the filter.
    GameObject* FindObject(std::string_view objectName, const std::function<bool(GameObject*)>& accept = {}) const;

    // Engine internals.
    std::unique_ptr<GameObject> detachRoot(GameObject* g);
    void adoptRoot(std::unique_ptr<GameObject> g, int index = -1);
    void setBuilding(bool b) { building_ = b; }
    void destroyAll();

private:
    std::string name_;
    int buildIndex_;
    bool building_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

// The state of a background load; `allowSceneActivation` false holds it at 0.9 progress.
struct AsyncOperation {
    bool allowSceneActivation = true;
    float progress = 0.0f;
    bool isDone = false;
    // internals
    std::string sceneName;
    int buildIndex = -1;
    long requestedFrame = 0;
};

class SceneManager {
public:
    static void Register(std::string name, int buildIndex, SceneBuilder builder);
    static bool IsRegistered(std::string_view name);
    static bool IsRegistered(int buildIndex);
    static std::optional<std::string> NameOf(int buildIndex);

    // Loads replace the current scene at the end of the frame. False when no such scene exists.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    static Scene* GetActiveScene();
    static Scene* PersistentScene();
    // The loaded scenes in search order: the active scene, then the persistent one.
    static std::vector<Scene*> LoadedScenes();

    // Engine internals.
    static void processPendingLoads();
    static void unloadAll();
    static void clearRegistry();
    static Scene* loadNow(std::string_view name, int buildIndex);
};

// First object over the loaded scenes with that name or path ("A/B/C": C whose parent is B whose
// parent is A) that passes the filter.
GameObject* FindObject(std::string_view nameOrPath, const std::function<bool(GameObject*)>& accept = {});

}  // namespace engine
