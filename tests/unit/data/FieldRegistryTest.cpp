// The console's named access to game values: reading and writing fields and elements, and refusing
// what does not fit without touching the game.
#include <gtest/gtest.h>

#include "game/data/FieldRegistry.h"
#include "game/data/GameTempDate.h"
#include "tests/support/GameTest.h"

namespace {

using nlohmann::json;

// Drives the registry through text paths such as "lvinfo[0][1]" and JSON values, then compares the
// results with the global GameTempDate record. Get and Set return false and fill an error text on
// refusal, and DumpRecord gives a JSON picture of the record that is used to detect stray changes.
// The last test registers fields of its own, reached through an owner that may be absent.
class FieldRegistryTest : public testsupport::GameTest {
protected:
    // Reads a path and reports a failure together with the registry's own error text. The check is
    // not fatal, so the caller still receives a value and goes on to its own comparison.
    json get(const std::string& path) {
        json out;
        std::string error;
        EXPECT_TRUE(FieldRegistry::Get(path, out, error)) << path << ": " << error;
        return out;
    }
};

TEST_F(FieldRegistryTest, ReadsFieldsAndElements) {
    // The expected null for curUseLvinfo below holds while no table is chosen.
    GameTempDate.curUseLvinfo = nullptr;
    struct Case {
        const char* path;
        json expected;
    };
    // Indexes start at zero and can be chained, and a path without an index returns the whole
    // list. A vector reads as three numbers, a time as text, a time span as a plain number, and an
    // unset table pointer as null. The last case shows that blanks around a path are ignored.
    const Case cases[] = {
        {"money", 5000},
        {"porpsNum[2]", 2},
        {"porpsNum", json::array({2, 2, 2, 2, 2, 2})},
        {"lvinfo[0][1]", "长安街"},
        {"lvinfo[6]", json::array({"1", "奥体", "17", "27", "2000", "50", "1", "长安街", "1", "1", "0"})},
        {"SColorNum_cs[14][0]", 1},
        {"carName[14]", "QQ666"},
        {"fpsCameraPos", json::array({0.0, 0.0, 0.0})},
        {"msTime", "0001-01-01 00:00:00"},
        {"mTimeSpan", 0},
        {"curUseLvinfo", nullptr},
        {"ToastViewM", true},
        {"wts", 1.0},
        {"GM_version", "3.2.0"},
        {"everydayGift", "everydayGift"},
        {"cdk_checknum", ""},
        {" carCtrInfo[3] ", 15.0},
    };
    for (const Case& c : cases) EXPECT_EQ(get(c.path), c.expected) << c.path;
}

TEST_F(FieldRegistryTest, WritesFieldsAndElements) {
    struct Case {
        const char* path;
        json value;
    };
    // The fractions used here, such as 1.5 and 0.25, are exact in a float, so the value read back
    // equals the JSON that was written. A value like 0.1 would come back slightly changed once
    // widened to double. carIndex 14 is the highest index the registry accepts.
    const Case cases[] = {
        {"money", 123},
        {"diamond", -4},
        {"porpsNum[2]", 9},
        {"tInfopercentage", json::array({10, 20, 30})},
        {"lvinfo[0][9]", "3"},
        {"SkinsNum_cs[3][17]", 1},
        {"fpsCameraPos", json::array({1.5, 2.0, -3.0})},
        {"carCtrInfo[2]", 0.25},
        {"msTime", "2024-01-02 03:04:05"},
        {"mTimeSpan", 600},
        {"isfps", true},
        {"cdk_checknum", "CB2024"},
        {"RLevel", json::array({3, 1})},  // a growable list may change its length
        {"SceneIndex", 17},
        {"carIndex", 14},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(FieldRegistry::Set(c.path, c.value, error)) << c.path << ": " << error;
        EXPECT_EQ(get(c.path), c.value) << c.path;
    }
    // Looks at the record itself, since a registry that merely remembered the JSON would also pass
    // the round trip above. This also fixes the meaning of the forms: column 9 is kLvRequiredBus,
    // and 600 for mTimeSpan means seconds.
    EXPECT_EQ(GameTempDate.money, 123);
    EXPECT_EQ(GameTempDate.porpsNum[2], 9);
    EXPECT_EQ(GameTempDate.lvinfo[0][kLvRequiredBus], "3");
    EXPECT_EQ(GameTempDate.fpsCameraPos, glm::vec3(1.5f, 2.0f, -3.0f));
    EXPECT_EQ(GameTempDate.msTime, engine::DateTime::FromCivil(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(GameTempDate.mTimeSpan, std::chrono::seconds(600));
    EXPECT_EQ(GameTempDate.RLevel, (std::vector<int>{3, 1}));
}

// curUseLvinfo is a pointer to one of the city tables, so it is set by the table's field name and
// cleared with null.
TEST_F(FieldRegistryTest, CurrentTableIsChosenByNameAndEditsTheCityTable) {
    std::string error;
    ASSERT_TRUE(FieldRegistry::Set("curUseLvinfo", "guangzhouLvinfo", error)) << error;
    EXPECT_EQ(GameTempDate.curUseLvinfo, &GameTempDate.guangzhouLvinfo);
    EXPECT_EQ(get("curUseLvinfo[0][1]"), "长隆");
    // The write goes through the pointer into guangzhouLvinfo and not into a copy. Column 10 is
    // kLvStarred, as the next check shows.
    ASSERT_TRUE(FieldRegistry::Set("curUseLvinfo[0][10]", "1", error)) << error;
    EXPECT_EQ(GameTempDate.guangzhouLvinfo[0][kLvStarred], "1");
    ASSERT_TRUE(FieldRegistry::Set("curUseLvinfo", nullptr, error)) << error;
    EXPECT_EQ(GameTempDate.curUseLvinfo, nullptr);
}

// Each refused write has to return false, explain itself and leave the record untouched. The error
// is matched by a fragment, so a message may be reworded as long as it keeps that fragment.
TEST_F(FieldRegistryTest, RefusesWhatDoesNotFitAndLeavesTheRecordAlone) {
    struct Case {
        const char* path;
        json value;
        const char* errorMentions;
    };
    // Several cases sit just past a limit: porpsNum has 6 elements, lvinfo has 21 rows of 11
    // cells, and carIndex ends at 14. Numbers are not converted to fit: 1.5 is not cut to 1, true
    // is not taken as 1, and 30000000000 exceeds a 32-bit int. The last two cases depend on no
    // table being chosen, which is how a fresh record starts.
    const Case cases[] = {
        {"nosuch", 1, "nosuch"},
        {"", 1, "name"},
        {"porpsNum[6]", 1, "out of range"},
        {"lvinfo[21][0]", "1", "out of range"},
        {"lvinfo[0][11]", "1", "out of range"},
        {"porpsNum[-1]", 1, "index"},
        {"porpsNum[x]", 1, "index"},
        {"porpsNum[2", 1, "index"},
        {"porpsNum[2]x", 1, "index"},
        {"porpsNum[]", 1, "index"},
        {"money[0]", 1, "not a list"},
        {"money", "lots", "integer"},
        {"money", 1.5, "integer"},
        {"money", 30000000000LL, "range"},
        {"money", true, "integer"},
        {"porpsNum", json::array({1, 2}), "fixed"},
        {"porpsNum[1]", "two", "integer"},
        {"lvinfo[0]", json::array({"1"}), "fixed"},
        {"lvinfo[0][1]", 5, "text"},
        {"isfps", 1, "true or false"},
        {"GM_version", 3, "text"},
        {"fpsCameraPos", json::array({1, 2}), "3 numbers"},
        {"msTime", "yesterday", "yyyy-MM-dd"},
        {"carIndex", 15, "0 to 14"},
        {"carIndex", -1, "0 to 14"},
        {"curUseLvinfo", "paris", "lvinfo"},
        {"curUseLvinfo[0][0]", "1", "not a list"},
        {"curUseLvinfo", json::array({json::array({"1"})}), "no table"},
    };
    // Taken once before the loop and compared once after it, so a difference shows that some
    // refused write changed the record, but not which one.
    const json before = FieldRegistry::DumpRecord();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(FieldRegistry::Set(c.path, c.value, error)) << c.path;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.path << ": \"" << error << "\"";
    }
    EXPECT_EQ(FieldRegistry::DumpRecord(), before);

    // Reads are refused in the same way: an index one past the end, a second index into a list of
    // plain integers, and an unknown name behind a prefix.
    json out;
    std::string error;
    EXPECT_FALSE(FieldRegistry::Get("porpsNum[6]", out, error));
    EXPECT_FALSE(FieldRegistry::Get("tInfopercentage[0][0]", out, error));
    EXPECT_FALSE(FieldRegistry::Get("Game_Manager.nothing", out, error));
}

// A field missing from the dump would also escape the before-and-after comparison in the refusal
// test. The check runs in one direction: a name listed here must be in the dump, while an extra
// name in the dump passes. A new record field therefore needs its name added to this list to be
// covered.
TEST_F(FieldRegistryTest, EveryRecordFieldIsListed) {
    const json all = FieldRegistry::DumpRecord();
    for (const char* name : {"money",
                             "diamond",
                             "lv",
                             "lvxp",
                             "lotteryTime",
                             "carIndex",
                             "Qualityvalue",
                             "porpsNum",
                             "tInfopercentage",
                             "carId",
                             "carUnlockNum",
                             "skinOrcolor",
                             "colorCSNum",
                             "skinCSNum",
                             "SColorNum_cs",
                             "SkinsNum_cs",
                             "carName",
                             "carUnlockCondition",
                             "fee_deduction",
                             "lvinfo",
                             "guangzhouLvinfo",
                             "shanghaiLvinfo",
                             "RLevel",
                             "RGuangZhouLevel",
                             "RShangHaiLevel",
                             "Rcartype",
                             "mlevelNum",
                             "mGuangzhoulevelNum",
                             "mShanghailevelNum",
                             "mstarcarNum",
                             "mcarNum",
                             "mstarNum",
                             "mlevelupdateTime",
                             "GM_version",
                             "everydayMoney",
                             "everydayDiamond",
                             "everydayLottery",
                             "everydayGift",
                             "wait_jiayou",
                             "wait_weixiu",
                             "wait_xiuxi",
                             "wait_people",
                             "cdk_money",
                             "cdk_diamond",
                             "cdk_checknum",
                             "cdk_endTime",
                             "NetworkOk",
                             "cmusic",
                             "csound",
                             "peopleSound",
                             "playCtrtype",
                             "isfps",
                             "fpsCameraPos",
                             "carCtrInfo",
                             "SceneIndex",
                             "curUseLvinfo",
                             "curUseLvIndex",
                             "isStartLevel",
                             "starType",
                             "endMoney",
                             "kcCoin",
                             "waitTypeNum",
                             "reCarByAD",
                             "ToastViewM",
                             "wts",
                             "cartmpIndex",
                             "tmpskinNum",
                             "tmpcolorNum",
                             "isInitMap",
                             "msTime",
                             "mTimeSpan",
                             "Rcar_starlevl",
                             "Rstartindex",
                             "lastDay",
                             "today"})
        EXPECT_TRUE(all.contains(name)) << name;
}

// Some values belong to an object that comes and goes. Such a field is bound to a function that
// returns a pointer to the value, or null while there is no owner, and the pointer is looked up
// again as the owner changes.
TEST_F(FieldRegistryTest, PrefixedFieldsFollowTheirOwner) {
    struct Controller {
        int GameState = 0;
        std::vector<int> lights{0, 1};
    };
    // Static, so that the lambdas can use it without a capture and it remains valid for bindings
    // that outlast this test.
    static Controller* current = nullptr;
    FieldRegistry::Bind<int>("TestCtr.GameState",
                             std::function<int*()>([] { return current ? &current->GameState : nullptr; }));
    // With fixedShape, single elements can be replaced but the length cannot change: writing 7 to
    // lights[1] works, while a one-element array for the two-element list is refused.
    FieldRegistry::Rules<std::vector<int>> fixedLights;
    fixedLights.fixedShape = true;
    FieldRegistry::Bind<std::vector<int>>(
        "TestCtr.lights", std::function<std::vector<int>*()>([] { return current ? &current->lights : nullptr; }),
        fixedLights);

    std::string error;
    // Without an owner a write fails with an error that names the field, but a read succeeds and
    // gives null.
    EXPECT_FALSE(FieldRegistry::Set("TestCtr.GameState", 3, error));
    EXPECT_NE(error.find("TestCtr.GameState"), std::string::npos);
    EXPECT_EQ(get("TestCtr.GameState"), nullptr);

    Controller level;
    // The fields were bound before this object existed. Pointing `current` at it is enough to make
    // them live, with no new Bind call.
    current = &level;
    EXPECT_TRUE(FieldRegistry::Set("TestCtr.GameState", 3, error)) << error;
    EXPECT_EQ(level.GameState, 3);
    EXPECT_TRUE(FieldRegistry::Set("TestCtr.lights[1]", 7, error)) << error;
    EXPECT_EQ(level.lights, (std::vector<int>{0, 7}));
    EXPECT_FALSE(FieldRegistry::Set("TestCtr.lights", json::array({1}), error));
    // `level` is a local, so the bindings must stop pointing at it before the test ends.
    current = nullptr;

    int raw = 1;
    // Add takes a hand-written getter and setter in place of a pointer. The setter refuses a value
    // by filling `why` and returning false, and it should do so before it changes anything.
    FieldRegistry::Add(
        "TestCtr.raw", [&raw] { return json(raw); },
        [&raw](const json& v, std::string& why) {
            if (!v.is_number_integer()) {
                why = "expected an integer";
                return false;
            }
            raw = v.get<int>();
            return true;
        });
    EXPECT_TRUE(FieldRegistry::Set("TestCtr.raw", 5, error)) << error;
    EXPECT_EQ(raw, 5);
    // A field registered under a prefix can be read and written by path but stays out of the
    // record dump.
    EXPECT_FALSE(FieldRegistry::DumpRecord().contains("TestCtr.raw"));
    FieldRegistry::Add(
        "TestCtr.raw", [] { return json(); }, nullptr);  // drop the captures of `raw`
}

}  // namespace
