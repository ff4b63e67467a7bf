// The touch controls' fading and the switch that holds them on or off.
#include "game/level/hud/TouchControls.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/data/GameDataManager.h"

namespace {
// Decides whether the touch controls are wanted and fades them to match. The mode lives in the
// saved settings: the switch steps it, Wanted combines it with the platform and the last input
// device, and the fade asks Wanted every frame. A new mode therefore takes effect without a
// message between the two components.
constexpr const char* kStoredKey = "touchControls";
}

TouchControlsMode TouchControls::Mode() {
    const int v = GameDataManager::GetInt(kStoredKey);
    return v == 1 ? TouchControlsMode::On : v == 2 ? TouchControlsMode::Off : TouchControlsMode::Auto;
}

void TouchControls::SetMode(TouchControlsMode mode) { GameDataManager::SetInt(kStoredKey, static_cast<int>(mode)); }

TouchControlsMode TouchControls::Next(TouchControlsMode mode) {
    switch (mode) {
        case TouchControlsMode::Auto:
            return TouchControlsMode::On;
        case TouchControlsMode::On:
            return TouchControlsMode::Off;
        default:
            return TouchControlsMode::Auto;
    }
}

std::string TouchControls::Caption(TouchControlsMode mode) {
    switch (mode) {
        case TouchControlsMode::On:
            return "显示";
        case TouchControlsMode::Off:
            return "隐藏";
        default:
            return "自动";
    }
}

bool TouchControls::Wanted() {
    // Away from the desktop the stored mode has no say.
    if (!engine::Input::Desktop()) return true;
    switch (Mode()) {
        case TouchControlsMode::On:
            return true;
        case TouchControlsMode::Off:
            return false;
        default:
            return engine::Input::LastDevice() != engine::InputDevice::Keys;
    }
}

void TouchControlsFade::Update() {
    const bool shown = TouchControls::Wanted();
    // A frame of 0.05 s against the default 0.25 s moves alpha by 0.2; a duration of zero or less
    // jumps at once instead of dividing by it.
    const float step = fadeSeconds > 0.0f ? engine::Time::unscaledDeltaTime / fadeSeconds : 1.0f;
    alpha = std::clamp(alpha + (shown ? step : -step), 0.0f, 1.0f);
    for (auto& g : groups)
        if (engine::CanvasGroup* group = g.get()) {
            group->alpha = alpha;
            // Follows the decision and not alpha, so a group lets clicks through from the first
            // frame of fading out.
            group->blocksRaycasts = shown;
        }
}

void TouchControlsSwitch::Click() {
    TouchControls::SetMode(TouchControls::Next(TouchControls::Mode()));
    Update();
}

void TouchControlsSwitch::Update() {
    if (engine::Text* t = label.get()) t->text = TouchControls::Caption(TouchControls::Mode());
}
