// Reading the remote configuration: the order of the keys, the text form of every value, and where
// a bad file stops with the earlier values kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/data/GameTempDate.h"
#include "game/platform/RemoteConfig.h"

namespace {

using nlohmann::ordered_json;

// The keys in the order the file is read, with the field each one lands in.
struct Key {
    const char* name;
    int* (*field)();
    int fileValue;
    int builtIn;  // the value without a configuration
};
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

ordered_json fullFile(bool asText) {
    ordered_json f = ordered_json::object();
    for (const Key& k : keys()) {
        if (asText)
            f[k.name] = std::to_string(k.fileValue);
        else
            f[k.name] = k.fileValue;
    }
    f["cdk_checknum"] = "CITY2024";
    f["GM_version"] = "3.2.1";
    return f;
}

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override { GameTempDate.resetToInitialValues(); }
    void TearDown() override { GameTempDate.resetToInitialValues(); }
};

TEST_F(RemoteConfigTest, TextsAndNumbersBothApplyEveryValue) {
    for (bool asText : {true, false}) {
        SCOPED_TRACE(asText ? "texts" : "numbers");
        GameTempDate.resetToInitialValues();
        std::string stoppedAt = "unchanged";
        EXPECT_TRUE(ApplyRemoteConfig(fullFile(asText).dump(), true, stoppedAt));
        EXPECT_EQ(stoppedAt, "");
        for (const Key& k : keys()) EXPECT_EQ(*k.field(), k.fileValue) << k.name;
        EXPECT_EQ(GameTempDate.wait_people, 8);
        EXPECT_EQ(GameTempDate.cdk_checknum, "CITY2024");
        EXPECT_EQ(GameTempDate.cdk_endTime, "2099_13_32");
        EXPECT_EQ(GameTempDate.GM_version, "3.2.0");  // compared by the menu, never stored
        EXPECT_FALSE(GameTempDate.NetworkOk);         // the caller's to set
        EXPECT_EQ(GameTempDate.carUnlockCondition[0], 0);
        EXPECT_EQ(GameTempDate.carUnlockCondition[5], 130000);
    }
}

// A file without key k applies the keys before k and leaves k and everything after at the defaults.
TEST_F(RemoteConfigTest, MissingKeyStopsAtItsStepKeepingEarlierValues) {
    std::vector<std::string> order;
    for (const Key& k : keys()) order.push_back(k.name);
    order.push_back("cdk_checknum");

    for (size_t missing = 0; missing < order.size(); ++missing) {
        SCOPED_TRACE("without " + order[missing]);
        GameTempDate.resetToInitialValues();
        ordered_json file = fullFile(false);
        file.erase(order[missing]);
        std::string stoppedAt;
        EXPECT_FALSE(ApplyRemoteConfig(file.dump(), true, stoppedAt));
        EXPECT_EQ(stoppedAt, order[missing] + ": missing");
        for (size_t i = 0; i < keys().size(); ++i)
            EXPECT_EQ(*keys()[i].field(), i < missing ? keys()[i].fileValue : keys()[i].builtIn) << keys()[i].name;
        const bool pastXiuxi = missing >= 12;  // wait_people is set between xiuxi and cdk_money
        EXPECT_EQ(GameTempDate.wait_people, pastXiuxi ? 8 : 120);
        EXPECT_EQ(GameTempDate.cdk_checknum, "");
        EXPECT_EQ(GameTempDate.cdk_endTime, "");
    }
}

TEST_F(RemoteConfigTest, ValueFormsForAnIntegerKey) {
    struct Case {
        const char* name;
        ordered_json p2;
        bool accepted;
        int value;
    };
    const Case cases[] = {
        {"plain number", 10, true, 10},
        {"digits as text", "10", true, 10},
        {"negative number", -3, true, -3},
        {"negative text", "-3", true, -3},
        {"plus sign", "+7", true, 7},
        {"leading zeros", "007", true, 7},
        {"int32 max", 2147483647, true, 2147483647},
        {"int32 min as text", "-2147483648", true, -2147483647 - 1},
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
        EXPECT_EQ(GameTempDate.mstarNum, c.accepted ? 2 : 1);
        if (!c.accepted) {
            EXPECT_EQ(stoppedAt.rfind("p2: ", 0), 0u) << stoppedAt;
        }
    }
}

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
        EXPECT_EQ(GameTempDate.mlevelupdateTime, 10);
        EXPECT_EQ(GameTempDate.wait_people, 120);
    }
}

TEST_F(RemoteConfigTest, GiftCodeIsReadAsTextAndTheMenusRedeemFetchLeavesTheBoardingWait) {
    ordered_json file = fullFile(false);
    file["cdk_checknum"] = 123456;
    std::string stoppedAt;
    EXPECT_TRUE(ApplyRemoteConfig(file.dump(), false, stoppedAt));
    EXPECT_EQ(GameTempDate.cdk_checknum, "123456");
    EXPECT_EQ(GameTempDate.wait_people, 120);

    file["cdk_checknum"] = true;
    EXPECT_FALSE(ApplyRemoteConfig(file.dump(), true, stoppedAt));
    EXPECT_EQ(stoppedAt, "cdk_checknum: not a text or number (true)");
}

TEST_F(RemoteConfigTest, VersionTextAndTheUrl) {
    std::string version;
    EXPECT_TRUE(RemoteConfigVersion(R"({"GM_version":"3.2.1"})", version));
    EXPECT_EQ(version, "3.2.1");
    EXPECT_FALSE(RemoteConfigVersion(R"({"p1":1})", version));
    EXPECT_FALSE(RemoteConfigVersion("not json", version));

    RemoteConfig::SetEndpoint("https://cdn.example.com/games/");
    EXPECT_EQ(RemoteConfig::Url(), "https://cdn.example.com/games/Tavox/config.json");
    RemoteConfig::SetEndpoint("http://127.0.0.1:8080");
    EXPECT_EQ(RemoteConfig::Url(), "http://127.0.0.1:8080/Tavox/config.json");
    RemoteConfig::SetEndpoint(RemoteConfig::kDefaultEndpoint);
}

}  // namespace
