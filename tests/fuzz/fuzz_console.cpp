// Fuzzes the automation console with the game running: every line gets exactly one well-formed
// reply, and no command may end in an exception, a crash or a sanitizer report.
//
// The game boots headless once, offline, in a fresh data folder, and runs to the main menu. Each
// input is up to eight lines. Commands that only spend time (wait, frames, until) are kept short and
// restart/crash are left out, so that one input stays a few milliseconds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/Program.h"
#include "engine/DateTime.h"
#include "engine/Log.h"

namespace {

struct Game {
    std::string dir;
    std::unique_ptr<app::Program> program;
    std::unique_ptr<app::Console> console;
};

Game& game() {
    static Game* g = [] {
        auto* out = new Game;
        std::string templ = (std::filesystem::temp_directory_path() / "citybus-fuzz-console-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        out->dir = templ;
        engine::Log::SetEcho(false);
        app::Options options;
        options.headless = true;
        options.dataDir = out->dir;
        options.offline = true;
        options.seed = 1;
        options.now = engine::DateTime::FromCivil(2024, 6, 1, 9, 0, 0);
        out->program = std::make_unique<app::Program>(options);
        std::string error;
        if (!out->program->Boot(error)) {
            std::fprintf(stderr, "the game did not boot: %s\n", error.c_str());
            std::abort();
        }
        out->program->RunFrames(120);  // past the start scene, into the main menu
        out->console = std::make_unique<app::Console>(*out->program);
        // libFuzzer ends with exit() while the game is still running. The game itself always quits
        // before main returns; tearing its scenes down among the engine's statics being destroyed
        // is not a path it has, so the process ends here, without static destructors.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(game().dir, ec);
            std::fflush(nullptr);
            std::_Exit(0);
        });
        return out;
    }();
    return *g;
}

// Keeps one input short: a time-spending command runs only when it asks for little time.
bool worthRunning(std::string_view line) {
    app::CommandLine cmd;
    if (!app::ParseCommandLine(line, cmd)) return true;
    if (cmd.verb == "restart" || cmd.verb == "crash") return false;
    const auto words = app::SplitWords(cmd.rest);
    auto small = [](const std::string& w, double limit) {
        double v = 0;
        return !app::ParseNumber(w, v) || v <= limit;
    };
    if (cmd.verb == "wait") return words.size() != 1 || small(words[0], 1.0);
    if (cmd.verb == "frames") return words.size() != 1 || small(words[0], 60);
    if (cmd.verb == "until") return words.size() == 3 && small(words[2], 0.1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& g = game();
    engine::Log::TakeRecent();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < 8 && !input.empty(); ++n) {
        const size_t nl = input.find('\n');
        const std::string_view line = input.substr(0, nl);
        input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
        if (!worthRunning(line)) continue;

        nlohmann::ordered_json reply;
        if (!g.console->Execute(line, reply)) continue;
        if (!reply.is_object() || !reply.contains("cmd") || !reply.contains("ok") || !reply["ok"].is_boolean())
            std::abort();
        if (!reply["ok"].get<bool>()) {
            if (!reply.contains("error") || !reply["error"].is_string()) std::abort();
            // The console turns an escaped exception into this reply; no game code may throw.
            if (reply["error"].get<std::string>().rfind("internal error", 0) == 0) {
                std::fprintf(stderr, "exception escaped: %s\n", reply["error"].get<std::string>().c_str());
                std::abort();
            }
        }
        const std::string text = app::Console::Format(reply);
        if (text.empty() || text.find('\n') != std::string::npos) std::abort();
    }
    // A line that ended the game (the consent refused, say) would leave every later input
    // without frames: start it again, as a player would.
    if (g.program->exitRequested()) g.program->Restart(false);
    return 0;
}
