// The game-wide record's starting values, its reset, and the route randomiser's shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "tests/support/GameTest.h"

namespace {

// Works on the one global GameTempDate record. The tests check its starting values and level
// tables, then change it and confirm that a direct reset and an engine restart both bring those
// values back. The last two exercise Shuffle, seeding engine::Random first so that a failure can
// be repeated.
class GameTempDateTest : public testsupport::GameTest {
protected:
};

TEST_F(GameTempDateTest, AFreshInstallStartsWithTheStarterProfile) {
    const GameTempDateRecord& g = GameTempDate;
    EXPECT_EQ(g.money, 5000);
    EXPECT_EQ(g.diamond, 10);
    EXPECT_EQ(g.lv, 1);
    EXPECT_EQ(g.carIndex, 0);
    EXPECT_EQ(g.carUnlockNum[0], 1);
    // Together with the check on entry 0, a sum of 1 shows that the other entries add up to
    // nothing, so only the first bus starts unlocked.
    EXPECT_EQ(std::accumulate(g.carUnlockNum.begin(), g.carUnlockNum.end(), 0), 1);
    EXPECT_EQ(g.porpsNum, std::vector<int>(6, 2));
    EXPECT_EQ(g.tInfopercentage, std::vector<int>(3, 100));
    // Each bus has 18 colour and 18 skin slots, with slot 0 set. The sizes are asserted first
    // because the following lines index into the lists.
    for (int bus = 0; bus < kBusCount; ++bus) {
        ASSERT_EQ(g.SColorNum_cs[bus].size(), 18u);
        ASSERT_EQ(g.SkinsNum_cs[bus].size(), 18u);
        EXPECT_EQ(g.SColorNum_cs[bus][0], 1);
        EXPECT_EQ(g.SkinsNum_cs[bus][0], 1);
        EXPECT_EQ(std::accumulate(g.SColorNum_cs[bus].begin(), g.SColorNum_cs[bus].end(), 0), 1);
        EXPECT_EQ(std::accumulate(g.SkinsNum_cs[bus].begin(), g.SkinsNum_cs[bus].end(), 0), 1);
    }
    EXPECT_EQ(g.carId, g.carName);
    EXPECT_EQ(g.carUnlockCondition[0], 0);
    EXPECT_EQ(g.wait_people, 120);
    EXPECT_EQ(g.curUseLvinfo, nullptr);
}

// Code that reads the tables indexes cells by the kLv constants, so a row that is too short would
// be read past its end. The row length is asserted before a cell is used.
TEST_F(GameTempDateTest, LevelTablesHaveElevenCellsPerRoute) {
    struct Case {
        const char* city;
        // A reference, so the cases look at the live tables and not at copies.
        const LevelTable& table;
        size_t rows;
    };
    const Case cases[] = {
        {"Beijing", GameTempDate.lvinfo, 21},
        {"Guangzhou", GameTempDate.guangzhouLvinfo, 12},
        {"Shanghai", GameTempDate.shanghaiLvinfo, 12},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.table.size(), c.rows) << c.city;
        for (const auto& row : c.table) {
            ASSERT_EQ(row.size(), static_cast<size_t>(kLvColumnCount)) << c.city;
            EXPECT_EQ(row[kLvSpare], "1") << c.city;
            EXPECT_EQ(row[kLvStarred], "0") << c.city;
        }
    }
}

