// Shows a software rasterizer's finished pictures in an X11 window by copying them there through
// shared memory. The driver's buffer swap sends and waits for everything queued, the next frame's
// views too, and so does reading back a picture it has drawn; so the last pass of a frame writes
// its picture into a buffer mapped for the processor to read, a fence tells when the rasterizer
// has filled it in, and the copy into the window waits for that alone. The next frame's views can
// then be sent before the last frame is shown, and the rasterizer does not idle between the two.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace frontend {

class WindowCopy {
public:
    WindowCopy();
    ~WindowCopy();
    WindowCopy(const WindowCopy&) = delete;
    WindowCopy& operator=(const WindowCopy&) = delete;

    // With the window's OpenGL context current. False, with the reason, where the window is not
    // an X11 window of 24-bit colour, the X server shares no memory with the program, or OpenGL
    // lacks storage buffers mapped for good (4.4).
    bool open(SDL_Window* window, std::string& why);
    void close();
    bool isOpen() const;

    // The storage buffer the next picture of w x h goes into: one 32-bit pixel each, blue, green,
    // red and an unused byte from the lowest address up, rows top to bottom. Shows a waiting
    // picture first: it is drawn over.
    GLuint picture(int w, int h);
    // The picture's last pass is queued: show() copies it into the window once it is filled in.
    void queued();
    // Waits for the queued picture, if any, and copies it into the window; false when it could
    // not be (the X server has no shared memory left for a window of a new size).
    bool show();
    // The picture last shown, as RGBA rows top to bottom; false if none was.
    bool read(std::vector<unsigned char>& rgba, int& w, int& h) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
