// The shared test fixture and scene queries.
#include "tests/support/GameTest.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/net/Http.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"

namespace testsupport {

void runFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Frame(dt);
}

// Adding 0.5 before the cast, which truncates, rounds to the nearest whole frame at 60 a second:
// 1.01 s gives 60.6, then 61.1, so 61 frames.
void runSeconds(double s) { runFrames(static_cast<int>(s * 60.0 + 0.5)); }

engine::GameObject* findAny(const std::string& name) { return engine::FindObject(name); }

engine::GameObject* findOrFail(const std::string& name) {
    engine::GameObject* g = engine::FindObject(name);
    // ADD_FAILURE does not stop the test, so the caller still gets null and must check it before
    // use.
    if (!g) ADD_FAILURE() << "no object " << name;
    return g;
}

engine::GameObject* findShown(const std::string& name) {
    return engine::FindObject(name, [](engine::GameObject* g) { return g->activeInHierarchy(); });
}

bool shown(const std::string& name) {
    // Only the first match counts: if it is inactive, this is false even when findShown would find
    // an active namesake.
    engine::GameObject* g = engine::FindObject(name);
    return g && g->activeInHierarchy();
}

std::string textOf(const std::string& name) {
    engine::GameObject* g =
        engine::FindObject(name, [](engine::GameObject* o) { return o->GetComponent<engine::Text>(); });
    return g ? g->GetComponent<engine::Text>()->text : "<no text " + name + ">";
}

void click(const std::string& name) {
    engine::GameObject* g = engine::FindObject(name, [](engine::GameObject* o) {
        return o->activeInHierarchy() && (o->GetComponent<engine::Button>() || o->GetComponent<engine::Toggle>());
    });
    if (!g) {
        ADD_FAILURE() << "no shown button " << name;
        return;
    }
    engine::EventSystem::Click(g);
}

void tap(const std::string& name) {
    engine::GameObject* g = findShown(name);
    if (!g) {
        ADD_FAILURE() << "no shown object " << name;
        return;
    }
    engine::EventSystem::Click(g);
}

engine::DateTime testStartTime() { return engine::DateTime::FromCivil(2024, 5, 10, 12, 0, 0); }

void GameTest::SetUp() {
    engine::Log::SetEcho(false);
    store = engine::KeyValueStore::InMemory();
    // Prefs gets a bare pointer while the fixture keeps ownership, so TearDown has to detach it
    // before the store member is destroyed.
    engine::Prefs::SetStore(store.get());
    // Every process-wide value back to its start, as an in-process restart does.
    engine::RunRestartResets();
    engine::Clock::Set(testStartTime());
    engine::Log::TakeRecent();
}

void GameTest::TearDown() {
    // Shutdown comes first, while the registry and the store are still in place; AidsTest also
    // keeps its physics world until this method returns.
    engine::Engine::Shutdown();
    engine::SceneManager::clearRegistry();
    engine::EventSystem::reset();
    engine::Prefs::SetStore(nullptr);
    engine::RunRestartResets();
    engine::Reachability::SetOffline(false);
    engine::Clock::ResetToSystem();
}

}  // namespace testsupport
