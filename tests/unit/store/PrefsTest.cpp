// The game's static settings calls: forwarded to the chosen store, harmless without one.
#include <gtest/gtest.h>

#include "engine/store/Prefs.h"

namespace {

using engine::KeyValueStore;
using engine::Prefs;

// Checks that the static Prefs calls act on the store that was set, and that with no store set
// writes are dropped and reads give the caller's default. That choice is static and outlives a
// test, so it is cleared after each one. The tests own the store themselves and lend Prefs a raw
// pointer.
class PrefsTest : public ::testing::Test {
protected:
    void TearDown() override { Prefs::SetStore(nullptr); }
};

TEST_F(PrefsTest, WithoutAStoreWritesDoNothingAndReadsGiveDefaults) {
    Prefs::SetStore(nullptr);
    Prefs::SetInt("coins", 5);
    Prefs::SetFloat("volume", 0.5f);
    Prefs::SetString("name", "x");
    Prefs::DeleteKey("coins");
    Prefs::DeleteAll();
    EXPECT_EQ(Prefs::Store(), nullptr);
    EXPECT_EQ(Prefs::GetInt("coins"), 0);
    EXPECT_EQ(Prefs::GetInt("coins", 7), 7);
    EXPECT_EQ(Prefs::GetFloat("volume", 1.5f), 1.5f);
    EXPECT_EQ(Prefs::GetString("name", "默认"), "默认");
    EXPECT_FALSE(Prefs::HasKey("coins"));
}

TEST_F(PrefsTest, CallsReachTheStoreThatWasSet) {
    auto store = KeyValueStore::InMemory();
    Prefs::SetStore(store.get());
    EXPECT_EQ(Prefs::Store(), store.get());

    Prefs::SetInt("coins", 5);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("name", "司机");
    EXPECT_EQ(store->GetInt("coins"), 5);
    EXPECT_EQ(store->GetFloat("volume"), 0.25f);
    EXPECT_EQ(store->GetString("name"), "司机");

    // Written straight to the store, bypassing Prefs, so the next read shows that Prefs looks the
    // value up there.
    store->SetInt("level", 3);
    EXPECT_EQ(Prefs::GetInt("level"), 3);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("name"), "司机");
    EXPECT_EQ(Prefs::GetString("coins", "not text"), "not text");
    EXPECT_TRUE(Prefs::HasKey("coins"));

    Prefs::DeleteKey("coins");
    EXPECT_FALSE(store->HasKey("coins"));
    Prefs::DeleteAll();
    EXPECT_FALSE(store->HasKey("name"));

    // The store lives on and takes the new 4, but Prefs no longer reaches it and gives the default
    // 0.
    Prefs::SetStore(nullptr);
    store->SetInt("level", 4);
    EXPECT_EQ(Prefs::GetInt("level"), 0);
}

}  // namespace
