// Scoring a run: experience and levels, the starred-run bonus, fines, the result panel and both
// payouts.
#include "LevelTestSupport.h"

namespace leveltest {
namespace {

class GameOverTest : public LevelTest {
protected:
    void start(int row = 0) {
        engine::SceneManager::Register("Scenes/MainUIScene", 15, [](engine::Scene& s) { s.CreateObject("menu"); });
        load(1, row);
        gm->ResetTinfo();
        Analytics::TakeRecent();
    }
    static std::string stat(int row) { return text("statValue_" + std::to_string(row)); }
    bool sent(const std::string& name) {
        for (auto& e : Analytics::TakeRecent()) seen.push_back(e);
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    }
    std::vector<std::string> seen;
};

TEST_F(GameOverTest, WorkedExampleRedLightAndTollOnAnOrdinaryRun) {
    GameTempDate.lvxp = 50;
    start(0);  // 2500 coins, 60 xp
    gm->ShowPop_UpHint(12);
    gm->ShowPop_UpHint(11);
    gm->timer = 3599;
    gm->GameOver(true);
    EXPECT_EQ(GameTempDate.endMoney, 2250);
    EXPECT_EQ(GameTempDate.lvxp, 10);
    EXPECT_EQ(GameTempDate.lv, 2);
    EXPECT_EQ(stat(0), "26KM");
    EXPECT_EQ(stat(1), "00:59:59");
    EXPECT_EQ(stat(3), "250");
    EXPECT_EQ(stat(4), "2500");
    EXPECT_EQ(text("totalCoinsText"), "2250");
    EXPECT_EQ(text("ctnGameAmount"), "2250");
    EXPECT_EQ(text("dmoneyAmount"), "4500");
    EXPECT_EQ(text("totalXpText"), "XP60");
    EXPECT_TRUE(shown("starLit_0"));
    EXPECT_FALSE(shown("starLit_1"));
    EXPECT_EQ(GameTempDate.money, 5000) << "coins are paid by the buttons only";
    const int before = GameTempDate.money;
    gm->DoublePayoutDone();
    EXPECT_EQ(GameTempDate.money, before + 4500);
}

TEST_F(GameOverTest, CollectPaysTheRunAndLeaves) {
    start(0);
    gm->GameOver(true);
    gm->CollectPayout();
    EXPECT_EQ(GameTempDate.money, 7500);
    EXPECT_EQ(store->GetInt("money"), 7500);
}

TEST_F(GameOverTest, ExperienceCarriesOverAtMostOneLevel) {
    const struct {
        int lvxp;
        std::string xp;
        int after, levels;
    } cases[] = {{95, "60", 55, 1}, {39, "60", 99, 0}, {40, "60", 0, 1}, {90, "250", 240, 1}};
    for (const auto& c : cases) {
        GameTempDate.resetToInitialValues();
        GameTempDate.lvxp = c.lvxp;
        GameTempDate.lvinfo[0][kLvXp] = c.xp;
        start(0);
        gm->GameOver(true);
        EXPECT_EQ(GameTempDate.lvxp, c.after) << c.lvxp;
        EXPECT_EQ(GameTempDate.lv, 1 + c.levels) << c.lvxp;
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

TEST_F(GameOverTest, StarredRunBonusByStarType) {
    const struct {
        int starType;
        std::string coinsShown;
        bool badge;
        int diamonds;
    } cases[] = {{0, "5000", false, 0}, {1, "2500", true, 10}, {2, "2500", true, 20}, {3, "2500", true, 30}};
    for (const auto& c : cases) {
        GameTempDate.resetToInitialValues();
        GameTempDate.isStartLevel = true;
        GameTempDate.starType = c.starType;
        start(0);
        ToastRouter::TakeRecent();
        gm->GameOver(true);
        EXPECT_EQ(GameTempDate.endMoney, 5000) << c.starType;
        EXPECT_EQ(stat(4), c.coinsShown) << c.starType;
        EXPECT_EQ(shown("GetDdImg"), c.badge) << c.starType;
        EXPECT_EQ(GameTempDate.diamond, 10 + c.diamonds) << c.starType;
        const auto toasts = ToastRouter::TakeRecent();
        if (c.diamonds > 0) {
            EXPECT_EQ(text("GetDdImgText"), "+ " + std::to_string(c.diamonds));
            ASSERT_FALSE(toasts.empty());
            EXPECT_EQ(toasts.back(), "星选奖励, 钻石+ " + std::to_string(c.diamonds));
        } else {
            EXPECT_TRUE(toasts.empty());
        }
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

TEST_F(GameOverTest, LostStarredRunPaysNothingAndLosesTheExperience) {
    GameTempDate.isStartLevel = true;
    GameTempDate.starType = 3;
    GameTempDate.lvxp = 70;
    start(3);  // three stars
    gm->GameOver(false);
    EXPECT_EQ(GameTempDate.endMoney, 0);
    EXPECT_EQ(GameTempDate.lvxp, 0);
    EXPECT_EQ(GameTempDate.lv, 1);
    EXPECT_EQ(GameTempDate.diamond, 10);
    EXPECT_EQ(text("resultTitleText"), "任务失败");
    EXPECT_EQ(stat(4), "0");
    EXPECT_EQ(text("dmoneyAmount"), "500");
    EXPECT_EQ(text("totalXpText"), "XP110") << "shown though nothing was added";
    EXPECT_FALSE(shown("starLit_0"));
    EXPECT_TRUE(sent("sj_failover_lv1"));
    EXPECT_FALSE(sent("sj_over_lv1"));
    EXPECT_TRUE(sent("sj_EndGame"));
    gm->DoublePayoutDone();
    EXPECT_EQ(GameTempDate.money, 5500);
}

TEST_F(GameOverTest, FinesAboveTheRewardPayNothingButTheVideoPays500) {
    GameTempDate.lvinfo[0][kLvCoins] = "250";
    start(0);
    GameTempDate.kcCoin = -300;
    gm->GameOver(true);
    EXPECT_EQ(GameTempDate.endMoney, 0);
    EXPECT_EQ(text("ctnGameAmount"), "0");
    EXPECT_EQ(text("dmoneyAmount"), "500");
    gm->DoublePayoutDone();
    EXPECT_EQ(GameTempDate.money, 5500);
}

TEST_F(GameOverTest, WearAndFatigueAreShownBeforeTheFloors) {
    start(0);
    setGauges({30, 40, 35});
    gm->GameOver(true);
    EXPECT_EQ(stat(2), "65%");
    EXPECT_EQ(stat(5), "60%");
    EXPECT_EQ(gauges(), (std::vector<int>{80, 80, 50}));
}

TEST_F(GameOverTest, NegativeSceneIndexScoresNothing) {
    start(0);
    GameTempDate.SceneIndex = -1;
    GameTempDate.lvxp = 20;
    gm->GameOver(true);
    EXPECT_FALSE(shown("resultPanel"));
    EXPECT_EQ(GameTempDate.lvxp, 20);
}

}  // namespace
}  // namespace leveltest
