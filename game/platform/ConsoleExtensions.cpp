// The console's extension registry.
#include "game/platform/ConsoleExtensions.h"

#include "engine/Scene.h"

namespace {
// Keeps the console's commands, dump sections and demo steps in one process-wide state that game
// code fills and the console reads back, and finds the object a verb names. Registering a verb or
// section again replaces the earlier entry, while demo steps pile up in the order they were added.
struct State {
    std::map<std::string, ConsoleExtensions::Handler, std::less<>> commands;
    std::map<std::string, ConsoleExtensions::DumpSection, std::less<>> dump;
    std::vector<std::string> demo;
};
// Wiring made by code, kept across in-process restarts (see the header).
State& state() {
    static auto& s = *new State;  // never destroyed: used while scenes are torn down at exit
    return s;
}
}  // namespace

void ConsoleExtensions::RegisterCommand(std::string verb, Handler handler) {
    state().commands[std::move(verb)] = std::move(handler);
}

void ConsoleExtensions::UnregisterCommand(std::string_view verb) {
    auto& c = state().commands;
    // The transparent std::less<> lets find take the string_view without building a string; an
    // unknown verb is ignored.
    if (auto it = c.find(verb); it != c.end()) c.erase(it);
}

const ConsoleExtensions::Handler* ConsoleExtensions::FindCommand(std::string_view verb) {
    auto& c = state().commands;
    auto it = c.find(verb);
    // A verb registered with an empty handler counts as not found, so a non-null result can be
    // called. The pointer goes into the map and dies when the verb is unregistered.
    return it == c.end() || !it->second ? nullptr : &it->second;
}

void ConsoleExtensions::SetDumpSection(std::string name, DumpSection section) {
    state().dump[std::move(name)] = std::move(section);
}

const std::map<std::string, ConsoleExtensions::DumpSection, std::less<>>& ConsoleExtensions::DumpSections() {
    return state().dump;
}

void ConsoleExtensions::AddDemoStep(std::string commandLine) { state().demo.push_back(std::move(commandLine)); }

const std::vector<std::string>& ConsoleExtensions::DemoSteps() { return state().demo; }

engine::GameObject* FindConsoleObject(const std::string& name, const ConsoleNeed& need, std::string& error,
                                      bool anyState) {
    // "a/b" passes; "", "/a", "a/" and "a//b" are refused before any search.
    const bool valid =
        !name.empty() && name.front() != '/' && name.back() != '/' && name.find("//") == std::string::npos;
    if (!valid) {
        error = name.empty() ? "no object name given" : "\"" + name + "\" is not an object name or path";
        return nullptr;
    }
    if (anyState) {
        engine::GameObject* g = engine::FindObject(name);
        if (!g) error = "no object " + name;
        return g;
    }
    auto usable = [&](engine::GameObject* g) { return g->activeInHierarchy() && (!need.has || need.has(g)); };
    if (engine::GameObject* g = engine::FindObject(name, usable)) return g;
    // The search is repeated with looser tests to name the first cause: no such object, then the
    // missing part, then inactivity.
    if (!engine::FindObject(name))
        error = "no object " + name;
    else if (need.has && !engine::FindObject(name, need.has))
        error = name + " has no " + need.what;
    else
        error = name + " is not active";
    return nullptr;
}
