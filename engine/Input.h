// Keyboard and controller state as the game reads it. The front end (or the automation console)
// feeds key changes in; key names are lower-case: "w", "a", "space", "up", "left", "escape", "f1"...
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct Input {
    static void SetKey(std::string_view name, bool down);
    static bool GetKey(std::string_view name);       // held
    static bool GetKeyDown(std::string_view name);   // went down this frame
    static bool GetKeyUp(std::string_view name);     // went up this frame
    // Analogue axes from a game controller, -1..1 ("steer", "throttle", "brake").
    static void SetAxis(std::string_view name, float v);
    static float GetAxis(std::string_view name);
    static void EndFrame();  // called by the frame loop after the late updates
    static void reset();
};

}  // namespace engine
