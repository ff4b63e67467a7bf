// One line of an automation-console script, split into its verb and arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
    std::string verb;
    std::string rest;  // everything after the verb and the blanks that follow it, line ending removed
};

// False for a line that is not a command: blank, or starting with '#'.
bool ParseCommandLine(std::string_view line, CommandLine& out);

// The arguments split at runs of blanks.
std::vector<std::string> SplitWords(std::string_view text);

// The first word, and what follows it after exactly one blank (kept verbatim: `type NAME TEXT`
// keeps the spaces of TEXT, trailing ones too).
void SplitFirstWord(std::string_view text, std::string& first, std::string& rest);

// Parsers that accept the whole text or nothing.
bool ParseNumber(std::string_view text, double& out);  // finite decimal number
bool ParseInteger(std::string_view text, long long& out, long long lo, long long hi);

}  // namespace app
