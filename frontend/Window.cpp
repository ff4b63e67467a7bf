// The window, its event handling and the frame it presents.
#include "frontend/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "frontend/AudioOut.h"
#include "frontend/EdgeSmoothing.h"
#include "frontend/GlCommon.h"
#include "frontend/KeyShortcuts.h"
#include "frontend/Png.h"
#include "frontend/SceneRenderer.h"
#include "frontend/TextEditing.h"
#include "frontend/TextRenderer.h"
#include "frontend/UiLayout.h"
#include "frontend/UiRenderer.h"
#include "frontend/WindowCopy.h"

namespace frontend {

namespace {

// Movement (reference units) after which a press turns into a drag and no longer clicks.
constexpr float kDragThreshold = 8.0f;
constexpr float kStickDeadZone = 0.15f;
// Mouse travel (window pixels) that counts as the player taking the mouse again: small enough
// for a deliberate move, large enough that a nudged desk does not bring the touch controls back.
constexpr int kPointerWakeDistance = 40;

void deliverClick(engine::GameObject* g) {
    std::vector<engine::Handle<engine::Component>> comps;
    for (auto& c : g->components()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c && c->isActiveAndEnabled()) c->OnPointerClick();
}

float stick(Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(v) < kStickDeadZone) return 0.0f;
    return (v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone);
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool videoInit = false, controllerInit = false;
    WindowOptions options;

    SceneRenderer scene;
    SceneSnapshots snapshots;
    UiRenderer ui;
    TextRenderer text;
    std::unique_ptr<AudioOut> audio;

    // The 3D views are drawn into `main`: multisampled on a GPU; on a software renderer into a
    // plain texture that the edge-smoothing pass then draws into the window, or into `resolved`
    // when the picture is to be read back. The interface is drawn last, sharp, on top of it;
    // screenshots read `resolved`. Where the window is copied to (`windowCopy`), the interface is
    // drawn into `overlay` instead, and one last pass smooths the views and lays it over them
    // into the copy's picture, which screenshots then read.
    enum class Smoothing { None, Multisample, ScreenPass };
    GLuint mainFbo = 0, mainColor = 0, mainColorTex = 0, mainDepth = 0;
    GLuint resolvedFbo = 0, resolvedColor = 0, resolvedDepth = 0;
    GLuint overlayFbo = 0, overlayColor = 0;
    bool overlayDrawn = false;  // `overlay` holds the interface of the frame waiting to be finished
    int fbWidth = 0, fbHeight = 0, fbSamples = -1;
    Smoothing smoothing = Smoothing::None;
    bool softwareRenderer = false;
    EdgeSmoothing edges;
    bool frameDrawn = false;
    // On a software rasterizer a frame's 3D views are sent at the end of draw() and the frame is
    // finished (edge smoothing, interface, present) in the next draw(), once that frame's render
    // targets and shadow map are sent: the rasterizer's threads fill in the views meanwhile,
    // instead of the program waiting for them, as a graphics card runs a frame behind the program.
    // A screenshot finishes the frame first. On a graphics card each frame is finished at once.
    bool framePending = false;
    bool pictureKept = false;  // `resolved` holds the picture last shown
    WindowCopy windowCopy;     // open on a software rasterizer that can copy into its X11 window
    int drawCalls = 0;
    long triangles = 0;

    engine::Handle<engine::GameObject> pressed;
    glm::vec2 pressAt{0}, lastPointer{0};
    engine::UiRect pressedRect;  // where the pressed slider lies
    bool dragging = false;
    engine::Handle<engine::InputField> focused;
    std::vector<SDL_GameController*> controllers;
    std::vector<std::string> heldKeys;
    int pointerTravel = 0;  // mouse travel since the keys last drove

