// The choice of a level: every build index names its city and row in one table, and the route
// card and the console's `level` hand a level over through the same choice, field for field.
#include "game/data/LevelIndex.h"
#include "game/menu/LevelChoice.h"
#include "game/menu/MenuConsole.h"
#include "tests/unit/menu/MenuTestSupport.h"

namespace {

using menutest::MenuTest;
using menutest::runFrames;

// The fields the menu hands a level over with.
struct HandOver {
    int sceneIndex;
    const LevelTable* table;
    int row;
    bool star;
    int carIndex;
    bool operator==(const HandOver&) const = default;
};

HandOver handOver() {
    const auto& g = GameTempDate;
    return {g.SceneIndex, g.curUseLvinfo, g.curUseLvIndex, g.isStartLevel, g.carIndex};
}

TEST(LevelIndex, EachBuildIndexIsOneRouteOfOneCity) {
    struct Case {
        int index;
        const char* city;
        int row;
    } cases[] = {{1, "beijing", 0},     {14, "beijing", 13}, {17, "guangzhou", 0},
                 {28, "guangzhou", 11}, {29, "shanghai", 0}, {40, "shanghai", 11}};
    for (const Case& c : cases) {
        const auto slot = RouteOfBuildIndex(c.index);
        ASSERT_TRUE(slot) << c.index;
        EXPECT_EQ(slot->city, c.city) << c.index;
        EXPECT_EQ(slot->row, c.row) << c.index;
        EXPECT_EQ(BuildIndexOfRoute(c.city, c.row), c.index);
    }
    for (int none : {-1, 0, 15, 16, 41}) EXPECT_FALSE(RouteOfBuildIndex(none)) << none;
    EXPECT_EQ(RouteBuildIndices().size(), 38u);
    EXPECT_EQ(LevelTableOf(GameTempDate, 20), &GameTempDate.guangzhouLvinfo);
    EXPECT_EQ(LevelTableOf(GameTempDate, 16), nullptr);
}

class LevelChoiceTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        foundedCompany();
    }
};

TEST_F(LevelChoiceTest, ChoosingSetsTheHandOverAndAWrongIndexChangesNothing) {
    auto& g = GameTempDate;
    g.shanghaiLvinfo[3][kLvRequiredBus] = "4";
    struct Case {
        int index;
        bool star;
        HandOver expected;
    } cases[] = {
        {1, false, {1, &g.lvinfo, 0, false, 0}},
        {17, true, {17, &g.guangzhouLvinfo, 0, true, 0}},
        {32, false, {32, &g.shanghaiLvinfo, 3, false, 4}},  // the route's own bus
        {40, true, {40, &g.shanghaiLvinfo, 11, true, 4}},   // no bus asked for: the last one stays
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(menu::ChooseLevel(c.index, c.star)) << c.index;
        EXPECT_EQ(handOver(), c.expected) << c.index;
    }
    const HandOver before = handOver();
    for (int none : {0, 15, 16, 41}) {
        const auto why = menu::ChooseLevel(none, true);
        ASSERT_TRUE(why) << none;
        EXPECT_NE(why->find("no route has level number"), std::string::npos) << *why;
        EXPECT_EQ(handOver(), before) << none;
    }
}

// A card of the map and `level N` for the route on it: the same hand-over.
TEST_F(LevelChoiceTest, TheRouteCardAndTheLevelCommandHandOverAlike) {
    for (int card = 1; card <= 3; ++card) {
        SCOPED_TRACE("card " + std::to_string(card));
        openMenu();
        auto& g = GameTempDate;
        const int index = g.RLevel[static_cast<size_t>(card - 1)] + 1;
        g.lvinfo[static_cast<size_t>(index - 1)][kLvStarred] = "";
        g.lvinfo[static_cast<size_t>(index - 1)][kLvRequiredBus] = card == 2 ? "3" : "";
        if (card == 2) g.carUnlockNum[3] = 1;
        click("type1");
        click("load_" + std::to_string(card));
        const HandOver byCard = handOver();
        EXPECT_EQ(byCard.sceneIndex, index);
        if (card == 2) {
            EXPECT_EQ(byCard.carIndex, 3) << "the route's bus";
        }
        runFrames(2);
        engine::Engine::Shutdown();

        // The same player, back in the menu with the bus the card left.
        const int bus = g.carIndex;
        g.SceneIndex = 1;
        g.curUseLvinfo = nullptr;
        g.curUseLvIndex = 0;
        g.carIndex = 0;
        openMenu();
        const ConsoleReply r = menu::LevelCommand(std::to_string(index));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(handOver(), byCard);
        EXPECT_EQ(g.carIndex, bus);
        runFrames(2);
        engine::Engine::Shutdown();
        GameTempDate.resetToInitialValues();
        foundedCompany();
    }
}

}  // namespace
