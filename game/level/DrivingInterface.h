// The driving interface as a prefab: one registered builder, which every level instantiates under
// its root, wiring the HUD and the pop-up layer into the level controller as it builds them.
#pragma once

#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Widgets.h"
#include "game/level/Game_Manager.h"

class DrivingInterface : public engine::Component {
    ENGINE_COMPONENT(DrivingInterface)
public:
    // The pre-drive panel, closed by the start button.
    engine::Handle<engine::GameObject> startPanel;

    // The prefab: `build` fills an empty node "PlayUI" with the whole interface and hands the
    // parts the level controller works with straight to that controller's fields (registered by
    // the content layer, once).
    using Builder = std::function<void(engine::GameObject* playUi, Game_Manager& level)>;
    static void RegisterPrefab(Builder build);
    static bool HasPrefab();
    // Builds the interface "PlayUI" under `parent` for `level`; null when no prefab is registered.
    static engine::GameObject* Instantiate(engine::GameObject* parent, Game_Manager& level);
};