    void drawableSize(int& w, int& h) const {
        SDL_GL_GetDrawableSize(window, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    glm::vec2 toReference(int wx, int wy) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        drawableSize(dw, dh);
        const glm::vec2 px{static_cast<float>(wx) * dw / std::max(ww, 1),
                           static_cast<float>(wy) * dh / std::max(wh, 1)};
        return UiScale::forWindow(dw, dh).toReference(px);
    }

    void freeFramebuffers() {
        GLuint fbos[] = {mainFbo, resolvedFbo, overlayFbo};
        glDeleteFramebuffers(3, fbos);
        GLuint rbs[] = {mainColor, mainDepth, resolvedDepth};
        glDeleteRenderbuffers(3, rbs);
        GLuint texs[] = {resolvedColor, mainColorTex, overlayColor};
        glDeleteTextures(3, texs);
        mainFbo = mainColor = mainColorTex = mainDepth = resolvedFbo = resolvedColor = resolvedDepth = 0;
        overlayFbo = overlayColor = 0;
        overlayDrawn = false;
        fbWidth = fbHeight = 0;
        fbSamples = -1;
    }

    static GLuint colorTexture(int w, int h) {
        GLuint t = 0;
        glGenTextures(1, &t);
        defineColorTexture(t, w, h);
        return t;
    }
    static GLuint depthBuffer(int w, int h, int samples) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        return rb;
    }

