// The route map: the first randomisation, its 14 timed steps, refreshes, the cards, the city
// locks, choosing routes and the starred-route panel.
#include <algorithm>

#include "game/menu/MenuConsole.h"
#include "tests/unit/menu/MenuTestSupport.h"

namespace {

using menutest::MenuTest;
using menutest::runFrames;
using menutest::runSeconds;

// The cards of a city container that are built and, of the first n, how many show the badge.
int badgesShown(engine::GameObject* container, int n) {
    int badges = 0;
    // Stopping at the shorter of n and the child count makes missing cards show up as a low count,
    // not as a read past the last child.
    for (int i = 0; i < n && i < container->childCount(); ++i)
        if (container->child(i)->child(3)->activeSelf()) ++badges;
    return badges;
}

int starredRoutes(const LevelTable& table, const std::vector<int>& list, int n, int offset) {
    int starred = 0;
    // The lists hold route numbers that run across the cities, while each table starts at row 0,
    // so the offset is subtracted: Guangzhou route 20 with offset 16 is row 4. Just the first n
    // entries count, those that get a card.
    for (int i = 0; i < n; ++i)
        starred += table[static_cast<size_t>(list[static_cast<size_t>(i)] - offset)][kLvStarred] == "1";
    return starred;
}

// The countdown within its first second of a 10-minute period.
bool countingFromTheFullPeriod(const std::string& text) {
    // Two texts are accepted because the label may be read before or after its first one-second
    // tick.
    return text == "00:10:00 后更新关卡" || text == "00:09:59 后更新关卡";
}

class RouteMapTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The company exists before the menu opens, but opening is left to each test, because some
        // must set the seed, the counts or the video outcome first.
        foundedCompany();
    }
};

TEST_F(RouteMapTest, TheFirstVisitRandomisesBeforeAnyCardIsFilledAndStarsTwoRoutesPerCity) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        engine::Random::Seed(seed);
        // Without settling, openMenu returns while the randomiser is still between its steps,
        // which is the state checked next.
        openMenu(false);
        EXPECT_TRUE(GameTempDate.isInitMap);
        EXPECT_TRUE(menu()->notInitMap) << "the randomiser runs first";
        // At three frames per pause, 13 * 3 = 39 frames are needed. 37 falls just short and the 3
        // below pass it, so an added or dropped pause fails one of the two checks.
        runFrames(37);
        EXPECT_TRUE(menu()->notInitMap) << "13 pauses of 0.05 s: 39 frames";
        runFrames(3);
        ASSERT_FALSE(menu()->notInitMap);

        auto& g = GameTempDate;
        EXPECT_EQ(starredRoutes(g.lvinfo, g.RLevel, 14, 0), 2);
        EXPECT_EQ(starredRoutes(g.guangzhouLvinfo, g.RGuangZhouLevel, 12, 16), 2);
        EXPECT_EQ(starredRoutes(g.shanghaiLvinfo, g.RShangHaiLevel, 12, 28), 2);
        EXPECT_EQ(menu()->lvInfos->childCount(), 14);
        EXPECT_EQ(menu()->guangzhoulvInfos->childCount(), 12);
        // The rows and the cards are counted separately: equal numbers show that the cards were
        // filled from the finished shuffle and not from an earlier state.
        EXPECT_EQ(badgesShown(menu()->lvInfos.get(), 14), 2);
        EXPECT_EQ(badgesShown(menu()->shanghailvInfos.get(), 12), 2);
        const auto summary = menu::RouteMapSummary();
        for (const char* city : {"beijing", "guangzhou", "shanghai"}) {
            const int restricted = summary[city]["restricted"].get<int>();
            EXPECT_TRUE(restricted == 2 || restricted == 3) << city << " " << restricted;
        }
        engine::Engine::Shutdown();
        // GameTempDate outlives the engine, so without the reset the next seed would begin with an
        // already randomised map.
        GameTempDate.resetToInitialValues();
    }
}

