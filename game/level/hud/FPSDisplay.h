// The frame-rate watch: during the first seconds of driving it counts slow frames and, on a
// device that cannot keep 30 fps, drops the graphics quality to level 1 for good.
#pragma once

#include <functional>

#include "engine/Object.h"

// Where the watch and the overlay read a frame's duration: the engine's unscaled frame time,
// unless a test (or the console's "FPSDisplay.frameTime") plays a device of another speed.
struct FrameTimeSource {
    static inline std::function<float()> override;
    static float Read();
};

class FPSDisplay : public engine::Component {
    ENGINE_COMPONENT(FPSDisplay)
public:
    float deltaTime = 0.0f;  // smoothed frame time, seconds
    int exceedTime = 0;      // slow measurements since the watch was switched on

    static constexpr float kLowRate = 30.0f;  // fps
    static constexpr int kSlowPasses = 10;    // the pass after this many gives up

    void OnEnable() override;
    void Update() override;  // smoothing
    void OnGUI() override;   // the low-rate test

    // The watch's console field "FPSDisplay.frameTime" (seconds per frame; 0 measures again).
    static void RegisterConsoleFields();
};

// The smoothing both frame-rate tools use: a tenth of the way to the frame's duration.
float SmoothFrameTime(float smoothed, float frameSeconds);