    void ensureFramebuffers(int w, int h, int samples) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
        if (samples == 1) samples = 2;
        if (w == fbWidth && h == fbHeight && samples == fbSamples) return;
        finishFrame(engine::SceneManager::LoadedScenes());  // a waiting frame is shown as it was drawn
        showCopied();
        freeFramebuffers();
        smoothing = samples == 0 ? Smoothing::None : softwareRenderer ? Smoothing::ScreenPass : Smoothing::Multisample;
        resolvedColor = colorTexture(w, h);
        resolvedDepth = depthBuffer(w, h, 0);
        glGenFramebuffers(1, &resolvedFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolvedFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolvedColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolvedDepth);
        if (smoothing != Smoothing::None) {
            glGenFramebuffers(1, &mainFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, mainFbo);
            if (smoothing == Smoothing::Multisample) {
                glGenRenderbuffers(1, &mainColor);
                glBindRenderbuffer(GL_RENDERBUFFER, mainColor);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mainColor);
                mainDepth = depthBuffer(w, h, samples);
            } else {
                mainColorTex = colorTexture(w, h);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mainColorTex, 0);
                mainDepth = depthBuffer(w, h, 0);
            }
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mainDepth);
        }
        if (windowCopy.isOpen()) {
            overlayColor = colorTexture(w, h);
            glGenFramebuffers(1, &overlayFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, overlayFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, overlayColor, 0);
        }
        fbWidth = w;
        fbHeight = h;
        fbSamples = samples;
        frameDrawn = false;
    }

    // The waiting frame's smoothing and interface, shown in the window. Into `resolved` when the
    // picture is to be read back (`keep`) or there is no smoothing pass; otherwise the smoothing
    // pass draws straight into the window, saving a full-screen copy.
    void finishFrame(const std::vector<engine::Scene*>& scenes, bool keep = false) {
        if (!framePending) return;
        framePending = false;
        if (windowCopy.isOpen()) {
            if (const GLuint picture = windowCopy.picture(fbWidth, fbHeight))
                return finishCopiedFrame(scenes, picture, keep);
            stopCopying("no picture buffer");
        }
        const int w = fbWidth, h = fbHeight;
        const GLuint into = smoothing == Smoothing::ScreenPass && !keep ? 0 : resolvedFbo;
        if (smoothing == Smoothing::Multisample) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, mainFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else if (smoothing == Smoothing::ScreenPass) {
            glBindFramebuffer(GL_FRAMEBUFFER, into);
            edges.apply(mainColorTex, w, h);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        ui.draw(collectUi(scenes), w, h, text, scene.textures,
                [this](const std::string& name) { return scene.targetTexture(name); });
        if (into == resolvedFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(window);
        text.endFrame();
        frameDrawn = true;
        pictureKept = into == resolvedFbo;
    }

    // The same for the window copy. The frame's interface is in `overlay` (drawn as its views were
    // sent, see drawOverlay; a screenshot draws it anew, as the interface stands now), and the
    // render targets' and shadow map's copies are made: each waits for the rasterizer to fill in
    // all that is queued, the last views among it, as the smoothing would. The last pass then
    // reads nothing the rasterizer has still to fill in and is only queued: the next frame's
    // interface and views are sent behind it, and the picture is copied into the window once it
    // is filled in.
    void finishCopiedFrame(const std::vector<engine::Scene*>& scenes, GLuint picture, bool keep) {
        const int w = fbWidth, h = fbHeight;
        if (!overlayDrawn || keep) drawOverlay(scenes);
        scene.copyForReading();
        const bool smoothed = smoothing == Smoothing::ScreenPass;
        edges.composite(smoothed ? mainColorTex : resolvedColor, smoothed, overlayColor, picture, w, h);
        windowCopy.queued();
        overlayDrawn = false;
        frameDrawn = true;
        pictureKept = false;  // the picture is the window copy's, not in `resolved`
    }

    // The interface of the frame about to be sent, into `overlay`, for the last pass that
    // finishes the frame. Sent just before the frame's views, it is filled in while the program
    // sends them, behind the last frame's last pass (which has read the overlay before); queued
    // after the copies, it is not what they wait for.
    void drawOverlay(const std::vector<engine::Scene*>& scenes) {
        glBindFramebuffer(GL_FRAMEBUFFER, overlayFbo);
        glViewport(0, 0, fbWidth, fbHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ui.draw(collectUi(scenes), fbWidth, fbHeight, text, scene.textures,
                [this](const std::string& name) { return scene.targetTexture(name); });
        text.endFrame();
        overlayDrawn = true;
    }

    // The copied frame waiting for the rasterizer, into the window. Where it cannot be, the
    // driver's swap shows the frames from the next one on.
    void showCopied() {
        if (!windowCopy.show()) stopCopying("the copy into the window failed");
    }
    void stopCopying(const std::string& why) {
        engine::Log::Line("window: frames are shown by the driver's swap from now on: " + why);
        windowCopy.close();
    }

    engine::InputField* focusedField() const { return focused.get(); }

    // The interface uses the room of a window shaped unlike the reference screen.
    void followWindowShape() const {
        int w, h;
        drawableSize(w, h);
        setScreenSpread(UiScale::forWindow(w, h).spread());
    }

    void endEditing() {
        if (engine::InputField* f = focused.get()) {
            f->focused = false;
            f->composition.clear();
            f->onEndEdit.Invoke(f->text);
        }
        focused = nullptr;
    }

    // Follows the engine's focus flag (set by a click, or by the game) and turns the platform's
    // text input on only while a field takes it, so the IME stays out of the way when driving.
    void syncFocus(const std::vector<UiNode>& nodes) {
        // The field already taking text keeps it while it stays focused; otherwise the first focused one.
        engine::InputField* now = nullptr;
        for (auto& n : nodes)
            if (auto* f = n.object->GetComponent<engine::InputField>(); f && f->focused && f->isActiveAndEnabled())
                if (!now || f == focused.get()) now = f;
        if (now != focused.get()) {
            focused = now;
            if (now) {
                for (const std::string& k : heldKeys) engine::Input::SetKey(k, false);
                heldKeys.clear();
                for (auto& n : nodes)
                    if (n.object == now->gameObject()) {
                        int dw, dh;
                        drawableSize(dw, dh);
                        const UiScale s = UiScale::forWindow(dw, dh);
                        const glm::vec2 p = s.toPixels({n.rect.x, n.rect.y});
                        SDL_Rect r{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(n.rect.w * s.scale),
                                   static_cast<int>(n.rect.h * s.scale)};
                        SDL_SetTextInputRect(&r);
                    }
                SDL_StartTextInput();
            } else {
                SDL_StopTextInput();
            }
        }
    }

    void pointerDown(glm::vec2 p) {
        const auto nodes = collectUi(engine::SceneManager::LoadedScenes());
        const UiHit hit = hitTest(nodes, p);
        if (hit.dropdown) {
            auto* dd = hit.dropdown->GetComponent<engine::Dropdown>();
            engine::EventSystem::SetSelectedGameObject(hit.dropdown);
            if (hit.dropdownOption >= 0 && dd->IsInteractable()) dd->SetValue(hit.dropdownOption);
            dd->expanded = false;
            return;
        }
        if (engine::InputField* f = focused.get(); f && (!hit.receiver || hit.receiver != f->gameObject()))
            endEditing();
        if (!hit.receiver) return;
        if (auto* s = hit.receiver->GetComponent<engine::Selectable>(); s && !s->IsInteractable()) return;
        engine::EventSystem::PointerDown(hit.receiver);
        pressed = hit.receiver;
        pressAt = lastPointer = p;
        dragging = false;
        pressedRect = {};
        if (auto* slider = hit.receiver->GetComponent<engine::Slider>())
            for (auto& n : nodes)
                if (n.object == hit.receiver) {
                    pressedRect = n.rect;
                    slider->SetValue(sliderValueAt(n.rect, p, slider->minValue, slider->maxValue));
                }
    }

    void pointerMove(glm::vec2 p) {
        engine::GameObject* g = pressed.get();
        if (!g) return;
        const glm::vec2 delta = p - lastPointer;
        lastPointer = p;
        if (glm::length(p - pressAt) > kDragThreshold) dragging = true;
        if (delta != glm::vec2(0.0f)) engine::EventSystem::Drag(g, delta);
        // A slider that runs up follows the pointer's height; the engine's drag reads sideways only.
        if (auto* slider = g->GetComponent<engine::Slider>();
            slider && sliderRunsUp(pressedRect) && slider->IsInteractable())
            slider->SetValue(sliderValueAt(pressedRect, p, slider->minValue, slider->maxValue));
    }

    void pointerUp(glm::vec2 p) {
        engine::GameObject* g = pressed.get();
        pressed = nullptr;
        if (!g) return;
        engine::EventSystem::PointerUp(g);
        if (dragging || !g->activeInHierarchy()) return;
        const UiHit hit = hitTest(collectUi(engine::SceneManager::LoadedScenes()), p);
        if (hit.receiver != g) return;
        engine::EventSystem::SetSelectedGameObject(g);
        deliverClick(g);
    }

    void wheel(glm::vec2 p, float amount) {
        const UiHit hit = hitTest(collectUi(engine::SceneManager::LoadedScenes()), p);
        for (engine::GameObject* g = hit.hit; g; g = g->parent())
            if (auto* sb = g->GetComponent<engine::Scrollbar>(); sb && sb->IsInteractable()) {
                sb->SetValue(sb->value + (sb->vertical ? amount : -amount) * 0.1f);
                return;
            }
    }

    void key(const SDL_KeyboardEvent& e, bool down) {
        const SDL_Keycode k = e.keysym.sym;
        if (down && k == SDLK_F11 && !e.repeat) {
            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (engine::InputField* f = focused.get(); f && down) {
            if (k == SDLK_BACKSPACE && f->composition.empty()) {
                f->SetText(utf8DropLast(f->text));
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) {
                endEditing();
                SDL_StopTextInput();
            } else if (k == SDLK_v && (e.keysym.mod & KMOD_CTRL)) {
                if (char* clip = SDL_GetClipboardText()) {
                    f->SetText(appendTyped(f->text, clip, f->characterLimit));
                    SDL_free(clip);
                }
            }
            return;  // while typing a name the keys do not drive the bus
        }
        if (e.repeat) return;
        const std::string name = keyName(k);
        if (name.empty()) return;
        engine::Input::SetKey(name, down);
        if (down) {
            if (std::find(heldKeys.begin(), heldKeys.end(), name) == heldKeys.end()) heldKeys.push_back(name);
        } else {
            heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), name), heldKeys.end());
        }
    }

    // A key that went down since the last frame clicks its button once, as the mouse would. The
    // console's `key` commands arrive the same way, so scripts can play with the keys too.
    std::vector<std::string> shortcutsFired;
    void runShortcuts(const std::vector<UiNode>& nodes) {
        for (const KeyShortcut& s : keyShortcuts()) {
            const bool down = engine::Input::GetKeyDown(s.key);
            auto fired = std::find(shortcutsFired.begin(), shortcutsFired.end(), s.key);
            if (!down) {
                if (fired != shortcutsFired.end()) shortcutsFired.erase(fired);
                continue;
            }
            if (fired != shortcutsFired.end()) continue;
            shortcutsFired.emplace_back(s.key);
            if (engine::GameObject* g = shortcutTarget(nodes, s)) {
                engine::EventSystem::SetSelectedGameObject(g);
                deliverClick(g);
                return;  // the click may have changed the screen: one shortcut a frame
            }
        }
    }

    void releaseAllKeys() {
        for (const std::string& k : heldKeys) engine::Input::SetKey(k, false);
        heldKeys.clear();
    }

    void openControllers() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) addController(i);
    }
    void addController(int index) {
        if (!SDL_IsGameController(index)) return;
        SDL_GameController* c = SDL_GameControllerOpen(index);
        if (!c) return;
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            controllers.push_back(c);
            const char* name = SDL_GameControllerName(c);
            engine::Log::Line(std::string("window: game controller ") + (name ? name : "?"));
        }
    }
    void removeController(SDL_JoystickID id) {
        for (auto it = controllers.begin(); it != controllers.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
                SDL_GameControllerClose(*it);
                controllers.erase(it);
                for (const char* a : {"steer", "throttle", "brake"}) engine::Input::SetAxis(a, 0.0f);
                return;
            }
    }

    // A sign's words: white letters filling a dark board four times as wide as high (the
    // material's colour tints them, an amber sign's letters come out amber).
    Pixels paintWords(const std::string& words) {
        Pixels p{512, 128, {}};
        p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = 22, p.rgba[i + 3] = 255;
        if (!text.ready() || words.empty()) return p;
        Pixels l = text.pixels(words, 84);
        if (l.width > p.width - 24 && l.width > 0) l = text.pixels(words, std::max(12, 84 * (p.width - 24) / l.width));
        const int ox = (p.width - l.width) / 2, oy = (p.height - l.height) / 2;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                const int px = p.width - 1 - (ox + x), py = oy + y;  // a box's front face runs u right to left
                if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
                const float a = l.rgba[(static_cast<size_t>(y) * l.width + x) * 4 + 3] / 255.0f;
                uint8_t* d = &p.rgba[(static_cast<size_t>(py) * p.width + px) * 4];
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] * (1 - a) + 255 * a);
            }
        return p;
    }

    void paintLabel(Pixels& p, const std::string& label) {
        if (!text.ready()) return;
        const Pixels l = text.pixels(label, std::max(8, p.height * 2 / 5));
        if (l.width == 0) return;
        const int ox = (p.width - l.width) / 2, oy = (p.height - l.height) / 2;
        auto blend = [&](int x, int y, float a, float v) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height || a <= 0) return;
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] * (1 - a) + v * 255 * a);
            d[3] = static_cast<uint8_t>(std::max<float>(d[3], a * 255));
        };
        for (int pass = 0; pass < 2; ++pass)  // a dark shadow first, then the white label
            for (int y = 0; y < l.height; ++y)
                for (int x = 0; x < l.width; ++x) {
                    const float a = l.rgba[(static_cast<size_t>(y) * l.width + x) * 4 + 3] / 255.0f;
                    if (pass == 0)
                        blend(ox + x + 1, oy + y + 1, a * 0.6f, 0.0f);
                    else
                        blend(ox + x, oy + y, a, 1.0f);
                }
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

