// The analytics record-event call on the desktop, and the game's TrackEvent / TrackEventOnce.
#include "game/platform/Analytics.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"

namespace {

struct State {
    std::string file;
    bool failureLogged = false;
    std::vector<std::string> recent;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { state() = State{}; });

constexpr size_t kRecentLimit = 10000;

}  // namespace

void Analytics::SetFile(const std::string& path) {
    state().file = path;
    state().failureLogged = false;
}

const std::string& Analytics::File() { return state().file; }

void Analytics::Record(const std::string& name) {
    auto& s = state();
    if (s.recent.size() >= kRecentLimit) s.recent.erase(s.recent.begin());
    s.recent.push_back(name);
    engine::Log::Info("TrackEvent {}", name);
    if (s.file.empty()) return;

    nlohmann::ordered_json line;
    line["event"] = name;
    line["time"] = engine::Clock::Now().toString();
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Opened per event: a line is either whole on disk or not there, whatever happens next.
    FILE* f = std::fopen(s.file.c_str(), "a");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!written && !s.failureLogged) {
        engine::Log::Info("analytics file {} cannot be written; events are not kept", s.file);
        s.failureLogged = true;
    }
}

std::vector<std::string> Analytics::TakeRecent() {
    std::vector<std::string> out;
    out.swap(state().recent);
    return out;
}

void GameTempDateRecord::TrackEvent(const std::string& name) { Analytics::Record(name); }

// The mark is stored before the event leaves, so an event the SDK drops is still not sent again.
void GameTempDateRecord::TrackEventOnce(const std::string& name) {
    if (GameDataManager::GetBool(name)) return;
    GameDataManager::SetBool(name, true);
    TrackEvent(name);
}
