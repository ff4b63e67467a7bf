// The game-wide record's initial values, and moving the profile between it and the saved settings.
#include "game/data/GameTempDate.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/data/Saturating.h"

// Holds the one game-wide record and moves its profile to and from the saved settings. SaveAllDate
// writes the profile fields and InitAllDate reads them back, after first applying the daily reset
// to the store itself. Plain numbers are loaded without a fallback to the record's initial values,
// so a new profile has to be saved once before it is loaded. The today and lastDay fields are
// scratch values shared by the date checks and overwritten by each of them. The rest builds the
// initial lists and the three cities' route tables that the record's member initialisers ask for.
GameTempDateRecord GameTempDate;

namespace {

// The flag exists so that its initialiser runs at program start and registers the callback. The
// record is a global and isn't constructed again within one process, so the callback puts its
// values back instead.
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { GameTempDate.resetToInitialValues(); });

// A date key as stored; missing reads as the earliest date, which the callers take as "never".
engine::DateTime readDate(const std::string& key) {
    // The earliest date serves as the default text, so a missing key takes the same parsing path
    // as a stored one.
    const std::string earliest = engine::DateTime::MinValue().toString();
    const std::string text = GameDataManager::GetString(key, earliest);
    if (auto parsed = engine::DateTime::Parse(text)) return *parsed;
    engine::Log::Info("stored date {} is unreadable (\"{}\"), taken as never", key, text);
    return engine::DateTime::MinValue();
}

// Compares calendar fields, not elapsed time: 23:59 and 00:01 two minutes later are different
// days, while 00:01 and 23:59 of one date are the same.
bool sameCalendarDay(const engine::DateTime& a, const engine::DateTime& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// An array read back shorter than the game indexes it keeps the initial values for the rest.
void padTo(std::vector<int>& values, const std::vector<int>& initial) {
    // Starts at the first index that is missing: {40} padded from {100, 100, 100} becomes {40,
    // 100, 100}. A list that is already longer is left as it is.
    for (size_t i = values.size(); i < initial.size(); ++i) values.push_back(initial[i]);
}

// Replaces the contents but keeps the list's storage where it fits (the level holds the gauges
// by reference).
void replaceWith(std::vector<int>& into, const std::vector<int>& values) { into.assign(values.begin(), values.end()); }

// Copies the stored elements over the first ones of a per-bus array; the others keep their values.
template <class T>
void copyOver(std::vector<T>& into, const std::vector<T>& stored) {
    // The smaller size wins, so the target never changes length: 10 stored values leave the last 5
    // of 15 buses untouched, and 20 stored values lose the last 5.
    const size_t n = std::min(into.size(), stored.size());
    std::copy_n(stored.begin(), n, into.begin());
}

}  // namespace

// The values come from the member initialisers in the header, so a new field with an initialiser
// is covered without a change here. The table pointer curUseLvinfo returns to null as well.
void GameTempDateRecord::resetToInitialValues() {
    // Copy-assigned, not moved: lists keep their storage, so references into them stay valid.
    const GameTempDateRecord fresh;
    *this = fresh;
}

