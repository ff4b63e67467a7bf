// Cost of the profile's save points (write plus the store's commit to its file) and of loading it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/data/GameTempDate.h"

namespace {

using engine::KeyValueStore;
using engine::Prefs;

std::string tempStorePath(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("citybus-bench-" + std::string(what) + "-" + std::to_string(::getpid()) + ".db"))
        .string();
}

void removeStore(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

void quiet() {
    engine::Log::SetEcho(false);
    engine::Clock::Set(engine::DateTime::FromCivil(2024, 5, 10, 12, 0, 0));
}

// A profile in which every per-bus list holds something other than its starting value.
void fillProfile(int salt) {
    auto& g = GameTempDate;
    g.money = 100000 + salt;
    g.diamond = 500 + salt;
    g.lv = 12;
    g.lvxp = salt % 100;
    for (int i = 0; i < 6; ++i) g.porpsNum[i] = salt + i;
    for (int i = 0; i < 3; ++i) g.tInfopercentage[i] = (salt + i) % 101;
    for (int bus = 0; bus < kBusCount; ++bus) {
        g.carUnlockNum[bus] = (bus + salt) % 2;
        g.skinOrcolor[bus] = (bus + salt + 1) % 2;
        g.skinCSNum[bus] = (bus + salt) % kPaintCount;
        g.colorCSNum[bus] = (bus + salt + 3) % kPaintCount;
        for (int k = 1; k < kPaintCount; ++k) {
            g.SColorNum_cs[bus][k] = (bus + k + salt) % 2;
            g.SkinsNum_cs[bus][k] = (bus + k + salt + 1) % 2;
        }
    }
}

// First save of a new install: every key is new to the file.
void BM_SaveAllDate_FirstSave(benchmark::State& state) {
    quiet();
    const std::string path = tempStorePath("first");
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(path);
        auto store = KeyValueStore::Open(path);
        Prefs::SetStore(store.get());
        GameTempDate.resetToInitialValues();
        state.ResumeTiming();

        GameTempDate.SaveAllDate();
        store->Commit();

        state.PauseTiming();
        Prefs::SetStore(nullptr);
        store.reset();
        state.ResumeTiming();
    }
    removeStore(path);
}
BENCHMARK(BM_SaveAllDate_FirstSave)->Unit(benchmark::kMicrosecond);

// A save point after a level: coins, experience and the gauges changed, the rest is as stored.
void BM_SaveAllDate_AfterALevel(benchmark::State& state) {
    quiet();
    const std::string path = tempStorePath("level");
    removeStore(path);
    auto store = KeyValueStore::Open(path);
    Prefs::SetStore(store.get());
    GameTempDate.resetToInitialValues();
    fillProfile(0);
    GameTempDate.SaveAllDate();
    store->Commit();
    int run = 0;
    for (auto _ : state) {
        ++run;
        GameTempDate.money += 2500;
        GameTempDate.lvxp = run % 100;
        GameTempDate.tInfopercentage[0] = run % 101;
        GameTempDate.SaveAllDate();
        store->Commit();
    }
    Prefs::SetStore(nullptr);
    store.reset();
    removeStore(path);
}
BENCHMARK(BM_SaveAllDate_AfterALevel)->Unit(benchmark::kMicrosecond);

// Worst case: every stored value differs from the file's.
void BM_SaveAllDate_EverythingChanged(benchmark::State& state) {
    quiet();
    const std::string path = tempStorePath("all");
    removeStore(path);
    auto store = KeyValueStore::Open(path);
    Prefs::SetStore(store.get());
    GameTempDate.resetToInitialValues();
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillProfile(++salt);
        state.ResumeTiming();
        GameTempDate.SaveAllDate();
        store->Commit();
    }
    Prefs::SetStore(nullptr);
    store.reset();
    removeStore(path);
}
BENCHMARK(BM_SaveAllDate_EverythingChanged)->Unit(benchmark::kMicrosecond);

// Program start with a full profile on the same day (no daily reset writes).
void BM_InitAllDate_FullProfile(benchmark::State& state) {
    quiet();
    const std::string path = tempStorePath("init");
    removeStore(path);
    auto store = KeyValueStore::Open(path);
    Prefs::SetStore(store.get());
    GameTempDate.resetToInitialValues();
    fillProfile(7);
    GameTempDate.SaveAllDate();
    store->Commit();
    for (auto _ : state) {
        GameTempDate.InitAllDate();
        benchmark::DoNotOptimize(GameTempDate.SkinsNum_cs[14][17]);
    }
    Prefs::SetStore(nullptr);
    store.reset();
    removeStore(path);
}
BENCHMARK(BM_InitAllDate_FullProfile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
