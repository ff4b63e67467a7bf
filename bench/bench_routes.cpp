// How fast a route is driven: route 1 and route 32 headless, in-process, with the autopilot at the
// wheel, from its switching on to the end of the run (GameState 6), as the world run drives them
// (tests/e2e/world_routes.py: consent, `level N`, `autopilot on`, `until state 6`). Prints the
// game seconds driven per wall second (game_s_per_s) and the game and wall time of the drive
// (the quickest of three). Each drive runs in a forked copy of this process, so that it starts
// from a fresh game as the world run's processes do (the game keeps state across restarts).
// Target: at least 450 game seconds per wall second for a route alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Console.h"
#include "app/Options.h"
#include "app/Program.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

struct Drive {
    double game = 0.0, wall = 0.0;
    std::string error;
};

Drive driveRoute(int level) {
    Drive out;
    const fs::path data =
        fs::temp_directory_path() / ("citybus-bench-route-" + std::to_string(level) + "-" + std::to_string(::getpid()));
    fs::remove_all(data);
    {
        app::Options options;
        options.headless = true;
        options.offline = true;
        options.dataDir = data.string();
        options.seed = static_cast<uint64_t>(level);  // as the world run seeds route N
        app::Program program(options);
        std::string error;
        if (!program.Boot(error)) {
            out.error = error;
            return out;
        }
        app::Console console(program);
        nlohmann::ordered_json reply;
        auto run = [&](const std::string& line) {
            console.Execute(line, reply);
            if (!reply.value("ok", false) && out.error.empty())
                out.error = line + ": " + reply.value("error", std::string("?"));
        };
        for (const std::string& line :
             {std::string("until active Argeexy 10"), std::string("click Argeexy"),
              std::string("until scene Scenes/MainUIScene 10"), "level " + std::to_string(level),
              "until scene " + std::to_string(level) + " 30", std::string("frames 2"), std::string("autopilot on")})
            run(line);
        const auto t0 = std::chrono::steady_clock::now();
        run("until state 6 900");
        out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        out.game = reply.value("frames", 0) / 60.0;
        program.Quit();
    }
    fs::remove_all(data);
    return out;
}

// The drive in a child process; its figures come back through a pipe.
Drive driveInChild(int level) {
    int fds[2];
    if (::pipe(fds) != 0) return {0, 0, "no pipe"};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {0, 0, "no fork"};
    if (pid == 0) {
        ::close(fds[0]);
        const Drive d = driveRoute(level);
        const std::string line = nlohmann::json{{"game", d.game}, {"wall", d.wall}, {"error", d.error}}.dump();
        (void)!::write(fds[1], line.data(), line.size());
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return {0, 0, "the drive ended without an answer"};
    return {j.value("game", 0.0), j.value("wall", 0.0), j.value("error", std::string())};
}

void BM_Route(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const int level = static_cast<int>(state.range(0));
    Drive best;
    for (auto _ : state) {
        const Drive d = driveInChild(level);
        if (!d.error.empty()) {
            state.SkipWithError(d.error.c_str());
            return;
        }
        if (best.wall == 0.0 || d.wall < best.wall) best = d;
        state.SetIterationTime(d.wall);
    }
    state.counters["game_s"] = best.game;
    state.counters["wall_s"] = best.wall;
    state.counters["game_s_per_s"] = best.wall > 0.0 ? best.game / best.wall : 0.0;
}

}  // namespace

BENCHMARK(BM_Route)->Arg(1)->Arg(32)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
