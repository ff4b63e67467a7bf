// Where a toast goes: the main-menu controller or the level controller, whichever is current.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

// The controllers register the way they show a toast when they start and clear it when they go.
// A sink belongs to its owner component: once the owner is destroyed the sink is skipped.
// Every toast is also remembered for the automation console, shown or not.
struct ToastRouter {
    using Sink = std::function<void(const std::string& text)>;

    static void SetMenuSink(engine::Component* owner, Sink show);
    static void SetLevelSink(engine::Component* owner, Sink show);
    // Clears the sink only if it still belongs to this owner.
    static void ClearMenuSink(const engine::Component* owner);
    static void ClearLevelSink(const engine::Component* owner);
    static bool HasMenuSink();
    static bool HasLevelSink();

    // Shows the text through the menu's sink when toMenu is true, else through the level's.
    static void Route(const std::string& text, bool toMenu);
    // Toasts requested since the previous call.
    static std::vector<std::string> TakeRecent();
};