TEST_F(RouteMapTest, CardsShowTheirRouteAndItsRestriction) {
    openMenu();
    auto& g = GameTempDate;
    engine::GameObject* card = menu()->lvInfos->child(0);
    // Card names count from 1 and child indices from 0, so load_1 is child 0 and shows the route
    // in RLevel[0].
    ASSERT_EQ(card->name, "load_1");
    EXPECT_EQ(menu()->lvInfos->child(13)->name, "load_14");

    // A card that showed a 5-star route and now shows a 1-star route lights exactly one star.
    auto& row = g.lvinfo[static_cast<size_t>(g.RLevel[0])];
    // row refers into the live table, so these edits reach the cards at the next
    // BuildRouteCards(). The randomiser must have finished, or a later step could overwrite them.
    row[kLvStars] = "5";
    row[kLvRequiredBus] = "3";
    row[kLvStarred] = "0";
    // This first build lights five stars on purpose; the second must switch four of them off
    // again, since the same card object is reused.
    menu()->BuildRouteCards();
    row[kLvStars] = "1";
    menu()->BuildRouteCards();
    engine::GameObject* stars = card->child(1);
    int lit = 0;
    for (int i = 0; i < stars->childCount(); ++i) lit += stars->child(i)->child(0)->activeSelf();
    EXPECT_EQ(lit, 1);

    engine::GameObject* info = card->child(2);
    EXPECT_EQ(info->child(0)->GetComponent<engine::Text>()->text, row[kLvOrigin]);
    EXPECT_EQ(info->child(3)->GetComponent<engine::Text>()->text, "全程 " + row[kLvDistance] + " 公里");
    EXPECT_EQ(info->child(4)->GetComponent<engine::Text>()->text, "搭乘 " + row[kLvPassengers] + " 人");
    EXPECT_EQ(card->GetComponent<engine::Image>()->sprite, "route_" + row[kLvPicture]);
    EXPECT_EQ(card->child(4)->GetComponent<engine::Text>()->text, "车型限制: MU677");
    EXPECT_TRUE(card->child(5)->activeSelf()) << "bus 3 is not owned";
    EXPECT_EQ(card->child(5)->child(0)->GetComponent<engine::Image>()->sprite, "bus_icon_3");

    // Buying the bus and reopening the map removes the cover.
    g.carUnlockNum[3] = 1;
    // Opening the map refills the cards, so a changed carUnlockNum shows without an explicit
    // BuildRouteCards().
    click("type1");
    EXPECT_FALSE(card->child(5)->activeSelf());

    // A route without a restriction shows bus 0's icon and no text.
    row[kLvRequiredBus] = "";
    menu()->BuildRouteCards();
    EXPECT_EQ(card->child(4)->GetComponent<engine::Text>()->text, "");
    EXPECT_EQ(info->child(8)->GetComponent<engine::Image>()->sprite, "bus_icon_0");
}

TEST_F(RouteMapTest, AStarredCardPromisesTheBonusOfTheStarType) {
    openMenu();
    auto& g = GameTempDate;
    auto& row = g.lvinfo[static_cast<size_t>(g.RLevel[0])];
    row[kLvStarred] = "1";
    row[kLvCoins] = "2500";
    // Child 2 is the info block and its child 6 the reward text, whose own children are the coin
    // icon (0) and the diamond icon (1).
    engine::GameObject* reward = menu()->lvInfos->child(0)->child(2)->child(6);
    struct Case {
        int starType;
        const char* text;
        bool coin, diamond;
    } cases[] = {
        {0, "+ 5000", true, false}, {1, "+ 10", false, true}, {2, "+ 20", false, true}, {3, "+ 30", false, true}};
    // Type 0 doubles the route's coins, 2500 * 2 = 5000. Types 1 to 3 promise 10, 20 and 30
    // diamonds whatever the coins are.
    for (const auto& c : cases) {
        g.starType = c.starType;
        menu()->UpdateLvInfos(g.lvinfo, menu()->lvInfos.get(), g.RLevel, 14, 0);
        EXPECT_EQ(reward->GetComponent<engine::Text>()->text, c.text);
        EXPECT_EQ(reward->child(0)->activeSelf(), c.coin);
        EXPECT_EQ(reward->child(1)->activeSelf(), c.diamond);
    }
}

