// The window through the front end, or a clear refusal in a build without one.
#include "app/WindowHost.h"

#ifdef CITYBUS_HAS_FRONTEND
#include "frontend/Window.h"
#endif

namespace app {

#ifdef CITYBUS_HAS_FRONTEND
// Forwards the window calls to the front end when the build has one; otherwise the second set of
// definitions refuses with a reason or does nothing. Here the `open` flag decides whether a call
// reaches the front end's window at all.
struct Window::Impl {
    frontend::Window window;
    bool open = false;
};
#else
// Empty but still defined, because make_unique in the constructor needs a complete type.
struct Window::Impl {};
#endif

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

#ifdef CITYBUS_HAS_FRONTEND
bool Window::Available() { return true; }
bool Window::ShowMessage(const std::string& title, const std::string& text, std::string& error) {
    return frontend::Window::ShowMessage(title, text, error);
}
bool Window::open(const WindowSettings& settings, std::string& error) {
    frontend::WindowOptions options;
    options.fontPath = settings.fontPath;
    options.width = settings.width;
    options.height = settings.height;
    // A failed open leaves the flag false, so later draws do nothing and screenshots report an
    // error.
    impl_->open = impl_->window.open(options, error);
    return impl_->open;
}
// Also false before a successful open and after close(), without asking the front end.
bool Window::pumpEvents() { return impl_->open && impl_->window.pumpEvents(); }
void Window::draw() {
    if (impl_->open) impl_->window.draw();
}
bool Window::screenshot(const std::string& png, std::string& error) {
    if (!impl_->open) {
        error = "the window is not open";
        return false;
    }
    return impl_->window.screenshot(png, error);
}
void Window::close() {
    if (impl_ && impl_->open) impl_->window.close();
    // Clearing the flag makes a second close harmless, such as the destructor's after an explicit
    // one.
    if (impl_) impl_->open = false;
}
#else
bool Window::Available() { return false; }
bool Window::ShowMessage(const std::string&, const std::string&, std::string& error) {
    error = "this build of citybus has no window";
    return false;
}
bool Window::open(const WindowSettings&, std::string& error) {
    error = "this build of citybus has no window; run it with --headless";
    return false;
}
// A loop that runs while this is true ends at its first check.
bool Window::pumpEvents() { return false; }
void Window::draw() {}
bool Window::screenshot(const std::string&, std::string& error) {
    error = "this build of citybus has no window";
    return false;
}
void Window::close() {}
#endif

}  // namespace app
