// The main menu's entries of settings.json in the data folder.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

struct MenuSettings {
    // The company name that, when founded, grants the developer's currency (a test aid that used
    // to be written into the game).
    static constexpr const char* kDeveloperCompanyKey = "developerCompanyName";
    static constexpr const char* kDefaultDeveloperCompany = "lumfard";

    // Reads the menu's entries from a settings file. A missing file or key keeps the defaults; a
    // file that is not a JSON object, or an entry of the wrong type, is logged and ignored.
    static void LoadFile(const std::string& path);
    static void Apply(const nlohmann::json& settings, const std::string& source = "settings");
    // The settings.json of the data folder, which holds the saved-settings store. Read on first
    // use when nothing was loaded before.
    static void LoadBesideStore();
    // Back to the built-in values.
    static void Reset();

    static const std::string& DeveloperCompanyName();
};
