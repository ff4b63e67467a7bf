// The main menu's scene-free rules.
#include "game/menu/MenuRules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

#include "game/data/Saturating.h"

namespace menu {

namespace {

// Works out the menu's rules from plain values: numbers in button names and table cells, route
// counts, star and bus marks, times, dates and text lengths. The functions keep no state between
// calls, and MarkRoutes is the one that changes data handed to it, through its table reference.
// parseDecimal is the shared step from text to number and gives nothing for bad text. rowOf turns
// a display-list position into a row that exists and is long enough, so MarkRoutes can write to
// the result without further tests.
std::optional<int> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;  // int.Parse took a leading sign
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text has to be a number: "3x", a value beyond int and a lone "+" all give nothing.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// The table row that display-list position k stands for, or -1 when it points nowhere.
int rowOf(const LevelTable& table, const std::vector<int>& list, int k, int offset) {
    if (k < 0 || k >= static_cast<int>(list.size())) return -1;
    // Widened before the subtraction so that an extreme list entry cannot overflow int.
    const int64_t row = static_cast<int64_t>(list[static_cast<size_t>(k)]) - offset;
    if (row < 0 || row >= static_cast<int64_t>(table.size())) return -1;
    if (table[static_cast<size_t>(row)].size() < kLvColumnCount) return -1;
    return static_cast<int>(row);
}

int positiveMod(int64_t v, int64_t m) {
    // The remainder takes the sign of v, so -1 % 5 is -1 and adding m makes it 4. m must be above
    // zero.
    const int64_t r = v % m;
    return static_cast<int>(r < 0 ? r + m : r);
}

}  // namespace

// "Skin_3_big" gives command "Skin" and index 3. Without an underscore find returns npos, so the
// whole name becomes the command and index stays empty.
ButtonCommand ParseButtonName(std::string_view name) {
    ButtonCommand out;
    const size_t first = name.find('_');
    out.command = std::string(name.substr(0, first));
    if (first == std::string_view::npos) return out;
    std::string_view rest = name.substr(first + 1);
    rest = rest.substr(0, rest.find('_'));
    out.index = parseDecimal(rest);
    return out;
}

int ClampRouteCount(int count, size_t listLength) {
    // The length is capped at INT_MAX first, so the result always fits back into int.
    const int64_t cap = static_cast<int64_t>(std::min<size_t>(listLength, INT_MAX));
    return static_cast<int>(std::clamp<int64_t>(count, 0, cap));
}

// A configured 8 with 5 routes becomes 4; with no routes the result is 0.
int ClampStarCarCount(int count, int routeCount) { return std::clamp(count, 0, std::max(routeCount - 1, 0)); }

// The first a steps put both marks on one route taken from starOrder. Later steps use the
// remainder twice, from its far end for buses and from the front for stars, so one step usually
// touches two different routes. With n 10, m 9 and a, carOnly and starOnly all 1, step 1 puts a
// bus on R[7] and a star on R[1]; steps 2 to 9 write an empty bus and "0".
void MarkRoutes(LevelTable& table, const std::vector<int>& list, int n, int offset, const MarkingInput& in) {
    const auto& S = in.starOrder;
    const auto& R = in.remainder;
    const auto& B = in.busOrder;
    const int64_t a = in.starCar;
    // a is already 64 bits wide, so adding a large configured count cannot overflow int.
    const int64_t ac = a + in.carOnly;
    const int64_t as = a + in.starOnly;
    const int64_t m = static_cast<int64_t>(R.size());
    auto busFor = [&](int i) {
        return B.empty() ? std::string() : std::to_string(B[static_cast<size_t>(i % static_cast<int>(B.size()))]);
    };
    auto cell = [&](int k, int column) -> std::string* {
        const int row = rowOf(table, list, k, offset);
        return row < 0 ? nullptr : &table[static_cast<size_t>(row)][static_cast<size_t>(column)];
    };

    for (int i = 0; i < n; ++i) {
        if (i < a) {
            if (S.empty()) continue;
            const int k = S[static_cast<size_t>(i % static_cast<int>(S.size()))];
            if (std::string* bus = cell(k, kLvRequiredBus)) *bus = busFor(i);
            if (std::string* star = cell(k, kLvStarred)) *star = "1";
            continue;
        }
        if (m == 0) continue;
        // i can run past m - 1, because the remainder is shorter than n once a is above zero. The
        // absolute value folds the distance back: with m 9 and i 9, |9 - 1 - 9| gives R[1].
        const int kc = R[static_cast<size_t>(positiveMod(std::llabs(m - 1 - i), m))];
        if (std::string* bus = cell(kc, kLvRequiredBus)) *bus = i < ac ? busFor(i) : std::string();
        const int ks = R[static_cast<size_t>(positiveMod(i, m))];
        if (std::string* star = cell(ks, kLvStarred)) *star = i < as ? "1" : "0";
    }
}

std::optional<int> RequiredBus(const std::vector<std::string>& row) {
    if (row.size() <= kLvRequiredBus) return std::nullopt;
    const auto bus = parseDecimal(row[kLvRequiredBus]);
    // Callers use the result as an array index without testing it again, so this range test has to
    // stay.
    if (!bus || *bus < 0 || *bus >= kBusCount) return std::nullopt;
    return bus;
}

bool RefreshDue(const engine::DateTime& now, const engine::DateTime& last, int periodMinutes) {
    // With a period of 5, 299 seconds count as 4 minutes and are not due; 300 seconds are.
    const int64_t wholeMinutes = (now.seconds() - last.seconds()) / 60;  // toward zero, like a cast
    return wholeMinutes >= periodMinutes;
}

std::string CountdownText(const engine::DateTime& now, const engine::DateTime& last, int periodMinutes) {
    // Widened before multiplying so that a long period cannot overflow int.
    const int64_t left = last.seconds() + static_cast<int64_t>(periodMinutes) * 60 - now.seconds();
    // The components of a time span: hours within the day, minutes, seconds, all with its sign.
    const int64_t hours = (left / 3600) % 24;
    // 3725 seconds left show as 01:02:05. Whole days drop out, so 25 hours left show as 01:00:00.
    const int64_t minutes = (left / 60) % 60;
    const int64_t seconds = left % 60;
    // Once the time is overdue the sign appears on each nonzero part: -65 seconds give 00:-01:-05.
    auto two = [](int64_t v) { return v < 0 ? fmt::format("-{:02d}", -v) : fmt::format("{:02d}", v); };
    return two(hours) + ":" + two(minutes) + ":" + two(seconds) + " 后更新关卡";
}

bool GiftCodeStillValid(const engine::DateTime& today, const std::string& endText) {
    std::vector<std::string_view> parts;
    std::string_view rest = endText;
    for (;;) {
        const size_t cut = rest.find('_');
        parts.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 1);
    }
    // Fewer than three parts are refused, while anything after the day is ignored.
    if (parts.size() < 3) return false;
    const auto year = parseDecimal(parts[0]);
    const auto month = parseDecimal(parts[1]);
    const auto day = parseDecimal(parts[2]);
    if (!year || !month || !day) return false;
    return *year >= today.year() && *month >= today.month() && *day >= today.day();
}

int SaturatingMultiply(int a, int b) { return SaturatingMul(a, b); }

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) {
        // A continuation byte (10xxxxxx) belongs to a character whose lead byte was already
        // counted, so a three-byte Chinese character adds 1.
        if ((c & 0xC0) == 0x80) continue;
        units += (c >= 0xF0) ? 2 : 1;  // a four-byte sequence lies outside the basic plane
    }
    return units;
}

}  // namespace menu
