// The orbit control: dragging it turns a camera pivot round the bus and up and down; with a knob
// (the control's first child) the knob follows the finger.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

// Pointer positions are screen units relative to the control's centre, y growing downwards.
class ShowChangeCamera : public engine::Component {
    ENGINE_COMPONENT(ShowChangeCamera)
public:
    engine::Handle<engine::GameObject> Ros;  // the pivot it turns; unset: the follow camera's pivot
    engine::Handle<engine::GameObject> cs;   // the knob, when the control has a child
    int xzRosx = 30;                         // the highest pitch: 30, or 90 with a knob
    glm::vec2 spos{0.0f};
    glm::vec3 angel{0.0f};

    static constexpr float kDegreesPerUnit = 0.36f;
    static constexpr float kTurnSeconds = 0.36f;
    static constexpr float kLowestPitch = 5.0f;
    static constexpr float kKnobReach = 100.0f;  // screen units from the centre

    void Awake() override;
    void MouseDown(glm::vec2 pointer);
    void MouseDrag(glm::vec2 pointer);
    void MouseUp();

    void OnPointerDown() override;
    void OnDrag(glm::vec2 delta) override;
    void OnPointerUp() override;

private:
    engine::GameObject* node();
    void placeKnob(glm::vec2 pointer);
    glm::vec2 pointer_{0.0f};
};
