// The video reward panel: the day's free claims, video claims within the daily allowance, what a
// failed video leaves, and the panel standing on its own in a scene without the main menu.
#include <string>
#include <vector>

#include "game/data/GameDataManager.h"
#include "tests/unit/garage/GarageTestSupport.h"

namespace {

using garagetest::FreshProfileTest;

class GetCoinsTest : public FreshProfileTest {
protected:
    // A scene with nothing but a canvas and the panel, as a level scene places it.
    void loadPanelAlone() {
        engine::SceneManager::Register("PanelAlone", 94, [](engine::Scene& scene) {
            engine::GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<engine::Canvas>();
            content::BuildGetCoins(canvas);
        });
        engine::SceneManager::LoadScene("PanelAlone");
        // The load is carried out by the next frame, so the panel's instance must not be used
        // before this has run.
        garagetest::runFrames(1);
    }
    static GetCoins* panel() { return GetCoins::Instance.get(); }
    static bool usable(const std::string& name) { return button(name)->IsInteractable(); }
    // The type is the same number that selects a page in ShowGetPanel: 0 for coins and 1 for
    // diamonds.
    static int allowance(int type) { return GameTempDate.GetVideoGetRewardCounts(type); }
};

TEST_F(GetCoinsTest, AFreshDayOfCoinClaimsEndsWithBothButtonsDisabled) {
    loadPanelAlone();
    ASSERT_TRUE(panel());
    EXPECT_FALSE(activeNow("GetCoinsView"));
    panel()->ShowGetPanel(0);
    EXPECT_TRUE(activeNow("coinPage"));
    EXPECT_FALSE(activeNow("diamondPage"));
    // The free claim and the videos draw on one allowance of five per currency. One free claim of
    // 5000 and four videos of 10000 take the starting 5000 coins to 50000 and the allowance to 0.
    EXPECT_EQ(textOf("coinRewardText"), "今日剩余领取次数：X5");
    EXPECT_TRUE(usable("getcoin"));

    click("getcoin");
    EXPECT_EQ(GameTempDate.money, 10000);
    EXPECT_EQ(store->GetInt("money"), 10000);
    EXPECT_EQ(toasts(), std::vector<std::string>{"金币+5000"});
    EXPECT_EQ(textOf("coinRewardText"), "今日剩余领取次数：X4");
    // The free claim is usable once a day, so its button goes off while four claims are left. The
    // time of the claim is stored, which lets a later opening tell whether the day has changed.
    EXPECT_FALSE(usable("getcoin"));
    EXPECT_EQ(store->GetString("everydayMoney"), engine::Clock::Now().toString());

    struct Step {
        int money;
        int left;
    };
    // Each step gives the balance and the remaining allowance after its click.
    const Step videos[] = {{20000, 3}, {30000, 2}, {40000, 1}, {50000, 0}};
    for (const Step& s : videos) {
        ASSERT_TRUE(usable("getadcoin")) << s.left;
        click("getadcoin");
        EXPECT_EQ(GameTempDate.money, s.money);
        EXPECT_EQ(toasts(), std::vector<std::string>{"金币+10000"});
        EXPECT_EQ(textOf("coinRewardText"), "今日剩余领取次数：X" + std::to_string(s.left));
        // The remaining count is stored after every video, not only when the allowance runs out.
        EXPECT_EQ(store->GetInt("coinVideoCount"), s.left);
    }
    EXPECT_FALSE(usable("getadcoin"));
    EXPECT_FALSE(usable("getcoin"));
    click("getadcoin");  // inert now
    EXPECT_EQ(GameTempDate.money, 50000);
    // The diamonds keep their own allowance.
    panel()->ShowGetPanel(1);
    EXPECT_EQ(textOf("diamondRewardText"), "今日剩余领取次数：X5");
    EXPECT_TRUE(usable("getdiamond"));
    EXPECT_TRUE(usable("getaddiamond"));
}

TEST_F(GetCoinsTest, AfterTheDayFreeDiamondClaimOnlyTheVideoButtonWorks) {
    loadPanelAlone();
    panel()->ShowGetPanel(1);
    click("getdiamond");
    EXPECT_EQ(GameTempDate.diamond, 20);
    EXPECT_EQ(toasts(), std::vector<std::string>{"钻石+10"});
    // Hiding and reopening the panel makes it work out the button states again, so the used free
    // claim has to be recognised from the record.
    engine::FindObject("GetCoinsView")->SetActive(false);
    panel()->ShowGetPanel(1);
    EXPECT_FALSE(usable("getdiamond"));
    EXPECT_TRUE(usable("getaddiamond"));
    click("getaddiamond");
    EXPECT_EQ(GameTempDate.diamond, 40);
    EXPECT_EQ(toasts(), std::vector<std::string>{"钻石+20"});
    // Two of the five claims are gone: the free one worth 10 and the video worth 20. With the
    // starting 10 diamonds that gives 40.
    EXPECT_EQ(allowance(1), 3);
    // The free claim comes back with the calendar day; the allowance only with the next start.
    engine::Clock::Set(engine::DateTime::FromCivil(2024, 5, 11, 0, 1, 0));
    panel()->ShowGetPanel(1);
    EXPECT_TRUE(usable("getdiamond"));
    EXPECT_EQ(allowance(1), 3);
}

TEST_F(GetCoinsTest, AFailedOrUnavailableVideoPaysNothingAndUsesNoAllowance) {
    const std::pair<AdOutcome, std::vector<std::string>> cases[] = {{AdOutcome::Fail, {}},
                                                                    {AdOutcome::Unavailable, {"暂无广告"}}};
    loadPanelAlone();
    // Both outcomes run on the same panel without a reset, so an allowance still at 5 after the
    // second round shows that neither round used any.
    for (const auto& [outcome, shown] : cases) {
        MyHelper::Configure(outcome, true);
        panel()->ShowGetPanel(0);
        click("getadcoin");
        panel()->ShowGetPanel(1);
        click("getaddiamond");
        EXPECT_EQ(GameTempDate.money, 5000);
        EXPECT_EQ(GameTempDate.diamond, 10);
        EXPECT_EQ(allowance(0), 5);
        EXPECT_EQ(allowance(1), 5);
        EXPECT_EQ(textOf("coinRewardText"), "今日剩余领取次数：X5");
        std::vector<std::string> expected = shown;
        // Each round tries one coin video and one diamond video, so an unavailable video shows its
        // message twice.
        if (!shown.empty()) expected.push_back(shown[0]);
        EXPECT_EQ(toasts(), expected);
    }
}

TEST_F(GetCoinsTest, AnAllowanceUsedUpEarlierTodayDisablesThatCurrencyFromTheStart) {
    // The allowance is set before the panel exists, so its first display must already read the
    // record. With nothing left even the unclaimed free diamonds are blocked, while the coins stay
    // usable.
    GameTempDate.SetVideoGetRewardCounts(1, 0);
    loadPanelAlone();
    EXPECT_EQ(textOf("diamondRewardText"), "今日剩余领取次数：X0");
    panel()->ShowGetPanel(1);
    EXPECT_FALSE(usable("getdiamond"));
    EXPECT_FALSE(usable("getaddiamond"));
    panel()->ShowGetPanel(0);
    EXPECT_TRUE(usable("getcoin"));
}

TEST_F(GetCoinsTest, NothingHappensWithoutASelectionOrForAnotherPage) {
    loadPanelAlone();
    // The click handler finds out which button was pressed from the event system's selection, so
    // without one it has to return before paying anything. Page numbers other than 0 and 1 must
    // leave the panel closed.
    engine::EventSystem::SetSelectedGameObject(nullptr);
    panel()->A_ClickBottom();
    panel()->ShowGetPanel(2);
    panel()->ShowGetPanel(-1);
    EXPECT_FALSE(activeNow("GetCoinsView"));
    EXPECT_EQ(GameTempDate.money, 5000);
    EXPECT_EQ(allowance(0), 5);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(GetCoinsTest, EveryClaimAnnouncesTheNewBalance) {
    loadPanelAlone();
    int announced = 0;
    // The listener holds a reference to the local counter, so it must not be called once this test
    // body has ended.
    EventCtrl::Instance().AddListener(EventCtrlType::UpdateCoin,
                                      EventCtrl::Listener::Make(this, "count", [&] { ++announced; }));
    panel()->ShowGetPanel(0);
    click("getcoin");
    // The checks are lower bounds, so further announcements of the same balance would not break
    // them.
    EXPECT_GE(announced, 2) << "addMoney and the click each announce it";
    announced = 0;
    click("getadcoin");
    EXPECT_GE(announced, 3) << "addMoney, the video's reward and the click";
}

}  // namespace
