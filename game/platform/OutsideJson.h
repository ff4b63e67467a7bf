// JSON that comes from outside the game (the configuration body, settings.json): refused when it
// nests deeper than a few levels, so nothing that walks it (copy, dump, compare) can recurse deep.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace outside_json {

// The configuration is one flat object and settings.json an object of objects of texts; a few
// levels more leave room for what a later version may add, and keep every recursive walk short.
constexpr int kMaxDepth = 16;
// Above this, a file is not read at all (the configuration body has the same cap in engine::Http).
constexpr std::size_t kMaxBytes = 1024 * 1024;

// How deep lists and objects nest in the text (0 for a plain value, 1 for {} or [1,2]), counting
// only brackets outside strings. Stops counting once past `stopAbove`, so any text is scanned once.
int NestingDepth(std::string_view text, int stopAbove = kMaxDepth);

// Reads a whole file of at most kMaxBytes into `text` (only kMaxBytes + 1 bytes are ever read,
// whatever size the file claims).
enum class FileRead { Whole, Unreadable, TooLarge };
FileRead ReadFile(const std::string& path, std::string& text);

// The parsed value, or a discarded value with `why` set: not JSON, or nested deeper than kMaxDepth.
nlohmann::json Parse(std::string_view text, std::string& why);

// A value shortened for a log line: at most `maxChars` bytes of its JSON text (strings unquoted),
// never a recursive walk of more than kMaxDepth levels.
std::string ForLog(const nlohmann::json& value, std::size_t maxChars = 60);

}  // namespace outside_json
