// The window copy through X11 shared memory (MIT-SHM).
#include "frontend/WindowCopy.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(CITYBUS_NO_WINDOW_COPY)
// Set only when SDL was built with its X11 driver and CITYBUS_NO_WINDOW_COPY is not defined; it
// picks between the two sets of WindowCopy methods below.
#define CITYBUS_WINDOW_COPY 1
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace frontend {

#ifdef CITYBUS_WINDOW_COPY

namespace {
// Xlib's error handler is a plain function for the whole process, so it reports to makeImage
// through this global.
bool attachFailed = false;
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}
}  // namespace

// A picture goes from the mapped GL buffer to the shared image and then to the window. The buffer
// and the image are sized separately; show() brings the image to the buffer's size.
struct WindowCopy::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    // The server's attachment is tied to this record, so it must stay filled in until XShmDetach.
    XShmSegmentInfo shm{};
    bool sent = false;  // the server may still be reading the image
    // Set once the current image holds a whole frame; read() refuses a newly made image until
    // then.
    bool shown = false;

    GLuint buffer = 0;
    // Stays mapped for the buffer's whole life, so a frame costs no map or unmap.
    const unsigned char* mapped = nullptr;
    int width = 0, height = 0;  // of the buffer's picture
    GLsync done = nullptr;      // the queued picture is filled in

    void freeImage() {
        if (!image) return;
        // Lets the server finish the requests that use the image before its memory goes away.
        XSync(display, False);
        XShmDetach(display, &shm);
        XDestroyImage(image);  // the image's data is the shared segment: not freed by Xlib
        image = nullptr;
        shmdt(shm.shmaddr);
        shm = {};
        sent = shown = false;
    }

    // Replaces the shared image. On failure the old one is already gone and image stays null, so a
    // later show() tries again.
    bool makeImage(int w, int h) {
        freeImage();
        XImage* img = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                                      static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (!img) return false;
        // With the colour masks checked in open(), this fixes the bytes of a pixel in memory as
        // blue, green, red, unused, which read() relies on.
        if (img->bits_per_pixel != 32 || img->byte_order != LSBFirst) {
            XDestroyImage(img);
            return false;
        }
        // Readable and writable by this user only; removed as soon as both sides are attached.
        shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * img->height, IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            XDestroyImage(img);
            return false;
        }
        void* at = shmat(shm.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(shm.shmid, IPC_RMID, nullptr);
            XDestroyImage(img);
            return false;
        }
        shm.shmaddr = img->data = static_cast<char*>(at);
        shm.readOnly = False;
        // Errors of earlier requests arrive here and go to the previous handler, not into
        // attachFailed.
        XSync(display, False);
        attachFailed = false;
        auto* before = XSetErrorHandler(noteAttachError);
        XShmAttach(display, &shm);
        // XShmAttach only queues a request; this waits for the server's answer while our handler
        // is still installed.
        XSync(display, False);
        XSetErrorHandler(before);
        // The segment lives on until its last user detaches, so nothing is left behind if the
        // program dies.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (attachFailed) {  // a server on another machine shares no memory
            shmdt(shm.shmaddr);
            img->data = nullptr;
            XDestroyImage(img);
            shm = {};
            return false;
        }
        image = img;
        return true;
    }

    // Makes GL calls whenever a buffer or fence exists, so the context must be current.
    void freeBuffer() {
        if (done) glDeleteSync(done);
        done = nullptr;
        if (buffer) {
            glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
            glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
            glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
            glDeleteBuffers(1, &buffer);
        }
        buffer = 0;
        mapped = nullptr;
        width = height = 0;
    }

    bool makeBuffer(int w, int h) {
        freeBuffer();
        // Four bytes a pixel: 1280 x 720 needs 3,686,400. The cast comes first so that the product
        // is not computed in int.
        const auto bytes = static_cast<GLsizeiptr>(w) * h * 4;
        const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
        // This storage cannot be resized, hence a new buffer for each new size. Persistent lets GL
        // write while it is mapped; coherent makes those writes visible without a remap.
        glBufferStorage(GL_SHADER_STORAGE_BUFFER, bytes, nullptr, flags);
        mapped = static_cast<const unsigned char*>(glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, bytes, flags));
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        if (!mapped) {
            freeBuffer();
            return false;
        }
        width = w;
        height = h;
        return true;
    }
};

WindowCopy::WindowCopy() : impl_(std::make_unique<Impl>()) {}
WindowCopy::~WindowCopy() { close(); }

