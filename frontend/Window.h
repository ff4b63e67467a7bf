// The game's window: an SDL2 window with an OpenGL 3.3 core context that draws the loaded
// scenes (3D views, then the interface), turns mouse, keyboard, text input and game controllers
// into the engine's pointer events and input state, plays the audio sources, and saves
// screenshots. It reads the scene tree only; the frame loop around it belongs to the program:
//   open(); every frame: pumpEvents(); engine::Engine::Frame(dt); draw();
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace frontend {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string fontPath;  // empty: the default CJK font
    bool audio = true;
    bool vsync = true;
    // On a software rasterizer, frames are copied into the window where the window lets them
    // (X11 with shared memory), which keeps the rasterizer busy; false: the driver's swap shows them.
    bool copyToWindow = true;
    std::string title = "城市公交";
};

class AudioOut;

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False, with the reason, when there is no display or no OpenGL 3.3; never crashes. A missing
    // sound device or font only leaves the game silent or without text, with a log line.
    bool open(const WindowOptions& options, std::string& error);
    // A message box with an OK button, before or without a game window; false (with SDL's reason)
    // when none can be shown: SDL needs zenity, or an X server with core fonts.
    static bool ShowMessage(const std::string& title, const std::string& text, std::string& error);
    // Handles the pending events; false once the player has closed the window.
    bool pumpEvents();
    // Draws the loaded scenes and presents the frame; also brings the audio up to date.
    void draw();
    // The last drawn frame as a PNG file.
    bool screenshot(const std::string& pngPath, std::string& error);
    void close();

    bool isOpen() const;
    int pixelWidth() const;
    int pixelHeight() const;
    void setFullscreen(bool on);
    bool fullscreen() const;
    // The last drawn frame, rows top to bottom, RGBA (a frame still being finished is finished first).
    bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height);
    const AudioOut* audio() const;  // null without sound
    bool copiesToWindow() const;    // frames are copied into the window (see WindowOptions::copyToWindow)
    void finish();                  // waits until the last frame is fully drawn (for timing)
    // Draws the scene as its bare geometry (flat colours; no textures, shadows, sky, fog or edge
    // smoothing), to measure what the looks cost against it.
    void setBarePass(bool on);
    int lastDrawCalls() const;
    long lastTriangles() const;  // triangles the last frame sent to the rasterizer, all passes
    size_t cachedTexts() const;
    size_t uploadedMeshes() const;  // custom meshes the renderer holds a copy of

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
