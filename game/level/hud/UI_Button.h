// The driving interface's one click handler: every HUD button calls ClickBottom, which reads the
// name of the selected object and dispatches on the part before the first "_".
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Widgets.h"

class UI_Button : public engine::Component {
    ENGINE_COMPONENT(UI_Button)
public:
    engine::Handle<engine::GameObject> resetBtn;  // the reposition button last pressed
    // The mini-map camera's home position, in the map rig that follows the bus: right above the bus.
    // Held in the rig, not in the world, so the camera still follows the bus once the big map has
    // been open and closed.
    glm::vec3 sMcpos{0.0f, 200.0f, 0.0f};

    // The key help overlay, which F1 shows and hides, and the horn button, whose key sounds the
    // horn for as long as it is held.
    engine::Handle<engine::GameObject> keyHelp;
    engine::Handle<engine::Button> hornButton;

    void Awake() override;
    void Update() override;  // the keys that are held or toggle, rather than click a button

    void ClickBottom();
    void addscalemap();
    void suscalemap();
    engine::Routine ButtomSet();

    // A button name as the dispatcher reads it: the command, and the decimal number after the
    // first "_" (-1 when there is none or it is not a number).
    struct Command {
        std::string name;
        int index = -1;
    };
    static Command Parse(std::string_view objectName);

private:
    void dashboard(int i, engine::GameObject* button);
    void gearChange(engine::GameObject* button);
    void cruiseControl(engine::GameObject* button);
    void openBigMap();
    void closeBigMap();
    // The two video completions, made once and reused for every later request.
    std::function<void()> popupVideoDone_;
    std::function<void()> doublePayoutDone_;
};
