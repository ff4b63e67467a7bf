// The keyboard's shortcuts for the driving screen's buttons, so a level plays from the keyboard:
// the engine switch, the dashboard switches (wipers, lights, doors), forward/reverse, the big
// map, pause, and starting the drive. Steering, the pedals, the handbrake, the camera and the
// indicators are read as keys by the vehicle package itself, and the held horn and the key help
// (F1) by the driving screen; the game controller's buttons stand for keys.
#pragma once

#include <string>
#include <vector>

#include "frontend/UiLayout.h"

namespace frontend {

struct KeyShortcut {
    const char* key;                   // the engine's key name
    std::vector<const char*> buttons;  // the buttons it clicks, the first one that can be clicked
    const char* what;                  // for the key list
};

const std::vector<KeyShortcut>& keyShortcuts();

// The key a game controller button stands for (an SDL_GameControllerButton), or null.
const char* controllerButtonKey(int button);

// The button a press of the shortcut clicks: the first of its buttons that a mouse click at its
// centre would reach (shown, interactable, not covered by a panel); null when there is none.
engine::GameObject* shortcutTarget(const std::vector<UiNode>& nodes, const KeyShortcut& shortcut);

}  // namespace frontend
