// The game window, when this build has one: a thin wrapper so that the rest of the program builds
// the same with and without the front end.
#pragma once

#include <memory>
#include <string>

namespace app {

struct WindowSettings {
    std::string fontPath;
    int width = 1280, height = 720;
};

class Window {
public:
    Window();
    ~Window();
    static bool Available();  // this build has a front end
    // A message box on its own, without the game's window; false with the reason when none can be
    // shown (no display, or a build without a window).
    static bool ShowMessage(const std::string& title, const std::string& text, std::string& error);
    bool open(const WindowSettings& settings, std::string& error);
    bool pumpEvents();  // false once the player closed the window
    void draw();
    bool screenshot(const std::string& png, std::string& error);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
