// The automation console: one command a line, one JSON reply a line.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/platform/ConsoleExtensions.h"

namespace app {

class Program;

class Console {
public:
    explicit Console(Program& program);

    // Runs one line. False for a line that is no command (blank or '#'); otherwise `reply` is
    // {"cmd":verb,"ok":true,...} or {"cmd":verb,"ok":false,"error":why}.
    bool Execute(std::string_view line, nlohmann::ordered_json& reply);

    // Runs every command of the stream in order, printing each reply on its own line. Stops early
    // when the program is asked to end. Returns 0 when every command was ok, else 1.
    int RunScript(std::istream& in, std::ostream& out);

    // The reply as one line of UTF-8 JSON (bad bytes replaced, never an exception).
    static std::string Format(const nlohmann::ordered_json& reply);

private:
    ConsoleReply dispatch(const std::string& verb, const std::string& rest);

    // Items not yet handed out by events / toasts / sounds / log; filled before a restart so
    // that nothing is lost when the game's own records start over.
    void drainSources();
    std::vector<std::string> pendingEvents_, pendingToasts_, pendingLog_;
    nlohmann::ordered_json pendingSounds_ = nlohmann::ordered_json::array();
    long soundsRead_ = 0;

    Program& program_;
    ConsoleContext context_;
};

}  // namespace app
