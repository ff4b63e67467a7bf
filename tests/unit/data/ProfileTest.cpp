// Loading and saving the player profile, the once-per-start daily reset and the once-a-day claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/store/Prefs.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "tests/support/GameTest.h"

namespace {

using engine::Clock;
using engine::DateTime;
using engine::KeyValueStore;
using engine::Prefs;

// Compares whole lines, so a text that is merely part of a logged line does not count. Tests that
// know just a fragment search with find instead.
bool logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class ProfileTest : public testsupport::GameTest {
protected:
    // A profile as a previous run on `day` left it.
    void storedProfileFrom(DateTime day) {
        // The clock goes first because the first save stamps lastJoinGameDay with the current
        // time. That stamp is written when none is stored yet, so the store must hold no profile
        // before this helper runs.
        Clock::Set(day);
        GameTempDate.SaveAllDate();
        // These four values differ from what a daily reset leaves (5, 0, 5 and 5), so a test can
        // tell a reset from a plain load.
        store->SetInt("lotteryTime", 1);
        store->SetInt("IsReceiveReward", 1);
        store->SetInt("coinVideoCount", 2);
        store->SetInt("diamondVideoCount", 3);
        // The record is a global that outlives the save. Putting it back to its starting values
        // means that whatever a later InitAllDate shows must have come from the store.
        GameTempDate.resetToInitialValues();
        // Drops the lines logged by the save, so a test afterwards sees the lines of its own load.
        engine::Log::TakeRecent();
    }
};

// The clock is not set here, so the expected stamp relies on the fixture starting it at 2024-05-10
// 12:00:00.
TEST_F(ProfileTest, FirstSaveStoresTheNewProfileAndTheDayCounters) {
    GameTempDate.SaveAllDate();
    EXPECT_EQ(store->GetString("lastJoinGameDay"), "2024-05-10 12:00:00");
    EXPECT_EQ(store->GetInt("coinVideoCount"), 5);
    EXPECT_EQ(store->GetInt("diamondVideoCount"), 5);
    EXPECT_EQ(store->GetInt("money"), 5000);
    EXPECT_EQ(store->GetInt("diamond"), 10);
    EXPECT_EQ(store->GetInt("lv"), 1);
    EXPECT_EQ(store->GetInt("lvxp"), 0);
    EXPECT_EQ(store->GetInt("lotteryTime"), 5);
    EXPECT_EQ(store->GetInt("carIndex"), 0);
    EXPECT_EQ(store->GetInt("Qualityvalue"), 1);
    EXPECT_EQ(GameDataManager::GetIntArray("porpsNum"), std::vector<int>(6, 2));
    EXPECT_EQ(GameDataManager::GetIntArray("tInfopercentage"), std::vector<int>(3, 100));
    EXPECT_EQ(GameDataManager::GetStringArray("carId"), GameTempDate.carName);
    const std::vector<int> ownsBusZero = GameDataManager::GetIntArray("carUnlockNum");
    // An ASSERT, because the element read below would be out of bounds on an empty list.
    ASSERT_EQ(ownsBusZero.size(), 15u);
    // One element equal to 1, together with the check of slot 0, shows that no other bus starts
    // out owned.
    EXPECT_EQ(std::count(ownsBusZero.begin(), ownsBusZero.end(), 1), 1);
    EXPECT_EQ(ownsBusZero[0], 1);
    for (const char* key : {"skinCSNum", "colorCSNum", "skinOrcolor"})
        EXPECT_EQ(GameDataManager::GetIntArray(key), std::vector<int>(15, 0)) << key;
    // Each bus has its own pair of paint arrays, 18 long with the first paint owned. The keys end
    // in the bus index, and the checks below take one array from the first bus, 0, and one from
    // the last, 14.
    std::vector<int> firstPaint(18, 0);
    firstPaint[0] = 1;
    EXPECT_EQ(GameDataManager::GetIntArray("SColorNum0"), firstPaint);
    EXPECT_EQ(GameDataManager::GetIntArray("SkinsNum14"), firstPaint);
    EXPECT_TRUE(logged(engine::Log::TakeRecent(), " lotteryTime SaveAllDate Is New User:2024-05-10 12:00:00"));
}

TEST_F(ProfileTest, LaterSavesKeepTheFirstDayAndTheCounters) {
    GameTempDate.SaveAllDate();
    store->SetInt("coinVideoCount", 1);
    Clock::Set(DateTime::FromCivil(2024, 5, 12, 8, 0, 0));
    // Changes a field that every save writes, next to the stamp and the video counter, which the
    // second save must leave alone. Two days have passed on the clock, so a stamp written again
    // would show up as 2024-05-12.
    GameTempDate.money = 123;
    GameTempDate.SaveAllDate();
    EXPECT_EQ(store->GetString("lastJoinGameDay"), "2024-05-10 12:00:00");
    EXPECT_EQ(store->GetInt("coinVideoCount"), 1);
    EXPECT_EQ(store->GetInt("money"), 123);
}

// The rule compares calendar dates, not elapsed time: one minute across midnight resets, while
// almost 24 hours within one date does not. Any difference counts, so a clock set back also
// resets, unlike the once-a-day claim further down.
TEST_F(ProfileTest, DailyResetRunsWhenTheCalendarDayDiffers) {
    struct Case {
        const char* name;
        DateTime lastStart;
        DateTime now;
        bool reset;
    };
    // The last two cases share day number 10 with the current date, so a comparison of the day of
    // the month alone would fail them.
    const Case cases[] = {
        {"same day, later hour", DateTime::FromCivil(2024, 5, 10, 0, 0, 5),
         DateTime::FromCivil(2024, 5, 10, 23, 59, 59), false},
        {"next day one minute on", DateTime::FromCivil(2024, 5, 10, 23, 59, 0),
         DateTime::FromCivil(2024, 5, 11, 0, 0, 0), true},
        {"a week later", DateTime::FromCivil(2024, 5, 10, 9, 0, 0), DateTime::FromCivil(2024, 5, 17, 9, 0, 0), true},
        {"clock set back a day", DateTime::FromCivil(2024, 5, 10, 9, 0, 0), DateTime::FromCivil(2024, 5, 9, 9, 0, 0),
         true},
        {"same day of another month", DateTime::FromCivil(2024, 4, 10, 9, 0, 0),
         DateTime::FromCivil(2024, 5, 10, 9, 0, 0), true},
        {"same day of another year", DateTime::FromCivil(2023, 5, 10, 9, 0, 0),
         DateTime::FromCivil(2024, 5, 10, 9, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the stamp of the previous case would still be stored, and the save inside
        // storedProfileFrom would keep it instead of writing c.lastStart.
        store->DeleteAll();
        storedProfileFrom(c.lastStart);
        Clock::Set(c.now);
        GameTempDate.InitAllDate();
        const auto lines = engine::Log::TakeRecent();
        if (c.reset) {
            EXPECT_EQ(GameTempDate.lotteryTime, 5);
            // The reset has to reach the store as well as the record, or the next start on the
            // same day would load the old count again.
            EXPECT_EQ(store->GetInt("lotteryTime"), 5);
            EXPECT_EQ(store->GetInt("IsReceiveReward"), 0);
            EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(0), 5);
            EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(1), 5);
            EXPECT_EQ(store->GetString("lastJoinGameDay"), c.now.toString());
            EXPECT_TRUE(logged(lines, "TodayIsNewDay lotteryTime:5"));
            EXPECT_TRUE(logged(lines, "InitAllDate lotteryTime:5"));
        } else {
            EXPECT_EQ(GameTempDate.lotteryTime, 1);
            EXPECT_EQ(store->GetInt("IsReceiveReward"), 1);
            EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(0), 2);
            EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(1), 3);
            EXPECT_EQ(store->GetString("lastJoinGameDay"), c.lastStart.toString());
            EXPECT_FALSE(logged(lines, "TodayIsNewDay lotteryTime:5"));
            EXPECT_TRUE(logged(lines, "InitAllDate lotteryTime:1"));
        }
        // After a load, today is the current time and lastDay the stamp as it was found. On a
        // reset the stored stamp has already moved on to now, so lastDay is what still tells when
        // the previous start was.
        EXPECT_EQ(GameTempDate.today, c.now);
        EXPECT_EQ(GameTempDate.lastDay, c.lastStart);
    }
}

