// Key and axis state.
#include "engine/Input.h"

#include <map>
#include <set>

#include "engine/Engine.h"

namespace engine {

namespace {
// The held set lasts from a press to its release, while down and up keep the edges since the last
// EndFrame. The std::less<> comparators let a string_view be looked up without building a string.
struct State {
    std::set<std::string, std::less<>> held, down, up;
    std::map<std::string, float, std::less<>> axes;
    InputDevice last = InputDevice::None;
};
bool desktop = false;
State& state() {
    static State s;
    return s;
}
}  // namespace

void Input::SetKey(std::string_view name, bool isDown) {
    auto& s = state();
    // A repeated press of a held key adds no second down edge, and releasing a key that is not
    // held does nothing. A press and release within one frame leaves the name in both down and up.
    const bool was = s.held.count(name) > 0;
    if (isDown && !was) {
        s.held.emplace(name);
        s.down.emplace(name);
        s.last = InputDevice::Keys;
    } else if (!isDown && was) {
        s.held.erase(s.held.find(name));
        s.up.emplace(name);
    }
}
bool Input::GetKey(std::string_view n) { return state().held.count(n) > 0; }
bool Input::GetKeyDown(std::string_view n) { return state().down.count(n) > 0; }
bool Input::GetKeyUp(std::string_view n) { return state().up.count(n) > 0; }
void Input::SetAxis(std::string_view n, float v) {
    state().axes[std::string(n)] = v;
    if (v != 0.0f) state().last = InputDevice::Keys;
}
void Input::NotePointer() { state().last = InputDevice::Pointer; }
InputDevice Input::LastDevice() { return state().last; }
void Input::SetDesktop(bool on) { desktop = on; }
bool Input::Desktop() { return desktop; }
float Input::GetAxis(std::string_view n) {
    auto it = state().axes.find(n);
    return it == state().axes.end() ? 0.0f : it->second;
}
void Input::EndFrame() {
    state().down.clear();
    state().up.clear();
}
// This empties keys and axes and sets the last device to None; desktop sits outside State and so
// keeps its value.
void Input::reset() { state() = State{}; }

static const bool inputReset = OnRestart([] { Input::reset(); });

}  // namespace engine
