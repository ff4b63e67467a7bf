// Splitting console lines; no input can make these throw or read out of bounds.
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {
// Only space and tab separate words here. A carriage return or newline inside a line would count
// as part of a word.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool ParseCommandLine(std::string_view line, CommandLine& out) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') return false;
    size_t end = i;
    while (end < line.size() && !isBlank(line[end])) ++end;
    // The blanks before the verb are dropped, and those after it are skipped below. Blanks at the
    // end of the line stay in `rest`, because `type` may need them.
    out.verb = std::string(line.substr(i, end - i));
    while (end < line.size() && isBlank(line[end])) ++end;
    out.rest = std::string(line.substr(end));
    return true;
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !isBlank(text[end])) ++end;
        // Trailing blanks bring `i` to the end of the text with `end == i`. Without this test "a b
        // " would yield a third, empty word.
        if (end > i) words.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

void SplitFirstWord(std::string_view text, std::string& first, std::string& rest) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !isBlank(text[end])) ++end;
    first = std::string(text.substr(i, end - i));
    // The `+ 1` steps over a single blank, so "Box  hi" gives "Box" and " hi".
    rest = end < text.size() ? std::string(text.substr(end + 1)) : std::string();
}

bool ParseNumber(std::string_view text, double& out) {
    if (text.empty() || text.size() > 64) return false;
    const std::string s(text);
    // strtod by itself also takes leading white space, hexadecimal, "inf" and "nan". Limiting the
    // characters first leaves only plain decimal forms such as "-1.5e3".
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInteger(std::string_view text, long long& out, long long lo, long long hi) {
    if (text.empty() || text.size() > 19) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    // A lone sign has no digits and is refused. The 19 characters allowed above are one sign and
    // 18 digits, so 19 digits without a sign stop here.
    if (i == text.size() || text.size() - i > 18) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');  // at most 18 digits: cannot overflow
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace app
