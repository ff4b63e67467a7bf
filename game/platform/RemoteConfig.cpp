// Reading the remote configuration file: every value through its text form, stopping at the first
// value that cannot be used.
#include "game/platform/RemoteConfig.h"

#include <climits>

#include "engine/Engine.h"
#include "engine/net/Http.h"
#include "game/data/GameTempDate.h"
#include "game/platform/OutsideJson.h"

namespace {

struct State {
    std::string endpoint = RemoteConfig::kDefaultEndpoint;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { state() = State{}; });

// The accepted range of every integer of the file. The file is outside input: a value outside its
// range is refused like a value that is not an integer. The ceilings keep every price, fee and
// reward far below the int limit of the coin and diamond counts, while leaving the operator ten
// to a hundred times the built-in values.
struct Range {
    const char* key;
    int min;
    int max;
};
constexpr Range kRanges[] = {
    {"p1", 1, 10080},        // minutes between route randomisations: a minute to a week
    {"p2", 1, 14},           // Beijing routes listed: at least one, at most the 14 of the list
    {"p3", 0, 14},           // starred-only routes
    {"p4", 0, 14},           // bus-only routes
    {"p5", 0, 14},           // starred bus-only routes
    {"car2", 1, 100000000},  // bus prices: never free; up to 10000 in diamonds, above in coins
    {"car3", 1, 100000000},
    {"car4", 1, 100000000},
    {"car5", 1, 100000000},
    {"jiayou", 0, 1000000},  // service-stop prices in coins
    {"weixiu", 0, 1000000},
    {"xiuxi", 0, 1000000},
    {"cdk_money", 0, 1000000},   // gift-code coins in hundreds: at most 100,000,000 coins paid
    {"cdk_diamond", 0, 100000},  // gift-code diamonds in hundreds: at most 10,000,000 paid
};

const Range* rangeOf(const char* key) {
    for (const Range& r : kRanges)
        if (std::string_view(r.key) == key) return &r;
    return nullptr;
}

}  // namespace

void RemoteConfig::SetEndpoint(std::string endpoint) { state().endpoint = std::move(endpoint); }
const std::string& RemoteConfig::Endpoint() { return state().endpoint; }

std::string RemoteConfig::WhyNoFetch() {
    if (state().endpoint.empty()) return "no configuration address is set";
    if (!engine::Reachability::IsReachable()) return "no network";
    return {};
}

bool RemoteConfig::CanFetch() { return WhyNoFetch().empty(); }

std::string RemoteConfig::Url() {
    std::string base = state().endpoint;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + kPath;
}

bool ParseDecimalInt(std::string_view text, int& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool RemoteConfigText(const nlohmann::json& value, std::string& text) {
    if (value.is_string()) {
        text = value.get<std::string>();
        return true;
    }
    if (value.is_number()) {
        text = value.dump();
        return true;
    }
    return false;
}

bool ApplyRemoteConfig(const std::string& body, bool setWaitPeople, std::string& stoppedAt) {
    stoppedAt.clear();
    std::string why;
    const nlohmann::json file = outside_json::Parse(body, why);
    if (file.is_discarded()) {
        stoppedAt = "the body is " + why;
        return false;
    }

    auto& g = GameTempDate;
    if (g.carUnlockCondition.size() < 5) g.carUnlockCondition.resize(5, 0);  // the bus prices below index it
    auto readText = [&](const char* key, std::string& text) {
        if (!file.is_object() || !file.contains(key)) {
            stoppedAt = std::string(key) + ": missing";
            return false;
        }
        if (!RemoteConfigText(file[key], text)) {
            stoppedAt = std::string(key) + ": not a text or number (" + outside_json::ForLog(file[key]) + ")";
            return false;
        }
        return true;
    };
    auto readInt = [&](const char* key, int& into) {
        std::string text;
        if (!readText(key, text)) return false;
        int value = 0;
        if (!ParseDecimalInt(text, value)) {
            stoppedAt = std::string(key) + ": not an integer (" + outside_json::ForLog(text) + ")";
            return false;
        }
        if (const Range* r = rangeOf(key); r && (value < r->min || value > r->max)) {
            stoppedAt = std::string(key) + ": out of range (" + std::to_string(value) + ", not " +
                        std::to_string(r->min) + " to " + std::to_string(r->max) + ")";
            return false;
        }
        into = value;
        return true;
    };

    struct Step {
        const char* key;
        int* into;
    };
    const Step tuning[] = {
        {"p1", &g.mlevelupdateTime},
        {"p2", &g.mlevelNum},
        {"p3", &g.mstarNum},
        {"p4", &g.mcarNum},
        {"p5", &g.mstarcarNum},
        {"car2", &g.carUnlockCondition[1]},
        {"car3", &g.carUnlockCondition[2]},
        {"car4", &g.carUnlockCondition[3]},
        {"car5", &g.carUnlockCondition[4]},
        {"jiayou", &g.wait_jiayou},
        {"weixiu", &g.wait_weixiu},
        {"xiuxi", &g.wait_xiuxi},
    };
    for (const Step& s : tuning)
        if (!readInt(s.key, *s.into)) return false;

    if (setWaitPeople) g.wait_people = 8;

    if (!readInt("cdk_money", g.cdk_money)) return false;
    if (!readInt("cdk_diamond", g.cdk_diamond)) return false;
    std::string code;
    if (!readText("cdk_checknum", code)) return false;
    g.cdk_checknum = code;
    g.cdk_endTime = "2099_13_32";
    return true;
}

bool RemoteConfigVersion(const std::string& body, std::string& version) {
    std::string why;
    const nlohmann::json file = outside_json::Parse(body, why);
    if (file.is_discarded() || !file.is_object() || !file.contains("GM_version")) return false;
    return RemoteConfigText(file["GM_version"], version);
}