// The reset works on the store and must come before the loading below, which then picks up the
// refreshed values.
void GameTempDateRecord::InitAllDate() {
    today = engine::Clock::Now();
    lastDay = readDate("lastJoinGameDay");
    // A different date in either direction starts a new day here, and so does a missing one, which
    // reads as the earliest date.
    if (!sameCalendarDay(lastDay, today)) {
        GameDataManager::SetInt("lotteryTime", 5);
        GameDataManager::SetInt("IsReceiveReward", 0);
        // Storing today's date makes the reset happen once a day: a second call on the same date
        // skips this block and keeps the saved spin count.
        GameDataManager::SetString("lastJoinGameDay", today.toString());
        SetVideoGetRewardCounts(0, 5);
        SetVideoGetRewardCounts(1, 5);
        engine::Log::Info("TodayIsNewDay lotteryTime:{}", GameDataManager::GetInt("lotteryTime"));
    }

    carIndex = GameDataManager::GetInt("carIndex");
    Qualityvalue = GameDataManager::GetInt("Qualityvalue");
    money = GameDataManager::GetInt("money");
    diamond = GameDataManager::GetInt("diamond");
    lv = GameDataManager::GetInt("lv");
    lvxp = GameDataManager::GetInt("lvxp");
    // Gives 5 right after a daily reset, otherwise the count saved last.
    lotteryTime = GameDataManager::GetInt("lotteryTime");
    engine::Log::Info("InitAllDate lotteryTime:{}", lotteryTime);

    // An untouched record supplies the padding, since the live one may already hold changed
    // values. It is built on the first call and reused.
    static const GameTempDateRecord initial;
    // Padding is done on a local list, so the record's own list is replaced in one step with its
    // full length.
    std::vector<int> items = GameDataManager::GetIntArray("porpsNum");
    padTo(items, initial.porpsNum);
    replaceWith(porpsNum, items);
    std::vector<int> gauges = GameDataManager::GetIntArray("tInfopercentage");
    padTo(gauges, initial.tInfopercentage);
    replaceWith(tInfopercentage, gauges);

    // Lists indexed by bus are copied over in place, so they keep kBusCount entries whatever
    // length was stored.
    copyOver(carId, GameDataManager::GetStringArray("carId"));
    copyOver(carUnlockNum, GameDataManager::GetIntArray("carUnlockNum"));
    copyOver(skinCSNum, GameDataManager::GetIntArray("skinCSNum"));
    copyOver(colorCSNum, GameDataManager::GetIntArray("colorCSNum"));
    copyOver(skinOrcolor, GameDataManager::GetIntArray("skinOrcolor"));

    // Paint arrays of five elements or fewer were never saved by this game; the bus keeps its
    // first colour and skin unlocked.
    for (int i = 0; i < kBusCount; ++i) {
        std::vector<int> colours = GameDataManager::GetIntArray("SColorNum" + std::to_string(i));
        // A missing array reads as one element and ends up here too. The colour list alone decides
        // for both: when it is skipped, the bus's stored skins are not read either.
        if (colours.size() <= 5) continue;
        std::vector<int> skins = GameDataManager::GetIntArray("SkinsNum" + std::to_string(i));
        padTo(colours, initial.SColorNum_cs[i]);
        padTo(skins, initial.SkinsNum_cs[i]);
        replaceWith(SColorNum_cs[i], colours);
        replaceWith(SkinsNum_cs[i], skins);
    }
}

void GameTempDateRecord::SaveAllDate() {
    // Overwrites lastDay with the stored join date, as InitAllDate does.
    lastDay = readDate("lastJoinGameDay");
    // True on a first save, and also when the stored date can't be read. Writing the current date
    // here means an InitAllDate later that day sees the same day and does no reset, so the video
    // counts are filled here instead.
    if (lastDay == engine::DateTime::MinValue()) {
        GameDataManager::SetString("lastJoinGameDay", engine::Clock::Now().toString());
        SetVideoGetRewardCounts(0, 5);
        SetVideoGetRewardCounts(1, 5);
        engine::Log::Info(" lotteryTime SaveAllDate Is New User:{}", GameDataManager::GetString("lastJoinGameDay"));
    }

    GameDataManager::SetInt("carIndex", carIndex);
    GameDataManager::SetInt("Qualityvalue", Qualityvalue);
    GameDataManager::SetInt("money", money);
    GameDataManager::SetInt("diamond", diamond);
    GameDataManager::SetInt("lv", lv);
    GameDataManager::SetInt("lvxp", lvxp);
    GameDataManager::SetInt("lotteryTime", lotteryTime);

    GameDataManager::SetIntArray("porpsNum", porpsNum);
    GameDataManager::SetIntArray("tInfopercentage", tInfopercentage);
    GameDataManager::SetStringArray("carId", carId);
    GameDataManager::SetIntArray("carUnlockNum", carUnlockNum);
    GameDataManager::SetIntArray("skinCSNum", skinCSNum);
    GameDataManager::SetIntArray("colorCSNum", colorCSNum);
    GameDataManager::SetIntArray("skinOrcolor", skinOrcolor);

    // The bus number is part of the key, and the array suffix separates it from the element index:
    // colour 7 of bus 3 lands under "SColorNum3IntArray7". The initial lists have 18 entries, well
    // above the five that InitAllDate requires before it accepts them.
    for (int i = 0; i < kBusCount; ++i) {
        GameDataManager::SetIntArray("SColorNum" + std::to_string(i), SColorNum_cs[i]);
        GameDataManager::SetIntArray("SkinsNum" + std::to_string(i), SkinsNum_cs[i]);
    }
}

