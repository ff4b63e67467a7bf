// The game-wide record: profile, catalogue, level tables, tuning values, run settings and the
// values by which the main menu and a level hand over to each other.
#pragma once

#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Random.h"

// One city's routes: one row per route, eleven text cells each.
using LevelTable = std::vector<std::vector<std::string>>;

// Columns of a level table row.
enum LevelColumn {
    kLvStars = 0,
    kLvDestination = 1,
    kLvDistance = 2,
    kLvPassengers = 3,
    kLvCoins = 4,
    kLvXp = 5,
    kLvSpare = 6,
    kLvOrigin = 7,
    kLvPicture = 8,
    kLvRequiredBus = 9,
    kLvStarred = 10,
    kLvColumnCount = 11,
};

constexpr int kBusCount = 15;
constexpr int kPaintCount = 18;  // colours and skins per bus

struct GameTempDateRecord {
    // ---- profile (saved by SaveAllDate, loaded by InitAllDate) ----
    int money = 5000;
    int diamond = 10;
    int lv = 1;
    int lvxp = 0;         // 100 per level
    int lotteryTime = 5;  // lucky-wheel spins left today
    int carIndex = 0;
    int Qualityvalue = 1;
    // Items: [0] 红牛, [1] 快速上车券, [2] starred-run ticket, [3] 修理箱, [4] 油霸, [5] full-restore kit.
    std::vector<int> porpsNum = std::vector<int>(6, 2);
    // The bus's condition carried from level to level: [0] fuel %, [1] driver stamina %, [2] condition %.
    std::vector<int> tInfopercentage = std::vector<int>(3, 100);
    std::vector<std::string> carId = busNames();                    // the text on the bus body
    std::vector<int> carUnlockNum = firstOnly(kBusCount);           // 1 = owned
    std::vector<int> skinOrcolor = std::vector<int>(kBusCount, 0);  // 1 = wears a skin, 0 = a colour
    std::vector<int> colorCSNum = std::vector<int>(kBusCount, 0);
    std::vector<int> skinCSNum = std::vector<int>(kBusCount, 0);
    std::vector<std::vector<int>> SColorNum_cs = std::vector<std::vector<int>>(kBusCount, firstOnly(kPaintCount));
    std::vector<std::vector<int>> SkinsNum_cs = std::vector<std::vector<int>>(kBusCount, firstOnly(kPaintCount));

    // ---- catalogue ----
    std::vector<std::string> carName = busNames();
    // A price of 10000 or less is paid in diamonds, a larger one in coins.
    std::vector<int> carUnlockCondition = {0,      70000,  120,    100000, 180,    130000, 220,   180000,
                                           250000, 180000, 250000, 180000, 250000, 180000, 250000};
    std::vector<int> fee_deduction = {50, 200, 100};  // toll, red light, wrong way
    LevelTable lvinfo = beijingTable();
    LevelTable guangzhouLvinfo = guangzhouTable();
    LevelTable shanghaiLvinfo = shanghaiTable();
    std::vector<int> RLevel = countFrom(0, 14);
    std::vector<int> RGuangZhouLevel = countFrom(16, 12);
    std::vector<int> RShangHaiLevel = countFrom(28, 12);
    std::vector<int> Rcartype = countFrom(1, 14);  // bus 0 is never a required bus
    int mGuangzhoulevelNum = 12;
    int mShanghailevelNum = 12;
    std::string GM_version = "3.2.0";
    // Stored-date keys of the four once-a-day claims.
    std::string everydayMoney = "everydayMoney";
    std::string everydayDiamond = "everydayDiamond";
    std::string everydayLottery = "everydayLottery";
    std::string everydayGift = "everydayGift";

    // ---- tuning values, replaced by the remote configuration ----
    int mlevelupdateTime = 10;  // minutes between route-list randomisations
    int mlevelNum = 14;
    int mstarNum = 1;
    int mcarNum = 1;
    int mstarcarNum = 1;
    int wait_jiayou = 3000;
    int wait_weixiu = 2000;
    int wait_xiuxi = 4000;
    int wait_people = 120;  // seconds of the boarding wait
    int cdk_money = 18888;
    int cdk_diamond = 10;
    std::string cdk_checknum;
    std::string cdk_endTime;
    bool NetworkOk = false;

    // ---- settings of the current run ----
    bool cmusic = true;
    bool csound = true;
    bool peopleSound = true;
    int playCtrtype = 0;
    bool isfps = false;
    glm::vec3 fpsCameraPos{0.0f, 0.0f, 0.0f};
    // [0] steering-assist linear strength, [1] angular strength, [2] suspension distance, [3] steering factor
    std::vector<float> carCtrInfo = {0.1f, 0.1f, 0.1f, 15.0f};

    // ---- hand-over and level state ----
    int SceneIndex = 1;
    LevelTable* curUseLvinfo = nullptr;  // one of the three tables above
    int curUseLvIndex = 0;
    bool isStartLevel = false;
    int starType = 0;
    int endMoney = 0;
    int kcCoin = 0;  // penalties of the current level, zero or negative
    int waitTypeNum = 0;
    bool reCarByAD = false;
    bool ToastViewM = true;
    float wts = 1.0f;  // the one-second wait of the game's one-second timers
    int cartmpIndex = 0;
    int tmpskinNum = 0;
    int tmpcolorNum = 0;
    bool isInitMap = false;
    engine::DateTime msTime;
    std::chrono::seconds mTimeSpan{0};
    std::vector<int> Rcar_starlevl;
    std::vector<int> Rstartindex;
    engine::DateTime lastDay;
    engine::DateTime today;

    // ---- profile operations ----
    void InitAllDate();  // daily reset, then load the profile
    void SaveAllDate();  // first-save bookkeeping, then write the profile
    // True when a once-a-day claim dated under `key` may be taken again.
    bool CheckTodyIsOneDay(const std::string& key);
    void addMoney(int amount);
    void adddiamond(int amount);
    void SetVideoGetRewardCounts(int type, int count);  // type 0 coins, 1 diamonds
    int GetVideoGetRewardCounts(int type);

    // ---- platform services (defined with the platform code in game/platform) ----
    void ShowToast(const std::string& str);
    void TrackEvent(const std::string& name);
    void TrackEventOnce(const std::string& name);

    // Shuffles in place and returns the same list. Each index in turn swaps with one drawn from all
    // but the last position, as the route randomiser has always done.
    template <class T>
    std::vector<T>& Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) {
            const int j = engine::Random::Range(0, count - 1);
            if (i != j) std::swap(list[i], list[j]);
        }
        return list;
    }

    // Back to the values of a fresh program start (the fields keep their identity).
    void resetToInitialValues();

private:
    static std::vector<std::string> busNames();
    static std::vector<int> firstOnly(int n);
    static std::vector<int> countFrom(int first, int n);
    static LevelTable beijingTable();
    static LevelTable guangzhouTable();
    static LevelTable shanghaiTable();
};

extern GameTempDateRecord GameTempDate;
