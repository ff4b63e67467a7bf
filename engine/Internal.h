// Engine-private bookkeeping shared by the engine's own source files.
#pragma once

#include <memory>
#include <vector>

#include "engine/Object.h"

namespace engine::internal {

struct ComponentEntry {
    Component* component;
    std::shared_ptr<Lifetime> life;
    bool ticks = true;  // has frame hooks (see Component::hasFrameHooks)
};

// Every component in creation order; the frame loop walks it.
std::vector<ComponentEntry>& components();
void compactComponents();
// Greater than zero while lifecycle calls are held back (a scene being built, a clone being made).
int& deferLifecycle();
void refreshComponent(Component* c);
void queueDestroy(GameObject* g);
void queueDestroy(Component* c);
void runDestroys();

}  // namespace engine::internal