// Only checks; it doesn't record a claim, so the caller has to store the new date under the same
// key or the answer stays true. A key never stored reads as the earliest date and gives true.
// Afterwards lastDay holds this claim's date, not the last join date.
bool GameTempDateRecord::CheckTodyIsOneDay(const std::string& key) {
    today = engine::Clock::Now();
    lastDay = readDate(key);
    if (sameCalendarDay(lastDay, today)) return false;
    // A claim dated after today means the clock was set back: it stays taken.
    return lastDay < today;
}

// The record changes before the event goes out, so listeners that read money see the new sum. The
// store follows after the dispatch, so a listener should not take the sum from there. A negative
// amount takes money away, and the balance is not stopped at zero.
void GameTempDateRecord::addMoney(int amount) {
    money = SaturatingAdd(money, amount);  // stops at the int limits
    EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
    GameDataManager::SetInt("money", money);
}

void GameTempDateRecord::adddiamond(int amount) {
    diamond = SaturatingAdd(diamond, amount);
    // Both currencies announce themselves with the same event, so a listener can't tell from its
    // type which one changed.
    EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
    GameDataManager::SetInt("diamond", diamond);
}

// These counts have no field in the record: they live in the store and take effect at once,
// without SaveAllDate. A type other than 0 or 1 stores nothing.
void GameTempDateRecord::SetVideoGetRewardCounts(int type, int count) {
    if (type == 1)
        GameDataManager::SetInt("diamondVideoCount", count);
    else if (type == 0)
        GameDataManager::SetInt("coinVideoCount", count);
    // Logs the count as read back from the store; for an unknown type that is the getter's fixed
    // 5, not the count passed in.
    engine::Log::Info("SetVideoGetRewardCounts type:{} count:{}", type, GetVideoGetRewardCounts(type));
}

int GameTempDateRecord::GetVideoGetRewardCounts(int type) {
    if (type == 0) return GameDataManager::GetInt("coinVideoCount");
    if (type == 1) return GameDataManager::GetInt("diamondVideoCount");
    return 5;
}

// The position is the bus index, so the list needs kBusCount names in the order of the price list.
// It starts off both carName and carId; the latter is then replaced by the saved texts.
std::vector<std::string> GameTempDateRecord::busNames() {
    return {"EQ608", "JP509", "PL471", "MU677", "DG991", "DF934", "QQ935", "EQ645",
            "JP938", "PC759", "MU688", "DG999", "DF888", "QQ535", "QQ666"};
}

// Needs n of at least 1, because the first element is written without a check. It marks bus 0 as
// owned, and colour 0 and skin 0 of each bus as unlocked.
std::vector<int> GameTempDateRecord::firstOnly(int n) {
    std::vector<int> v(static_cast<size_t>(n), 0);
    v[0] = 1;
    return v;
}

// Consecutive numbers: first 16 and n 12 give 16 to 27. With n zero or negative the list is empty.
std::vector<int> GameTempDateRecord::countFrom(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i);
    return v;
}

// Cell order must follow LevelColumn. The first row reads: one star, from 北京西 to 长安街, 26 km, 27
// passengers, 2500 coins, 60 xp. Routes are grouped by origin, and each pair of stops appears in
// one direction only, which gives 6+5+4+3+2+1 = 21 rows.
LevelTable GameTempDateRecord::beijingTable() {
    // stars, destination, km, passengers, coins, xp, spare, origin, picture, required bus, starred
    return {
        {"1", "长安街", "26", "27", "2500", "60", "1", "北京西", "0", "", "0"},
        {"2", "奥体", "32", "30", "3000", "70", "1", "北京西", "1", "", "0"},
        {"2", "央视", "36", "31", "3500", "80", "1", "北京西", "2", "", "0"},
        {"3", "清华", "40", "32", "3800", "110", "1", "北京西", "3", "", "0"},
        {"3", "八达岭长城", "40", "26", "3800", "100", "1", "北京西", "4", "", "0"},
        {"3", "大兴", "36", "30", "3500", "80", "1", "北京西", "5", "", "0"},
        {"1", "奥体", "17", "27", "2000", "50", "1", "长安街", "1", "1", "0"},
        {"1", "央视", "20", "30", "2000", "60", "1", "长安街", "2", "", "0"},
        {"2", "清华", "46", "31", "4500", "120", "1", "长安街", "3", "3", "0"},
        {"5", "八达岭", "50", "32", "5500", "150", "1", "长安街", "4", "", "0"},
        {"3", "大兴", "37", "26", "3500", "80", "1", "长安街", "5", "0", "0"},
        {"3", "央视", "36", "30", "3500", "80", "1", "奥体", "2", "", "0"},
        {"5", "清华", "61", "30", "6000", "180", "1", "奥体", "3", "4", "0"},
        {"5", "八达岭", "64", "30", "6500", "200", "1", "奥体", "4", "", "0"},
        {"3", "大兴", "55", "30", "5500", "100", "1", "奥体", "5", "", "0"},
        {"3", "清华", "55", "30", "5500", "100", "1", "央视", "3", "", "0"},
        {"4", "八达岭", "55", "30", "5500", "100", "1", "央视", "4", "", "0"},
        {"4", "大兴", "55", "30", "5500", "100", "1", "央视", "5", "", "0"},
        {"3", "八达岭", "55", "30", "5500", "100", "1", "清华", "4", "", "0"},
        {"5", "大兴", "55", "30", "5500", "100", "1", "清华", "5", "", "0"},
        {"2", "大兴", "55", "30", "5500", "100", "1", "八达岭", "5", "", "0"},
    };
}

