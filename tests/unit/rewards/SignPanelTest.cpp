// The daily sign-in: the seven-day cycle, missed days, the doubled claim, the countdown and the
// clock set back.
#include <string>
#include <vector>

#include "game/rewards/SignPanelUI.h"
#include "tests/unit/rewards/RewardsTestSupport.h"

namespace {

using engine::Clock;
using engine::DateTime;
using rewardstest::runFrames;

// Plays the daily sign-in through its buttons and checks what was paid, what was stored and what
// the panel shows. Each openOn acts as a program start on a given day, and the store keeps SignNum
// and lastDay between these starts, so a row of openOn and claim calls makes up several days. Some
// tests write the two keys themselves to begin in the middle of the cycle; they must do so before
// openOn, because the panel reads them when it opens.
class SignPanelTest : public rewardstest::RewardsTest {
protected:
    // Fetched anew each time, since every openOn replaces the scene and the panel with it.
    SignPanelUI* panel() { return find("signPanel")->GetComponent<SignPanelUI>(); }
    bool shown(const std::string& path) { return find(path)->activeInHierarchy(); }
    // A new program start on the given day with the sign-in panel opened.
    void openOn(DateTime day) {
        // Set first, so that the panel opens with the new day and decides rightly whether a claim
        // is due.
        Clock::Set(day);
        loadMenu();
        open("signPanel");
    }
    struct Paid {
        int coins, diamonds;
        std::vector<std::string> toasts;
    };
    // Returns the change in money rather than the totals, so claims made earlier in a test do not
    // matter. Old toasts are emptied before the click, and the payment has to arrive within the
    // one frame that the click runs.
    Paid claim(const char* buttonName) {
        const int coins = GameTempDate.money, diamonds = GameTempDate.diamond;
        toasts();
        click(buttonName);
        return {GameTempDate.money - coins, GameTempDate.diamond - diamonds, toasts()};
    }
};

TEST_F(SignPanelTest, ClaimsFollowTheSevenDayCycleAndStartAgainAfterTheSeventh) {
    struct Day {
        int coins, diamonds;
        const char* toast;
    };
    // Nine entries for a cycle of seven: the last two repeat the first two and prove that the
    // cycle starts again.
    const Day cycle[] = {{2000, 0, "金币+ 2000"}, {3000, 0, "金币+ 3000"}, {0, 10, "钻石+ 10"},
                         {5000, 0, "金币+ 5000"}, {0, 10, "钻石+ 10"},     {10000, 0, "金币+ 10000"},
                         {0, 30, "钻石+ 30"},     {2000, 0, "金币+ 2000"}, {3000, 0, "金币+ 3000"}};
    DateTime day = DateTime::FromCivil(2024, 5, 10, 9, 30, 0);
    for (int i = 0; i < static_cast<int>(std::size(cycle)); ++i, day = day.addDays(1)) {
        SCOPED_TRACE("claim " + std::to_string(i + 1));
        openOn(day);
        ASSERT_TRUE(panel()->IsOneDay());
        // The marker shows the day about to be claimed.
        EXPECT_TRUE(shown("sevenDay_" + std::to_string(i % 7) + "/marker"));
        const Paid paid = claim("OnSignClick");
        EXPECT_EQ(paid.coins, cycle[i].coins);
        EXPECT_EQ(paid.diamonds, cycle[i].diamonds);
        EXPECT_EQ(paid.toasts, std::vector<std::string>{cycle[i].toast});
        // The count runs from 1 to 7 and is still 7 right after the seventh claim. The eighth
        // claim, i = 7, stores 7 % 7 + 1 = 1.
        EXPECT_EQ(store->GetInt("SignNum"), i % 7 + 1);
        // Compares the date and the hour only, such as "2024-05-10 09", because the clock moves on
        // with the frames that are run.
        EXPECT_EQ(store->GetString("lastDay").substr(0, 13), day.toString().substr(0, 13));
    }
}

// Doubling affects the payment and not the progress: 2 x 2000 and then 2 x 3000 coins are paid,
// while two claims still count as two days.
TEST_F(SignPanelTest, DoubledClaimPaysTwiceTheDaysReward) {
    openOn(DateTime::FromCivil(2024, 5, 10, 10, 0, 0));
    Paid paid = claim("OnDoubleSignClick");
    EXPECT_EQ(paid.coins, 4000);
    EXPECT_EQ(paid.toasts, std::vector<std::string>{"金币+ 4000"});
    openOn(DateTime::FromCivil(2024, 5, 11, 10, 0, 0));
    paid = claim("OnDoubleSignClick");
    EXPECT_EQ(paid.coins, 6000);
    EXPECT_EQ(paid.toasts, std::vector<std::string>{"金币+ 6000"});
    EXPECT_EQ(store->GetInt("SignNum"), 2);
}

TEST_F(SignPanelTest, SeventhDayDoubledPaysSixtyDiamonds) {
    // Six claims made, the last one yesterday, so the claim below is the seventh and pays 2 x 30
    // diamonds.
    store->SetInt("SignNum", 6);
    store->SetString("lastDay", "2024-05-09 10:00:00");
    openOn(DateTime::FromCivil(2024, 5, 10, 10, 0, 0));
    const Paid paid = claim("OnDoubleSignClick");
    EXPECT_EQ(paid.coins, 0);
    EXPECT_EQ(paid.diamonds, 60);
    EXPECT_EQ(paid.toasts, std::vector<std::string>{"钻石+ 60"});
}

TEST_F(SignPanelTest, FailedOrMissingVideoPaysNothingAndTheClaimWaitsForTheNextOpening) {
    for (AdOutcome outcome : {AdOutcome::Fail, AdOutcome::Unavailable}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // Each pass ends with a real claim on 10 May. Without clearing the store, the second pass
        // would open on a day already claimed and find no buttons.
        store->DeleteAll();
        MyHelper::Configure(outcome, true);
        openOn(DateTime::FromCivil(2024, 5, 10, 10, 0, 0));
        const Paid paid = claim("OnDoubleSignClick");
        EXPECT_EQ(paid.coins, 0);
        EXPECT_EQ(paid.diamonds, 0);
        // Both buttons go even though nothing was paid. As neither key is written, the day stays
        // open and the next opening offers the claim again.
        EXPECT_FALSE(shown("OnSignClick"));
        EXPECT_FALSE(shown("OnDoubleSignClick"));
        EXPECT_FALSE(store->HasKey("SignNum"));
        EXPECT_FALSE(store->HasKey("lastDay"));

        MyHelper::Configure(AdOutcome::Complete, true);
        openOn(DateTime::FromCivil(2024, 5, 10, 10, 5, 0));
        EXPECT_TRUE(shown("OnSignClick"));
        EXPECT_EQ(claim("OnSignClick").coins, 2000);
    }
}

// The cycle follows the number of claims and not the calendar. After claims on 10 and 11 May, the
// one on 15 May is the third, with index 2 in the panel.
TEST_F(SignPanelTest, MissedDaysOnlyDelayTheNextStepOfTheCycle) {
    openOn(DateTime::FromCivil(2024, 5, 10, 8, 0, 0));
    claim("OnSignClick");
    openOn(DateTime::FromCivil(2024, 5, 11, 8, 0, 0));
    claim("OnSignClick");
    // Three days away, then day 3 of the cycle.
    openOn(DateTime::FromCivil(2024, 5, 15, 8, 0, 0));
    EXPECT_TRUE(shown("sevenDay_2/marker"));
    const Paid paid = claim("OnSignClick");
    EXPECT_EQ(paid.diamonds, 10);
    EXPECT_EQ(paid.toasts, std::vector<std::string>{"钻石+ 10"});
    EXPECT_EQ(store->GetInt("SignNum"), 3);
}

TEST_F(SignPanelTest, AfterAClaimTheButtonsGoAndTheCountdownRunsToMidnight) {
    openOn(DateTime::FromCivil(2024, 5, 10, 20, 0, 0));
    ASSERT_TRUE(shown("OnSignClick"));
    ASSERT_TRUE(shown("OnDoubleSignClick"));
    claim("OnSignClick");
    EXPECT_FALSE(shown("OnSignClick"));
    EXPECT_FALSE(shown("OnDoubleSignClick"));
    EXPECT_TRUE(shown("sevenDay_0/claimed"));
    EXPECT_FALSE(shown("sevenDay_1/claimed"));

    auto expected = [] {
        // Whole seconds to the next midnight. After 90 seconds 14310 are left: 3 hours, then 14310
        // / 60 % 60 = 58 minutes, and 30 seconds.
        const int64_t left = DateTime::FromCivil(2024, 5, 11).seconds() - Clock::Now().seconds();
        return fmt::format("{:02}:{:02}:{:02} 后更新", left / 3600, left / 60 % 60, left % 60);
    };
    runFrames(1);
    EXPECT_EQ(textOf("reviceText"), "04:00:00 后更新");
    // The extra half second keeps the reading away from the moment at which the shown second
    // changes.
    rewardstest::runSeconds(90.5);
    EXPECT_EQ(textOf("reviceText"), expected());
    // The fixed text backs up the computed one, which would also agree if the clock had not moved
    // as planned.
    EXPECT_EQ(textOf("reviceText"), "03:58:30 后更新");
}

// After the third claim the marker stays on index 2, the day just claimed, for the rest of that
// day. It moves on only when the next claim is due.
TEST_F(SignPanelTest, ReopeningOnTheDayOfTheClaimShowsTheClaimedDayAndTheCountdown) {
    store->SetInt("SignNum", 2);
    store->SetString("lastDay", "2024-05-09 07:00:00");
    openOn(DateTime::FromCivil(2024, 5, 10, 7, 0, 0));
    claim("OnSignClick");

    openOn(DateTime::FromCivil(2024, 5, 10, 23, 59, 30));
    EXPECT_FALSE(panel()->IsOneDay());
    EXPECT_FALSE(shown("OnSignClick"));
    EXPECT_FALSE(shown("OnDoubleSignClick"));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown("sevenDay_" + std::to_string(i) + "/claimed"), i < 3);
        EXPECT_EQ(shown("sevenDay_" + std::to_string(i) + "/marker"), i == 2);
    }
    runFrames(1);
    EXPECT_EQ(textOf("reviceText"), "00:00:30 后更新");
}

