// Text a player types and codes an operator configures are outside input: a name is stored as at
// most 12 characters of valid UTF-8 however many bytes arrive, and a gift code whose redeemed mark
// would land on one of the game's own store keys is a wrong code, so it can never reset or block
// game state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/data/GameDataManager.h"
#include "game/data/ProfileKeys.h"
#include "tests/unit/hardening/HardeningSupport.h"

namespace {

using namespace hardening;
using Type = engine::KeyValueStore::Type;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

std::string configWithCode(const std::string& code) {
    return nlohmann::json({{"p1", 10},
                           {"p2", 14},
                           {"p3", 1},
                           {"p4", 1},
                           {"p5", 1},
                           {"car2", 70000},
                           {"car3", 120},
                           {"car4", 100000},
                           {"car5", 180},
                           {"jiayou", 3000},
                           {"weixiu", 2000},
                           {"xiuxi", 4000},
                           {"cdk_money", 188},
                           {"cdk_diamond", 2},
                           {"cdk_checknum", code},
                           {"GM_version", "3.2.0"}})
        .dump();
}

class NamesAndCodesTest : public GameTest {
protected:
    ::testing::AssertionResult found(const std::string& company, const std::string& player) {
        for (const std::string& line : {std::string("until active CreateCmpPlane 10"), "type Cmpnames_0 " + company,
                                        "type Cmpnames_1 " + player, std::string("click CreateCMP")}) {
            auto r = ok(line);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(NamesAndCodesTest, ANameIsStoredAsAtMostTwelveCharactersOfValidUtf8) {
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"a letter and a megabyte of continuation bytes", "a" + std::string(1 << 20, '\x80'), "a" + R},
        {"a megabyte of Chinese characters",
         [] {
             std::string s;
             for (int i = 0; i < (1 << 20) / 3; ++i) s += "公";
             return s;
         }(),
         "公公公公公公公公公公公公"},
        {"broken bytes among letters", "快\xFF乐\xC0\xAF公交", "快" + R + "乐" + R + "公交"},
        {"thirteen letters", "ABCDEFGHIJKLM", "ABCDEFGHIJKL"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data_ = root_ / ("case" + std::to_string(n++));
        options_.dataDir = data_.string();
        boot();
        ASSERT_TRUE(reachMainMenu());
        ASSERT_TRUE(found(c.typed, "小王" + std::string(1 << 20, '\xBF')));
        EXPECT_EQ(stored("CmpName").s, c.stored);
        EXPECT_EQ(stored("PlayerName").s, "小王" + R);
        EXPECT_EQ(run("text cmpname_0")["value"], c.stored);  // the page shown once the company exists
        quit();

        // Read back by the next start, on the bus body and in the header.
        boot();
        ASSERT_TRUE(ok("until scene Scenes/MainUIScene 10"));
        ASSERT_TRUE(ok("wait 0.5"));
        EXPECT_EQ(stored("CmpName").s, c.stored);
        EXPECT_EQ(run("text CmpName_0")["value"], "小王" + R);
        quit();
        EXPECT_LT(fs::file_size(data_ / "citybus.db"), 256u * 1024u) << "the megabyte reached the store";
    }
}

TEST_F(NamesAndCodesTest, AGiftCodeWhoseMarkWouldBeAGameKeyIsAWrongCode) {
    Loopback web;
    std::string served;
    web.server().Get(
        ".*", [&](const httplib::Request&, httplib::Response& res) { res.set_content(served, "application/json"); });
    ASSERT_TRUE(web.Start());
    options_.configUrl = "http://127.0.0.1:" + std::to_string(web.port());
    options_.offline = false;

    struct Case {
        std::string code;
        bool redeems;
    };
    const std::vector<Case> cases = {
        {"hasScave", false},         // the continuation flag: redeeming would set it and offer a broken continue
        {"hasCreateCmp3", false},    // already true: would claim "已领取"; false: would skip the company
        {"ARGEEYSZC", false},        // the privacy consent
        {"sj_startone_lv1", false},  // the once-only mark of an analytics event
        {"sj_anything", false},      // every analytics event name begins sj_
        {"hasScave ", true},         // near misses are codes of their own
        {"HASSCAVE", true},         {"hasScaveBool", true}, {"money", true}, {"CITY2024", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("code \"" + c.code + "\"");
        data_ = root_ / ("case" + std::to_string(n++));
        options_.dataDir = data_.string();
        served = configWithCode(c.code);
        boot();
        ASSERT_TRUE(reachMainMenu());
        ASSERT_TRUE(createCompany());
        ASSERT_TRUE(ok("wait 0.5"));
        ASSERT_EQ(run("get NetworkOk")["value"], true);
        // A played level leaves the continuation flag stored as false, as it is in every real profile.
        if (c.code == "hasScave") GameDataManager::SetBool("hasScave", false);
        const std::string mark = GameDataManager::BoolKey(c.code);
        const engine::KeyValueStore::Value before = stored(mark);
        toasts();
        log_.clear();

        ASSERT_TRUE(ok("type cdk_Text " + c.code));
        ASSERT_TRUE(ok("click CDkbtn"));
        if (c.redeems) {
            EXPECT_EQ(toasts(), std::vector<std::string>{"兑换成功! 金币: 18800  钻石: 200"});
            EXPECT_EQ(stored(mark).s, "True");
            EXPECT_EQ(run("get money")["value"], 5000 + 18800);
        } else {
            EXPECT_EQ(toasts(), std::vector<std::string>{"兑换码错误"});
            EXPECT_EQ(stored(mark).type, before.type);
            EXPECT_EQ(stored(mark).s, before.s);
            EXPECT_EQ(run("get money")["value"], 5000);
            EXPECT_EQ(run("get diamond")["value"], 10);
            EXPECT_TRUE(logged("the configured gift code is refused")) << joinedLog();
            EXPECT_FALSE(logged(c.code)) << "the log names the code";
        }
        quit();

        // The game's own state is what it was: the company and the consent hold, no continue offered.
        boot();
        ASSERT_TRUE(ok("until scene Scenes/MainUIScene 10"));
        ASSERT_TRUE(ok("wait 0.5"));
        EXPECT_EQ(run("active CreateCmpPlane")["value"], false);
        EXPECT_TRUE(GameDataManager::GetBool("hasCreateCmp3"));
        EXPECT_TRUE(GameDataManager::GetBool("ARGEEYSZC"));
        EXPECT_FALSE(GameDataManager::GetBool("hasScave"));
        quit();
    }
}

// The list the codes are checked against: every key of the profile in its stored form.
TEST(ProfileKeys, EveryStoredFormOfTheGamesKeysIsKnown) {
    const char* const gameKeys[] = {
        "money",
        "diamond",
        "lv",
        "lvxp",
        "lotteryTime",
        "carIndex",
        "Qualityvalue",
        "porpsNumIntArray",
        "porpsNumIntArray0",
        "porpsNumIntArray5",
        "tInfopercentageIntArray2",
        "carIdStringArray",
        "carIdStringArray14",
        "carUnlockNumIntArray3",
        "skinCSNumIntArray0",
        "colorCSNumIntArray",
        "skinOrcolorIntArray9",
        "SColorNum0IntArray",
        "SColorNum14IntArray17",
        "SkinsNum7IntArray3",
        "lastJoinGameDay",
        "coinVideoCount",
        "diamondVideoCount",
        "IsReceiveReward",
        "everydayMoney",
        "everydayDiamond",
        "everydayLottery",
        "everydayGift",
        "lastDay",
        "SignNum",
        "hasCreateCmp3Bool",
        "CmpName",
        "PlayerName",
        "icon1",
        "icon2",
        "ARGEEYSZCBool",
        "hasScaveBool",
        "SceneIndex",
        "GameState",
        "carPosFloatArray",
        "carRosFloatArray2",
        "sj_startone_lv17Bool",
    };
    for (const char* k : gameKeys) EXPECT_TRUE(profile_keys::IsGameKey(k)) << k;
    const char* const otherKeys[] = {
        "",
        "CITY2024Bool",
        "hasScave",
        "hasScaveBoolBool",
        "moneyBool",
        "porpsNumIntArrayX",
        "porpsNumFloatArray0",
        "SColorNum15IntArray0",
        "SColorNumIntArray0",
        "carIdIntArray0",
        "HASSCAVEBool",
        "sj_startone_lv1",
        "xsj_aBool",
        "lastDayBool",
        "hasScave Bool",
    };
    for (const char* k : otherKeys) EXPECT_FALSE(profile_keys::IsGameKey(k)) << k;
}

}  // namespace