TEST_F(RouteMapTest, AnOverdueRefreshRunsWhenTheMapOpensAndTheCountdownRestarts) {
    openMenu();
    auto& g = GameTempDate;
    const auto before = g.RLevel;
    // 75 minutes is well past the 10-minute period, so opening the map has to trigger a refresh by
    // itself.
    g.msTime = engine::Clock::Now().addSeconds(-75 * 60);
    click("type1");
    EXPECT_EQ(g.msTime, engine::Clock::Now()) << "the randomiser's first step ran at once";
    // Longer than the 13 pauses of 0.05 s, 0.65 s in all, so the refresh has finished before the
    // countdown is read.
    runSeconds(1.0);
    EXPECT_TRUE(countingFromTheFullPeriod(menu()->MapTime->text)) << menu()->MapTime->text;

    // Left open until the period ends: reshuffled, refilled, counting down from 10 minutes again.
    const engine::DateTime last = g.msTime;
    engine::Clock::Set(last.addSeconds(10 * 60));
    runSeconds(1.0);
    EXPECT_GT(g.msTime, last);
    EXPECT_TRUE(countingFromTheFullPeriod(menu()->MapTime->text)) << menu()->MapTime->text;
}

TEST_F(RouteMapTest, ASecondRandomiserStartWhileOneRunsIsIgnored) {
    openMenu();
    auto& g = GameTempDate;
    menu()->StartRandomiser();
    const engine::DateTime first = g.msTime;
    // 0.2 s lies inside the 0.65 s run, so the next start arrives while steps are still pending. A
    // restart would repeat the first step, which stamps msTime.
    runSeconds(0.2);
    menu()->StartRandomiser();
    EXPECT_EQ(g.msTime, first);
    runSeconds(1.0);
    // Two interleaved runs could leave extra stars behind; exactly two shows that a single run
    // completed.
    EXPECT_EQ(starredRoutes(g.lvinfo, g.RLevel, 14, 0), 2);
}

TEST_F(RouteMapTest, ConfiguredCountsAreClampedToTheLists) {
    struct Case {
        int routes, starCar, carOnly, starOnly;
    } cases[] = {{99, 1, 1, 1}, {14, 50, 1, 1}, {0, 1, 1, 1}, {3, 2, 5, 5}, {-4, -1, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routes);
        // The counts go in before the menu opens because its first randomisation uses them. The
        // cases cover more routes than exist, more labels than routes (2 + 5 + 5 for 3 routes),
        // zero and negative numbers.
        GameTempDate.mlevelNum = c.routes;
        GameTempDate.mGuangzhoulevelNum = c.routes;
        GameTempDate.mShanghailevelNum = c.routes;
        GameTempDate.mstarcarNum = c.starCar;
        GameTempDate.mcarNum = c.carOnly;
        GameTempDate.mstarNum = c.starOnly;
        openMenu();
        EXPECT_FALSE(menu()->notInitMap);
        const int shown = std::clamp(c.routes, 0, 14);
        // With 0 or -4 routes the container still keeps one child, so the expected count never
        // drops below 1; 99 is capped at Beijing's 14.
        EXPECT_EQ(menu()->lvInfos->childCount(), std::max(shown, 1));
        engine::Engine::Shutdown();
        GameTempDate.resetToInitialValues();
    }
}

TEST_F(RouteMapTest, CityLocksFollowTheOwnedBuses) {
    openMenu();
    struct Case {
        int owned;
        bool guangzhou, shanghai;
    } cases[] = {{1, true, true},  {3, true, true},   {4, false, true},
                 {6, false, true}, {7, false, false}, {15, false, false}};
    for (const auto& c : cases) {
        // Every slot is written, not just the owned ones, so no case inherits buses from the one
        // before. The cases sit on both sides of the limits: Guangzhou opens at 4 buses and
        // Shanghai at 7.
        for (int i = 0; i < kBusCount; ++i) GameTempDate.carUnlockNum[static_cast<size_t>(i)] = i < c.owned ? 1 : 0;
        menu()->UpeateLevelMakeViable();
        EXPECT_EQ(menu()->guangzhouLevelMask->activeSelf(), c.guangzhou) << c.owned;
        EXPECT_EQ(menu()->shanghaiLevelMask->activeSelf(), c.shanghai) << c.owned;
    }
}