// The decision compares calendar dates: two minutes across midnight are enough, while almost 24
// hours within one day are not. A stored date later than today refuses the claim, and one that
// cannot be read counts as never claimed.
TEST_F(SignPanelTest, AClaimIsPossibleOnlyOnACalendarDayAfterTheLastOne) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: never claimed
        DateTime now;
        bool possible;
    };
    const Case cases[] = {
        {"never claimed", nullptr, DateTime::FromCivil(2024, 5, 10, 12), true},
        {"unreadable date", "not a date", DateTime::FromCivil(2024, 5, 10, 12), true},
        {"earlier the same day", "2024-05-10 00:01:00", DateTime::FromCivil(2024, 5, 10, 23, 59), false},
        {"just before midnight", "2024-05-09 23:59:00", DateTime::FromCivil(2024, 5, 10, 0, 1), true},
        {"clock set back a day", "2024-05-11 09:00:00", DateTime::FromCivil(2024, 5, 10, 12), false},
        {"clock set back a year", "2025-05-01 09:00:00", DateTime::FromCivil(2024, 5, 10, 12), false},
        {"same day a month later", "2024-04-10 12:00:00", DateTime::FromCivil(2024, 5, 10, 12), true},
    };
    loadMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            store->SetString("lastDay", c.stored);
        else
            store->DeleteKey("lastDay");
        // Set after the menu was loaded, so IsOneDay has to read the clock and the store at the
        // call and may not keep an earlier answer.
        Clock::Set(c.now);
        // Asked by the menu before the panel has ever been shown.
        ASSERT_TRUE(SignPanelUI::Instance);
        EXPECT_EQ(SignPanelUI::Instance->IsOneDay(), c.possible);
    }
}

