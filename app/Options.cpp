// Command-line options with CLI11; every bad value is named in the message.
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace app {

namespace {

// Accepts decimal digits alone, with no sign or blanks, and leaves `out` untouched on failure.
bool parseSeed(const std::string& text, uint64_t& out) {
    // The largest 64-bit value has 20 digits. Longer texts are refused even when the extra digits
    // are leading zeros.
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests v * 10 + digit for overflow before computing it. With v = 1844674407370955161,
        // digit 5 gives a limit equal to v and passes; digit 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

bool isHttpUrl(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

// A variable that is set but empty counts as unset, which avoids a path such as "/citybus" at the
// root. The last fallback is relative to the working directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/citybus";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/citybus";
    return "citybus-data";
}

// Works in two stages: CLI11 fills the flags and raw texts, then each text is checked and stored
// in `options`. The flags are written during the first stage, so `options` may be partly filled
// when a status other than -1 is returned.
int ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& err) {
    CLI::App cli{"citybus: a city-bus driving game"};
    cli.name("citybus");
    cli.footer(
        "Exit status: 0 when every console command was ok, 1 when one was not, 2 for a bad option or\n"
        "a window that cannot open, 3 when the game is already running on the data folder (another\n"
        "copy holds its lock; nothing is touched then). SIGTERM, SIGINT and SIGHUP quit as the\n"
        "player would, with the progress saved.");
    // Values that need checking are taken as text so that the messages can quote what was typed.
    // The two initial values stand when their options are not given.
    std::string script, dataDir, seed, now, configUrl, ads = "complete", permissions = "granted";
    cli.add_flag("--headless", options.headless, "run without a window");
    cli.add_option("--script", script, "run console commands from FILE (- reads standard input)")->type_name("FILE");
    cli.add_option("--data-dir", dataDir, "the player's data folder (default: $XDG_DATA_HOME/citybus)")
        ->type_name("DIR");
    cli.add_option("--seed", seed, "seed of the random generator, for a reproducible run")->type_name("N");
    cli.add_option("--now", now, "the local clock at start (0001-01-02T00:00:00 to 9999-12-31T23:59:59)")
        ->type_name("YYYY-MM-DDTHH:MM:SS");
    cli.add_flag("--offline", options.offline, "report no network reachability");
    cli.add_option("--config-url", configUrl, "endpoint of the remote configuration (http or https)")->type_name("URL");
    std::string windowSize;
    cli.add_option("--window", windowSize, "the window's size at start (default 1280x720)")->type_name("WxH");
    cli.add_flag("--test-road", options.testRoad, "play every route on the flat test road (for tests)");
    cli.add_option("--ads", ads, "how rewarded videos end")
        ->check(CLI::IsMember({"complete", "unavailable", "fail"}))
        ->type_name("complete|unavailable|fail");
    cli.add_option("--permissions", permissions, "the answer of the permission check")
        ->check(CLI::IsMember({"granted", "denied"}))
        ->type_name("granted|denied");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help through this exception too; exit() prints the text and returns 0
        // for it. Its other codes are folded into 2, the status the footer promises for a bad
        // option.
        const int code = cli.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }

    auto bad = [&](const std::string& why) {
        err << "citybus: " << why << "\nRun with --help for more information.\n";
        return 2;
    };
    // count() tells an option that was given an empty value from one that was not given; the text
    // alone is empty in both cases.
    if (cli.count("--script")) {
        if (script.empty()) return bad("--script needs a file name (or - for standard input)");
        options.script = script;
    }
    if (cli.count("--data-dir")) {
        if (dataDir.empty()) return bad("--data-dir needs a folder");
        options.dataDir = dataDir;
    }
    if (cli.count("--seed")) {
        uint64_t v = 0;
        if (!parseSeed(seed, v))
            return bad("--seed: \"" + seed + "\" is not a whole number from 0 to 18446744073709551615");
        options.seed = v;
    }
    if (cli.count("--now")) {
        auto t = engine::DateTime::Parse(now);
        // The length test must come before now[10], which a shorter text does not have. It also
        // refuses a ten-character date without a time.
        if (!t || now.size() != 19 || now[10] != 'T')
            return bad("--now: \"" + now + "\" is not a date-time YYYY-MM-DDTHH:MM:SS");
        // Dates are stored as text with a four-digit year; the first day is the stored "never".
        if (!engine::Clock::InRange(*t))
            return bad("--now: " + now + " is outside the clock's range 0001-01-02T00:00:00 to 9999-12-31T23:59:59");
        options.now = *t;
    }
    if (cli.count("--config-url")) {
        if (!isHttpUrl(configUrl)) return bad("--config-url: \"" + configUrl + "\" is not an http:// or https:// URL");
        options.configUrl = configUrl;
    }
    if (cli.count("--window")) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // The fourth conversion exists to catch trailing text: "1280x720" converts 3 items,
        // "1280x720p" converts 4 and "1280" converts 1, so just the first passes. An 'X' in place
        // of 'x' is refused as well.
        if (std::sscanf(windowSize.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 320 || h < 240 ||
            w > 16384 || h > 16384)
            return bad("--window: \"" + windowSize + "\" is not a size WxH from 320x240 to 16384x16384");
        options.windowWidth = w;
        options.windowHeight = h;
    }
    // The IsMember checks have already refused other words, so the final branch can only mean
    // "complete".
    options.ads = ads == "unavailable" ? AdOutcome::Unavailable : ads == "fail" ? AdOutcome::Fail : AdOutcome::Complete;
    options.permissionsGranted = permissions == "granted";
    return -1;
}

}  // namespace app