TEST_F(RouteMapTest, TheRefreshButtonHidesOnALockedCityTab) {
    openMenu();
    click("type1");
    click("2");
    EXPECT_TRUE(shown("guangzhouLevelMask"));
    EXPECT_FALSE(shown("resetTime"));
    click("1");
    EXPECT_TRUE(shown("resetTime"));
    for (int i = 0; i < 4; ++i) GameTempDate.carUnlockNum[static_cast<size_t>(i)] = 1;
    // Writing carUnlockNum directly does not refresh the masks, so the locks are recomputed before
    // the tab is selected again.
    menu()->UpeateLevelMakeViable();
    click("2");
    EXPECT_TRUE(shown("resetTime"));
}

TEST_F(RouteMapTest, ARestrictedRouteNeedsItsBusAndSwitchesToIt) {
    openMenu();
    auto& g = GameTempDate;
    // Entries 0 and 8 are swapped, which puts route 8 on the first card and keeps the list free of
    // duplicates.
    g.RLevel = {8, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13};
    g.lvinfo[8][kLvRequiredBus] = "2";
    // A starred route would open the star panel instead of loading directly.
    g.lvinfo[8][kLvStarred] = "0";
    click("type1");
    events();
    click("load_1");
    EXPECT_EQ(toasts(), std::vector<std::string>{"请前往商城解锁当前关卡限制车型~"});
    // The same two frames that complete a load further down, so a wrongly requested one would show
    // here. Build index 15 is the menu itself.
    runFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), 15) << "nothing loads";

    g.carUnlockNum[2] = 1;
    click("load_1");
    EXPECT_EQ(g.carIndex, 2);
    // Scene indices are one above route numbers, so route 8 loads scene 9, while curUseLvIndex
    // keeps the table row, 8.
    EXPECT_EQ(g.SceneIndex, 9);
    EXPECT_EQ(g.curUseLvinfo, &g.lvinfo);
    EXPECT_EQ(g.curUseLvIndex, 8);
    EXPECT_FALSE(g.isStartLevel);
    runFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), 9);
}

TEST_F(RouteMapTest, AGuangzhouCardHandsOverItsOwnRow) {
    openMenu();
    auto& g = GameTempDate;
    for (int i = 0; i < 4; ++i) g.carUnlockNum[static_cast<size_t>(i)] = 1;
    menu()->UpeateLevelMakeViable();
    // Position 2 is card load_3. Route 20 less the offset 16 gives row 4 of Guangzhou's table, and
    // its scene is 20 + 1 = 21.
    g.RGuangZhouLevel[2] = 20;
    g.guangzhouLvinfo[4][kLvRequiredBus] = "";
    g.guangzhouLvinfo[4][kLvStarred] = "0";
    click("type1");
    click("2");
    // The container is part of the path because Beijing has a card called load_3 too.
    click("guangzhoulvInfos/load_3");
    EXPECT_EQ(g.SceneIndex, 21);
    EXPECT_EQ(g.curUseLvinfo, &g.guangzhouLvinfo);
    EXPECT_EQ(g.curUseLvIndex, 4);
}

