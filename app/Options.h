// The command line of citybus.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/DateTime.h"
#include "game/platform/MyHelper.h"

namespace app {

struct Options {
    bool headless = false;
    std::optional<std::string> script;  // "-" reads standard input
    std::string dataDir;                // empty: the XDG data folder
    std::optional<uint64_t> seed;
    std::optional<engine::DateTime> now;
    bool offline = false;
    std::optional<std::string> configUrl;  // the configuration endpoint, overriding settings.json
    AdOutcome ads = AdOutcome::Complete;
    bool permissionsGranted = true;
    bool testRoad = false;                       // every route on the flat test road instead of its city (for tests)
    int windowWidth = 1280, windowHeight = 720;  // the window's size at start, in pixels
};

// Parses the arguments. Returns -1 to go on, or the exit status: 0 after --help, 2 for a bad
// option (the reason is printed to `err`).
int ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& err);

// $XDG_DATA_HOME/citybus, else ~/.local/share/citybus; "./citybus-data" with neither set.
std::string DefaultDataDir();

}  // namespace app