bool Window::ShowMessage(const std::string& title, const std::string& text, std::string& error) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0) return true;
    error = SDL_GetError();
    return false;
}
Window::~Window() { close(); }

bool Window::open(const WindowOptions& options, std::string& error) {
    close();
    Impl& m = *impl_;
    m.options = options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    m.videoInit = true;
    m.controllerInit = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = std::clamp(options.width, 64, 16384), h = std::clamp(options.height, 64, 16384);
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    m.gl = SDL_GL_CreateContext(m.window);
    if (!m.gl) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        close();
        return false;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rendererName = renderer ? renderer : "";
    m.softwareRenderer = rendererName.find("llvmpipe") != std::string::npos ||
                         rendererName.find("softpipe") != std::string::npos ||
                         rendererName.find("Software") != std::string::npos;
    m.scene.setSoftwareRasterizer(m.softwareRenderer);
    if (!m.scene.init(error) || !m.ui.init(error) || !m.edges.init(error)) {
        error = "renderer: " + error;
        close();
        return false;
    }
    if (std::string why = "the last pass needs OpenGL 4.3";
        m.softwareRenderer && options.copyToWindow && !(m.edges.canComposite() && m.windowCopy.open(m.window, why)))
        engine::Log::Line("window: frames are shown by the driver's swap: " + why);
    std::string note;
    if (!m.text.open(options.fontPath, note))
        engine::Log::Line("window: texts are not drawn: " + note);
    else if (!note.empty())
        engine::Log::Line("window: " + note);
    m.scene.textures.labelPainter = [this](Pixels& p, const std::string& label) { impl_->paintLabel(p, label); };
    m.scene.textures.textPainter = [this](const std::string& words) { return impl_->paintWords(words); };
    if (options.audio) {
        m.audio = std::make_unique<AudioOut>();
        std::string why;
        if (!m.audio->open(why)) {
            engine::Log::Line("window: playing without sound: " + why);
            m.audio.reset();
        }
    }
    SDL_StopTextInput();
    if (m.controllerInit) m.openControllers();
    return true;
}