TEST_F(ProfileTest, AnUnreadableStartDateCountsAsNeverAndIsLogged) {
    storedProfileFrom(DateTime::FromCivil(2024, 5, 10, 8, 0, 0));
    // This text means the same calendar day as the clock below, but in another format. Had it been
    // understood, no reset would follow; since it cannot be read, the reset runs and the stamp is
    // rewritten in the normal form.
    store->SetString("lastJoinGameDay", "10/05/2024 08:00");
    Clock::Set(DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
    GameTempDate.InitAllDate();
    const auto lines = engine::Log::TakeRecent();
    // The log line must name both the key and the rejected text; its remaining wording is left
    // open.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("lastJoinGameDay") != std::string::npos && l.find("10/05/2024 08:00") != std::string::npos;
    }));
    EXPECT_EQ(GameTempDate.lotteryTime, 5);
    EXPECT_EQ(store->GetString("lastJoinGameDay"), "2024-05-10 12:00:00");
}

TEST_F(ProfileTest, SavedProfileLoadsBackIntoTheRecord) {
    auto& g = GameTempDate;
    g.money = 777;
    g.diamond = 42;
    g.lv = 3;
    g.lvxp = 55;
    g.lotteryTime = 2;
    g.carIndex = 4;
    g.Qualityvalue = 2;
    // Each slot gets a different number, so elements stored or loaded in the wrong order would be
    // noticed.
    g.porpsNum = {0, 1, 2, 3, 4, 5};
    g.tInfopercentage = {10, 20, 30};
    // The plate contains characters outside ASCII, so the round trip covers multi-byte text too.
    g.carId[7] = "粤B·88888";
    g.carUnlockNum[4] = 1;
    g.skinOrcolor[4] = 1;
    g.skinCSNum[4] = 3;
    g.colorCSNum[2] = 5;
    g.SColorNum_cs[4][9] = 1;
    g.SkinsNum_cs[4][3] = 1;
    g.SaveAllDate();
    // A copy, because g refers to the global record that the reset and the load overwrite.
    // Comparing g with itself would prove nothing.
    const GameTempDateRecord saved = g;

    // Without this step the checks would pass even if InitAllDate loaded nothing.
    g.resetToInitialValues();
    g.InitAllDate();
    EXPECT_EQ(g.money, 777);
    EXPECT_EQ(g.diamond, 42);
    EXPECT_EQ(g.lv, 3);
    EXPECT_EQ(g.lvxp, 55);
    EXPECT_EQ(g.lotteryTime, 2);  // same day: no reset
    EXPECT_EQ(g.carIndex, 4);
    EXPECT_EQ(g.Qualityvalue, 2);
    EXPECT_EQ(g.porpsNum, saved.porpsNum);
    EXPECT_EQ(g.tInfopercentage, saved.tInfopercentage);
    EXPECT_EQ(g.carId, saved.carId);
    EXPECT_EQ(g.carUnlockNum, saved.carUnlockNum);
    EXPECT_EQ(g.skinOrcolor, saved.skinOrcolor);
    EXPECT_EQ(g.skinCSNum, saved.skinCSNum);
    EXPECT_EQ(g.colorCSNum, saved.colorCSNum);
    EXPECT_EQ(g.SColorNum_cs, saved.SColorNum_cs);
    EXPECT_EQ(g.SkinsNum_cs, saved.SkinsNum_cs);
}

