// The complete list of the game's store keys and the stored forms of their types.
#include "game/data/ProfileKeys.h"

#include <string>

namespace profile_keys {

namespace {

enum class Kind { Plain, Bool, IntArray, FloatArray, StringArray };

struct Key {
    std::string_view name;
    Kind kind;
};

// Every key of the profile with the type it is stored as (ints, floats and texts are stored under
// the key itself, dates as texts).
constexpr Key kKeys[] = {
    {"money", Kind::Plain},
    {"diamond", Kind::Plain},
    {"lv", Kind::Plain},
    {"lvxp", Kind::Plain},
    {"lotteryTime", Kind::Plain},
    {"carIndex", Kind::Plain},
    {"Qualityvalue", Kind::Plain},
    {"porpsNum", Kind::IntArray},
    {"tInfopercentage", Kind::IntArray},
    {"carId", Kind::StringArray},
    {"carUnlockNum", Kind::IntArray},
    {"skinCSNum", Kind::IntArray},
    {"colorCSNum", Kind::IntArray},
    {"skinOrcolor", Kind::IntArray},
    {"lastJoinGameDay", Kind::Plain},
    {"coinVideoCount", Kind::Plain},
    {"diamondVideoCount", Kind::Plain},
    {"IsReceiveReward", Kind::Plain},
    {"everydayMoney", Kind::Plain},
    {"everydayDiamond", Kind::Plain},
    {"everydayLottery", Kind::Plain},
    {"everydayGift", Kind::Plain},
    {"lastDay", Kind::Plain},
    {"SignNum", Kind::Plain},
    {"hasCreateCmp3", Kind::Bool},
    {"CmpName", Kind::Plain},
    {"PlayerName", Kind::Plain},
    {"icon1", Kind::Plain},
    {"icon2", Kind::Plain},
    {"ARGEEYSZC", Kind::Bool},
    {"hasScave", Kind::Bool},
    {"SceneIndex", Kind::Plain},
    {"GameState", Kind::Plain},
    {"carPos", Kind::FloatArray},
    {"carRos", Kind::FloatArray},
};
constexpr int kBusCount = 15;  // "SColorNum" and "SkinsNum" are followed by a bus index 0 to 14
constexpr std::string_view kAnalyticsPrefix = "sj_";

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The stored form of an array under `base`: the count key itself or an element "base<index>".
bool isArrayKey(std::string_view storedKey, std::string_view base) {
    return storedKey.starts_with(base) && allDigits(storedKey.substr(base.size()));
}

bool matches(std::string_view storedKey, const Key& k) {
    switch (k.kind) {
        case Kind::Plain:
            return storedKey == k.name;
        case Kind::Bool:
            return storedKey.size() == k.name.size() + 4 && storedKey.starts_with(k.name) &&
                   storedKey.ends_with("Bool");
        case Kind::IntArray:
            return isArrayKey(storedKey, std::string(k.name) + "IntArray");
        case Kind::FloatArray:
            return isArrayKey(storedKey, std::string(k.name) + "FloatArray");
        case Kind::StringArray:
            return isArrayKey(storedKey, std::string(k.name) + "StringArray");
    }
    return false;
}

}  // namespace

bool IsGameKey(std::string_view storedKey) {
    for (const Key& k : kKeys)
        if (matches(storedKey, k)) return true;
    for (int bus = 0; bus < kBusCount; ++bus)
        for (const char* paint : {"SColorNum", "SkinsNum"})
            if (isArrayKey(storedKey, paint + std::to_string(bus) + "IntArray")) return true;
    return storedKey.starts_with(kAnalyticsPrefix) && storedKey.ends_with("Bool");
}

}  // namespace profile_keys