TEST_F(RouteMapTest, AStarredRouteTakesATicketOrAVideo) {
    struct Case {
        const char* what;
        int tickets;
        AdOutcome ads;
        bool loads;
        int ticketsAfter;
    } cases[] = {
        {"one ticket", 1, AdOutcome::Fail, true, 0},
        {"no ticket, video watched", 0, AdOutcome::Complete, true, 0},
        {"no ticket, video failed", 0, AdOutcome::Fail, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundedCompany();
        MyHelper::Configure(c.ads, true);
        openMenu();
        auto& g = GameTempDate;
        g.porpsNum[2] = c.tickets;
        // The bus restriction is cleared so that the click gets past the ownership check and
        // reaches the star panel.
        g.lvinfo[static_cast<size_t>(g.RLevel[0])][kLvRequiredBus] = "";
        g.lvinfo[static_cast<size_t>(g.RLevel[0])][kLvStarred] = "1";
        click("type1");
        click("load_1");
        ASSERT_TRUE(shown("startLevel"));
        EXPECT_EQ(shown("startLevel/ticketHint"), c.tickets > 0);
        // Drops what was logged while the panel opened, so that sent below holds just the events
        // of the start button.
        events();
        // The button has the same name as the panel around it, so it needs the full path.
        click("startLevel/box/startLevel");
        EXPECT_FALSE(shown("startLevel")) << "hidden at once";
        // In the first case the video is set to fail, so loading there shows that a ticket is
        // enough on its own. The ticket is spent from porpsNum[2].
        EXPECT_EQ(g.porpsNum[2], c.ticketsAfter);
        EXPECT_EQ(g.isStartLevel, c.loads);
        const auto sent = events();
        EXPECT_EQ(std::find(sent.begin(), sent.end(), "sj_start_star_lv") != sent.end(), c.loads);
        runFrames(2);
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex() != 15, c.loads);
        engine::Engine::Shutdown();
        GameTempDate.resetToInitialValues();
    }
}

TEST_F(RouteMapTest, APlainRunOfAStarredRouteLoadsWithoutTheStar) {
    openMenu();
    auto& g = GameTempDate;
    g.lvinfo[static_cast<size_t>(g.RLevel[0])][kLvRequiredBus] = "";
    g.lvinfo[static_cast<size_t>(g.RLevel[0])][kLvStarred] = "1";
    click("type1");
    click("load_1");
    click("nomalLeve");
    EXPECT_FALSE(shown("startLevel"));
    EXPECT_FALSE(g.isStartLevel);
    // The plain run must leave the two initial tickets untouched, as it claims no star bonus.
    EXPECT_EQ(g.porpsNum[2], 2);
    runFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), g.RLevel[0] + 1);
}

TEST_F(RouteMapTest, TheRefreshButtonRandomisesAfterAVideoOnly) {
    openMenu();
    auto& g = GameTempDate;
    click("type1");
    const engine::DateTime last = g.msTime;
    // The minute makes a new msTime distinguishable from the old one, yet stays inside the
    // 10-minute period, so no overdue refresh can interfere.
    engine::Clock::Set(last.addSeconds(60));
    MyHelper::Configure(AdOutcome::Unavailable, true);
    click("resetTime");
    EXPECT_EQ(g.msTime, last);
    MyHelper::Configure(AdOutcome::Complete, true);
    click("resetTime");
    EXPECT_EQ(g.msTime, last.addSeconds(60));
}

TEST_F(RouteMapTest, TheLevelCommandHandsOverLikeACardAndRefusesWhatIsNoRoute) {
    openMenu();
    auto& g = GameTempDate;
    g.lvinfo[6][kLvRequiredBus] = "5";
    const ConsoleReply ok = menu::LevelCommand("7 star");
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(g.SceneIndex, 7);
    EXPECT_EQ(g.curUseLvinfo, &g.lvinfo);
    EXPECT_EQ(g.curUseLvIndex, 6);
    EXPECT_TRUE(g.isStartLevel);
    // Unlike a card, the command skips the ownership check: bus 5 is selected although the player
    // never unlocked it.
    EXPECT_EQ(g.carIndex, 5) << "the route's bus, owned or not";
    // Besides checking the load, this leaves the menu, which the last entry of the table below
    // relies on.
    runFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), 7);

    struct Bad {
        const char* args;
        // 15 is the menu's own index and 41 lies just past Shanghai's last scene, 28 + 11 + 1 =
        // 40. A plain 3 is a valid route but fails because the menu is gone; the other entries
        // still report their own errors there, so arguments are checked before the scene.
        const char* error;
    } bad[] = {{"", "usage"},        {"15", "no route"},    {"41", "no route"},           {"x", "not a whole number"},
               {"3 stars", "usage"}, {"3 star 2", "usage"}, {"3", "not in the main menu"}};
    for (const auto& b : bad) {
        const ConsoleReply r = menu::LevelCommand(b.args);
        EXPECT_FALSE(r.ok) << b.args;
        EXPECT_NE(r.error.find(b.error), std::string::npos) << b.args << ": " << r.error;
    }
}

}  // namespace
