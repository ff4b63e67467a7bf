// Dragging the big map: the mini-map camera follows the finger across the city.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

// Sits on the big map's drag surface. Pointer positions are screen units, y growing downwards.
class MiniMapMove : public engine::Component {
    ENGINE_COMPONENT(MiniMapMove)
public:
    glm::vec2 startPos{0.0f};   // last pointer position
    glm::vec3 offsetPos{0.0f};  // last drag step, world x and z

    static constexpr float kHomeHeight = 200.0f;
    static constexpr float kStepScale = 2.0f;

    void Awake() override;  // the camera goes to its home above the map
    void Press(glm::vec2 pointer);
    void Drag(glm::vec2 pointer);
    void Release(glm::vec2 pointer);

    void OnPointerDown() override;
    void OnDrag(glm::vec2 delta) override;
    void OnPointerUp() override;

private:
    glm::vec2 pointer_{0.0f};
};
