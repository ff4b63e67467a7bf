// Keyboard and controller state as the game reads it. The front end (or the automation console)
// feeds key changes in; key names are lower-case: "w", "a", "space", "up", "left", "escape", "f1"...
#pragma once

#include <string>
#include <string_view>

namespace engine {

// What the player last drove or pointed with: the touch controls of a desktop window step aside
// while keys (or a game controller) drive, and come back for the pointer.
enum class InputDevice { None, Keys, Pointer };

struct Input {
    static void SetKey(std::string_view name, bool down);
    static bool GetKey(std::string_view name);      // held
    static bool GetKeyDown(std::string_view name);  // went down this frame
    static bool GetKeyUp(std::string_view name);    // went up this frame
    // Analogue axes from a game controller, -1..1 ("steer", "throttle", "brake").
    static void SetAxis(std::string_view name, float v);
    static float GetAxis(std::string_view name);
    // A key going down or a controller axis leaving its rest notes the keys as the last device;
    // the window (and the console's pointer verbs) note the pointer.
    static void NotePointer();
    static InputDevice LastDevice();
    // True while the game runs in a desktop window; headless runs keep every on-screen control.
    // Not cleared by reset(): the window outlives a restart of the game.
    static void SetDesktop(bool on);
    static bool Desktop();
    static void EndFrame();  // called by the frame loop after the late updates
    static void reset();
};

}  // namespace engine
