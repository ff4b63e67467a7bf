// The frame loop.
#include "engine/Engine.h"

#include <algorithm>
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
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto& s = *new State;
    return s;
}

// Calls `call` on the components of one hook list in creation order. Components made during
// the walk wait for the next frame; one taken out before its turn is passed by, one put in ahead
// of the walk's place gets its turn. The list may change under any call: the walk then finds its
// place again by order.
template <class F>
void walk(internal::Hook hook, bool started, F&& call) {
    // The list must be sorted by life.order: both the search below and the early stop at limit
    // rely on it.
    internal::HookList& list = internal::hookList(hook);
    const uint64_t limit = internal::nextOrder();
    uint64_t last = 0;
    size_t i = 0;
    uint64_t seen = list.version;
    for (;;) {
        // An index goes stale when the list changes. With orders 3, 5, 8 and 5 just called, i is
        // 2; if 3 is removed, the search moves i to 1, so 8 is not missed.
        if (list.version != seen) {
            seen = list.version;
            i = static_cast<size_t>(std::upper_bound(list.items.begin(), list.items.end(), last,
                                                     [](uint64_t o, const Component* c) { return o < c->life.order; }) -
                                    list.items.begin());
        }
        if (i >= list.items.size()) break;
        Component* c = list.items[i++];
        if (c->life.order >= limit) break;
        last = c->life.order;
        // A component skipped in the start walk stays in that list and is tried again next frame.
        if (!c->isAlive() || c->life.started != started || !c->isActiveAndEnabled()) continue;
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

    walk(internal::kStart, false, [](Component* c) {
        // The flag and the removal come before Start(), so the component is not touched afterwards
        // and is not started twice.
        c->life.started = true;
        internal::hookList(internal::kStart).erase(c);
        c->Start();
    });

    s.fixedAccumulator += Time::deltaTime;
    // With a step of 0.02, 0.05 seconds run two steps and leave 0.01 for later. The 1e-9 lets a
    // sum that rounding left just short count as a full step, and at most 8 steps run per frame.
    for (int steps = 0; s.fixedAccumulator + 1e-9 >= Time::fixedDeltaTime && steps < 8; ++steps) {
        s.fixedAccumulator -= Time::fixedDeltaTime;
        walk(internal::kFixedUpdate, true, [](Component* c) { c->FixedUpdate(); });
        if (s.physicsStep) s.physicsStep(Time::fixedDeltaTime);
    }
    if (s.fixedAccumulator > Time::fixedDeltaTime) s.fixedAccumulator = 0.0;  // a long frame drops the rest

    walk(internal::kUpdate, true, [](Component* c) { c->Update(); });
    routines::runFrame();
    tween::runFrame(Time::deltaTime, Time::unscaledDeltaTime);
    walk(internal::kLateUpdate, true, [](Component* c) { c->LateUpdate(); });
    walk(internal::kOnGUI, true, [](Component* c) { c->OnGUI(); });
    Input::EndFrame();

    // The queue is moved out first, so an action that queues another does not disturb this loop;
    // the new one runs next frame.
    auto actions = std::move(s.endOfFrame);
    s.endOfFrame.clear();
    for (auto& a : actions) a();
    internal::runDestroys();
    SceneManager::processPendingLoads();
    // Committing last takes in what the actions, destroys and scene loads changed.
    if (s.commit) s.commit();
}

// Scenes go first, while routines, tweens and hook lists still exist. The physics step and commit
// must be set again before further use, but the list in resets() is kept.
void Engine::Shutdown() {
    SceneManager::unloadAll();
    routines::clear();
    tween::clear();
    internal::clearHookLists();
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

// Building the list on first use lets static initialisers in other files register whatever order
// they run in.
static std::vector<std::function<void()>>& resets() {
    static auto& list = *new std::vector<std::function<void()>>;
    return list;
}
bool OnRestart(std::function<void()> reset) {
    resets().push_back(std::move(reset));
    return true;
}
// Resets run in registration order and stay registered for the next restart. A reset must not call
// OnRestart, as growing the list would invalidate this loop.
void RunRestartResets() {
    for (auto& r : resets()) r();
}

}  // namespace engine
