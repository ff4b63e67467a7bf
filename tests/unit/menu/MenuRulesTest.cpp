// The main menu's scene-free rules: button names, route counts, the randomiser's marking, the
// refresh countdown, gift-code dates and name lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <set>

#include "engine/DateTime.h"
#include "game/data/GameTempDate.h"
#include "game/menu/MenuRules.h"

namespace {

using engine::DateTime;

// The index is empty, not 0, when it is missing or unreadable, so a caller can tell such a name
// from button number 0. The part after the underscore must be a number as a whole: "3x" gives no
// index, although it starts with a digit.
TEST(MenuRules, ButtonNamesSplitAtTheFirstUnderscoreAndReadTheIndexUpToTheSecond) {
    struct Case {
        const char* name;
        const char* command;
        std::optional<int> index;
    } cases[] = {
        {"type1", "type1", std::nullopt},  // no "_": the whole name is the command
        {"carc_7", "carc", 7},
        {"Skin_3_big", "Skin", 3},  // read up to the second "_"
        {"load_12", "load", 12},
        {"Icon_", "Icon", std::nullopt},     // nothing after the "_"
        {"Color_x", "Color", std::nullopt},  // not a number
        {"Color_3x", "Color", std::nullopt},
        {"exitToMainUI", "exitToMainUI", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto cmd = menu::ParseButtonName(c.name);
        EXPECT_EQ(cmd.command, c.command) << c.name;
        EXPECT_EQ(cmd.index, c.index) << c.name;
    }
}

// A route count is held between 0 and the length of the list, so 99 of 14 becomes 14 and -3
// becomes 0.
TEST(MenuRules, RouteCountsAreClampedToTheListAndTheStarredRestrictedCountBelowThem) {
    struct Case {
        int count;
        size_t list;
        int expected;
    } counts[] = {{14, 14, 14}, {10, 14, 10}, {99, 14, 14}, {-3, 12, 0}, {0, 12, 0}, {5, 0, 0}};
    for (const auto& c : counts) EXPECT_EQ(menu::ClampRouteCount(c.count, c.list), c.expected) << c.count;

    // The starred restricted count stops one below the number of routes, so at least one route is
    // left over: 20 of 14 becomes 13, and with a single route or none it is 0.
    struct StarCase {
        int count;
        int routes;
        int expected;
    } stars[] = {{1, 14, 1}, {20, 14, 13}, {14, 14, 13}, {-1, 14, 0}, {3, 0, 0}, {3, 1, 0}};
    for (const auto& c : stars) EXPECT_EQ(menu::ClampStarCarCount(c.count, c.routes), c.expected) << c.count;
}

// A city table like Beijing's with empty restriction and starred columns.
LevelTable plainTable(int rows, const std::string& bus = "") {
    // Each cell starts as "1", so the two columns under test must be overwritten: a "1" left in
    // the starred column would be counted as a star.
    LevelTable t(static_cast<size_t>(rows), std::vector<std::string>(kLvColumnCount, "1"));
    for (auto& r : t) {
        r[kLvRequiredBus] = bus;
        r[kLvStarred] = "0";
    }
    return t;
}

std::vector<int> iota(int first, int n) {
    std::vector<int> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The randomiser's scratch lists for a city of n routes: S a permutation, R its tail from a on.
menu::MarkingInput inputFor(int n, int a, int c, int s, unsigned rotate) {
    // The lists are built by rotation and reversal, not by chance, so each case can be repeated.
    // For n = 14, a = 1 and no rotation, S is 0 to 13 and R is 13 down to 1.
    menu::MarkingInput in;
    in.starOrder = iota(0, n);
    // n must be above 0 because the rotation is taken modulo n, and a must not exceed n or the
    // tail below would start past the end.
    std::rotate(in.starOrder.begin(), in.starOrder.begin() + static_cast<long>(rotate % static_cast<unsigned>(n)),
                in.starOrder.end());
    in.remainder.assign(in.starOrder.begin() + a, in.starOrder.end());
    // Reversing puts S[a] at the end of R, so a mix-up between the two lists shows in the results.
    std::reverse(in.remainder.begin(), in.remainder.end());
    in.busOrder = iota(1, 14);
    in.starCar = a;
    in.carOnly = c;
    in.starOnly = s;
    return in;
}

// With nonEmpty set, the value is ignored and any filled cell counts.
int countColumn(const LevelTable& t, int column, const std::string& value, bool nonEmpty = false) {
    int n = 0;
    for (const auto& r : t)
        n += nonEmpty ? !r[static_cast<size_t>(column)].empty() : r[static_cast<size_t>(column)] == value;
    return n;
}

// With all three counts at 1, one route gets both marks, one gets a bus and one gets a star. That
// makes two stars and two buses.
TEST(MenuRules, DefaultCountsStarTwoRoutesAndRestrictTwoPlusTheOneLeftAtTheEndOfTheRemainder) {
    // The 14 rotations put each route at the front of S once, so the result cannot depend on which
    // route comes first.
    for (unsigned rotate = 0; rotate < 14; ++rotate) {
        for (const std::string& before : {std::string(), std::string("5")}) {
            LevelTable t = plainTable(14, before);
            const auto in = inputFor(14, 1, 1, 1, rotate);
            menu::MarkRoutes(t, iota(0, 14), 14, 0, in);
            EXPECT_EQ(countColumn(t, kLvStarred, "1"), 2) << rotate;
            // The two counts must add up to all 14 rows, so no starred cell may be left with
            // another value.
            EXPECT_EQ(countColumn(t, kLvStarred, "1") + countColumn(t, kLvStarred, "0"), 14);
            // R[m - 1] is never given a bus value, so it keeps the one it had.
            EXPECT_EQ(countColumn(t, kLvRequiredBus, "", true), before.empty() ? 2 : 3) << rotate;
            // The first route of S takes both marks, and its bus is the first of busOrder, which
            // starts at 1.
            const int starredRestricted = in.starOrder[0];
            EXPECT_EQ(t[static_cast<size_t>(starredRestricted)][kLvStarred], "1");
            EXPECT_EQ(t[static_cast<size_t>(starredRestricted)][kLvRequiredBus], "1");  // Rcartype[0]
        }
    }
}

TEST(MenuRules, MarkingUsesTheOffsetAndSkipsEntriesOutsideTheTable) {
    // Rotating by 4 makes row 4 the first of S. Its list entry is 20, and 20 - 16 leads back to
    // row 4.
    const auto in = inputFor(12, 1, 1, 1, 4);
    const size_t first = static_cast<size_t>(in.starOrder[0]);
    LevelTable t = plainTable(12);
    menu::MarkRoutes(t, iota(16, 12), 12, 16, in);  // Guangzhou: entries 16..27 are rows 0..11
    EXPECT_EQ(t[first][kLvStarred], "1");
    EXPECT_EQ(t[first][kLvRequiredBus], "1");
    EXPECT_EQ(countColumn(t, kLvStarred, "1"), 2);

    LevelTable broken = plainTable(12);
    std::vector<int> list = iota(16, 12);
    // 99 - 16 = 83 lies outside the 12 rows. The skipped entry belonged to the route that gets
    // both marks, so one star remains, and the table must not grow to fit it.
    list[first] = 99;  // a display list entry that points nowhere is left out
    menu::MarkRoutes(broken, list, 12, 16, in);
    EXPECT_EQ(countColumn(broken, kLvStarred, "1"), 1);
    EXPECT_EQ(broken.size(), 12u);
}

// The check on the stars is loose on purpose of the inputs: what matters is that counts far above
// the lists, below zero or for an empty city run through without reading outside them.
TEST(MenuRules, ExtremeCountsNeverIndexPastTheLists) {
    struct Case {
        int n, a, c, s;
    } cases[] = {{14, 13, 1, 1}, {14, 0, 20, 20}, {14, 1, -5, -5},
                 {1, 0, 1, 1},   {0, 0, 1, 1},    {12, 11, 1000000, 1000000}};
    for (const auto& c : cases) {
        LevelTable t = plainTable(std::max(c.n, 1));
        // An empty city cannot go through inputFor, which divides by the number of routes, so it
        // gets empty lists.
        menu::MarkingInput in = c.n > 0 ? inputFor(c.n, c.a, c.c, c.s, 1) : menu::MarkingInput{};
        menu::MarkRoutes(t, iota(0, c.n), c.n, 0, in);
        EXPECT_LE(countColumn(t, kLvStarred, "1"), std::max(c.n, 1)) << c.n << " " << c.a;
    }
    // Nothing to hand out: restricted routes get no bus rather than a made-up one.
    LevelTable t = plainTable(14, "7");
    auto in = inputFor(14, 1, 1, 1, 0);
    // Without buses the old "7" must be cleared as well; keeping it would leave a restriction from
    // the previous marking.
    in.busOrder.clear();
    menu::MarkRoutes(t, iota(0, 14), 14, 0, in);
    EXPECT_EQ(t[static_cast<size_t>(in.starOrder[0])][kLvRequiredBus], "");
}

// Valid buses are 0 to 14. An empty cell, a number outside that range and text all mean that no
// bus is required, while "0" is a real bus and must not be read as none.
TEST(MenuRules, RequiredBusReadsOnlyCatalogueBuses) {
    struct Case {
        const char* cell;
        std::optional<int> bus;
    } cases[] = {{"", std::nullopt},   {"0", 0},           {"14", 14}, {"15", std::nullopt},
                 {"-1", std::nullopt}, {"x", std::nullopt}};
    for (const auto& c : cases) {
        std::vector<std::string> row(kLvColumnCount, "1");
        row[kLvRequiredBus] = c.cell;
        EXPECT_EQ(menu::RequiredBus(row), c.bus) << c.cell;
    }
}

// Seconds are cut off to whole minutes before the comparison: 599 s count as 9 minutes and are not
// due for a period of 10, while 600 s are. A period of 0 is due at once.
TEST(MenuRules, RefreshIsDueAfterTheWholeMinutesOfThePeriod) {
    const DateTime last = DateTime::FromCivil(2024, 5, 10, 12, 0, 0);
    struct Case {
        int64_t secondsLater;
        int period;
        bool due;
    } cases[] = {
        {599, 10, false}, {600, 10, true}, {75 * 60, 10, true}, {-30, 10, false},  // a clock set back
        {0, 0, true},     {59, 1, false},  {60, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu::RefreshDue(last.addSeconds(c.secondsLater), last, c.period), c.due) << c.secondsLater;
    EXPECT_TRUE(menu::RefreshDue(last, DateTime::MinValue(), 10));  // never randomised
}

// The text is built from the hours, minutes and seconds of the remaining span. 90 minutes give
// 01:30:00, while 25 hours are one day and one hour and show as 01:00:00. Five seconds past a
// period of 0 leave -5 seconds, and the sign lands in the seconds part.
TEST(MenuRules, CountdownShowsTheTimeLeftAsTimeSpanComponents) {
    const DateTime last = DateTime::FromCivil(2024, 5, 10, 12, 0, 0);
    struct Case {
        int64_t secondsLater;
        int period;
        const char* text;
    } cases[] = {
        {0, 10, "00:10:00 后更新关卡"}, {1, 10, "00:09:59 后更新关卡"},
        {0, 90, "01:30:00 后更新关卡"}, {0, 25 * 60, "01:00:00 后更新关卡"},  // the days of a span are not shown
        {5, 0, "00:00:-05 后更新关卡"},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::CountdownText(last.addSeconds(c.secondsLater), last, c.period), c.text);
}

// The code is valid when year, month and day are each no smaller than today's. So 2030_1_31 fails
// on 10 May because month 1 is below 5, and text with missing or unreadable parts is not valid.
TEST(MenuRules, GiftCodeDatesCompareYearMonthAndDaySeparately) {
    const DateTime today = DateTime::FromCivil(2024, 5, 10, 9, 30, 0);
    struct Case {
        const char* end;
        bool valid;
    } cases[] = {
        {"2099_13_32", true},  {"2024_5_10", true}, {"2024_05_10", true}, {"2024_5_9", false},
        {"2030_1_31", false},  // a later year but an earlier month: each part on its own
        {"2023_12_31", false}, {"", false},         {"2099_13", false},   {"a_b_c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::GiftCodeStillValid(today, c.end), c.valid) << c.end;
    // Month 13 and day 32 are above any real date, so the year alone decides: the code holds
    // through the last day of 2099 and ends with the next.
    EXPECT_TRUE(menu::GiftCodeStillValid(DateTime::FromCivil(2099, 12, 31), "2099_13_32"));
    EXPECT_FALSE(menu::GiftCodeStillValid(DateTime::FromCivil(2100, 1, 1), "2099_13_32"));
}

// 50000000 times 100 is 5000000000, above the int limit of 2147483647, so the result stops at the
// limit and does not wrap round to a wrong sign.
TEST(MenuRules, HundredsOfAGiftCodeStayInsideTheIntRange) {
    EXPECT_EQ(menu::SaturatingMultiply(18888, 100), 1888800);
    EXPECT_EQ(menu::SaturatingMultiply(50000000, 100), INT_MAX);
    EXPECT_EQ(menu::SaturatingMultiply(-50000000, 100), INT_MIN);
}

// The length is neither bytes nor characters: "公" takes three bytes in UTF-8 but counts 1, while
// the emoji is one character of four bytes and counts 2, as a surrogate pair.
TEST(MenuRules, NamesAreMeasuredInUtf16Units) {
    EXPECT_EQ(menu::Utf16Length(""), 0u);
    EXPECT_EQ(menu::Utf16Length("a"), 1u);
    EXPECT_EQ(menu::Utf16Length("公"), 1u);
    EXPECT_EQ(menu::Utf16Length("公交"), 2u);
    EXPECT_EQ(menu::Utf16Length("\xF0\x9F\x9A\x8C"), 2u);  // a bus emoji lies outside the basic plane
}

}  // namespace
