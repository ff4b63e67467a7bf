// What `citybus` does with its options: run a script, the headless demo, or the game in its window.
#include "app/Main.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/Console.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/Signals.h"
#include "app/WindowHost.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/data/FieldRegistry.h"
#include "game/platform/ConsoleExtensions.h"

namespace app {

namespace {

// The demo without a script: start-up to the main menu as a first-time player would, told as lines.
int runDemo(Program& program) {
    Console console(program);
    nlohmann::ordered_json reply;
    std::cout << "citybus headless demo; data folder " << program.dataDir() << '\n';
    // A reply without "value", as from a failed command, reads as false and takes the same path as
    // consent given earlier.
    console.Execute("active YSZC", reply);
    const bool consent = reply.value("value", false);
    if (consent) {
        std::cout << "start scene: the consent view is showing; the player agrees\n";
        console.Execute("click Argeexy", reply);
        if (!reply.value("ok", false)) std::cout << "  agreeing failed: " << Console::Format(reply) << '\n';
    } else {
        std::cout << "start scene: consent was given before; the loading screen is showing\n";
    }
    if (program.exitRequested()) return 0;
    console.Execute("until scene Scenes/MainUIScene 10", reply);
    if (!reply.value("ok", false)) {
        std::cout << "the main menu was not reached: " << reply.value("error", std::string()) << '\n';
        return 1;
    }
    // The division by 60.0 undoes Program::kFixedDt and keeps the fraction: 90 frames print as 1.5
    // s.
    const int frames = reply.value("frames", 0);
    std::cout << "main menu \"Scenes/MainUIScene\" reached " << frames << " frames (" << frames / 60.0
              << " s of game time) later\n";
    nlohmann::json v;
    std::string error;
    // The tests run left to right, since get<bool>() on a value of another type would throw.
    const bool network = FieldRegistry::Get("NetworkOk", v, error) && v.is_boolean() && v.get<bool>();
    FieldRegistry::Get("mlevelNum", v, error);
    std::cout << "remote configuration: " << (network ? "applied" : "not applied (built-in tuning)")
              << "; Beijing routes listed: " << v.dump() << '\n';
    console.Execute("store money", reply);
    std::cout << "profile stored: " << reply.value("value", nlohmann::ordered_json()).dump() << " coins\n";

    int status = 0;
    for (const std::string& step : ConsoleExtensions::DemoSteps()) {
        if (program.exitRequested()) break;
        // Execute returns false for a blank or '#' step, which has no reply of its own to print.
        if (!console.Execute(step, reply)) continue;
        std::cout << "> " << step << "\n  " << Console::Format(reply) << '\n';
        // A failed step marks the exit status but the remaining steps still run.
        if (!reply.value("ok", false)) status = 1;
    }
    std::cout << "demo finished\n";
    return status;
}

// The game in its window, at the pace of the display.
int runWindow(Program& program) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!program.exitRequested()) {
        const auto now = clock::now();
        // Measured from one loop start to the next, so the time spent running and drawing the
        // previous frame is included.
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (dt > 0.1f) dt = 0.1f;  // a stall (window dragged, machine busy) is not a leap in the game
        // Two clock readings can be equal, above all on the first pass; the frame then gets the
        // fixed step, not a zero one.
        if (dt <= 0.0f) dt = Program::kFixedDt;
        program.RunFrame(dt);
    }
    return 0;
}

}  // namespace

int Main(int argc, const char* const* argv) {
    Options options;
    if (const int status = ParseOptions(argc, argv, options, std::cout, std::cerr); status >= 0) return status;

    // The stream lives in Main's own scope because `script` may point to it until RunScript
    // returns.
    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (options.script) {
        if (*options.script == "-") {
            script = &std::cin;
        } else {
            // Opened before Boot, so an unreadable script ends with status 2 before the data
            // folder is created or locked.
            scriptFile.open(*options.script);
            if (!scriptFile) {
                std::cerr << "citybus: --script: cannot read " << *options.script << '\n';
                return 2;
            }
            script = &scriptFile;
        }
    }

    // Installed ahead of Boot, because the first frame runs inside Boot and its wait for HTTP
    // answers already checks for a signal.
    QuitSignals::Install();
    Program program(options);
    std::string error;
    if (!program.Boot(error)) {
        std::cerr << "citybus: " << error << '\n';
        // Status 2 stands for a window that cannot open, 3 for a folder held by another copy. A
        // failed message box is reported on standard error and leaves the 3 as it is.
        if (!program.alreadyRunning()) return 2;
        std::string why;
        if (!options.headless &&
            !Window::ShowMessage(
                "城市公交",
                "游戏已经在运行，使用同一个数据文件夹：\n" + program.dataDir() + "\n\n请先关闭另一个游戏窗口。", why))
            std::cerr << "citybus: (no message box could be shown: " << why << ")\n";
        return 3;
    }

    int status = 0;
    // A script takes precedence over both other modes, so without --headless it runs with the
    // window open.
    if (script) {
        Console console(program);
        status = console.RunScript(*script, std::cout);
    } else if (options.headless) {
        status = runDemo(program);
    } else {
        status = runWindow(program);
    }
    // The reason is logged before Quit, which closes the log. The signal is tested first because
    // exitRequested() is also true for a signal.
    if (const int signo = QuitSignals::Received())
        engine::Log::Info("signal {} ({}) received: quitting as the player would", signo, strsignal(signo));
    else if (program.exitRequested())
        engine::Log::Line("the app ends at the native side's request");
    // Quit does not alter `status`: a run ended by a signal still returns what its script, demo or
    // window loop gave.
    program.Quit();
    return status;
}

}  // namespace app
