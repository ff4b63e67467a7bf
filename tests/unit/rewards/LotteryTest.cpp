// The lucky wheel: the drawing table, the turn from wherever the wheel rests, the free spin, the
// video spins, the day's last spin with its gift, and one turn at a time.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "game/rewards/LotteryCtr.h"
#include "tests/unit/rewards/RewardsTestSupport.h"

namespace {

using engine::Clock;
using engine::DateTime;
using rewardstest::runFrames;
using rewardstest::runSeconds;

// Checks the lottery wheel from its draw table up to the paid prize. The first test calls the
// table directly; the others load a fresh menu with openOn, plan the random draws with drawNext,
// click a spin button and let about three seconds of frames pass before reading coins, diamonds,
// toasts and the spin count. The store and the GameTempDate values carry over from one openOn to
// the next inside a test, which is how a later opening on the same or the next day is played. The
// controller does not carry over, so drawNext has to come after openOn.
TEST(LotteryDraw, BoundariesOfTheDrawingTable) {
    struct Case {
        int r;
        int second;  // -1: the second draw must not be asked
        int segment;
    };
    // The cases stand in pairs on both sides of each limit. 100 still gives segment 2 without a
    // second draw, while 101 asks for one: 50 or less gives segment 4, 51 or more gives segment 0.
    // The same split at 50 chooses between 7 and 5 for 201 to 350.
    const Case cases[] = {
        {0, -1, 6},   {29, -1, 6},  {30, -1, 2},  {100, -1, 2}, {101, 50, 4}, {101, 51, 0}, {200, 0, 4},  {200, 99, 0},
        {201, 50, 7}, {201, 51, 5}, {350, 50, 7}, {350, 51, 5}, {351, -1, 3}, {600, -1, 3}, {601, -1, 1}, {999, -1, 1},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The second draw is passed as a callable, so the flag shows whether the table asked for
        // it at all. An extra draw would use up a value that drawNext planned for a later spin.
        const int segment = LotteryCtr::SegmentOfDraw(c.r, [&] {
            asked = true;
            return c.second;
        });
        EXPECT_EQ(segment, c.segment) << "r = " << c.r << ", second = " << c.second;
        EXPECT_EQ(asked, c.second >= 0) << "r = " << c.r;
    }
}

class LotteryTest : public rewardstest::RewardsTest {
protected:
    // Looked up on each call, because loadMenu builds a new scene and a pointer kept from before
    // it would belong to the old panel.
    LotteryCtr* ctr() { return find("lotteryPanel")->GetComponent<LotteryCtr>(); }
    engine::GameObject* wheel() { return find("rotatePanel"); }
    // The next draws of the wheel, in order; each call records the range it was asked for.
    void drawNext(std::vector<int> values) {
        // Replaces whatever was left of an earlier plan, but leaves the ranges recorded in asked.
        // The hook is set on the controller of the menu loaded now, so a later openOn needs a new
        // call.
        draws.assign(values.begin(), values.end());
        ctr()->drawInt = [this](int lo, int hi) {
            asked.emplace_back(lo, hi);
            if (draws.empty()) {
                ADD_FAILURE() << "more draws than planned";
                // The failure is already recorded; returning the lower bound gives the spin a
                // value in range, so the test can run on to its other checks.
                return lo;
            }
            const int v = draws.front();
            draws.pop_front();
            return v;
        };
    }
    void openOn(DateTime day) {
        // The clock is set before the load, so that the panel sees the wanted day from its first
        // frame.
        Clock::Set(day);
        loadMenu();
        open("lotteryPanel");
    }
    bool interactable(const char* name) { return button(name)->interactable; }

