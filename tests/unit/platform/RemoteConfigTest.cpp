// Reading the remote configuration: the order of the keys, the text form of every value, and where
// a bad file stops with the earlier values kept.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/data/GameTempDate.h"
#include "game/platform/RemoteConfig.h"
#include "tests/support/GameTest.h"

namespace {

using nlohmann::ordered_json;

// The keys in the order the file is read, with the field each one lands in.
struct Key {
    const char* name;
    // A function instead of a plain pointer, so the table holds no address and the field is looked
    // up on the global object at each use.
    int* (*field)();
    // Differs from builtIn in each row of the table. Otherwise a check could not tell an applied
    // value from an untouched default.
    int fileValue;
    int builtIn;  // the value without a configuration
};
// The order of the rows matters: the tests compare row numbers to decide which keys were read
// before the stop. Keys car2 to car5 land in elements 1 to 4 of the unlock list.
const std::vector<Key>& keys() {
    static const std::vector<Key> k = {
        {"p1", [] { return &GameTempDate.mlevelupdateTime; }, 5, 10},
        {"p2", [] { return &GameTempDate.mlevelNum; }, 10, 14},
        {"p3", [] { return &GameTempDate.mstarNum; }, 2, 1},
        {"p4", [] { return &GameTempDate.mcarNum; }, 3, 1},
        {"p5", [] { return &GameTempDate.mstarcarNum; }, 4, 1},
        {"car2", [] { return &GameTempDate.carUnlockCondition[1]; }, 71000, 70000},
        {"car3", [] { return &GameTempDate.carUnlockCondition[2]; }, 121, 120},
        {"car4", [] { return &GameTempDate.carUnlockCondition[3]; }, 101000, 100000},
        {"car5", [] { return &GameTempDate.carUnlockCondition[4]; }, 181, 180},
        {"jiayou", [] { return &GameTempDate.wait_jiayou; }, 3100, 3000},
        {"weixiu", [] { return &GameTempDate.wait_weixiu; }, 2100, 2000},
        {"xiuxi", [] { return &GameTempDate.wait_xiuxi; }, 4100, 4000},
        {"cdk_money", [] { return &GameTempDate.cdk_money; }, 188, 18888},
        {"cdk_diamond", [] { return &GameTempDate.cdk_diamond; }, 2, 10},
    };
    return k;
}

// Builds a complete and valid file. With asText the integers are written as texts, "5" instead of
// 5, which the reader must accept just the same.
ordered_json fullFile(bool asText) {
    ordered_json f = ordered_json::object();
    for (const Key& k : keys()) {
        if (asText)
            f[k.name] = std::to_string(k.fileValue);
        else
            f[k.name] = k.fileValue;
    }
    // Read after the integer keys, so a failure at one of those leaves the gift code empty.
    f["cdk_checknum"] = "CITY2024";
    f["GM_version"] = "3.2.1";
    return f;
}

class RemoteConfigTest : public testsupport::GameTest {
protected:
};

TEST_F(RemoteConfigTest, TextsAndNumbersBothApplyEveryValue) {
    for (bool asText : {true, false}) {
        SCOPED_TRACE(asText ? "texts" : "numbers");
        // Without this the second round would start with the values of the first and would pass
        // even if nothing were applied.
        GameTempDate.resetToInitialValues();
        // Starts with a text so that the check below proves a successful read clears it.
        std::string stoppedAt = "unchanged";
        EXPECT_TRUE(ApplyRemoteConfig(fullFile(asText).dump(), true, stoppedAt));
        EXPECT_EQ(stoppedAt, "");
        for (const Key& k : keys()) EXPECT_EQ(*k.field(), k.fileValue) << k.name;
        // wait_people has no key in the file. A read with true as its second argument sets it to
        // 8.
        EXPECT_EQ(GameTempDate.wait_people, 8);
        EXPECT_EQ(GameTempDate.cdk_checknum, "CITY2024");
        // Not taken from the file either; a complete read sets this fixed text.
        EXPECT_EQ(GameTempDate.cdk_endTime, "2099_13_32");
        EXPECT_EQ(GameTempDate.GM_version, "3.2.0");  // compared by the menu, never stored
        EXPECT_FALSE(GameTempDate.NetworkOk);         // the caller's to set
        // The first and last elements checked here have no key in the file and must keep their
        // built-in values.
        EXPECT_EQ(GameTempDate.carUnlockCondition[0], 0);
        EXPECT_EQ(GameTempDate.carUnlockCondition[5], 130000);
    }
}

// A file without key k applies the keys before k and leaves k and everything after at the defaults.
TEST_F(RemoteConfigTest, MissingKeyStopsAtItsStepKeepingEarlierValues) {
    std::vector<std::string> order;
    for (const Key& k : keys()) order.push_back(k.name);
    // cdk_checknum is not in keys() because its field is a text, but it takes part in the same
    // order as the last step.
    order.push_back("cdk_checknum");

    for (size_t missing = 0; missing < order.size(); ++missing) {
        SCOPED_TRACE("without " + order[missing]);
        GameTempDate.resetToInitialValues();
        ordered_json file = fullFile(false);
        file.erase(order[missing]);
        std::string stoppedAt;
        EXPECT_FALSE(ApplyRemoteConfig(file.dump(), true, stoppedAt));
        EXPECT_EQ(stoppedAt, order[missing] + ": missing");
        // Without p4, for example, missing is 3: p1, p2 and p3 have the file's values, and p4 and
        // the later keys their built-in ones.
        for (size_t i = 0; i < keys().size(); ++i)
            EXPECT_EQ(*keys()[i].field(), i < missing ? keys()[i].fileValue : keys()[i].builtIn) << keys()[i].name;
        // xiuxi is at index 11 and cdk_money at 12. A file without cdk_money has therefore already
        // passed the step that sets wait_people, while one without xiuxi has not.
        const bool pastXiuxi = missing >= 12;  // wait_people is set between xiuxi and cdk_money
        EXPECT_EQ(GameTempDate.wait_people, pastXiuxi ? 8 : 120);
        // Empty in each round, even when only cdk_checknum itself is missing, because both fields
        // are filled at the very end.
        EXPECT_EQ(GameTempDate.cdk_checknum, "");
        EXPECT_EQ(GameTempDate.cdk_endTime, "");
    }
}

// p2 stands for the integer keys here. Its built-in value is 14, so 14 in the table means that the
// value was refused and the field left alone.
TEST_F(RemoteConfigTest, ValueFormsForAnIntegerKey) {
    struct Case {
        const char* name;
        ordered_json p2;
        bool accepted;
        int value;
    };
    // Some of these are good integers and fail on the range of p2 instead, such as -3 and
    // 2147483647. Others fail on their form, such as 5.0 and 1e2, which are refused although their
    // value is whole.
    const Case cases[] = {
        {"plain number", 10, true, 10},
        {"digits as text", "10", true, 10},
        {"plus sign", "+7", true, 7},
        {"leading zeros", "007", true, 7},
        {"negative number", -3, false, 14},
        {"negative text", "-3", false, 14},
        {"int32 max", 2147483647, false, 14},
        {"int32 min as text", "-2147483648", false, 14},
        {"just past int32", 2147483648LL, false, 14},
        {"past int32 below", -2147483649LL, false, 14},
        {"beyond uint64", ordered_json::parse("100000000000000000000"), false, 14},
        {"huge text", "99999999999999999999", false, 14},
        {"fraction", 1.5, false, 14},
        {"whole float", ordered_json::parse("5.0"), false, 14},
        {"exponent", ordered_json::parse("1e2"), false, 14},
        {"trailing letters", "12x", false, 14},
        {"empty text", "", false, 14},
        {"blank around", " 5", false, 14},
        {"sign only", "-", false, 14},
        {"true", true, false, 14},
        {"null", nullptr, false, 14},
        {"list", ordered_json::array({1}), false, 14},
        {"object", ordered_json::object({{"v", 1}}), false, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTempDate.resetToInitialValues();
        ordered_json file = fullFile(false);
        file["p2"] = c.p2;
        std::string stoppedAt;
        EXPECT_EQ(ApplyRemoteConfig(file.dump(), true, stoppedAt), c.accepted) << stoppedAt;
        EXPECT_EQ(GameTempDate.mlevelupdateTime, 5);  // p1 comes first and stays applied
        EXPECT_EQ(GameTempDate.mlevelNum, c.value);
        // p3 comes right after p2, so it shows whether reading went on: 2 from the file if so, 1
        // if it stopped.
        EXPECT_EQ(GameTempDate.mstarNum, c.accepted ? 2 : 1);
        if (!c.accepted) {
            // Finding the text at position 0 is a test for the prefix. The reason after it differs
            // from case to case and is not compared.
            EXPECT_EQ(stoppedAt.rfind("p2: ", 0), 0u) << stoppedAt;
        }
    }
}

// ParseDecimalInt knows nothing of the ranges of the keys, so -3 is fine here. It takes an
// optional sign and decimal digits, and the whole text must be used up: a blank before or after is
// enough to refuse it.
TEST_F(RemoteConfigTest, DecimalIntegersAreReadToTheIntLimits) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-3", true, -3},
        {"+7", true, 7},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(ParseDecimalInt(c.text, value), c.ok);
        // What the output holds after a refusal is not checked, so callers should look at the
        // result first.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Every integer of the file has a range: nothing negative, route counts within the 14 Beijing
// routes, prices and rewards below their ceilings. A value outside is refused like a value that is
// not an integer: the reading stops at that key, with the keys before it applied.
TEST_F(RemoteConfigTest, ValuesOutsideTheirRangeStopTheReadingAtThatKey) {
    // Both limits are themselves allowed values.
    struct Limits {
        const char* key;
        int min;
        int max;
    };
    const Limits limits[] = {
        {"p1", 1, 10080},
        {"p2", 1, 14},
        {"p3", 0, 14},
        {"p4", 0, 14},
        {"p5", 0, 14},
        {"car2", 1, 100000000},
        {"car3", 1, 100000000},
        {"car4", 1, 100000000},
        {"car5", 1, 100000000},
        {"jiayou", 0, 1000000},
        {"weixiu", 0, 1000000},
        {"xiuxi", 0, 1000000},
        {"cdk_money", 0, 1000000},
        {"cdk_diamond", 0, 100000},
    };
    // The loop uses one index for both tables, so a difference in length has to end the test
    // before limits is read past its end.
    ASSERT_EQ(std::size(limits), keys().size());
    for (size_t k = 0; k < keys().size(); ++k) {
        const Limits& l = limits[k];
        ASSERT_STREQ(l.key, keys()[k].name);
        struct Value {
            // Wide enough that stepping one below min or one above max cannot overflow.
            int64_t v;
            bool accepted;
        };
        // For p2 this tries 1 and 14, which are accepted, then 0 and 15, just outside, and then
        // values far away on both sides.
        const Value values[] = {{l.min, true},
                                {l.max, true},
                                {int64_t{l.min} - 1, false},
                                {int64_t{l.max} + 1, false},
                                {INT_MIN, false},
                                {INT_MAX, false},
                                {-70000, false}};
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(l.key) + " = " + std::to_string(v.v));
            GameTempDate.resetToInitialValues();
            ordered_json file = fullFile(false);
            file[l.key] = v.v;
            std::string stoppedAt;
            EXPECT_EQ(ApplyRemoteConfig(file.dump(), true, stoppedAt), v.accepted) << stoppedAt;
            for (size_t i = 0; i < keys().size(); ++i) {
                // With p2 set to 15, p1 has the file's 5, p2 keeps its built-in 14 and p3 its
                // built-in 1. With p2 set to 14, p3 and the keys after it come from the file.
                const int expected = i < k    ? keys()[i].fileValue
                                     : i == k ? (v.accepted ? static_cast<int>(v.v) : keys()[i].builtIn)
                                              : (v.accepted ? keys()[i].fileValue : keys()[i].builtIn);
                EXPECT_EQ(*keys()[i].field(), expected) << keys()[i].name;
            }
            if (!v.accepted) {
                // For p2 set to 15 the whole text is "p2: out of range (15, not 1 to 14)".
                EXPECT_EQ(stoppedAt, std::string(l.key) + ": out of range (" + std::to_string(v.v) + ", not " +
                                         std::to_string(l.min) + " to " + std::to_string(l.max) + ")");
                EXPECT_EQ(GameTempDate.cdk_checknum, "");
            }
        }
    }
}

