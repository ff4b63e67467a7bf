// The driving interface's own references: everything of the HUD and the pop-up layer that the
// level controller works with. It sits on the root of the interface template; a level copies the
// template, and the copy's references point into the copy, ready to be taken by the controller.
#pragma once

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
};