    std::deque<int> draws;
    std::vector<std::pair<int, int>> asked;
};

// Draw 601 is segment 1, whose stop angle is 30. From 300 the wheel goes on to 360, makes two more
// turns to 1080 and ends at 1110, so it travels 810 degrees.
TEST_F(LotteryTest, FreeSpinFromThreeHundredDegreesEndsAtElevenTenAndPaysWhenItStops) {
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    wheel()->transform.localEulerAngles = {0, 0, 300};
    drawNext({601});
    // Empties the toast list, so that the check after the stop sees the toasts of this spin alone.
    toasts();
    const int coins = GameTempDate.money;
    click("OnGetClick");
    // A single entry shows that 601 was settled by the first draw, with no second one asked for.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1000}}));

    runSeconds(1.5);
    const float midway = wheel()->transform.localEulerAngles.z;
    EXPECT_GT(midway, 300.0f);
    EXPECT_LT(midway, 1110.0f);
    EXPECT_EQ(GameTempDate.money, coins) << "paid before the wheel stopped";

    // Together with the 1.5 seconds above this makes 3.1, just past the end of the turn.
    runSeconds(1.6);
    EXPECT_FLOAT_EQ(wheel()->transform.localEulerAngles.z, 1110.0f);
    EXPECT_EQ(wheel()->transform.localEulerAngles.x, 0.0f);
    EXPECT_EQ(wheel()->transform.localEulerAngles.y, 0.0f);
    EXPECT_EQ(GameTempDate.money, coins + 1000);
    EXPECT_EQ(toasts(), std::vector<std::string>{"金币+ 1000"});
    EXPECT_EQ(textOf("lotteryTime"), "4");
    EXPECT_EQ(store->GetInt("lotteryTime"), 4);
    EXPECT_EQ(GameTempDate.lotteryTime, 4);
}

// Turns the wheel once onto each segment without reopening the panel, so each turn starts from
// where the last one stopped, for instance from 1110 after segment 1.
TEST_F(LotteryTest, EverySegmentStopsUnderThePointerWhereverTheWheelRested) {
    // A draw that lands on each segment (second draws where the table needs one).
    const std::vector<int> drawsFor[LotteryCtr::kSegments] = {{150, 60}, {700},     {50}, {500},
                                                              {150, 10}, {300, 60}, {10}, {300, 10}};
    const int prizeCoins[] = {0, 1000, 0, 2000, 0, 3000, 0, 3000};
    const int prizeDiamonds[] = {10, 0, 20, 0, 10, 0, 30, 0};
    // Eight turns from 20 leave the count well above 0, so the gift of the day's last spin cannot
    // mix into the prizes compared below.
    GameTempDate.lotteryTime = 20;
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    for (int s = 0; s < LotteryCtr::kSegments; ++s) {
        SCOPED_TRACE("segment " + std::to_string(s));
        const float rest = wheel()->transform.localEulerAngles.z;
        const int coins = GameTempDate.money, diamonds = GameTempDate.diamond;
        drawNext(drawsFor[s]);
        // Starts the turn directly, without a button or a video in between.
        ctr()->RotatePanel(1);
        runSeconds(3.1);
        const float end = wheel()->transform.localEulerAngles.z;
        EXPECT_EQ(ctr()->rType, s);
        // On to the next rest at 0, two more turns, then the stop angle: from a wheel shown at
        // any angle the turn ends at 1080 degrees plus the stop angle, never backwards.
        EXPECT_FLOAT_EQ(end, 1080.0f + static_cast<float>(ctr()->rotateZ[s]));
        // The resting angle can be above 360, so only its remainder counts. That remainder is
        // below 360, which leaves more than 720 degrees of travel to 1080; the 15 allows for a
        // stop angle slightly below zero.
        EXPECT_GT(end - std::fmod(rest, 360.0f), 720.0f - 15.0f);
        // The segment's artwork is drawn under the pointer once the wheel stops.
        const float shown = end + find("segment_" + std::to_string(s))->transform.localEulerAngles.z;
        // Adding ten full turns keeps the value positive, since fmod takes the sign of its first
        // argument.
        EXPECT_NEAR(std::fmod(shown + 3600.0f, 360.0f), 0.0f, 1e-3);
        EXPECT_EQ(GameTempDate.money - coins, prizeCoins[s]);
        EXPECT_EQ(GameTempDate.diamond - diamonds, prizeDiamonds[s]);
    }
}

// The free spin goes by the date and not by elapsed hours: after a spin at 23:00 it is still spent
// at 23:50, yet offered again at 00:10, only twenty minutes later.
TEST_F(LotteryTest, TheFreeSpinIsOfferedOnceACalendarDay) {
    openOn(DateTime::FromCivil(2024, 5, 10, 23, 0, 0));
    ASSERT_TRUE(interactable("OnGetClick"));
    EXPECT_FALSE(interactable("Btns_2"));
    drawNext({700});
    click("OnGetClick");
    EXPECT_FALSE(interactable("OnGetClick"));
    // The day is stored at the click, before the wheel stops; the first ten characters are the
    // date.
    EXPECT_EQ(store->GetString("everydayLottery").substr(0, 10), "2024-05-10");
    runSeconds(3.1);
    EXPECT_TRUE(interactable("OnDoubleGetClick"));
    EXPECT_TRUE(interactable("Btns_2"));

    // A click on the spent button does nothing.
    const int coins = GameTempDate.money;
    click("OnGetClick");
    runSeconds(3.1);
    EXPECT_EQ(GameTempDate.money, coins);
    EXPECT_EQ(GameTempDate.lotteryTime, 4);

    openOn(DateTime::FromCivil(2024, 5, 10, 23, 50, 0));
    EXPECT_FALSE(interactable("OnGetClick"));
    openOn(DateTime::FromCivil(2024, 5, 11, 0, 10, 0));
    EXPECT_TRUE(interactable("OnGetClick"));
}

// One free spin brings the count from 5 to 4, the loop goes through 3, 2 and 1, and the last click
// reaches 0. Only that last one adds 20 diamonds to its prize, and a single toast names both.
TEST_F(LotteryTest, FiveSpinsADayTheLastWithTwentyDiamondsMore) {
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    ASSERT_EQ(textOf("lotteryTime"), "5");
    // Four draws of 700 pay coins only, so the diamond difference at the end comes from the fifth
    // draw and the gift alone.
    drawNext({700, 700, 700, 700, 10});
    click("OnGetClick");
    runSeconds(3.1);
    for (int left = 3; left >= 1; --left) {
        click("OnDoubleGetClick");
        runSeconds(3.1);
        EXPECT_EQ(textOf("lotteryTime"), std::to_string(left));
        EXPECT_TRUE(interactable("OnDoubleGetClick"));
    }
    toasts();
    const int diamonds = GameTempDate.diamond;
    click("OnDoubleGetClick");
    runSeconds(3.1);
    // Segment 6 (30 diamonds), plus the gift.
    EXPECT_EQ(GameTempDate.diamond - diamonds, 50);
    EXPECT_EQ(toasts(), std::vector<std::string>{"钻石+ 30  额外获得礼包:钻石+20"});
    EXPECT_EQ(textOf("lotteryTimeTip"), "次数用尽，明日再来吧");
    EXPECT_FALSE(find("lotteryTime")->activeInHierarchy());
    EXPECT_FALSE(interactable("OnDoubleGetClick"));
    EXPECT_EQ(GameTempDate.lotteryTime, 0);
    EXPECT_EQ(store->GetInt("lotteryTime"), 0);
    const std::vector<std::string> lines = engine::Log::TakeRecent();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LotteryCtr lotteryTime0"), lines.end());

    // The panel still opens, with both spin buttons inert.
    openOn(DateTime::FromCivil(2024, 5, 10, 18, 0, 0));
    EXPECT_FALSE(interactable("OnGetClick"));
    EXPECT_FALSE(interactable("OnDoubleGetClick"));
    EXPECT_EQ(textOf("lotteryTimeTip"), "次数用尽，明日再来吧");
    EXPECT_FALSE(find("lotteryTime")->activeInHierarchy());
}

// The count is shared by both buttons. Even with the day's free spin unused, a count of 0 turns
// the free button off.
TEST_F(LotteryTest, FiveVideoSpinsLeaveNoSixthSpinOnTheFreeButton) {
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    drawNext({700, 700, 700, 700, 700});
    for (int i = 0; i < 5; ++i) {
        click("OnDoubleGetClick");
        runSeconds(3.1);
    }
    EXPECT_EQ(GameTempDate.lotteryTime, 0);
    EXPECT_FALSE(interactable("OnGetClick"));
    EXPECT_FALSE(interactable("OnDoubleGetClick"));
}

TEST_F(LotteryTest, AVideoSpinPaysTheTablePrizeOnce) {
    struct Case {
        int draw;
        int coins, diamonds;
        const char* toast;
    };
    const Case cases[] = {{10, 0, 30, "钻石+ 30"}, {700, 1000, 0, "金币+ 1000"}, {500, 2000, 0, "金币+ 2000"}};
    // Three spins from 10 end at 7, so none is the day's last and no toast carries the gift.
    GameTempDate.lotteryTime = 10;
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        const int coins = GameTempDate.money, diamonds = GameTempDate.diamond;
        drawNext({c.draw});
        toasts();
        click("OnDoubleGetClick");
        runSeconds(3.1);
        EXPECT_EQ(GameTempDate.money - coins, c.coins);
        EXPECT_EQ(GameTempDate.diamond - diamonds, c.diamonds);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    }
    EXPECT_EQ(GameTempDate.lotteryTime, 7);
    // Video spins leave the day's free spin alone.
    EXPECT_TRUE(interactable("OnGetClick"));
    EXPECT_FALSE(store->HasKey("everydayLottery"));
}

