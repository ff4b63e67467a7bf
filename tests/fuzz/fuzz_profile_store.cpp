// Fuzzes loading the profile from whatever the store holds: a store file edited by hand, written
// by another version or damaged keeps its keys but may hold any type, count or text under them.
//
// The input is one stored entry per line: a type letter, the key, '=' and the value:
//   imoney=5000          an int32          fvolume=0.5   a float
//   slastJoinGameDay=... a text            xmoney=       no such key
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/data/GameTempDate.h"

namespace {

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && std::string_view(s).substr(s.size() - tail.size()) == tail;
}

// Array counts are kept small so that one input stays fast; how a huge count is cut back is the
// typed layer's own business and is tested there.
int32_t storedInt(const std::string& key, const std::string& value) {
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    if ((endsWith(key, "IntArray") || endsWith(key, "FloatArray") || endsWith(key, "StringArray")) && v > 40) return 40;
    return static_cast<int32_t>(v);
}

void fill(engine::KeyValueStore& store, std::string_view input) {
    while (!input.empty()) {
        const size_t nl = input.find('\n');
        std::string_view line = input.substr(0, nl);
        input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
        if (line.size() < 2) continue;
        const char type = line[0];
        line.remove_prefix(1);
        const size_t eq = line.find('=');
        const std::string key(line.substr(0, eq));
        const std::string value(eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1));
        switch (type) {
            case 'i':
                store.SetInt(key, storedInt(key, value));
                break;
            case 'f':
                store.SetFloat(key, std::strtof(value.c_str(), nullptr));
                break;
            case 's':
                store.SetString(key, value);
                break;
            case 'x':
                store.DeleteKey(key);
                break;
            default:
                break;
        }
    }
}

struct Profile {
    int money, diamond, lv, lvxp, lotteryTime, carIndex, Qualityvalue;
    std::vector<int> porpsNum, tInfopercentage, carUnlockNum, skinOrcolor, colorCSNum, skinCSNum;
    std::vector<std::string> carId;
    std::vector<std::vector<int>> colours, skins;
    bool operator==(const Profile&) const = default;
};

Profile profileOf(const GameTempDateRecord& g) {
    return {g.money,           g.diamond,      g.lv,           g.lvxp,
            g.lotteryTime,     g.carIndex,     g.Qualityvalue, g.porpsNum,
            g.tInfopercentage, g.carUnlockNum, g.skinOrcolor,  g.colorCSNum,
            g.skinCSNum,       g.carId,        g.SColorNum_cs, g.SkinsNum_cs};
}

// The sizes every screen indexes without checking.
void checkShape(const GameTempDateRecord& g) {
    if (g.porpsNum.size() < 6 || g.tInfopercentage.size() < 3) std::abort();
    if (g.carId.size() != kBusCount || g.carUnlockNum.size() != kBusCount || g.skinOrcolor.size() != kBusCount ||
        g.colorCSNum.size() != kBusCount || g.skinCSNum.size() != kBusCount)
        std::abort();
    if (g.SColorNum_cs.size() != kBusCount || g.SkinsNum_cs.size() != kBusCount) std::abort();
    for (int i = 0; i < kBusCount; ++i)
        if (g.SColorNum_cs[i].size() < kPaintCount || g.SkinsNum_cs[i].size() < kPaintCount) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    engine::Log::TakeRecent();
    engine::Clock::Set(engine::DateTime::FromCivil(2024, 6, 1, 12, 0, 0));

    auto store = engine::KeyValueStore::InMemory();
    fill(*store, std::string_view(reinterpret_cast<const char*>(data), size));
    engine::Prefs::SetStore(store.get());

    GameTempDate.resetToInitialValues();
    GameTempDate.InitAllDate();
    checkShape(GameTempDate);
    for (const char* key : {"everydayMoney", "everydayDiamond", "everydayLottery", "everydayGift", "lastDay"})
        GameTempDate.CheckTodyIsOneDay(key);
    GameTempDate.GetVideoGetRewardCounts(0);
    GameTempDate.GetVideoGetRewardCounts(1);

    // What was loaded is saved, and the next start loads exactly that again.
    const Profile loaded = profileOf(GameTempDate);
    GameTempDate.SaveAllDate();
    GameTempDate.resetToInitialValues();
    GameTempDate.InitAllDate();
    checkShape(GameTempDate);
    if (!(profileOf(GameTempDate) == loaded)) std::abort();

    engine::Prefs::SetStore(nullptr);
    return 0;
}