TEST_F(ProfileTest, LoadingKeepsTheRecordsListsInPlace) {
    GameTempDate.SaveAllDate();
    const std::vector<int>* gauges = &GameTempDate.tInfopercentage;
    // The address of the first element is checked besides that of the list, since the list object
    // can stay where it is while its buffer is replaced. A load must therefore write into the
    // existing elements.
    const int* fuel = &GameTempDate.tInfopercentage[0];
    GameTempDate.InitAllDate();
    EXPECT_EQ(&GameTempDate.tInfopercentage, gauges);
    EXPECT_EQ(&GameTempDate.tInfopercentage[0], fuel);  // the level holds the gauges by reference
}

// Stored elements come first and the free slots up to the normal length get the starting value, 2
// for items and 100 for gauges. A key that was never stored reads as a single zero, which counts
// as a stored first element: items become 0, 2, 2, 2, 2, 2 and gauges 0, 100, 100.
TEST_F(ProfileTest, ShortItemAndGaugeArraysArePaddedWithTheStartingValues) {
    struct Case {
        const char* name;
        std::vector<int> storedItems;  // empty: never stored
        std::vector<int> storedGauges;
        std::vector<int> items;
        std::vector<int> gauges;
    };
    const Case cases[] = {
        {"two items, one gauge", {7, 8}, {40}, {7, 8, 2, 2, 2, 2}, {40, 100, 100}},
        {"never stored", {}, {}, {0, 2, 2, 2, 2, 2}, {0, 100, 100}},
        {"longer arrays are kept", {1, 1, 1, 1, 1, 1, 9}, {5, 6, 7, 8}, {1, 1, 1, 1, 1, 1, 9}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        // The record is shared by the cases, so values loaded by one would otherwise still be
        // there when the next one loads.
        GameTempDate.resetToInitialValues();
        if (!c.storedItems.empty()) GameDataManager::SetIntArray("porpsNum", c.storedItems);
        if (!c.storedGauges.empty()) GameDataManager::SetIntArray("tInfopercentage", c.storedGauges);
        GameTempDate.InitAllDate();
        EXPECT_EQ(GameTempDate.porpsNum, c.items);
        EXPECT_EQ(GameTempDate.tInfopercentage, c.gauges);
    }
}

// The per-bus lists stay at 15 elements. Stored elements overwrite from slot 0, slots beyond them
// keep what the record held, and surplus ones are dropped: of the 20 stored for skinOrcolor, 15
// arrive.
TEST_F(ProfileTest, PerBusArraysCopyOnlyTheStoredElements) {
    GameDataManager::SetIntArray("carUnlockNum", {1, 1, 1});
    GameDataManager::SetStringArray("carId", {"A", "B"});
    std::vector<int> tooLong(20, 1);
    GameDataManager::SetIntArray("skinOrcolor", tooLong);
    // A nonzero value is planted so that the overwrite by the missing key becomes visible.
    GameTempDate.colorCSNum[0] = 6;
    GameTempDate.InitAllDate();

    std::vector<int> owned(15, 0);
    owned[0] = owned[1] = owned[2] = 1;
    EXPECT_EQ(GameTempDate.carUnlockNum, owned);
    EXPECT_EQ(GameTempDate.carId[0], "A");
    EXPECT_EQ(GameTempDate.carId[1], "B");
    EXPECT_EQ(GameTempDate.carId[2], "PL471");
    EXPECT_EQ(GameTempDate.skinOrcolor, std::vector<int>(15, 1));
    EXPECT_EQ(GameTempDate.colorCSNum[0], 0);  // the missing array's one zero element
}

// The length of the colour array decides for both paint arrays of a bus. Bus 3 has five colours,
// so its full skin array is passed over too. Bus 4 has six, so its skin array is taken although it
// holds just two elements.
TEST_F(ProfileTest, PaintArraysOfFiveOrFewerAreIgnored) {
    std::vector<int> firstPaint(18, 0);
    firstPaint[0] = 1;
    GameDataManager::SetIntArray("SColorNum3", {1, 1, 1, 1, 1});
    GameDataManager::SetIntArray("SkinsNum3", std::vector<int>(18, 1));
    GameDataManager::SetIntArray("SColorNum4", {1, 0, 0, 0, 0, 1});  // six: taken, padded to 18
    GameDataManager::SetIntArray("SkinsNum4", {1, 1});
    GameTempDate.InitAllDate();

    EXPECT_EQ(GameTempDate.SColorNum_cs[3], firstPaint);
    EXPECT_EQ(GameTempDate.SkinsNum_cs[3], firstPaint);
    std::vector<int> colours4 = firstPaint;
    colours4[5] = 1;
    std::vector<int> skins4 = firstPaint;
    skins4[1] = 1;
    EXPECT_EQ(GameTempDate.SColorNum_cs[4], colours4);
    EXPECT_EQ(GameTempDate.SkinsNum_cs[4], skins4);
    // A missing array reads as one zero, which is short enough to be ignored, so the first paint
    // stays owned.
    EXPECT_EQ(GameTempDate.SColorNum_cs[0], firstPaint);  // never stored
}

// A claim is open when the stored date lies on an earlier calendar day, or when there is no
// readable date. A stored date in the future refuses it, so setting the clock back does not open a
// second claim.
TEST_F(ProfileTest, OnceADayClaimDependsOnTheCalendarDay) {
    struct Case {
        const char* name;
        const char* stored;  // null: never claimed
        DateTime now;
        bool mayClaim;
    };
    const Case cases[] = {
        {"never claimed", nullptr, DateTime::FromCivil(2024, 5, 10, 12, 0, 0), true},
        {"yesterday 23:59, now 00:01", "2024-05-09 23:59:00", DateTime::FromCivil(2024, 5, 10, 0, 1, 0), true},
        {"today 00:01, now 23:59", "2024-05-10 00:01:00", DateTime::FromCivil(2024, 5, 10, 23, 59, 0), false},
        {"same second", "2024-05-10 12:00:00", DateTime::FromCivil(2024, 5, 10, 12, 0, 0), false},
        {"tomorrow: the clock was set back", "2024-05-11 00:01:00", DateTime::FromCivil(2024, 5, 10, 23, 59, 0), false},
        {"a year ago on this day", "2023-05-10 12:00:00", DateTime::FromCivil(2024, 5, 10, 12, 0, 0), true},
        {"unreadable text", "yesterday", DateTime::FromCivil(2024, 5, 10, 12, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the date left by the previous case, which a case with a null date would
        // otherwise read.
        store->DeleteKey(GameTempDate.everydayMoney);
        if (c.stored) store->SetString(GameTempDate.everydayMoney, c.stored);
        Clock::Set(c.now);
        EXPECT_EQ(GameTempDate.CheckTodyIsOneDay(GameTempDate.everydayMoney), c.mayClaim);
        // The check also refreshes today from the clock, whether or not the claim is open.
        EXPECT_EQ(GameTempDate.today, c.now);
    }
    const auto lines = engine::Log::TakeRecent();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("everydayMoney") != std::string::npos && l.find("\"yesterday\"") != std::string::npos;
    }));
}

