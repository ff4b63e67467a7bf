// The driving interface's own references: everything of the HUD and the pop-up layer that the
// level controller works with. The interface is a prefab: one registered builder, which every
// level instantiates under its root; the controller takes the references from the new interface.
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
    engine::Handle<engine::Text> playHint;
    engine::Handle<engine::GameObject> FpsDrag;
    engine::Handle<engine::GameObject> RightBack;
    engine::Handle<engine::Text> time;
    engine::Handle<engine::Text> Route_distance;
    engine::Handle<engine::GameObject> GetDdImg;
    engine::Handle<engine::Image> tbusIcon;
    engine::Handle<engine::Scrollbar> gearBar;
    engine::Handle<engine::Text> diamondNum;
    engine::Handle<engine::Text> Toast;
    std::vector<engine::Handle<engine::Animator>> lights;
    engine::Handle<engine::GameObject> lightUI;

    // The interface parts of the driving data and of the pop-up layer.
    PlayerCarData carData;
    RePop_Up popUp;

    // The pre-drive panel, closed by the start button.
    engine::Handle<engine::GameObject> startPanel;

    // The prefab: `build` fills an empty node "PlayUI" with the whole interface (registered by the
    // content layer, once).
    using Builder = std::function<void(engine::GameObject* playUi)>;
    static void RegisterPrefab(Builder build);
    static bool HasPrefab();
    // Builds the interface "PlayUI" under `parent`; null when no prefab is registered.
    static engine::GameObject* Instantiate(engine::GameObject* parent);
};
