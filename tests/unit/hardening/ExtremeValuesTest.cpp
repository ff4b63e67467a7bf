// Fields at the ends of int (a tampered store, a console, a table cell) never wrap round: every sum
// and difference of coins, diamonds, level, experience, items, gauges and timers stops at the int
// limits. Run in the sanitizer build, these are the paths where UBSan found overflows.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/Saturating.h"
#include "tests/unit/hardening/HardeningSupport.h"

namespace {

using namespace hardening;

TEST(Saturating, SumsDifferencesAndProductsStopAtTheIntLimits) {
    struct Case {
        const char* name;
        int got;
        int expected;
    };
    const Case cases[] = {
        {"max + 1", SaturatingAdd(INT_MAX, 1), INT_MAX},
        {"min + -1", SaturatingAdd(INT_MIN, -1), INT_MIN},
        {"max + min", SaturatingAdd(INT_MAX, INT_MIN), -1},
        {"min - max", SaturatingSub(INT_MIN, INT_MAX), INT_MIN},
        {"max - min", SaturatingSub(INT_MAX, INT_MIN), INT_MAX},
        {"0 - min", SaturatingSub(0, INT_MIN), INT_MAX},
        {"an int64 amount", SaturatingAdd(5, INT64_MAX), INT_MAX},
        {"an int64 debt", SaturatingSub(5, INT64_MAX), INT_MIN},
        {"ordinary", SaturatingSub(5000, 3000), 2000},
        {"2 x max", SaturatingMul(2, INT_MAX), INT_MAX},
        {"2 x min", SaturatingMul(2, INT_MIN), INT_MIN},
        {"min x -1", SaturatingMul(INT_MIN, -1), INT_MAX},
        {"the int of an int64", ClampToInt(int64_t{1} << 40), INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

class ExtremeValuesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        boot();
        ASSERT_TRUE(reachMainMenu());
        ASSERT_TRUE(createCompany());
    }
    ordered_json value(const std::string& field) { return run("get " + field)["value"]; }
    ::testing::AssertionResult lines(const std::vector<std::string>& commands) {
        for (const std::string& c : commands) {
            auto r = ok(c);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    // Route 1 loaded and driving.
    ::testing::AssertionResult startLevel() {
        return lines({"level 1", "until scene 1 10", "frames 2", "click ctngame"});
    }
    // Won in the terminal bay; the result panel shows 2.7 s later.
    ::testing::AssertionResult winRun() {
        return lines({"set Game_Manager.GameState 4", "click Dashboard_2", "wait 2.8", "until active resultPanel 2"});
    }
};

TEST_F(ExtremeValuesTest, TheGaragePurchaseNeverWraps) {
    struct Case {
        const char* name;
        int bus;
        int price;
        const char* balance;  // "money" or "diamond"
        int before;
        int after;
        bool owned;
    };
    const Case cases[] = {
        {"a diamond price of int min with int max diamonds", 2, INT_MIN, "diamond", INT_MAX, INT_MAX, true},
        {"a coin price of int max with int max coins", 3, INT_MAX, "money", INT_MAX, 0, true},
        {"int min diamonds are not enough for 120", 4, 120, "diamond", INT_MIN, INT_MIN, false},
        {"int min coins are not enough for 100000", 5, 100000, "money", INT_MIN, INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lines({"set carUnlockCondition[" + std::to_string(c.bus) + "] " + std::to_string(c.price),
                           std::string("set ") + c.balance + " " + std::to_string(c.before), "click carChoose",
                           "click carc_" + std::to_string(c.bus), "click unlockCarBtn"}));
        EXPECT_EQ(value(c.balance), c.after);
        EXPECT_EQ(value("carUnlockNum[" + std::to_string(c.bus) + "]"), c.owned ? 1 : 0);
        ASSERT_TRUE(lines({"click exitToMainUI", "wait 0.5"}));
    }
}

TEST_F(ExtremeValuesTest, PopUpPaymentsAndItemsNeverWrap) {
    ASSERT_TRUE(lines({"set money 2147483647", "set wait_jiayou -2147483648"}));
    ASSERT_TRUE(startLevel());
    // A service stop priced int min pays the player at most up to int max.
    ASSERT_TRUE(lines({"click ShowPop_UpPanelCheck_0", "click pop1true", "click skipDiamond"}));
    EXPECT_EQ(value("money"), INT_MAX);
    EXPECT_EQ(value("fuel"), 100);
    // A video bonus item on a full stock, and a refill on a gauge at int max.
    ASSERT_TRUE(lines({"set porpsNum [2147483647,2147483647,2147483647,2147483647,2147483647,2147483647]",
                       "set fuel 40", "click popBtn_3", "click ReCarByAD"}));
    EXPECT_EQ(value("porpsNum[4]"), INT_MAX);
    EXPECT_EQ(value("fuel"), 100);
    ASSERT_TRUE(lines({"set TpopUp.tInfopercentage [40,2147483647,40]", "click popBtn_5", "click ReCarDiamond"}));
    EXPECT_EQ(value("porpsNum[3]"), INT_MAX - 1);
    EXPECT_EQ(value("TpopUp.tInfopercentage[2]"), 90);
    // The boarding wait at int max seconds counts down without overflowing its bar.
    ASSERT_TRUE(lines({"set wait_people 2147483647",
                       "set porpsNum [-2147483648,-2147483648,-2147483648,-2147483648,-2147483648,-2147483648]"}));
    ASSERT_TRUE(ok("wait 2"));
}

TEST_F(ExtremeValuesTest, TheGameOverLevelUpAndPayoutNeverWrap) {
    ASSERT_TRUE(lines({"set lvxp 2147483647", "set lv 2147483647"}));
    ASSERT_TRUE(startLevel());
    ASSERT_TRUE(lines({"set endMoney 2147483647", "set kcCoin -2147483648",
                       "set TpopUp.tInfopercentage [-2147483648,-2147483648,-2147483648]"}));
    ASSERT_TRUE(winRun());
    EXPECT_EQ(value("lv"), INT_MAX);
    EXPECT_EQ(value("lvxp"), INT_MAX - 100);
    EXPECT_EQ(run("text xpNextLevel")["value"], "等级 2147483648");
    EXPECT_EQ(run("text statValue_3")["value"], "2147483648");  // the fines, shown whole
    EXPECT_EQ(run("text statValue_2")["value"], "2147483748%");
    EXPECT_EQ(value("endMoney"), 0);  // int max minus the fines: -1, never below 0
    ASSERT_TRUE(ok("click ctnGame"));
    ASSERT_TRUE(ok("until scene Scenes/MainUIScene 10"));

    // Doubled by video, the largest payout fills the purse to int max and no further.
    ASSERT_TRUE(lines({"wait 0.5", "set money 1000"}));
    ASSERT_TRUE(startLevel());
    ASSERT_TRUE(lines({"set endMoney 2147483647", "set kcCoin 0"}));
    ASSERT_TRUE(winRun());
    EXPECT_EQ(run("text dmoneyAmount")["value"], "2147483647");
    ASSERT_TRUE(lines({"click dmoneybtn", "until scene Scenes/MainUIScene 10"}));
    EXPECT_EQ(value("money"), INT_MAX);
    EXPECT_EQ(stored("money").i, INT_MAX);
}

TEST_F(ExtremeValuesTest, TheLevelClockAndTheGaugeWarningsNeverWrap) {
    ASSERT_TRUE(startLevel());
    ASSERT_TRUE(lines({"set Game_Manager.timer 2147483646", "wait 3"}));
    EXPECT_EQ(value("Game_Manager.timer"), INT_MAX);
    EXPECT_EQ(run("text time")["value"], "596523:14:07");
    // The stamina drain and the warnings with the last fuel reading and the gauges at the far ends.
    ASSERT_TRUE(
        lines({"set Game_Manager.lastyh 2147483647", "set TpopUp.tInfopercentage [-2147483648,-2147483648,-2147483648]",
               "set Player_CarData.engineState true", "wait 2", "set Game_Manager.lastyh -2147483648",
               "set TpopUp.tInfopercentage [2147483647,-2147483648,2147483647]", "wait 2"}));
    EXPECT_GE(value("TpopUp.tInfopercentage[1]").get<int64_t>(), INT_MIN);
}

TEST_F(ExtremeValuesTest, AHandEditedStoreAtTheIntLimitsNeverWraps) {
    engine::KeyValueStore* store = program_->store();
    store->SetInt("money", INT_MAX);
    store->SetInt("diamond", INT_MAX - 5);
    store->SetInt("lotteryTime", INT_MAX);
    ASSERT_TRUE(ok("restart"));
    ASSERT_TRUE(ok("until active signPanel 10"));
    EXPECT_EQ(value("money"), INT_MAX);
    ASSERT_TRUE(ok("click OnSignClick"));  // day 1 pays 2000 coins
    EXPECT_EQ(value("money"), INT_MAX);
    EXPECT_EQ(stored("money").i, INT_MAX);
}

}  // namespace