TEST_F(GameTempDateTest, LevelTableCellsAsTheRouteCardsShowThem) {
    struct Case {
        const LevelTable& table;
        int row, column;
        const char* text;
    };
    // Cells are text even where they hold numbers, and an empty cell differs from "0": in the
    // kLvRequiredBus column row 0 is empty while row 10 holds "0". Code that turns such a cell
    // into a number has to handle the empty text.
    const Case cases[] = {
        {GameTempDate.lvinfo, 0, kLvDestination, "长安街"},
        {GameTempDate.lvinfo, 4, kLvDestination, "八达岭长城"},
        {GameTempDate.lvinfo, 10, kLvRequiredBus, "0"},
        {GameTempDate.lvinfo, 12, kLvRequiredBus, "4"},
        {GameTempDate.lvinfo, 13, kLvCoins, "6500"},
        {GameTempDate.lvinfo, 20, kLvOrigin, "八达岭"},
        {GameTempDate.lvinfo, 0, kLvRequiredBus, ""},
        {GameTempDate.guangzhouLvinfo, 2, kLvDestination, "中山纪念堂"},
        {GameTempDate.guangzhouLvinfo, 4, kLvPicture, "10"},
        {GameTempDate.guangzhouLvinfo, 11, kLvOrigin, "中山纪念堂"},
        {GameTempDate.shanghaiLvinfo, 5, kLvPicture, "17"},
        {GameTempDate.shanghaiLvinfo, 8, kLvXp, "120"},
        {GameTempDate.shanghaiLvinfo, 10, kLvOrigin, "保利大剧院"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table[c.row][c.column], c.text) << "row " << c.row << " column " << c.column;
}

TEST_F(GameTempDateTest, RouteListsHoldEachCitysLevels) {
    // The route numbers run on across the cities with a gap after the first: Beijing has 0 to 13,
    // Guangzhou 16 to 27 and Shanghai 28 to 39. The bus list holds 1 to 14 and leaves out 0.
    std::vector<int> beijing(14), guangzhou(12), shanghai(12), buses(14);
    std::iota(beijing.begin(), beijing.end(), 0);
    std::iota(guangzhou.begin(), guangzhou.end(), 16);
    std::iota(shanghai.begin(), shanghai.end(), 28);
    std::iota(buses.begin(), buses.end(), 1);
    EXPECT_EQ(GameTempDate.RLevel, beijing);
    EXPECT_EQ(GameTempDate.RGuangZhouLevel, guangzhou);
    EXPECT_EQ(GameTempDate.RShangHaiLevel, shanghai);
    EXPECT_EQ(GameTempDate.Rcartype, buses);
}

TEST_F(GameTempDateTest, ResetRestoresEveryValueAndKeepsTheLists) {
    // Both addresses are taken before the reset and compared after it. The reset has to write into
    // the existing storage; moving a newly built vector into place would change the element
    // address and leave earlier pointers dangling.
    std::vector<int>* items = &GameTempDate.porpsNum;
    int* firstItem = &GameTempDate.porpsNum[0];
    GameTempDate.money = 1;
    GameTempDate.porpsNum[0] = 99;
    GameTempDate.lvinfo[3][kLvStarred] = "1";
    GameTempDate.curUseLvinfo = &GameTempDate.shanghaiLvinfo;
    GameTempDate.Rcar_starlevl = {4, 5};
    GameTempDate.msTime = engine::DateTime::FromCivil(2024, 1, 1);
    GameTempDate.resetToInitialValues();
    EXPECT_EQ(GameTempDate.money, 5000);
    EXPECT_EQ(GameTempDate.porpsNum[0], 2);
    EXPECT_EQ(GameTempDate.lvinfo[3][kLvStarred], "0");
    EXPECT_EQ(GameTempDate.curUseLvinfo, nullptr);
    EXPECT_TRUE(GameTempDate.Rcar_starlevl.empty());
    EXPECT_EQ(GameTempDate.msTime, engine::DateTime::MinValue());
    EXPECT_EQ(&GameTempDate.porpsNum, items);
    EXPECT_EQ(&GameTempDate.porpsNum[0], firstItem);
}

// Neither the record nor the bus is reset directly here. RunRestartResets has to reach both, so
// this fails if either one loses its link to the restart.
TEST_F(GameTempDateTest, ARestartResetsTheRecordAndForgetsTheListeners) {
    int owner = 0;
    EventCtrl::Instance().AddListener(EventCtrlType::UpdateCoin, EventCtrl::Listener::Make(&owner, "x", [] {}));
    GameTempDate.diamond = 0;
    engine::RunRestartResets();
    EXPECT_EQ(GameTempDate.diamond, 10);
    EXPECT_FALSE(EventCtrl::Instance().HasKey(EventCtrlType::UpdateCoin));
}

// An ordinary fair shuffle would leave two elements in place about half the time, so fifty seeds
// would expose a switch to one. Lists of one or no elements come back unchanged, and the address
// check shows that Shuffle works in place and returns its argument.
TEST_F(GameTempDateTest, ShuffleOfTwoAlwaysSwapsAndOfOneNeverMoves) {
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random::Seed(seed);
        std::vector<int> two{1, 2};
        EXPECT_EQ(&GameTempDate.Shuffle(two), &two);
        EXPECT_EQ(two, (std::vector<int>{2, 1})) << "seed " << seed;
        std::vector<int> one{5};
        EXPECT_EQ(GameTempDate.Shuffle(one), (std::vector<int>{5}));
        std::vector<int> none;
        EXPECT_TRUE(GameTempDate.Shuffle(none).empty());
    }
}

TEST_F(GameTempDateTest, ShuffleKeepsTheElementsAndFollowsTheSeed) {
    std::vector<int> sorted(14);
    std::iota(sorted.begin(), sorted.end(), 0);
    engine::Random::Seed(7);
    std::vector<int> a = sorted;
    GameTempDate.Shuffle(a);
    // The first shuffle has used up random numbers, so the generator must be seeded again for the
    // second run to draw the same ones.
    engine::Random::Seed(7);
    std::vector<int> b = sorted;
    GameTempDate.Shuffle(b);
    EXPECT_EQ(a, b);
    // Sorting a copy and comparing it with the input shows that no element was lost or duplicated,
    // whatever order the seed produced.
    std::vector<int> check = a;
    std::sort(check.begin(), check.end());
    EXPECT_EQ(check, sorted);

    // The last element always leaves the end: at its own turn it swaps with an earlier position.
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random::Seed(seed);
        std::vector<std::string> names{"a", "b", "c", "d"};
        GameTempDate.Shuffle(names);
        // A fair shuffle would leave "d" at the end about one time in four, so a change of
        // algorithm would very likely show within fifty seeds.
        EXPECT_NE(names.back(), "d") << "seed " << seed;
    }
}

}  // namespace
