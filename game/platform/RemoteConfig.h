// The remote configuration: where it lives and how its values are read into GameTempDate.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

struct RemoteConfig {
    static constexpr const char* kPath = "/Tavox/config.json";
    // None: the game has no configuration server of its own, so without an address in
    // settings.json or --config-url it plays with the built-in tuning and asks no one.
    static constexpr const char* kDefaultEndpoint = "";

    // The endpoint the file lives under (from settings.json or --config-url).
    static void SetEndpoint(std::string endpoint);
    static const std::string& Endpoint();
    // An endpoint is set and the network is reachable: a fetch may be tried.
    static bool CanFetch();
    // Why no fetch is tried, for the log; empty when one may be.
    static std::string WhyNoFetch();
    // Endpoint + "/Tavox/config.json" (one slash between them).
    static std::string Url();
};

// Reads the configuration body into GameTempDate in the file's order: p1..p5, car2..car5, jiayou,
// weixiu, xiuxi, (wait_people := 8 when setWaitPeople), cdk_money, cdk_diamond, cdk_checknum, then
// cdk_endTime := "2099_13_32". Each value is stored as soon as it is read, so a body that is not a
// JSON object (or nests deeper than outside_json::kMaxDepth), a missing key, a value that is not a
// decimal integer or one outside its key's range (see kRanges in RemoteConfig.cpp: nothing
// negative, route counts 1 to 14, prices and rewards below their ceilings) ends the reading there
// with the earlier values kept. True when the whole file was read; otherwise stoppedAt says where
// and why. NetworkOk is left to the caller.
bool ApplyRemoteConfig(const std::string& body, bool setWaitPeople, std::string& stoppedAt);

// The file's GM_version text (a JSON string or number); false when it is not there.
bool RemoteConfigVersion(const std::string& body, std::string& version);

// A value through its text form: a JSON string as it is, a JSON number as written. False for
// anything else (true/false, null, lists, objects).
bool RemoteConfigText(const nlohmann::json& value, std::string& text);
// A decimal integer text ("42", "-7", "+3") that fits an int; no blanks, no fraction, no exponent.
bool ParseDecimalInt(std::string_view text, int& out);
