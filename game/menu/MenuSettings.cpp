// The main menu's entries of settings.json.
#include "game/menu/MenuSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/store/Prefs.h"

namespace {

struct State {
    bool loaded = false;
    std::string developerCompany = MenuSettings::kDefaultDeveloperCompany;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { MenuSettings::Reset(); });

}  // namespace

void MenuSettings::Reset() { state() = State{}; }

void MenuSettings::LoadFile(const std::string& path) {
    state().loaded = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no settings file: the built-in values hold
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json settings = nlohmann::json::parse(text.str(), nullptr, false);
    if (settings.is_discarded()) {
        engine::Log::Info("{}: not JSON, menu settings left at their defaults", path);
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
    if (!store || !store->isPersistent()) return;
    LoadFile((std::filesystem::path(store->path()).parent_path() / "settings.json").string());
}

const std::string& MenuSettings::DeveloperCompanyName() {
    if (!state().loaded) {
        state().loaded = true;
        LoadBesideStore();
    }
    return state().developerCompany;
}