TEST_F(ProfileTest, SpendingNotifiesTheListenersBeforeTheBalanceIsStored) {
    // Notes the balance in the record and the one in the store at the moment of the call, which is
    // how the order of the two updates can be seen from outside.
    struct Watcher {
        int calls = 0;
        int seenMoney = 0;
        int storedMoney = 0;
        void refresh() {
            ++calls;
            seenMoney = GameTempDate.money;
            storedMoney = Prefs::GetInt("money");
        }
    } watcher;
    // Gives the store a known old balance. The listener must find 2000 in the record while 5000 is
    // still stored, so a listener that needs the new balance has to read the record.
    store->SetInt("money", 5000);
    // The listener is made from the address of a local object, so it is popped before the test
    // returns, named by the same object and method.
    EventCtrl::Instance().AddListener(EventCtrlType::UpdateCoin, EventCtrl::Listener::Of(&watcher, &Watcher::refresh));
    GameTempDate.addMoney(-3000);
    EXPECT_EQ(GameTempDate.money, 2000);
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(watcher.seenMoney, 2000);
    EXPECT_EQ(watcher.storedMoney, 5000);
    EXPECT_EQ(store->GetInt("money"), 2000);

    // Diamonds raise the same UpdateCoin event, so the one listener is called again; 10 starting
    // diamonds plus 5 give 15.
    GameTempDate.adddiamond(5);
    EXPECT_EQ(watcher.calls, 2);
    EXPECT_EQ(store->GetInt("diamond"), 15);

    // With its only listener gone the balance is still stored.
    EventCtrl::Instance().PopListener(EventCtrlType::UpdateCoin, EventCtrl::Listener::Of(&watcher, &Watcher::refresh));
    GameTempDate.addMoney(100);
    EXPECT_EQ(watcher.calls, 2);
    EXPECT_EQ(store->GetInt("money"), 2100);
}

