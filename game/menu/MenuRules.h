// The main menu's rules that need no scene: button names, route counts, the randomiser's
// marking, the refresh countdown, gift-code dates and name lengths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateTime.h"
#include "game/data/GameTempDate.h"

namespace menu {

// A button name read as the dispatcher reads it: the part before the first "_" is the command;
// the part after it, up to a second "_", is the index of "carc_3", "Skin_3_big", "load_12".
struct ButtonCommand {
    std::string command;
    std::optional<int> index;  // empty when there is no second piece or it is not a decimal number
};
ButtonCommand ParseButtonName(std::string_view name);

// A route count from the configuration can only list what the city's display list holds.
int ClampRouteCount(int count, size_t listLength);
// The starred-and-restricted count stays below the route count, so the remainder list the
// marking takes its indices modulo is never empty.
int ClampStarCarCount(int count, int routeCount);

// What the randomiser's marking works with for one city.
struct MarkingInput {
    std::vector<int> starOrder;  // Rcar_starlevl: a shuffled 0 .. n-1
    std::vector<int> remainder;  // Rstartindex: the shuffled entries from position a on
    std::vector<int> busOrder;   // Rcartype
    int starCar = 1;             // a: starred and restricted
    int carOnly = 1;             // c: restricted only
    int starOnly = 1;            // s: starred only
};
// Rewrites the required-bus and starred columns of the first n routes of a display list. Entries
// that point outside the table, and a marking with nothing to index, are skipped.
void MarkRoutes(LevelTable& table, const std::vector<int>& list, int n, int offset, const MarkingInput& in);

// The bus a table row demands, or nothing for an empty cell (and for a cell that names no bus).
std::optional<int> RequiredBus(const std::vector<std::string>& row);

// A refresh is due once the whole minutes since the last randomisation reach the period.
bool RefreshDue(const engine::DateTime& now, const engine::DateTime& last, int periodMinutes);
// "HH:MM:SS 后更新关卡": the time left until the next refresh.
std::string CountdownText(const engine::DateTime& now, const engine::DateTime& last, int periodMinutes);

// Year, month and day of the end text "yyyy_MM_dd" each compared on its own with today's.
bool GiftCodeStillValid(const engine::DateTime& today, const std::string& endText);
// a * b kept inside the int range.
int SaturatingMultiply(int a, int b);

// Length in UTF-16 units, as name lengths have always been counted.
size_t Utf16Length(std::string_view utf8);

}  // namespace menu
