// The analytics record-event call on the desktop, and the game's TrackEvent / TrackEventOnce.
#include "game/platform/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    std::string why;
    if (AppendLine(s.file, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), why)) {
        if (s.failureLogged) engine::Log::Info("analytics file {} is written again", s.file);
        s.failureLogged = false;
    } else if (!s.failureLogged) {
        engine::Log::Info("analytics file {} cannot be written ({}); events are not kept", s.file, why);
        s.failureLogged = true;
    }
}

// One write of the whole line on a descriptor opened for appending, so a line is either whole in
// the file or not there. A line cut short by a full disk is taken back; a torn last line that a
// crash left is ended first, so the new event starts a line of its own.
bool Analytics::AppendLine(const std::string& path, const std::string& line, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = std::strerror(errno);
    if (ok && S_ISREG(st.st_mode) && st.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') text = "\n";
    }
    text += line;
    text += '\n';
    if (ok) {
        ssize_t n;
        do {
            n = ::write(fd, text.data(), text.size());
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(text.size())) {
            why = n < 0 ? std::strerror(errno) : "the disk took only part of the line";
            if (n > 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, st.st_size) != 0)
                why += "; a part of it stays in the file";
            ok = false;
        }
    }
    ::close(fd);
    return ok;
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
