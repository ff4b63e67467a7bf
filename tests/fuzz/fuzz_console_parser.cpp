// Fuzzes the splitting of console lines: a script or a bug report may hold any bytes on a line,
// and the pieces must always be what the line says.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/CommandLine.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!blank(c)) out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    app::CommandLine cmd;
    if (app::ParseCommandLine(line, cmd)) {
        if (cmd.verb.empty() || cmd.verb[0] == '#') std::abort();
        for (char c : cmd.verb)
            if (blank(c)) std::abort();
        if (!cmd.rest.empty() && blank(cmd.rest[0])) std::abort();
        if (!cmd.rest.empty() && (cmd.rest.back() == '\n' || cmd.rest.back() == '\r')) std::abort();
        if (line.find(cmd.verb) == std::string_view::npos) std::abort();
    }

    // Splitting loses the blanks and nothing else.
    std::string joined;
    for (const std::string& w : app::SplitWords(line)) {
        if (w.empty()) std::abort();
        for (char c : w)
            if (blank(c)) std::abort();
        joined += w;
    }
    if (joined != withoutBlanks(line)) std::abort();

    std::string first, rest;
    app::SplitFirstWord(line, first, rest);
    for (char c : first)
        if (blank(c)) std::abort();
    if (first.size() + rest.size() > line.size()) std::abort();
    // `type NAME TEXT`: what follows the name after one blank is kept byte for byte.
    if (!rest.empty() && line.substr(line.size() - rest.size()) != rest) std::abort();

    double number = 0;
    if (app::ParseNumber(line, number)) {
        if (!std::isfinite(number)) std::abort();
        const std::string s(line);
        if (std::strtod(s.c_str(), nullptr) != number) std::abort();
    }

    long long integer = 0;
    const long long lo = -1000000, hi = 36288000;
    const bool mine = app::ParseInteger(line, integer, lo, hi);
    // The plain meaning: an optional sign, then only digits, in range. Longer than 19 characters
    // is refused on purpose (no count the console takes needs them), leading zeros or not.
    std::string_view digits = line;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    bool allDigits = !digits.empty() && line.size() <= 19 && digits.size() <= 18;
    for (char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
    long long value = 0;
    bool reference = false;
    if (allDigits) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        reference = ec == std::errc() && end == digits.data() + digits.size();
        if (negative) value = -value;
        reference = reference && value >= lo && value <= hi;
    }
    if (mine != reference || (mine && integer != value)) std::abort();
    return 0;
}
