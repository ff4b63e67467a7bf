// What the render-check programs share: the folder their screenshots go to, opening the window
// on a display that may still be starting, and drawing a few frames before a shot.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "frontend/Window.h"

namespace render_check {

// CITYBUS_RENDER_OUT, or "render-out" beside the program; made if missing.
inline std::string OutDir() {
    const char* d = std::getenv("CITYBUS_RENDER_OUT");
    std::string dir = d && *d ? d : "render-out";
    std::filesystem::create_directories(dir);
    return dir;
}

// A w x h window without vsync. A display server that is still starting (or restarting) may
// refuse the first try, so it tries again a few times.
inline bool OpenWindow(frontend::Window& window, int w, int h, std::string& error, bool copyToWindow = true) {
    frontend::WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.copyToWindow = copyToWindow;
    bool opened = window.open(o, error);
    for (int attempt = 0; !opened && attempt < 5; ++attempt) {
        SDL_Delay(200);
        opened = window.open(o, error);
    }
    return opened;
}

// The end of a look check: the window closed, the engine shut down and the scenes forgotten.
inline void CloseAll(frontend::Window& window) {
    window.close();
    engine::Engine::Shutdown();
    engine::SceneManager::clearRegistry();
}

// Runs and draws `frames` frames, then returns the pixels and saves them as `name` in OutDir().
inline std::vector<unsigned char> Shoot(frontend::Window& window, const std::string& name, int frames = 3) {
    for (int i = 0; i < frames; ++i) {
        window.pumpEvents();
        engine::Engine::Frame(1.0f / 60.0f);
        window.draw();
    }
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    EXPECT_TRUE(window.readPixels(px, w, h));
    std::string error;
    EXPECT_TRUE(window.screenshot(OutDir() + "/" + name, error)) << error;
    return px;
}

}  // namespace render_check
