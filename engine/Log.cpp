// Log lines to stderr, to citybus.log and to a short memory for the automation console.
#include "engine/Log.h"

#include <cstdio>
#include <deque>

namespace engine {

namespace {
struct State {
    FILE* file = nullptr;
    bool echo = true;
    std::vector<std::string> recent;
};
State& state() {
    static auto& s = *new State;  // never destroyed: used while scenes are torn down at exit
    return s;
}
}  // namespace

void Log::Line(std::string_view text) {
    auto& s = state();
    if (s.echo) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(text.data(), 1, text.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    if (s.recent.size() >= 10000) s.recent.erase(s.recent.begin(), s.recent.begin() + 5000);
    s.recent.emplace_back(text);
}

void Log::OpenFile(const std::string& path) {
    CloseFile();
    state().file = std::fopen(path.c_str(), "a");
    if (!state().file) Line("log file " + path + " cannot be opened; logging to stderr only");
}
void Log::CloseFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}
void Log::SetEcho(bool on) { state().echo = on; }
std::vector<std::string> Log::TakeRecent() {
    std::vector<std::string> out;
    out.swap(state().recent);
    return out;
}

}  // namespace engine
