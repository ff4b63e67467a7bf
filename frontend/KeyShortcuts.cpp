// Keyboard shortcuts onto the driving screen's buttons.
#include "frontend/KeyShortcuts.h"

#include <SDL2/SDL_gamecontroller.h>

#include "engine/ui/Widgets.h"

namespace frontend {

// Links key names to the interface buttons they press. The table here gives each key its button
// names in order of preference, shortcutTarget finds the one that can be pressed at the moment,
// and controllerButtonKey turns a gamepad button into a key name, so that Start becomes "escape"
// and reaches the same pause entry as the keyboard.
const std::vector<KeyShortcut>& keyShortcuts() {
    static const std::vector<KeyShortcut> kShortcuts = {
        {"e", {"SetEngine"}, "engine on / off"},
        {"1", {"Dashboard_0"}, "wipers"},
        {"2", {"Dashboard_1"}, "lights"},
        {"3", {"Dashboard_2"}, "front door"},
        {"4", {"Dashboard_3"}, "rear door"},
        {"g", {"GearChange"}, "forward / reverse"},
        {"m", {"ExitminiMap", "miniMap"}, "big map"},
        {"escape", {"exitpause", "Pause"}, "pause / resume"},
        {"p", {"exitpause", "Pause"}, "pause / resume"},
        {"return", {"ctngame", "ctnGame"}, "start driving / collect the result"},
        {"enter", {"ctngame", "ctnGame"}, "start driving / collect the result"},
    };
    return kShortcuts;
}

// Returns a string literal, or null for a button without a key, which the caller has to check
// before using it as text.
const char* controllerButtonKey(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "right";
        case SDL_CONTROLLER_BUTTON_START:
            return "escape";
        case SDL_CONTROLLER_BUTTON_A:
            return "return";
        case SDL_CONTROLLER_BUTTON_B:
            return "space";
        case SDL_CONTROLLER_BUTTON_X:
            return "h";
        case SDL_CONTROLLER_BUTTON_Y:
            return "c";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "z";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "x";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "v";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "m";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "f1";
        default:
            return nullptr;
    }
}

engine::GameObject* shortcutTarget(const std::vector<UiNode>& nodes, const KeyShortcut& shortcut) {
    // Names form the outer loop, so an earlier name wins wherever its node stands: for "m", every
    // node is tried as ExitminiMap before any is tried as miniMap.
    for (const char* name : shortcut.buttons)
        for (const UiNode& n : nodes) {
            if (n.object->name != name || n.rect.w <= 0 || n.rect.h <= 0) continue;
            auto* b = n.object->GetComponent<engine::Button>();
            if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) continue;
            // The button counts only if a hit at its centre reaches it, so a key cannot press what
            // another receiver covers. A rectangle at 100, 20 of size 40 x 10 is tested at 120,
            // 25.
            const UiHit hit = hitTest(nodes, {n.rect.x + n.rect.w * 0.5f, n.rect.y + n.rect.h * 0.5f});
            if (hit.receiver == n.object) return n.object;
        }
    return nullptr;
}

}  // namespace frontend
