// The touch controls of a desktop window: they fade out while the keys or a controller drive and
// come back for the mouse, unless the settings panel's switch holds them on or off.
#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

// The stored switch: "touchControls" in the saved settings.
enum class TouchControlsMode { Auto = 0, On = 1, Off = 2 };

struct TouchControls {
    static TouchControlsMode Mode();  // a stored value out of range reads as Auto
    static void SetMode(TouchControlsMode mode);
    static TouchControlsMode Next(TouchControlsMode mode);  // auto → on → off → auto
    static std::string Caption(TouchControlsMode mode);     // "自动", "显示", "隐藏"
    // Whether the touch controls should show now: always in a headless run (scripts press them),
    // else by the switch, and in Auto unless the keys were the last thing the player drove with.
    static bool Wanted();
};

// On the driving interface: fades the groups of the touch-only controls in and out. A faded group
// lets the pointer through to the view, so the first click brings the controls back.
class TouchControlsFade : public engine::Component {
    ENGINE_COMPONENT(TouchControlsFade)
public:
    std::vector<engine::Handle<engine::CanvasGroup>> groups;
    float fadeSeconds = 0.25f;  // a full fade, in unscaled time (the pause stops game time)
    float alpha = 1.0f;

    void Update() override;
};

// The settings panel's switch: each click steps the mode; its label names the current one.
class TouchControlsSwitch : public engine::Component {
    ENGINE_COMPONENT(TouchControlsSwitch)
public:
    engine::Handle<engine::Text> label;
    void Click();
    void Update() override;
};
