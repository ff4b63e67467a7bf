// Spoken announcements: the synthesis time of one sentence (espeak-ng, voice cmn, in memory),
// and the wall time of the first level start when the window speaks and the speech cache is
// empty, against a warm cache and a headless start. The level start is timed in the real program
// with SDL's offscreen video and dummy audio drivers (no display needed): from the main menu's
// reply to the reply of the second frame drawn in the level. Target: well under a second, and no
// slower than with a warm cache, since the voice loads and the sentences are said on a worker.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/audio/Speech.h"
#include "game/data/GameTempDate.h"
#include "game/level/Announcements.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string citybusBinary() {
    if (const char* env = std::getenv("CITYBUS_BINARY")) return env;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "app" / "citybus").string();
}

fs::path scratch(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("citybus-bench-speech-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::vector<std::string> gameSentences() {
    std::vector<std::string> out;
    for (std::string_view s : announcements::RoadSentences()) out.emplace_back(s);
    const auto& row = GameTempDate.lvinfo.front();
    out.push_back(announcements::DepartureSentence(row[kLvOrigin], row[kLvDestination]));
    out.push_back(announcements::ArrivalSentence(row[kLvDestination]));
    return out;
}

void BM_SynthesiseOneSentence(benchmark::State& state) {
    auto backend = engine::MakeEspeakBackend("cmn");
    std::string error;
    if (!backend || !backend->open(error)) {
        state.SkipWithError(backend ? ("no espeak-ng voice cmn: " + error).c_str() : "built without espeak-ng");
        return;
    }
    const auto sentences = gameSentences();
    size_t i = 0, characters = 0;
    double spoken = 0;
    for (auto _ : state) {
        engine::SpeechClip clip;
        const std::string& s = sentences[i++ % sentences.size()];
        if (!backend->synthesize(s, clip, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (unsigned char c : s) characters += (c & 0xc0) != 0x80;
        spoken += clip.seconds();
    }
    state.counters["chars_per_sentence"] = static_cast<double>(characters) / static_cast<double>(state.iterations());
    state.counters["seconds_said"] = spoken / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SynthesiseOneSentence)->Unit(benchmark::kMillisecond);

// The voice loaded and the 13 sentences of a level synthesised and written to an empty cache, on
// the worker: what the player's first level start waits for in the background.
void BM_SpeechServiceColdCacheAllSentences(benchmark::State& state) {
    const auto sentences = gameSentences();
    const fs::path dir = scratch("service");
    int n = 0;
    for (auto _ : state) {
        const fs::path cache = dir / std::to_string(n++);
        engine::SpeechService speech(engine::MakeEspeakBackend("cmn"), cache);
        for (const auto& s : sentences) speech.prepare(s);
        if (!speech.waitIdle(60) || speech.state() != engine::SpeechService::State::Ready) {
            state.SkipWithError(("speech unavailable: " + speech.unavailableReason()).c_str());
            break;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SpeechServiceColdCacheAllSentences)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs citybus with the script and returns the seconds between the reply that contains `from`
// and the next reply after it that contains `to`, or -1.
double secondsBetweenReplies(const std::vector<std::string>& args, const std::vector<std::string>& env,
                             const std::string& from, const std::string& to, std::string& last) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const auto& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string line;
    char c;
    double seconds = -1;
    std::chrono::steady_clock::time_point started{};
    bool counting = false;
    while (read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        last = line;
        if (!counting && line.find(from) != std::string::npos) {
            started = std::chrono::steady_clock::now();
            counting = true;
        } else if (counting && seconds < 0 && line.find(to) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
        if (line.find("\"ok\":false") != std::string::npos) seconds = -1, counting = false;
        line.clear();
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

enum class Start { WindowColdCache, WindowWarmCache, Headless };

void levelStart(benchmark::State& state, Start how) {
    const fs::path dir = scratch(how == Start::WindowColdCache   ? "cold"
                                 : how == Start::WindowWarmCache ? "warm"
                                                                 : "headless");
    std::ofstream(dir / "agree.cbs") << "until active Argeexy 10\nclick Argeexy\nuntil scene Scenes/MainUIScene 10\n";
    // `level` answers once the scene is loaded; two frames run the level's start (and draw it).
    std::ofstream(dir / "level.cbs") << "until scene Scenes/MainUIScene 10\nlevel 1\nuntil scene 1 10\nframes 2\n";
    // Mesa keeps its compiled shaders under XDG_CACHE_HOME too: give it a folder of its own, warmed
    // by the first run below, so that only the speech cache differs between the cases.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=2",
                                    "MESA_SHADER_CACHE_DIR=" + (dir / "mesa").string()};
    const std::string binary = citybusBinary();
    auto run = [&](const std::string& script, const fs::path& data, const fs::path& cache, std::string& last) {
        std::vector<std::string> args = {binary,       "--offline",   "--seed",   "3",
                                         "--data-dir", data.string(), "--script", (dir / script).string()};
        if (how == Start::Headless) args.insert(args.begin() + 1, "--headless");
        std::vector<std::string> e = env;
        e.push_back("XDG_CACHE_HOME=" + cache.string());
        return secondsBetweenReplies(args, e, "\"cmd\":\"until\"", "\"cmd\":\"frames\"", last);
    };
    std::string last;
    int n = 0;
    const fs::path warm = dir / "warm-cache";
    // One level start warms the shader cache and, for the warm case, fills the speech cache (its
    // sentences are said in the background, so it waits a little).
    std::ofstream(dir / "fill.cbs") << "until active Argeexy 10\nclick Argeexy\nuntil scene Scenes/MainUIScene 10\n"
                                       "level 1\nuntil scene 1 10\nwait 3\n";
    run("fill.cbs", dir / "fill-data", how == Start::WindowWarmCache ? warm : dir / "thrown-away", last);
    for (auto _ : state) {
        const fs::path data = dir / ("data" + std::to_string(n));
        if (run("agree.cbs", data, dir / "unused", last) < 0 && last.find("\"ok\":true") == std::string::npos) {
            state.SkipWithError(("citybus did not reach the main menu: " + last).c_str());
            break;
        }
        const fs::path cache = how == Start::WindowWarmCache ? warm : dir / ("cache" + std::to_string(n));
        ++n;
        const double s = run("level.cbs", data, cache, last);
        if (s < 0) {
            state.SkipWithError(("the level did not start: " + last).c_str());
            break;
        }
        state.SetIterationTime(s);
    }
    fs::remove_all(dir);
}

void BM_FirstLevelStart_WindowEmptySpeechCache(benchmark::State& state) { levelStart(state, Start::WindowColdCache); }
void BM_FirstLevelStart_WindowWarmSpeechCache(benchmark::State& state) { levelStart(state, Start::WindowWarmCache); }
void BM_FirstLevelStart_Headless(benchmark::State& state) { levelStart(state, Start::Headless); }
BENCHMARK(BM_FirstLevelStart_WindowEmptySpeechCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstLevelStart_WindowWarmSpeechCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstLevelStart_Headless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