void Window::close() {
    Impl& m = *impl_;
    setScreenSpread(glm::vec2(0.0f));
    m.releaseAllKeys();
    if (m.audio) m.audio->close();
    m.audio.reset();
    if (m.gl) {
        SDL_GL_MakeCurrent(m.window, m.gl);
        m.windowCopy.close();
        m.freeFramebuffers();
        m.text.close();
        m.ui.shutdown();
        m.edges.shutdown();
        m.scene.shutdown();
        SDL_GL_DeleteContext(m.gl);
        m.gl = nullptr;
    }
    for (auto* c : m.controllers) SDL_GameControllerClose(c);
    m.controllers.clear();
    if (m.window) SDL_DestroyWindow(m.window);
    m.window = nullptr;
    if (m.controllerInit) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m.controllerInit = m.videoInit = false;
    m.frameDrawn = m.framePending = false;
    m.pressed = nullptr;
    m.focused = nullptr;
}

bool Window::isOpen() const { return impl_->window != nullptr; }

bool Window::pumpEvents() {
    Impl& m = *impl_;
    if (!m.window) return false;
    m.followWindowShape();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.releaseAllKeys();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_KEYDOWN:
                m.key(e.key, true);
                break;
            case SDL_KEYUP:
                m.key(e.key, false);
                break;
            case SDL_TEXTINPUT:
                if (engine::InputField* f = m.focusedField(); f && f->IsInteractable()) {
                    f->composition.clear();
                    f->SetText(appendTyped(f->text, e.text.text, f->characterLimit));
                }
                break;
            case SDL_TEXTEDITING:
                if (engine::InputField* f = m.focusedField()) f->composition = utf8Sanitize(e.edit.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                engine::Input::NotePointer();
                if (e.button.button == SDL_BUTTON_LEFT) m.pointerDown(m.toReference(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (engine::Input::LastDevice() == engine::InputDevice::Pointer) {
                    m.pointerTravel = 0;
                } else if ((m.pointerTravel += std::abs(e.motion.xrel) + std::abs(e.motion.yrel)) >
                           kPointerWakeDistance) {
                    engine::Input::NotePointer();
                }
                if (m.pressed) m.pointerMove(m.toReference(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) m.pointerUp(m.toReference(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                engine::Input::NotePointer();
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                m.wheel(m.toReference(x, y), e.wheel.preciseY);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                m.addController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                m.removeController(e.cdevice.which);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const float v = stick(e.caxis.value);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) engine::Input::SetAxis("steer", v);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    engine::Input::SetAxis("throttle", std::max(0.0f, v));
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) engine::Input::SetAxis("brake", std::max(0.0f, v));
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                engine::Input::SetKey("joystick button " + std::to_string(e.cbutton.button), down);
                if (const char* k = controllerButtonKey(e.cbutton.button)) engine::Input::SetKey(k, down);
                break;
            }
            default:
                break;
        }
    }
    const auto nodes = collectUi(engine::SceneManager::LoadedScenes());
    m.syncFocus(nodes);
    if (!m.focused) m.runShortcuts(nodes);
    return open;
}

void Window::draw() {
    Impl& m = *impl_;
    if (!m.window || !m.gl) return;
    SDL_GL_MakeCurrent(m.window, m.gl);
    const auto scenes = engine::SceneManager::LoadedScenes();
    if (m.audio) m.audio->update(scenes);

    int w, h;
    m.drawableSize(w, h);
    m.followWindowShape();
    // The bare pass has no edge smoothing either: nothing after the scene but the interface.
    m.ensureFramebuffers(w, h, m.scene.bare() ? 0 : engine::QualitySettings::antiAliasing);
    // Anisotropic filtering by quality; a software renderer pays too much for it and goes without.
    const int level = engine::QualitySettings::level;
    m.scene.textures.setAnisotropy(m.softwareRenderer || level <= 0 ? 1.0f : level == 1 ? 4.0f : 16.0f);

    const SceneSnapshot& snap = m.snapshots.take(scenes);
    m.scene.renderTargets(snap, h);
    m.scene.renderShadows(snap);
    m.scene.planScreen(snap, w, h);
    // The last frame's picture is finished now, as the rasterizer fills in its views and this
    // frame's shadows.
    m.finishFrame(scenes);
    m.scene.copyForReading();
    if (m.windowCopy.isOpen() && m.overlayFbo) m.drawOverlay(scenes);
    const GLuint target = m.mainFbo ? m.mainFbo : m.resolvedFbo;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.12f, 0.14f, 0.18f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.scene.renderScreen(snap, target, w, h);
    m.drawCalls = m.scene.drawCalls();
    m.triangles = m.scene.triangles();
    m.framePending = true;
    if (!m.softwareRenderer)
        m.finishFrame(scenes);
    else
        glFlush();   // the rasterizer starts on the views now, not when the next frame first changes target
    m.showCopied();  // the last frame, filled in as these views were sent
}

bool Window::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
    Impl& m = *impl_;
    if (!m.gl) return false;
    SDL_GL_MakeCurrent(m.window, m.gl);
    m.finishFrame(engine::SceneManager::LoadedScenes(), true);
    if (m.windowCopy.isOpen()) {
        m.showCopied();
        if (m.windowCopy.isOpen()) return m.windowCopy.read(rgba, width, height);
        return false;
    }
    if (!m.frameDrawn || !m.pictureKept) return false;
    width = m.fbWidth;
    height = m.fbHeight;
    std::vector<unsigned char> flipped(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolvedFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(flipped.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&flipped[static_cast<size_t>(height - 1 - y) * stride], stride,
                    &rgba[static_cast<size_t>(y) * stride]);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window shows no transparency
    return true;
}

bool Window::screenshot(const std::string& pngPath, std::string& error) {
    if (!impl_->gl) {
        error = "the window is not open";
        return false;
    }
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        error = "no frame has been drawn yet";
        return false;
    }
    if (!writePng(pngPath, w, h, rgba, error)) return false;
    // Beside the picture, where its texts lie (x, y, width, height in pixels, then the text), so a
    // check can tell whether any two overlap. Not being able to write it costs the picture nothing.
    if (FILE* f = std::fopen((pngPath + ".texts.tsv").c_str(), "w")) {
        for (const UiRenderer::DrawnText& t : impl_->ui.lastTexts()) {
            std::string oneLine = t.text;
            std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
            std::replace(oneLine.begin(), oneLine.end(), '\t', ' ');
            std::fprintf(f, "%.0f\t%.0f\t%.0f\t%.0f\t%s\n", t.x, t.y, t.w, t.h, oneLine.c_str());
        }
        std::fclose(f);
    }
    // And where its controls lie, so a check can tell what they cover.
    if (FILE* f = std::fopen((pngPath + ".controls.tsv").c_str(), "w")) {
        for (const UiRenderer::DrawnControl& c : impl_->ui.lastControls())
            std::fprintf(f, "%.0f\t%.0f\t%.0f\t%.0f\t%s\n", c.x, c.y, c.w, c.h, c.name.c_str());
        std::fclose(f);
    }
    return true;
}

int Window::pixelWidth() const {
    int w = 0, h = 0;
    if (impl_->window) impl_->drawableSize(w, h);
    return w;
}
int Window::pixelHeight() const {
    int w = 0, h = 0;
    if (impl_->window) impl_->drawableSize(w, h);
    return h;
}
void Window::setFullscreen(bool on) {
    if (impl_->window) SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
bool Window::fullscreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}
const AudioOut* Window::audio() const { return impl_->audio.get(); }
bool Window::copiesToWindow() const { return impl_->windowCopy.isOpen(); }
void Window::finish() {
    if (impl_->gl) glFinish();
}
int Window::lastDrawCalls() const { return impl_->drawCalls; }
long Window::lastTriangles() const { return impl_->triangles; }
void Window::setBarePass(bool on) { impl_->scene.setBare(on); }
size_t Window::cachedTexts() const { return impl_->text.cachedCount(); }
size_t Window::uploadedMeshes() const { return impl_->scene.uploadedMeshes(); }

}  // namespace frontend
