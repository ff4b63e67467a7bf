// In-cab look-around: dragging the in-cab view turns the driver's head a little, and it springs
// back when the finger lifts.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

// Pointer positions are screen units with y growing downwards, as the interface lays them out.
class ChangeFpsCamera : public engine::Component {
    ENGINE_COMPONENT(ChangeFpsCamera)
public:
    engine::Handle<engine::GameObject> Ros;  // the in-cab camera's rotation node; unset: the follow camera's pivot
    glm::vec2 spos{0.0f};                    // last pointer position
    glm::vec3 angel{0.0f};                   // the rotation being built: pitch, yaw, roll

    static constexpr float kDegreesPerUnit = 0.2f;
    static constexpr float kSpringBack = 0.5f;  // seconds

    void MouseDown(glm::vec2 pointer);
    void MouseDrag(glm::vec2 pointer);
    void MouseUp();

    // The engine's pointer hooks on the drag surface (which tell only how far the pointer moved).
    void OnPointerDown() override;
    void OnDrag(glm::vec2 delta) override;
    void OnPointerUp() override;

private:
    engine::GameObject* node();
    glm::vec2 pointer_{0.0f};
};

// An angle as the engine reports it, in 0 to 360.
float ReportedAngle(float degrees);
