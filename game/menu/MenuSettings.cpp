// The main menu's entries of settings.json.
#include "game/menu/MenuSettings.h"

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/store/Prefs.h"
#include "game/platform/OutsideJson.h"

namespace {

// Keeps the menu's settings in one State shared by the whole program and fills it from JSON.
// DeveloperCompanyName starts the read on first use: LoadBesideStore finds the file next to the
// persistent store, LoadFile reads and parses it, and Apply takes over the entries. An earlier
// LoadFile or Apply call sets loaded and so prevents that automatic read, until Reset brings back
// the initial state.
struct State {
    bool loaded = false;
    std::string developerCompany = MenuSettings::kDefaultDeveloperCompany;
};
// The static is built on the first call, so it is ready even for code that runs during static
// initialisation.
State& state() {
    static State s;
    return s;
}
// The variable exists for its initialiser, which registers the reset hook before main code needs
// it.
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { MenuSettings::Reset(); });

}  // namespace

void MenuSettings::Reset() { state() = State{}; }

void MenuSettings::LoadFile(const std::string& path) {
    // Set before reading, so that DeveloperCompanyName does not try a failed file again.
    state().loaded = true;
    std::string text, why;
    switch (outside_json::ReadFile(path, text)) {
        case outside_json::FileRead::Whole:
            break;
        case outside_json::FileRead::Unreadable:
            return;  // no settings file: the built-in values hold
        case outside_json::FileRead::TooLarge:
            engine::Log::Info("{}: larger than {} bytes, menu settings left at their defaults", path,
                              outside_json::kMaxBytes);
            return;
    }
    const nlohmann::json settings = outside_json::Parse(text, why);
    if (settings.is_discarded()) {
        engine::Log::Info("{}: {}, menu settings left at their defaults", path, why);
        return;
    }
    Apply(settings, path);
}

void MenuSettings::Apply(const nlohmann::json& settings, const std::string& source) {
    state().loaded = true;
    if (!settings.is_object()) {
        engine::Log::Info("{}: not a JSON object, menu settings left at their defaults", source);
        return;
    }
    if (auto it = settings.find(kDeveloperCompanyKey); it != settings.end()) {
        if (it->is_string())
            state().developerCompany = it->get<std::string>();
        else
            engine::Log::Info("{}: {} must be a text; kept \"{}\"", source, kDeveloperCompanyKey,
                              state().developerCompany);
    }
}

void MenuSettings::LoadBesideStore() {
    engine::KeyValueStore* store = engine::Prefs::Store();
    // Without a persistent store there is no folder to look in, and the current values hold.
    if (!store || !store->isPersistent()) return;
    LoadFile((std::filesystem::path(store->path()).parent_path() / "settings.json").string());
}

const std::string& MenuSettings::DeveloperCompanyName() {
    if (!state().loaded) {
        // Set here too, because LoadBesideStore can return before it reaches LoadFile, and later
        // calls would then look for the store again.
        state().loaded = true;
        LoadBesideStore();
    }
    return state().developerCompany;
}
