// The frame loop and the process-wide engine state.
#pragma once

#include <functional>

namespace engine {

class KeyValueStore;

struct Engine {
    // One frame of `dt` seconds: starts, fixed physics steps with their trigger callbacks,
    // updates, routines, tweens, late updates, end-of-frame destroys, scene loads, store commit.
    static void Frame(float dt);
    // Destroys every scene and drops all engine state, as at the end of the program.
    static void Shutdown();

    // The frame's physics: called once per fixed step (set by the physics world).
    static void SetPhysicsStep(std::function<void(float)> step);
    // The store commit that ends every frame (set by the program once its store is open).
    static void SetFrameCommit(std::function<void()> commit);
    static void CommitNow();
    // Runs an action at the end of the frame (after destroys, before scene loads).
    static void AtEndOfFrame(std::function<void()> action);
};

// Every process-wide static value that must start over when the program restarts in-process
// registers a reset here (`static const bool r = engine::OnRestart([] { ... });`).
bool OnRestart(std::function<void()> reset);
void RunRestartResets();

}  // namespace engine
