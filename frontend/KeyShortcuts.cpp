// Keyboard shortcuts onto the driving screen's buttons.
#include "frontend/KeyShortcuts.h"

#include "engine/ui/Widgets.h"

namespace frontend {

const std::vector<KeyShortcut>& keyShortcuts() {
    static const std::vector<KeyShortcut> kShortcuts = {
        {"e", {"SetEngine"}, "engine on / off"},
        {"1", {"Dashboard_0"}, "wipers"},
        {"2", {"Dashboard_1"}, "lights"},
        {"3", {"Dashboard_2"}, "front door"},
        {"4", {"Dashboard_3"}, "rear door"},
        {"h", {"horn"}, "horn"},
        {"g", {"GearChange"}, "forward / reverse"},
        {"m", {"ExitminiMap", "miniMap"}, "big map"},
        {"escape", {"exitpause", "Pause"}, "pause / resume"},
        {"p", {"exitpause", "Pause"}, "pause / resume"},
        {"return", {"ctngame", "ctnGame"}, "start driving / collect the result"},
        {"enter", {"ctngame", "ctnGame"}, "start driving / collect the result"},
    };
    return kShortcuts;
}

engine::GameObject* shortcutTarget(const std::vector<UiNode>& nodes, const KeyShortcut& shortcut) {
    for (const char* name : shortcut.buttons)
        for (const UiNode& n : nodes) {
            if (n.object->name != name || n.rect.w <= 0 || n.rect.h <= 0) continue;
            auto* b = n.object->GetComponent<engine::Button>();
            if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) continue;
            const UiHit hit = hitTest(nodes, {n.rect.x + n.rect.w * 0.5f, n.rect.y + n.rect.h * 0.5f});
            if (hit.receiver == n.object) return n.object;
        }
    return nullptr;
}

}  // namespace frontend