LevelTable GameTempDateRecord::guangzhouTable() {
    // Six routes leave 广州南站 and six return to it, the returns in a different order. Stars,
    // distance, passengers, coins, xp and required bus repeat the first twelve Beijing rows, so a
    // balance change there has to be made here as well. The row count is stated separately in
    // mGuangzhoulevelNum and must stay in step.
    return {
        {"1", "长隆", "26", "27", "2500", "60", "1", "广州南站", "6", "", "0"},
        {"2", "白云山", "32", "30", "3000", "70", "1", "广州南站", "7", "", "0"},
        {"2", "中山纪念堂", "36", "31", "3500", "80", "1", "广州南站", "8", "", "0"},
        {"3", "白云机场", "40", "32", "3800", "110", "1", "广州南站", "9", "", "0"},
        {"3", "黄埔军校", "40", "26", "3800", "100", "1", "广州南站", "10", "", "0"},
        {"3", "广州塔", "36", "30", "3500", "80", "1", "广州南站", "11", "", "0"},
        {"1", "广州南站", "17", "27", "2000", "50", "1", "广州塔", "1", "1", "0"},
        {"1", "广州南站", "20", "30", "2000", "60", "1", "黄埔军校", "2", "", "0"},
        {"2", "广州南站", "46", "31", "4500", "120", "1", "长隆", "3", "3", "0"},
        {"5", "广州南站", "50", "32", "5500", "150", "1", "白云机场", "4", "", "0"},
        {"3", "广州南站", "37", "26", "3500", "80", "1", "白云山", "5", "0", "0"},
        {"3", "广州南站", "36", "30", "3500", "80", "1", "中山纪念堂", "2", "", "0"},
    };
}

LevelTable GameTempDateRecord::shanghaiTable() {
    // Built like the Guangzhou table around 虹桥, with the same figures per row, but its return
    // routes follow the order of the outward ones. Its twelve rows must agree with
    // mShanghailevelNum.
    return {
        {"1", "外滩", "26", "27", "2500", "60", "1", "虹桥", "12", "", "0"},
        {"2", "东方明珠", "32", "30", "3000", "70", "1", "虹桥", "13", "", "0"},
        {"2", "交通大学", "36", "31", "3500", "80", "1", "虹桥", "14", "", "0"},
        {"3", "四行仓库", "40", "32", "3800", "110", "1", "虹桥", "15", "", "0"},
        {"3", "保利大剧院", "40", "26", "3800", "100", "1", "虹桥", "16", "", "0"},
        {"3", "浦东机场", "36", "30", "3500", "80", "1", "虹桥", "17", "", "0"},
        {"1", "虹桥", "17", "27", "2000", "50", "1", "外滩", "1", "1", "0"},
        {"1", "虹桥", "20", "30", "2000", "60", "1", "东方明珠", "2", "", "0"},
        {"2", "虹桥", "46", "31", "4500", "120", "1", "交通大学", "3", "3", "0"},
        {"5", "虹桥", "50", "32", "5500", "150", "1", "四行仓库", "4", "", "0"},
        {"3", "虹桥", "37", "26", "3500", "80", "1", "保利大剧院", "5", "0", "0"},
        {"3", "虹桥", "36", "30", "3500", "80", "1", "浦东机场", "2", "", "0"},
    };
}