bool WindowCopy::open(SDL_Window* window, std::string& why) {
    close();
    // epoxy gives the version as major times ten plus minor, 44 for 4.4, and needs a current
    // context.
    if (epoxy_gl_version() < 44) {
        why = "OpenGL 4.4 is needed to map a picture for good";
        return false;
    }
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        why = "not an X11 window";
        return false;
    }
    Impl& m = *impl_;
    Display* display = info.info.x11.display;
    if (!XShmQueryExtension(display)) {
        why = "the X server shares no memory";
        return false;
    }
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attrs) || attrs.depth != 24 || !attrs.visual ||
        attrs.visual->red_mask != 0xff0000 || attrs.visual->green_mask != 0xff00 || attrs.visual->blue_mask != 0xff) {
        why = "the window's colours are not 8-bit red, green, blue";
        return false;
    }
    m.display = display;
    m.window = info.info.x11.window;
    m.visual = attrs.visual;
    m.depth = attrs.depth;
    // Made now, at the window's size, to find out early whether sharing works at all.
    if (!m.makeImage(std::max(attrs.width, 1), std::max(attrs.height, 1))) {
        why = "the X server shares no memory with this program, or its pixels are not 32-bit";
        // A null display is what marks the copy as closed.
        m.display = nullptr;
        return false;
    }
    m.gc = XCreateGC(m.display, m.window, 0, nullptr);
    return true;
}

void WindowCopy::close() {
    Impl& m = *impl_;
    if (!m.display) return;
    m.freeBuffer();
    m.freeImage();
    if (m.gc) XFreeGC(m.display, m.gc);
    m.gc = nullptr;
    m.display = nullptr;
}

bool WindowCopy::isOpen() const { return impl_->display != nullptr; }

// Gives the buffer to draw the next w x h picture into, or 0 if there is none. The caller fills
// it, then calls queued().
GLuint WindowCopy::picture(int w, int h) {
    Impl& m = *impl_;
    if (!m.display) return 0;
    // The previous picture must reach the window before its buffer is overwritten or, on a new
    // size, deleted.
    show();
    if ((m.width != w || m.height != h) && !m.makeBuffer(w, h)) return 0;
    return m.buffer;
}

void WindowCopy::queued() {
    Impl& m = *impl_;
    if (!m.display || !m.buffer) return;
    // No memory barrier: a software rasterizer's shaders write the mapped memory itself, seen
    // once the fence is passed, and its barrier would wait for all that is queued.
    if (m.done) glDeleteSync(m.done);
    m.done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // show() waits without flushing, so the fence has to be sent off here or the wait might never
    // end.
    glFlush();
}

bool WindowCopy::show() {
    Impl& m = *impl_;
    if (!m.done) return true;
    // Each wait lasts at most 1,000,000,000 ns, one second, and is repeated until the fence passes
    // or the wait fails.
    GLenum state = GL_TIMEOUT_EXPIRED;
    while (state == GL_TIMEOUT_EXPIRED) state = glClientWaitSync(m.done, 0, 1000000000);
    glDeleteSync(m.done);
    m.done = nullptr;
    if (state == GL_WAIT_FAILED) return false;
    if (!m.image || m.image->width != m.width || m.image->height != m.height) {
        if (!m.makeImage(m.width, m.height)) return false;
    } else if (m.sent) {
        XSync(m.display, False);  // the last copy is read by now; this only makes sure
    }
    // Rows are copied one at a time because the image's rows may be padded: 1280 pixels take 5120
    // bytes, while bytes_per_line can be larger.
    const size_t row = static_cast<size_t>(m.width) * 4;
    for (int y = 0; y < m.height; ++y)
        std::memcpy(m.image->data + static_cast<size_t>(y) * m.image->bytes_per_line, m.mapped + y * row, row);
    // The final False asks for no completion event, which is why the next show() syncs before
    // writing to the image again.
    XShmPutImage(m.display, m.window, m.gc, m.image, 0, 0, 0, 0, static_cast<unsigned>(m.width),
                 static_cast<unsigned>(m.height), False);
    XFlush(m.display);
    m.sent = m.shown = true;
    return true;
}

// Reads the program's own side of the shared image, not the screen. A picture still queued is not
// included until show() has run.
bool WindowCopy::read(std::vector<unsigned char>& rgba, int& w, int& h) const {
    const Impl& m = *impl_;
    if (!m.image || !m.shown) return false;
    w = m.image->width;
    h = m.image->height;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* from =
            reinterpret_cast<const unsigned char*>(m.image->data) + static_cast<size_t>(y) * m.image->bytes_per_line;
        unsigned char* to = &rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x, from += 4, to += 4) {
            // Swaps blue and red and makes the pixel opaque: bytes 99 66 33 00 (hex) become 33 66
            // 99 ff.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
    return true;
}

#else  // no X11 shared memory on this platform: the driver's buffer swap shows every frame

struct WindowCopy::Impl {};
WindowCopy::WindowCopy() : impl_(std::make_unique<Impl>()) {}
WindowCopy::~WindowCopy() = default;
// Always refuses, so isOpen() stays false and the remaining methods answer as a closed copy does.
bool WindowCopy::open(SDL_Window*, std::string& why) {
    why = "built without X11 shared memory";
    return false;
}
void WindowCopy::close() {}
bool WindowCopy::isOpen() const { return false; }
GLuint WindowCopy::picture(int, int) { return 0; }
void WindowCopy::queued() {}
bool WindowCopy::show() { return true; }
bool WindowCopy::read(std::vector<unsigned char>&, int&, int&) const { return false; }

#endif

}  // namespace frontend
