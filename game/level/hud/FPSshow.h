// The frame-rate overlay: frame time and rate in yellow in the top left corner of the screen.
#pragma once

#include <string>

#include "engine/Object.h"

// Draws into a Text on its own object (added when missing), which should sit at the screen's
// origin: directly on a canvas, or under a full-screen node of one.
class FPSshow : public engine::Component {
    ENGINE_COMPONENT(FPSshow)
public:
    float deltaTime = 0.0f;  // smoothed frame time, seconds

    void Awake() override;
    void Update() override;  // smoothing
    void OnGUI() override;   // the label

    // "{0:0.0} ms ({1:0.} fps)" of a frame time in seconds.
    static std::string Label(float seconds);
};