TEST_F(LotteryTest, AFailedOrMissingVideoTurnsNothingAndCountsNothing) {
    for (AdOutcome outcome : {AdOutcome::Fail, AdOutcome::Unavailable}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        MyHelper::Configure(outcome, true);
        openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
        // With an empty plan, a single draw by the controller would fail the test.
        drawNext({});
        const int coins = GameTempDate.money, diamonds = GameTempDate.diamond;
        click("OnDoubleGetClick");
        runSeconds(3.1);
        EXPECT_EQ(wheel()->transform.localEulerAngles.z, 0.0f);
        EXPECT_EQ(GameTempDate.money, coins);
        EXPECT_EQ(GameTempDate.diamond, diamonds);
        // Still 5 in the second pass as well, since the count carries over and the first failed
        // video took nothing from it.
        EXPECT_EQ(GameTempDate.lotteryTime, 5);
        EXPECT_FALSE(ctr()->isRotate);
        EXPECT_TRUE(interactable("OnDoubleGetClick"));
    }
}

// One planned draw covers each half of the test, so a second turn would show up as an unplanned
// draw, a different end angle or a lower count.
TEST_F(LotteryTest, WhileTheWheelTurnsNoSecondTurnStarts) {
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    drawNext({700});
    click("OnGetClick");
    runSeconds(1.0);
    ASSERT_TRUE(ctr()->turning());
    // A video spin asked for, and one that completes, while the free spin still turns.
    engine::Log::TakeRecent();
    click("OnDoubleGetClick");
    // Stands for a video that completes during the turn: the call must be dropped without a draw.
    ctr()->RotatePanel(2);
    for (const std::string& line : engine::Log::TakeRecent())
        EXPECT_EQ(line.find("showVideoAd"), std::string::npos) << line;
    // The flag stays false although the wheel is turning, because a free spin does not set it;
    // turning() is the one that covers both kinds.
    EXPECT_FALSE(ctr()->isRotate);
    runSeconds(2.1);
    EXPECT_FALSE(ctr()->turning());
    EXPECT_FLOAT_EQ(wheel()->transform.localEulerAngles.z, 1110.0f);
    EXPECT_EQ(GameTempDate.lotteryTime, 4);
    EXPECT_TRUE(draws.empty());

    // And the free spin waits while a video spin turns.
    GameTempDate.lotteryTime = 5;
    openOn(DateTime::FromCivil(2024, 5, 11, 12, 0, 0));
    drawNext({700});
    click("OnDoubleGetClick");
    ASSERT_TRUE(ctr()->isRotate);
    click("OnGetClick");
    // The refused click must not store the new day, or the free spin would be lost. The button
    // stays interactable, so the refusal comes from the controller and not from the button.
    EXPECT_EQ(store->GetString("everydayLottery").substr(0, 10), "2024-05-10");
    EXPECT_TRUE(interactable("OnGetClick"));
    runSeconds(3.1);
    EXPECT_EQ(GameTempDate.lotteryTime, 4);
    EXPECT_FALSE(ctr()->isRotate);
}

// The panel is hidden right after the click, so neither the turn nor its payout may depend on the
// panel staying active.
TEST_F(LotteryTest, ASpinTurnsOnWhenThePanelIsClosedAndPaysWhenItStops) {
    openOn(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    drawNext({500});
    const int coins = GameTempDate.money;
    click("OnGetClick");
    click("lotteryClose");
    EXPECT_FALSE(find("lotteryPanel")->activeSelf());
    runSeconds(3.1);
    EXPECT_EQ(GameTempDate.money, coins + 2000);
}

}  // namespace
