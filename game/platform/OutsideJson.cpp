// Parsing JSON from outside the game with a depth limit, and logging its values briefly.
#include "game/platform/OutsideJson.h"

#include <fstream>

namespace outside_json {

// Text from outside passes through two separate steps here: a file is read under a size cap, and
// text has its brackets counted in a flat loop before the JSON parser sees it. Bad input is
// reported through what ReadFile and Parse return, and ForLog shortens a value for a message.
// Nothing is kept between calls.
int NestingDepth(std::string_view text, int stopAbove) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        // In the text "\"[" the backslash marks the next quote as escaped, so the string stays
        // open and its bracket is not counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                // With a limit of 16 the 17th open level returns 17 at once, so a result above the
                // limit means "too deep", not the full depth.
                if (deepest > stopAbove) return deepest;
                break;
            case ']':
            case '}':
                // Stray closers cannot push the depth below zero and hide later nesting: "]][["
                // still measures 2. Whether brackets match is left to the parser.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

FileRead ReadFile(const std::string& path, std::string& text) {
    text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileRead::Unreadable;
    // The extra byte tells a file of exactly kMaxBytes, which is accepted, from a longer one.
    text.resize(kMaxBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with eof and fail set, which is normal; only
    // bad means a read error.
    const bool failed = in.bad();
    text.resize(failed ? 0 : static_cast<size_t>(in.gcount()));
    if (failed) return FileRead::Unreadable;
    if (text.size() > kMaxBytes) {
        text.clear();
        return FileRead::TooLarge;
    }
    return FileRead::Whole;
}

nlohmann::json Parse(std::string_view text, std::string& why) {
    why.clear();
    if (NestingDepth(text) > kMaxDepth) {
        why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // The final false turns exceptions off, so malformed text comes back discarded. The JSON text
    // null is a valid value and leaves `why` empty.
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) why = "not JSON";
    return value;
}

std::string ForLog(const nlohmann::json& value, std::size_t maxChars) {
    std::string text;
    if (value.is_string())
        text = value.get<std::string>();
    else if (value.is_array() && !value.empty())
        text = "a list of " + std::to_string(value.size());
    else if (value.is_object() && !value.empty())
        text = "an object of " + std::to_string(value.size());
    else
        text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);  // a scalar, [] or {}
    if (text.size() > maxChars) {
        // If a three-byte character starts at byte 59 and the limit is 60, the cut moves back to
        // 59 and drops it whole.
        size_t cut = maxChars;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        text = text.substr(0, cut) + "…";
    }
    return text;
}

}  // namespace outside_json
