// Reading the remote configuration file: every value through its text form, stopping at the first
// value that cannot be used.
#include "game/platform/RemoteConfig.h"

#include <climits>

#include "engine/Engine.h"
#include "engine/net/Http.h"
#include "game/data/GameTempDate.h"

namespace {

struct State {
    std::string endpoint = RemoteConfig::kDefaultEndpoint;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { state() = State{}; });

// JSON text of a value as the file wrote it; strings unquoted.
std::string shortForm(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    const nlohmann::json file = nlohmann::json::parse(body, nullptr, false);
    if (file.is_discarded()) {
        stoppedAt = "the body is not JSON";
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
            stoppedAt = std::string(key) + ": not a text or number (" + shortForm(file[key]) + ")";
            return false;
        }
        return true;
    };
    auto readInt = [&](const char* key, int& into) {
        std::string text;
        if (!readText(key, text)) return false;
        int value = 0;
        if (!ParseDecimalInt(text, value)) {
            stoppedAt = std::string(key) + ": not an integer (" + text + ")";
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
    const nlohmann::json file = nlohmann::json::parse(body, nullptr, false);
    if (file.is_discarded() || !file.is_object() || !file.contains("GM_version")) return false;
    return RemoteConfigText(file["GM_version"], version);
}
