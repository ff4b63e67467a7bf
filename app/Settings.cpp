// Reading settings.json; a broken file never stops the game.
#include "app/Settings.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "game/menu/MenuSettings.h"
#include "game/platform/OutsideJson.h"
#include "game/platform/RemoteConfig.h"

namespace app {

namespace {

// Uses the system's local time and not engine::Clock, which --now can set. The result has 15
// characters for a four-digit year.
std::string wallClockStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the file out of the way without overwriting an earlier broken copy.
void moveAside(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".broken-" + wallClockStamp();
    std::string target = base;
    std::error_code ec;
    // A second broken file within the same second gets "-1" after the stamp, the next one "-2".
    for (int n = 1; fs::exists(target, ec) && n < 100; ++n) target = base + "-" + std::to_string(n);
    // The error_code form keeps a failed rename from throwing; the file then stays in place and
    // the caller still returns the defaults.
    fs::rename(file, target, ec);
    if (ec)
        engine::Log::Info("settings: {} could not be moved aside ({}); it stays and is ignored", file.string(),
                          ec.message());
    else
        engine::Log::Info("settings: the broken file was moved to {}", target);
}

// Replaces `into` only with a non-empty string. A missing key is silent, while a wrong type or an
// empty text is logged with the value that stays in force. The contains test must come first,
// because operator[] on a const object requires the key to exist.
void readText(const nlohmann::json& file, const char* key, std::string& into) {
    if (!file.contains(key)) return;
    if (file[key].is_string() && !file[key].get<std::string>().empty()) {
        into = file[key].get<std::string>();
        return;
    }
    engine::Log::Info("settings: \"{}\" must be a non-empty text; using {}", key, into);
}

}  // namespace

Settings LoadSettings(const std::string& dir) {
    namespace fs = std::filesystem;
    Settings settings;
    // Filled in before the first early return, so each path hands back a usable endpoint.
    settings.configUrl = RemoteConfig::kDefaultEndpoint;
    const fs::path file = fs::path(dir) / "settings.json";
    std::error_code ec;
    if (!fs::exists(file, ec)) return settings;
    // Something else under this name, such as a folder, is left where it is and not moved aside.
    if (!fs::is_regular_file(file, ec)) {
        engine::Log::Info("settings: {} is not a file; using the defaults", file.string());
        return settings;
    }

    // A file that is too large or nests too deep is as broken as one that is not JSON: the copy of
    // "placements" below and every log line stay small.
    std::string body, why;
    // An unreadable file stays in place, as its content may be fine; one that is too large is
    // moved aside.
    switch (outside_json::ReadFile(file.string(), body)) {
        case outside_json::FileRead::Whole:
            break;
        case outside_json::FileRead::Unreadable:
            engine::Log::Info("settings: {} cannot be read; using the defaults", file.string());
            return settings;
        case outside_json::FileRead::TooLarge:
            engine::Log::Info("settings: {} is larger than {} bytes; using the defaults", file.string(),
                              outside_json::kMaxBytes);
            moveAside(file);
            return settings;
    }
    const nlohmann::json json = outside_json::Parse(body, why);
    // Valid JSON of another kind, such as [1, 2], is handled like a parse failure.
    if (json.is_discarded() || !json.is_object()) {
        engine::Log::Info("settings: {} is not a JSON object{}; using the defaults", file.string(),
                          why == "not JSON" || why.empty() ? "" : " (" + why + ")");
        moveAside(file);
        return settings;
    }

    readText(json, "configUrl", settings.configUrl);
    readText(json, "fontPath", settings.fontPath);
    // Copied without a type check. An explicit null has the same effect as a missing key, since
    // startGame skips null placements.
    if (json.contains("placements")) settings.placements = json["placements"];
    // Indexing turns the null `menu` into an object, so it stays null unless the key is present;
    // startGame then passes an empty object.
    if (json.contains(MenuSettings::kDeveloperCompanyKey))
        settings.menu[MenuSettings::kDeveloperCompanyKey] = json[MenuSettings::kDeveloperCompanyKey];
    // Unknown keys are logged one by one and do not invalidate the rest of the file.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "configUrl" && it.key() != "fontPath" && it.key() != "placements" &&
            it.key() != MenuSettings::kDeveloperCompanyKey)
            engine::Log::Info("settings: unknown key \"{}\" ignored", outside_json::ForLog(it.key()));
    return settings;
}

}  // namespace app
