// Toast routing by GameTempDate.ToastViewM.
#include "game/platform/ToastRouter.h"

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "game/data/GameTempDate.h"

namespace {

// Two slots, menu and level, each pair a display callback with the component that owns it.
// Controllers fill and clear them; ShowToast passes the current ToastViewM to Route, which logs
// and remembers the text, then calls the chosen slot if it is live. Otherwise the toast is not
// shown, and the other slot is not tried.
struct Registered {
    engine::Handle<engine::Component> owner;
    ToastRouter::Sink show;
    // Both halves are needed: the owner may be destroyed without clearing its slot, and calling an
    // empty std::function throws.
    bool live() const { return owner && show; }
};

struct State {
    Registered menu;
    Registered level;
    std::vector<std::string> recent;
};
State& state() {
    static auto& s = *new State;  // never destroyed: used while scenes are torn down at exit
    return s;
}
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { state() = State{}; });

constexpr size_t kRecentLimit = 1000;

}  // namespace

void ToastRouter::SetMenuSink(engine::Component* owner, Sink show) { state().menu = {owner, std::move(show)}; }
void ToastRouter::SetLevelSink(engine::Component* owner, Sink show) { state().level = {owner, std::move(show)}; }

void ToastRouter::ClearMenuSink(const engine::Component* owner) {
    // If a new controller registers before the old one clears, the old one's call finds another
    // owner and leaves the new sink in place.
    if (state().menu.owner.get() == owner) state().menu = {};
}
void ToastRouter::ClearLevelSink(const engine::Component* owner) {
    if (state().level.owner.get() == owner) state().level = {};
}
bool ToastRouter::HasMenuSink() { return state().menu.live(); }
bool ToastRouter::HasLevelSink() { return state().level.live(); }

void ToastRouter::Route(const std::string& text, bool toMenu) {
    auto& s = state();
    // The oldest entry goes first, so the list stays at 1000 or fewer even if TakeRecent is not
    // called.
    if (s.recent.size() >= kRecentLimit) s.recent.erase(s.recent.begin());
    s.recent.push_back(text);
    engine::Log::Info("toast ({}): {}", toMenu ? "menu" : "level", text);
    // Copied first: showing a toast may register or clear sinks.
    const Registered target = toMenu ? s.menu : s.level;
    if (target.live()) target.show(text);
}

std::vector<std::string> ToastRouter::TakeRecent() {
    std::vector<std::string> out;
    out.swap(state().recent);
    return out;
}

void GameTempDateRecord::ShowToast(const std::string& str) { ToastRouter::Route(str, ToastViewM); }
