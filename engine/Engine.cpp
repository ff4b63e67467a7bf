// The frame loop.
#include "engine/Engine.h"

#include <vector>

#include "engine/Internal.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/DateTime.h"
#include "engine/Input.h"

namespace engine {

namespace {
struct State {
    std::function<void(float)> physicsStep;
    std::function<void()> commit;
    std::vector<std::function<void()>> endOfFrame;
    double fixedAccumulator = 0.0;
};
State& state() {
    static auto& s = *new State;
    return s;
}

template <class F>
void forEachLive(F&& call) {
    auto& list = internal::components();
    const size_t n = list.size();  // components made during the pass wait for the next frame
    // Entries are only erased between frames, so the list's own lifetime records stay valid while
    // a hook runs (no reference count moved per component and hook).
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        const internal::ComponentEntry& e = list[i];
        if (!e.ticks || !e.life->alive) continue;
        Component* c = e.component;
        if (!c->life.started || !c->isActiveAndEnabled()) continue;
        call(c);
    }
}
}  // namespace

void Engine::Frame(float dt) {
    auto& s = state();
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::unscaledTime += dt;
    Time::time += Time::deltaTime;
    ++Time::frameCount;
    Clock::Advance(dt);

    {
        auto& list = internal::components();
        const size_t n = list.size();
        for (size_t i = 0; i < n && i < list.size(); ++i) {
            Component* c = list[i].component;
            if (!list[i].ticks || !list[i].life->alive || c->life.started || !c->isActiveAndEnabled()) continue;
            c->life.started = true;
            c->Start();
        }
    }

    s.fixedAccumulator += Time::deltaTime;
    for (int steps = 0; s.fixedAccumulator + 1e-9 >= Time::fixedDeltaTime && steps < 8; ++steps) {
        s.fixedAccumulator -= Time::fixedDeltaTime;
        forEachLive([](Component* c) { c->FixedUpdate(); });
        if (s.physicsStep) s.physicsStep(Time::fixedDeltaTime);
    }
    if (s.fixedAccumulator > Time::fixedDeltaTime) s.fixedAccumulator = 0.0;  // a long frame drops the rest

    forEachLive([](Component* c) { c->Update(); });
    routines::runFrame();
    tween::runFrame(Time::deltaTime, Time::unscaledDeltaTime);
    forEachLive([](Component* c) { c->LateUpdate(); });
    forEachLive([](Component* c) { c->OnGUI(); });
    Input::EndFrame();

    auto actions = std::move(s.endOfFrame);
    s.endOfFrame.clear();
    for (auto& a : actions) a();
    internal::runDestroys();
    SceneManager::processPendingLoads();
    if (s.commit) s.commit();
}

void Engine::Shutdown() {
    SceneManager::unloadAll();
    routines::clear();
    tween::clear();
    internal::components().clear();
    auto& s = state();
    s.endOfFrame.clear();
    s.fixedAccumulator = 0.0;
    s.physicsStep = nullptr;
    s.commit = nullptr;
    Time::reset();
}

void Engine::SetPhysicsStep(std::function<void(float)> step) { state().physicsStep = std::move(step); }
void Engine::SetFrameCommit(std::function<void()> commit) { state().commit = std::move(commit); }
void Engine::CommitNow() {
    if (state().commit) state().commit();
}
void Engine::AtEndOfFrame(std::function<void()> action) { state().endOfFrame.push_back(std::move(action)); }

static std::vector<std::function<void()>>& resets() {
    static auto& list = *new std::vector<std::function<void()>>;
    return list;
}
bool OnRestart(std::function<void()> reset) {
    resets().push_back(std::move(reset));
    return true;
}
void RunRestartResets() {
    for (auto& r : resets()) r();
}

}  // namespace engine
