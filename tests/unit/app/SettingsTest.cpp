// settings.json: read when present, a broken one moved aside with the defaults used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/Settings.h"
#include "engine/Log.h"
#include "game/platform/RemoteConfig.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        dir_ = fs::temp_directory_path() / ("citybus-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        engine::Log::SetEcho(true);
    }
    void write(const std::string& body) { std::ofstream(dir_ / "settings.json") << body; }
    int brokenCopies() const {
        int n = 0;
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
    write(R"({"configUrl":"https://cfg.example.org","fontPath":"/opt/fonts/a.ttf","placements":{"JSId":"1234123412341234"}})");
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
    EXPECT_EQ(engine::Log::TakeRecent().size(), 3u);  // each problem said once
}

TEST_F(SettingsTest, BrokenFilesAreMovedAsideAndTheDefaultsUsed) {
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

}  // namespace
