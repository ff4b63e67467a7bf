// The key-naming rules of the saved settings: they are the save-file format, so they must not drift.
#include <gtest/gtest.h>

#include "engine/store/Prefs.h"
#include "game/data/GameDataManager.h"
#include "tests/support/GameTest.h"

namespace {

using engine::KeyValueStore;
using engine::Prefs;

// Checks the key format from both sides. Some tests write through GameDataManager and look at the
// raw keys in `store`; others put raw keys into `store` and read them through GameDataManager. A
// round trip alone would still pass if writer and reader changed their suffix together, while
// existing saves would no longer be found, so the literal key names here are the real check.
class GameDataManagerTest : public testsupport::GameTest {};

// For the name "a" the elements go to aIntArray0 and aIntArray1, and the bare aIntArray holds the
// count, here 2.
TEST_F(GameDataManagerTest, IntArrayWritesOneKeyPerElementAndTheCountLast) {
    GameDataManager::SetIntArray("a", {7, 8});
    EXPECT_EQ(store->GetInt("aIntArray0"), 7);
    EXPECT_EQ(store->GetInt("aIntArray1"), 8);
    EXPECT_EQ(store->GetInt("aIntArray"), 2);
    EXPECT_EQ(GameDataManager::GetIntArray("a"), (std::vector<int>{7, 8}));

    // A shorter array leaves the surplus element behind, but reads stop at the count.
    GameDataManager::SetIntArray("a", {9});
    EXPECT_EQ(store->GetInt("aIntArray1"), 8);
    EXPECT_EQ(store->GetInt("aIntArray"), 1);
    EXPECT_EQ(GameDataManager::GetIntArray("a"), (std::vector<int>{9}));
}

// The suffix names the element type, so arrays of different types can share a base name without
// overwriting each other. The count is stored as an int whatever the elements are.
TEST_F(GameDataManagerTest, FloatAndTextArraysUseTheirOwnSuffixes) {
    GameDataManager::SetFloatArray("carPos", {1.5f, -2.0f, 3.25f});
    EXPECT_EQ(store->GetFloat("carPosFloatArray2"), 3.25f);
    EXPECT_EQ(store->GetInt("carPosFloatArray"), 3);
    EXPECT_EQ(GameDataManager::GetFloatArray("carPos"), (std::vector<float>{1.5f, -2.0f, 3.25f}));

    GameDataManager::SetStringArray("carId", {"EQ608", "京A·12345"});
    EXPECT_EQ(store->GetString("carIdStringArray1"), "京A·12345");
    EXPECT_EQ(store->GetInt("carIdStringArray"), 2);
    EXPECT_EQ(GameDataManager::GetStringArray("carId"), (std::vector<std::string>{"EQ608", "京A·12345"}));
}

// A reader gets at least one element, so index 0 exists even for a name that was never saved. The
// price is that an empty array and a missing one look the same through the getters; the raw count
// key tells them apart.
TEST_F(GameDataManagerTest, MissingOrEmptyArraysReadAsOneZeroElement) {
    EXPECT_EQ(GameDataManager::GetIntArray("never"), (std::vector<int>{0}));
    EXPECT_EQ(GameDataManager::GetFloatArray("never"), (std::vector<float>{0.0f}));
    EXPECT_EQ(GameDataManager::GetStringArray("never"), (std::vector<std::string>{""}));

    GameDataManager::SetIntArray("empty", {});
    EXPECT_TRUE(store->HasKey("emptyIntArray"));
    EXPECT_EQ(store->GetInt("emptyIntArray"), 0);
    EXPECT_FALSE(store->HasKey("emptyIntArray0"));
    EXPECT_EQ(GameDataManager::GetIntArray("empty"), (std::vector<int>{0}));
}

// The count decides the length and each missing element is filled in on its own, so 4 keeps its
// place at index 1 and does not slide to the front.
TEST_F(GameDataManagerTest, ElementsMissingBelowTheCountReadAsZero) {
    store->SetInt("holesIntArray", 3);
    store->SetInt("holesIntArray1", 4);
    EXPECT_EQ(GameDataManager::GetIntArray("holes"), (std::vector<int>{0, 4, 0}));
}

// The count comes from stored data and sets how much is read. A negative one is handled like a
// missing array, and a huge one is cut to kMaxArrayLength, so two billion does not become two
// billion elements.
TEST_F(GameDataManagerTest, ImpossibleCountsDoNotCrashTheRead) {
    store->SetInt("negIntArray", -3);
    EXPECT_EQ(GameDataManager::GetIntArray("neg"), (std::vector<int>{0}));
    store->SetInt("hugeIntArray", 2000000000);
    EXPECT_EQ(GameDataManager::GetIntArray("huge").size(), static_cast<size_t>(GameDataManager::kMaxArrayLength));
}

// The value is a text under the name plus "Bool", with a capital first letter. The bare name stays
// unused, and a flag that was never written reads as false.
TEST_F(GameDataManagerTest, BooleansAreStoredAsTrueAndFalseTexts) {
    GameDataManager::SetBool("ARGEEYSZC", true);
    EXPECT_EQ(store->GetString("ARGEEYSZCBool"), "True");
    EXPECT_TRUE(GameDataManager::GetBool("ARGEEYSZC"));
    GameDataManager::SetBool("ARGEEYSZC", false);
    EXPECT_EQ(store->GetString("ARGEEYSZCBool"), "False");
    EXPECT_FALSE(GameDataManager::GetBool("ARGEEYSZC"));
    EXPECT_FALSE(store->HasKey("ARGEEYSZC"));
    EXPECT_FALSE(GameDataManager::GetBool("neverWritten"));
}

TEST_F(GameDataManagerTest, BooleanTextsParseInAnyCaseWithBlanksAround) {
    struct Case {
        const char* stored;
        bool expected;
    };
    // Blanks, tabs and line ends are dropped at both ends but not inside the word, so "T rue" is
    // false. Text other than the word true gives false with no error, including "1" and "yes".
    const Case cases[] = {
        {"True", true},   {"TRUE", true},     {"true", true},   {" tRuE\t", true}, {"\ntrue \r\n", true},
        {"False", false}, {" false ", false}, {"FALSE", false}, {"yes", false},    {"1", false},
        {"", false},      {"Truee", false},   {"T rue", false}, {"真", false},
    };
    for (const Case& c : cases) {
        store->SetString("flagBool", c.stored);
        EXPECT_EQ(GameDataManager::GetBool("flag"), c.expected) << "stored text \"" << c.stored << "\"";
    }
    // A number stored under the key is not a boolean text either.
    store->SetInt("flagBool", 1);
    EXPECT_FALSE(GameDataManager::GetBool("flag"));
}

TEST_F(GameDataManagerTest, VectorsAndRotationsUseOneKeyPerComponent) {
    GameDataManager::SetVector2("p", {1.0f, 2.0f});
    GameDataManager::SetVector3("q", {3.0f, 4.0f, 5.0f});
    GameDataManager::SetQuaternion("r", glm::quat(0.5f, 0.1f, 0.2f, 0.3f));  // w, x, y, z
    EXPECT_EQ(store->GetFloat("pVector2Y"), 2.0f);
    EXPECT_EQ(store->GetFloat("qVector3X"), 3.0f);
    EXPECT_EQ(store->GetFloat("qVector3Z"), 5.0f);
    // The glm::quat constructor takes w first, so 0.5 belongs under W and 0.1 under X. Mixing up
    // the order would still round-trip but would break the stored format.
    EXPECT_EQ(store->GetFloat("rQuaternionX"), 0.1f);
    EXPECT_EQ(store->GetFloat("rQuaternionW"), 0.5f);
    EXPECT_EQ(GameDataManager::GetVector2("p"), glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(GameDataManager::GetVector3("q"), glm::vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(GameDataManager::GetQuaternion("r"), glm::quat(0.5f, 0.1f, 0.2f, 0.3f));

    // Components are read independently: losing Y sets it to zero and leaves X and Z as saved.
    store->DeleteKey("qVector3Y");
    EXPECT_EQ(GameDataManager::GetVector3("q"), glm::vec3(3.0f, 0.0f, 5.0f));
    // A missing rotation reads as four zeros, which is not the identity rotation, where w is 1.
    EXPECT_EQ(GameDataManager::GetQuaternion("none"), glm::quat(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(GameDataManagerTest, PlainValuesPassThroughUnderTheirOwnKey) {
    GameDataManager::SetInt("money", -12);
    GameDataManager::SetFloat("volume", 0.75f);
    GameDataManager::SetString("CmpName", "北京巴士");
    EXPECT_EQ(store->GetInt("money"), -12);
    EXPECT_EQ(GameDataManager::GetFloat("volume"), 0.75f);
    EXPECT_EQ(GameDataManager::GetString("CmpName"), "北京巴士");
    EXPECT_EQ(GameDataManager::GetInt("missing"), 0);
    EXPECT_EQ(GameDataManager::GetString("missing"), "");
    // The two-argument form returns the caller's fallback for a missing key instead of an empty
    // text.
    EXPECT_EQ(GameDataManager::GetString("missing", "0001-01-01 00:00:00"), "0001-01-01 00:00:00");
}

}  // namespace