TEST_F(SignPanelTest, ClockSetBackBeforeTheLastClaimOffersNoClaim) {
    openOn(DateTime::FromCivil(2024, 5, 12, 10, 0, 0));
    claim("OnSignClick");
    openOn(DateTime::FromCivil(2024, 5, 11, 10, 0, 0));
    EXPECT_FALSE(shown("OnSignClick"));
    EXPECT_FALSE(shown("OnDoubleSignClick"));
    // The refused opening leaves the count alone, so the claim on 13 May is the second of the
    // cycle and pays 3000.
    EXPECT_EQ(store->GetInt("SignNum"), 1);
    // Once the day of the claim has passed, the cycle goes on.
    openOn(DateTime::FromCivil(2024, 5, 13, 10, 0, 0));
    EXPECT_EQ(claim("OnSignClick").coins, 3000);
}

// A finished cycle is cleared by the first opening on a later day, not by the seventh claim. The
// count of 7 must be gone before any new claim, with no day marked as claimed and the marker back
// on the first.
TEST_F(SignPanelTest, ClosingTheCycleDeletesTheCountOnTheNextOpening) {
    store->SetInt("SignNum", 7);
    store->SetString("lastDay", "2024-05-09 10:00:00");
    openOn(DateTime::FromCivil(2024, 5, 10, 10, 0, 0));
    EXPECT_FALSE(store->HasKey("SignNum"));
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(shown("sevenDay_" + std::to_string(i) + "/claimed")) << i;
    EXPECT_TRUE(shown("sevenDay_0/marker"));
}

TEST_F(SignPanelTest, CloseButtonHidesThePanel) {
    openOn(DateTime::FromCivil(2024, 5, 10, 10, 0, 0));
    click("signClose");
    EXPECT_FALSE(find("signPanel")->activeSelf());
}

}  // namespace
