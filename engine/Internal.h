// Engine-private bookkeeping shared by the engine's own source files.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"

namespace engine::internal {

// The frame loop's hooks. A component is in the lists of the hooks its class overrides from its
// OnEnable to its OnDisable (Start: until it has started), so a frame walks only the components
// that have something to do, in creation order.
enum Hook : uint8_t { kStart, kFixedUpdate, kUpdate, kLateUpdate, kOnGUI, kHookCount };

struct HookList {
    std::vector<Component*> items;  // by life.order
    uint64_t version = 0;           // moves on with every change, so a walk can find its place again
    void insert(Component* c);
    void erase(Component* c);
};
HookList& hookList(Hook h);
// A new component's place in creation order, and the frame hooks its class overrides.
uint64_t takeOrder();
uint8_t hooksOf(Component* c);
// The order the next component made will get; a walk stops there (those wait for the next frame).
uint64_t nextOrder();
// Puts a component into its hook lists or takes it out (on OnEnable / OnDisable and destruction).
void setListed(Component* c, bool on);
void clearHookLists();

// Greater than zero while lifecycle calls are held back (a scene being built, a clone being made).
int& deferLifecycle();
void refreshComponent(Component* c);
void queueDestroy(GameObject* g);
void queueDestroy(Component* c);
void runDestroys();

}  // namespace engine::internal
