// settings.json in the data folder: the configuration endpoint and other per-machine settings.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace app {

struct Settings {
    std::string configUrl;  // the remote configuration endpoint
    std::string fontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    nlohmann::json placements;  // video placement ids by field name; null when not given
    nlohmann::json menu;        // the main menu's own entries (developerCompanyName); null when none
};

// Reads <dir>/settings.json. A missing file gives the defaults. A file that is not a JSON object is
// logged, moved aside as settings.json.broken-<yyyyMMdd-HHmmss> and the defaults are used; a key
// of the wrong type is logged and keeps its default.
Settings LoadSettings(const std::string& dir);

}  // namespace app
