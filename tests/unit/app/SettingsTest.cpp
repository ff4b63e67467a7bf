// settings.json: read when present, a broken one moved aside with the defaults used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/Settings.h"
#include "engine/Log.h"
#include "game/platform/RemoteConfig.h"

namespace {

namespace fs = std::filesystem;

// Writes settings.json into a scratch directory, loads it with app::LoadSettings and checks the
// settings, what is left on disk and what was logged. The fixture makes the directory before each
// test and removes it afterwards. Tests that load several broken files compare the number of moved
// copies before and after each load, because the copies pile up within one test. The recent log is
// shared, so tests that read it empty it just before loading.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // The process id and the test's name keep runs side by side out of each other's directory.
        dir_ = fs::temp_directory_path() / ("citybus-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        engine::Log::SetEcho(true);
    }
    // The temporary stream closes at the end of the statement, so the whole body is on disk before
    // the load. An existing file is replaced.
    void write(const std::string& body) { std::ofstream(dir_ / "settings.json") << body; }
    int brokenCopies() const {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a prefix test.
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("settings.json.broken-", 0) == 0) ++n;
        return n;
    }
    fs::path dir_;
};

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
    const app::Settings s = app::LoadSettings(dir_.string());
    EXPECT_EQ(s.configUrl, RemoteConfig::kDefaultEndpoint);
    EXPECT_EQ(s.fontPath, "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    EXPECT_TRUE(s.placements.is_null());
    EXPECT_FALSE(fs::exists(dir_ / "settings.json"));  // reading never writes one
}

TEST_F(SettingsTest, KeysAreRead) {
    write(
        R"({"configUrl":"https://cfg.example.org","fontPath":"/opt/fonts/a.ttf","placements":{"JSId":"1234123412341234"}})");
    const app::Settings s = app::LoadSettings(dir_.string());
    EXPECT_EQ(s.configUrl, "https://cfg.example.org");
    EXPECT_EQ(s.fontPath, "/opt/fonts/a.ttf");
    EXPECT_EQ(s.placements["JSId"], "1234123412341234");
    EXPECT_EQ(brokenCopies(), 0);
}

TEST_F(SettingsTest, AKeyOfTheWrongTypeKeepsItsDefault) {
    write(R"({"configUrl":42,"fontPath":"","extra":true})");
    engine::Log::TakeRecent();
    const app::Settings s = app::LoadSettings(dir_.string());
    EXPECT_EQ(s.configUrl, RemoteConfig::kDefaultEndpoint);
    EXPECT_EQ(s.fontPath, "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    EXPECT_EQ(brokenCopies(), 0);
    // One line each for the number as configUrl, the empty fontPath and the unknown key extra.
    EXPECT_EQ(engine::Log::TakeRecent().size(), 3u);  // each problem said once
}

TEST_F(SettingsTest, BrokenFilesAreMovedAsideAndTheDefaultsUsed) {
    // The last body, null, is valid JSON but no object, so parsing alone is not enough to accept a
    // file.
    for (const char* body : {"{\"configUrl\": \"https://x\"", "[1,2,3]", "", "\xff\xfe garbage", "null"}) {
        SCOPED_TRACE(body);
        write(body);
        const int before = brokenCopies();
        const app::Settings s = app::LoadSettings(dir_.string());
        EXPECT_EQ(s.configUrl, RemoteConfig::kDefaultEndpoint);
        EXPECT_FALSE(fs::exists(dir_ / "settings.json"));
        EXPECT_EQ(brokenCopies(), before + 1);  // never overwrites an earlier broken copy
    }
}

// Copying or logging a value recurses once per level; a hostile settings.json nested a million deep
// or many megabytes long is moved aside like any broken file before anything walks it.
TEST_F(SettingsTest, FilesNestedTooDeepOrTooLargeAreMovedAsideUnread) {
    // A depth of 3 gives "[[[]]]", so the text is twice as long as it is deep.
    auto deep = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        std::string name;
        std::string body;
        const char* logged;
    };
    // Each size picks the limit that must answer. A million levels take 2,000,000 bytes and fail
    // on size; 500,000 levels take about 1,000,000, under the 1,048,576 allowed, and fail on
    // depth. The junk case shows that unknown keys count towards depth too, and the blanks that
    // size counts even when the JSON is good.
    const std::vector<Case> cases = {
        {"placements a million deep (2 MB)", "{\"placements\":" + deep(1000000) + "}", "is larger than 1048576 bytes"},
        {"placements 500,000 deep (1 MB)", "{\"placements\":" + deep(500000) + "}",
         "is not a JSON object (nested deeper than 16 levels)"},
        {"an unknown key 50,000 deep", "{\"configUrl\":\"https://x.example\",\"junk\":" + deep(50000) + "}",
         "is not a JSON object (nested deeper than 16 levels)"},
        {"two megabytes of blanks around a good file",
         std::string(2 * 1024 * 1024, ' ') + "{\"configUrl\":\"https://x.example\"}", "is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.body);
        const int before = brokenCopies();
        engine::Log::TakeRecent();
        const app::Settings s = app::LoadSettings(dir_.string());
        EXPECT_EQ(s.configUrl, RemoteConfig::kDefaultEndpoint);
        EXPECT_TRUE(s.placements.is_null());
        EXPECT_FALSE(fs::exists(dir_ / "settings.json"));
        EXPECT_EQ(brokenCopies(), before + 1);
        const auto lines = engine::Log::TakeRecent();
        ASSERT_FALSE(lines.empty());
        // The reason must be the first line logged, before anything else the load reports.
        EXPECT_NE(lines.front().find(c.logged), std::string::npos) << lines.front();
        // The bound catches a message that quotes the body.
        for (const auto& line : lines) EXPECT_LT(line.size(), 400u) << "a log line carries the file";
    }
}

TEST_F(SettingsTest, FilesJustInsideTheLimitsAreRead) {
    std::string nested = "\"1234123412341234\"";
    // 14 arrays, the placements object and the file's own object make 16, the deepest nesting
    // accepted.
    for (int i = 0; i < 14; ++i) nested = "[" + nested + "]";  // 16 levels with the file and placements
    const std::string body = "{\"configUrl\":\"https://cfg.example.org\",\"placements\":{\"JSId\":" + nested + "}}";
    // Blanks after the object are legal JSON and fill the file to exactly 1,048,576 bytes, so the
    // size limit itself is still allowed.
    write(body + std::string(1024 * 1024 - body.size(), ' '));
    const app::Settings s = app::LoadSettings(dir_.string());
    EXPECT_EQ(s.configUrl, "https://cfg.example.org");
    EXPECT_TRUE(s.placements.is_object());
    EXPECT_EQ(brokenCopies(), 0);
}

}  // namespace
