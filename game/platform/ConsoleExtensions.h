// What game code adds to the automation console: commands that need a loaded level or menu
// (drive, autopilot, level, teleport, collide, ...), parts of the `dump` output, and demo steps.
// The console itself lives in app/; this registry sits here so that every game layer can fill it.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

struct ConsoleReply {
    bool ok = true;
    std::string error;              // why, when not ok
    nlohmann::ordered_json fields;  // extra output fields of an ok reply (an object, or null for none)

    static ConsoleReply Ok(nlohmann::ordered_json f = nullptr) { return {true, {}, std::move(f)}; }
    static ConsoleReply Fail(std::string why) { return {false, std::move(why), nullptr}; }
};

// What a command handler may ask of the program around it.
struct ConsoleContext {
    // Runs n frames of 1/60 s (drawn in the window); returns the number actually run (fewer when
    // the program was asked to end).
    std::function<int(int n)> runFrames;
};

namespace engine {
class GameObject;
}

// What a console verb needs of the object it names: `what` for the error ("X has no <what>"),
// `has` the test (empty: any object).
struct ConsoleNeed {
    const char* what = "object";
    std::function<bool(engine::GameObject*)> has;
};

// The one rule by which every verb finds NAME (a name, spaces and all, or a path): the first match
// active in the hierarchy that has what the verb needs; with `anyState` the first match in any
// state (the `active` verb). Null with the reason in `error` when there is none.
engine::GameObject* FindConsoleObject(const std::string& name, const ConsoleNeed& need, std::string& error,
                                      bool anyState = false);

struct ConsoleExtensions {
    // args: the rest of the line after the verb and one blank, untrimmed.
    using Handler = std::function<ConsoleReply(std::string_view args, ConsoleContext& context)>;
    using DumpSection = std::function<nlohmann::json()>;

    // Registers or replaces the handler of a verb. A verb of the console's own table that is
    // waiting for game code (drive, autopilot, level, teleport, collide) is answered by the handler
    // once one is registered. Registrations are wiring, not game state: they survive `restart`, so a
    // handler must reach game objects through their Instance handles, never through a captured pointer.
    static void RegisterCommand(std::string verb, Handler handler);
    static void UnregisterCommand(std::string_view verb);
    static const Handler* FindCommand(std::string_view verb);

    // Sections of `dump`: "level" (the level state) and "panels" (the open panels) are filled by
    // the code that owns them; a section returning null is left out.
    static void SetDumpSection(std::string name, DumpSection section);
    static const std::map<std::string, DumpSection, std::less<>>& DumpSections();

    // Console lines the headless demo runs after reaching the main menu (the drive of a later day).
    static void AddDemoStep(std::string commandLine);
    static const std::vector<std::string>& DemoSteps();
};