// Two kinds of refusal: a body that does not parse is reported as such, while valid JSON of
// another type has no keys and so stops at the first one, just like an empty object.
TEST_F(RemoteConfigTest, BodiesThatAreNotAnObjectChangeNothing) {
    struct Case {
        const char* body;
        const char* stoppedAt;
    };
    const Case cases[] = {
        {"", "the body is not JSON"},
        {"{\"p1\":5,", "the body is not JSON"},
        {"<html><body>404 Not Found</body></html>", "the body is not JSON"},
        {"p1=5", "the body is not JSON"},
        {"[5,10,1]", "p1: missing"},
        {"\"p1\"", "p1: missing"},
        {"42", "p1: missing"},
        {"{}", "p1: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        GameTempDate.resetToInitialValues();
        std::string stoppedAt;
        EXPECT_FALSE(ApplyRemoteConfig(c.body, true, stoppedAt));
        EXPECT_EQ(stoppedAt, c.stoppedAt);
        // p1 is the first value to be applied, so its default shows that nothing was.
        EXPECT_EQ(GameTempDate.mlevelupdateTime, 10);
        EXPECT_EQ(GameTempDate.wait_people, 120);
    }
}

// A file nested deeper than a few levels is refused before anything walks it: logging or copying a
// list 50,000 deep would recurse once per level.
TEST_F(RemoteConfigTest, BodiesNestedTooDeepAreRefusedWhole) {
    // Repeats the opening and closing parts around the inner text: depth 2 with brackets and "1"
    // gives [[1]].
    auto nested = [](int depth, const std::string& open, const std::string& close, const std::string& inner) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += inner;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    // Takes the closing brace off a complete file and adds one more member. The reader has no use
    // for the key "extra", so only its nesting can cause a refusal.
    auto withExtra = [](const std::string& extra) {
        std::string body = fullFile(false).dump();
        body.pop_back();
        return body + ",\"extra\":" + extra + "}";
    };
    struct Case {
        std::string name;
        std::string body;
        bool accepted;
        std::string stoppedAt;
    };
    // The outer object counts as a level, so 15 lists inside it make 16 and are accepted, while 16
    // make 17. The million open brackets are not JSON either, but the depth is what gets reported,
    // so it is checked first. In the text case, the escaped quote must not be taken for the end of
    // the text, or the bracket after it would be counted.
    const std::vector<Case> cases = {
        {"16 levels in all", withExtra(nested(15, "[", "]", "1")), true, ""},
        {"17 levels in all", withExtra(nested(16, "[", "]", "1")), false, "the body is nested deeper than 16 levels"},
        {"objects count as levels", withExtra(nested(16, "{\"a\":", "}", "1")), false,
         "the body is nested deeper than 16 levels"},
        {"50,000 lists in p1", "{\"p1\":" + nested(50000, "[", "]", "") + "}", false,
         "the body is nested deeper than 16 levels"},
        {"a million open brackets", std::string(1000000, '['), false, "the body is nested deeper than 16 levels"},
        {"brackets inside a text do not nest", withExtra("\"" + std::string(1000, '[') + "\\\"[\""), true, ""},
        {"shallow but not JSON", "{\"p1\":[1,2}", false, "the body is not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTempDate.resetToInitialValues();
        std::string stoppedAt;
        EXPECT_EQ(ApplyRemoteConfig(c.body, true, stoppedAt), c.accepted);
        EXPECT_EQ(stoppedAt, c.stoppedAt);
        // 5 is the file's p1 and 10 the built-in one, so a refused body has not been applied even
        // in part.
        EXPECT_EQ(GameTempDate.mlevelupdateTime, c.accepted ? 5 : 10);
        std::string version;
        // Reading the version goes through the same refusal and must not accept a body that
        // ApplyRemoteConfig turns down.
        EXPECT_EQ(RemoteConfigVersion(c.body, version), c.accepted);
    }
}

TEST_F(RemoteConfigTest, GiftCodeIsReadAsTextAndTheMenusRedeemFetchLeavesTheBoardingWait) {
    ordered_json file = fullFile(false);
    // A gift code written as a number is turned into its digits as text.
    file["cdk_checknum"] = 123456;
    std::string stoppedAt;
    // False as the second argument is the menu's redeem fetch: the values are applied, but
    // wait_people stays at 120 instead of becoming 8.
    EXPECT_TRUE(ApplyRemoteConfig(file.dump(), false, stoppedAt));
    EXPECT_EQ(GameTempDate.cdk_checknum, "123456");
    EXPECT_EQ(GameTempDate.wait_people, 120);

    // Of the non-text values, numbers are converted but a boolean is not, and the message shows
    // the refused value.
    file["cdk_checknum"] = true;
    EXPECT_FALSE(ApplyRemoteConfig(file.dump(), true, stoppedAt));
    EXPECT_EQ(stoppedAt, "cdk_checknum: not a text or number (true)");
}

TEST_F(RemoteConfigTest, VersionTextAndTheUrl) {
    std::string version;
    // The version can be read from a body without p1 or the other keys, independently of
    // ApplyRemoteConfig.
    EXPECT_TRUE(RemoteConfigVersion(R"({"GM_version":"3.2.1"})", version));
    EXPECT_EQ(version, "3.2.1");
    EXPECT_FALSE(RemoteConfigVersion(R"({"p1":1})", version));
    EXPECT_FALSE(RemoteConfigVersion("not json", version));

    // The endpoint may end with a slash or not; both forms must give exactly one slash before the
    // path.
    RemoteConfig::SetEndpoint("https://cdn.example.com/games/");
    EXPECT_EQ(RemoteConfig::Url(), "https://cdn.example.com/games/Tavox/config.json");
    RemoteConfig::SetEndpoint("http://127.0.0.1:8080");
    EXPECT_EQ(RemoteConfig::Url(), "http://127.0.0.1:8080/Tavox/config.json");
    // The endpoint is static, so it is put back for the tests that run after this one.
    RemoteConfig::SetEndpoint(RemoteConfig::kDefaultEndpoint);
}

}  // namespace