// A sum beyond the int range stops at the nearest limit instead of wrapping: INT_MAX - 1 plus 5
// gives INT_MAX. INT_MAX plus INT_MIN fits, so it must come out exact, as -1.
TEST_F(ProfileTest, CurrencySumsStopAtTheIntLimits) {
    struct Case {
        int start;
        int change;
        int result;
    };
    const Case cases[] = {
        {INT_MAX - 1, 5, INT_MAX},  {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN + 1, -5, INT_MIN}, {100, -300, -200},  // no lower bound at zero: callers check the balance
        {INT_MAX, INT_MIN, -1},
    };
    for (const Case& c : cases) {
        GameTempDate.money = c.start;
        GameTempDate.addMoney(c.change);
        EXPECT_EQ(GameTempDate.money, c.result) << c.start << " + " << c.change;
        EXPECT_EQ(store->GetInt("money"), c.result);
        GameTempDate.diamond = c.start;
        GameTempDate.adddiamond(c.change);
        EXPECT_EQ(GameTempDate.diamond, c.result) << c.start << " + " << c.change;
        EXPECT_EQ(store->GetInt("diamond"), c.result);
    }
}

// Type 0 is the coin counter and type 1 the diamond counter. Other types are ignored on writing
// and read as 5, so the 9 written for types 2 and -1 reaches neither counter.
TEST_F(ProfileTest, VideoClaimCountersByType) {
    GameTempDate.SetVideoGetRewardCounts(0, 3);
    GameTempDate.SetVideoGetRewardCounts(1, 4);
    GameTempDate.SetVideoGetRewardCounts(2, 9);
    GameTempDate.SetVideoGetRewardCounts(-1, 9);
    EXPECT_EQ(store->GetInt("coinVideoCount"), 3);
    EXPECT_EQ(store->GetInt("diamondVideoCount"), 4);
    EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(0), 3);
    EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(1), 4);
    EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(2), 5);
    EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(-1), 5);
    store->DeleteAll();
    // A known type whose key is missing reads as 0, not 5. The starting 5 is there because the
    // first save or the daily reset stores it.
    EXPECT_EQ(GameTempDate.GetVideoGetRewardCounts(0), 0);
}

}  // namespace
