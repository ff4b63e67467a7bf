// Wall time from process start to the main menu in a headless run: the citybus binary is started,
// runs the start scene (with its 0.5 s and 0.6 s waits, which headless frames do not spend on the
// wall clock) and answers `until scene Scenes/MainUIScene`; the clock stops at that reply line.
// Target: under 150 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The citybus binary of this build: <build>/bench/bench_startup -> <build>/app/citybus.
std::string citybusBinary() {
    if (const char* env = std::getenv("CITYBUS_BINARY")) return env;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "app" / "citybus").string();
}

fs::path scratch(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("citybus-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void writeScript(const fs::path& file, const std::string& body) { std::ofstream(file) << body; }

// Starts citybus with the script and returns the seconds until its first reply line, or -1.
double secondsToFirstReply(const std::string& binary, const fs::path& script, const fs::path& dataDir,
                           std::string& reply) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string scriptArg = script.string(), dataArg = dataDir.string();
    std::vector<char*> argv = {const_cast<char*>(binary.c_str()),    const_cast<char*>("--headless"),
                               const_cast<char*>("--offline"),       const_cast<char*>("--script"),
                               const_cast<char*>(scriptArg.c_str()), const_cast<char*>("--data-dir"),
                               const_cast<char*>(dataArg.c_str()),   nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    reply.clear();
    // The first line is the reply of the last command: the main menu has been reached.
    std::string line;
    char c;
    double seconds = -1;
    while (read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        reply = line;
        line.clear();
        if (reply.find("\"cmd\":\"until\"") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    while (read(out[0], &c, 1) == 1) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

bool reachedMenu(const std::string& reply) { return reply.find("\"ok\":true") != std::string::npos; }

// A later start: consent given, the loading screen goes straight to the menu after 0.6 s of game time.
void BM_StartToMainMenu_ConsentGiven(benchmark::State& state) {
    const std::string binary = citybusBinary();
    const fs::path dir = scratch("given");
    writeScript(dir / "agree.cbs", "click Argeexy\nuntil scene Scenes/MainUIScene\n");
    writeScript(dir / "start.cbs", "until scene Scenes/MainUIScene\n");
    std::string reply;
    if (secondsToFirstReply(binary, dir / "agree.cbs", dir / "data", reply) < 0 || !reachedMenu(reply)) {
        state.SkipWithError(("citybus did not reach the main menu: " + binary + " " + reply).c_str());
        return;
    }
    for (auto _ : state) {
        const double s = secondsToFirstReply(binary, dir / "start.cbs", dir / "data", reply);
        if (s < 0 || !reachedMenu(reply)) {
            state.SkipWithError(("no main menu: " + reply).c_str());
            break;
        }
        state.SetIterationTime(s);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToMainMenu_ConsentGiven)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A first start: a fresh data folder, the profile created, the consent view agreed to at once.
void BM_StartToMainMenu_FirstStart(benchmark::State& state) {
    const std::string binary = citybusBinary();
    const fs::path dir = scratch("first");
    writeScript(dir / "agree.cbs", "click Argeexy\nuntil scene Scenes/MainUIScene\n");
    std::string reply;
    int n = 0;
    for (auto _ : state) {
        const fs::path data = dir / ("data" + std::to_string(n++));
        const double s = secondsToFirstReply(binary, dir / "agree.cbs", data, reply);
        if (s < 0 || !reachedMenu(reply)) {
            state.SkipWithError(("no main menu: " + binary + " " + reply).c_str());
            break;
        }
        state.SetIterationTime(s);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToMainMenu_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
