// The native bridge with its desktop answers, video results, toast routing and analytics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/data/GameTempDate.h"
#include "game/platform/AdCallback.h"
#include "game/platform/Analytics.h"
#include "game/platform/Kivra_SDK.h"
#include "game/platform/MyHelper.h"
#include "game/platform/ToastRouter.h"
#include "tests/support/GameTest.h"

namespace {

// Matches a whole log line exactly; a line that merely contains the text does not count.
bool logHas(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Adds nothing to the shared fixture; it gives the tests below their suite name.
class PlatformTest : public testsupport::GameTest {};

// ---- video results ------------------------------------------------------------------------------

TEST_F(PlatformTest, VideoResultCodes) {
    struct Case {
        int code;
        bool paid;
        std::vector<std::string> toasts;
        bool logsOnComplete;
    };
    // Code 0 pays and stays quiet. The other codes pay nothing and log an onComplete line, and
    // among them 4 also tells the player that there is no video.
    const Case cases[] = {
        {0, true, {}, false}, {4, false, {"暂无广告"}, true}, {1, false, {}, true},
        {2, false, {}, true}, {-1, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int paid = 0;
        AdCallback callback([&] { ++paid; });
        callback.onComplete(c.code);
        EXPECT_EQ(paid, c.paid ? 1 : 0);
        // Taking the toasts also empties the list. The case for code 1 follows the one for code 4
        // and expects no toast, so a leftover would fail it.
        EXPECT_EQ(ToastRouter::TakeRecent(), c.toasts);
        const auto log = engine::Log::TakeRecent();
        EXPECT_TRUE(logHas(log, "AdCallback result " + std::to_string(c.code)));
        // Compared with the flag rather than just expected, so a paid result that wrote this line
        // would fail as well.
        EXPECT_EQ(logHas(log, "onComplete:" + std::to_string(c.code)), c.logsOnComplete);
    }
}

// The first success uses up the reward action. A second code 0 finds none left and ends in the
// onComplete log line, as the unpaid codes do.
TEST_F(PlatformTest, ASuccessPaysOnceEvenIfReportedTwice) {
    int paid = 0;
    AdCallback callback([&] { ++paid; });
    callback.onComplete(0);
    callback.onComplete(0);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(logHas(engine::Log::TakeRecent(), "onComplete:0"));  // the second one had nothing to run
}

TEST_F(PlatformTest, DesktopNativeSideAnswersAsTheOptionsSay) {
    struct Case {
        AdOutcome ads;
        bool paid;
        size_t toasts;
    };
    // Complete pays without a toast, Unavailable shows one toast, and Fail gives neither payment
    // nor toast.
    for (const Case& c : {Case{AdOutcome::Complete, true, 0}, Case{AdOutcome::Unavailable, false, 1},
                          Case{AdOutcome::Fail, false, 0}}) {
        MyHelper::Configure(c.ads, true);
        bool paid = false;
        // The result is read on the next line, so the desktop side has to answer before
        // showVideoAd returns. The lambda's reference to the local paid relies on that too.
        Kivra_SDK::ins().showVideoAd(Kivra_SDK::JSId, [&] { paid = true; });
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(ToastRouter::TakeRecent().size(), c.toasts);
        EXPECT_TRUE(logHas(engine::Log::TakeRecent(), "showVideoAd " + Kivra_SDK::JSId));
    }
}

TEST_F(PlatformTest, EveryNativeOperationLogsItsName) {
    // The second argument is the answer that checkPermission gives from here on.
    MyHelper::Configure(AdOutcome::Complete, false);
    Kivra_SDK& sdk = Kivra_SDK::ins();
    EXPECT_EQ(sdk.nativeClass(), "com.tulmar.adlibrary.MyHelper");
    EXPECT_FALSE(sdk.checkPermission());
    sdk.openPermission();
    EXPECT_FALSE(sdk.enableJumpLeiSureSubject());
    sdk.jumpLeisureSubject();
    EXPECT_FALSE(MyHelper::exitRequested());
    sdk.exitGame();
    EXPECT_TRUE(MyHelper::exitRequested());
    // The log is taken once, after the calls, and searched for each line. This checks that the
    // lines are there but not the order they came in.
    const auto log = engine::Log::TakeRecent();
    for (const char* line : {"Kivra_SDK init com.tulmar.adlibrary.MyHelper", "checkPermission False", "openPermission",
                             "enableJumpLeiSureSubject False", "jumpLeisureSubject", "exitGame"})
        EXPECT_TRUE(logHas(log, line)) << line;

    // A restart has to undo what the process keeps in static state: the exit request is dropped,
    // the permission answer goes back to true, and the next ins() logs its init line again.
    engine::RunRestartResets();
    EXPECT_FALSE(MyHelper::exitRequested());
    EXPECT_TRUE(MyHelper::checkPermission());
    Kivra_SDK::ins();
    EXPECT_TRUE(logHas(engine::Log::TakeRecent(), "Kivra_SDK init com.tulmar.adlibrary.MyHelper"));
}

// An id is taken only as a JSON text of exactly sixteen digits, under a known key, in an object.
// Anything else makes ConfigurePlacements return false and leaves the ids at their defaults.
TEST_F(PlatformTest, PlacementIdsFromSettingsMustBeSixteenDigits) {
    struct Case {
        const char* json;
        bool allTaken;
        // A null pointer here or in js means that the built-in id is expected to stay.
        const char* othrer;
        const char* js;
    };
    // These are copies, because the first case overwrites the static ids and the later cases still
    // need the built-in values to compare with.
    const std::string defaultOthrer = Kivra_SDK::OthrerId, defaultJs = Kivra_SDK::JSId;
    const Case cases[] = {
        {R"({"OthrerId":"1111222233334444","JSId":"9999888877776666"})", true, "1111222233334444", "9999888877776666"},
        {R"({"OthrerId":"111122223333444"})", false, nullptr, nullptr},    // 15 digits
        {R"({"OthrerId":"11112222333344445"})", false, nullptr, nullptr},  // 17 digits
        {R"({"OthrerId":"1111-22223333444"})", false, nullptr, nullptr},
        {R"({"OthrerId":1111222233334444})", false, nullptr, nullptr},  // a number, not a text
        {R"({"Unknown":"1111222233334444"})", false, nullptr, nullptr},
        {R"(["1111222233334444"])", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Puts the built-in ids back. Without it the ids accepted in the first case would still be
        // there when the second one expects the defaults.
        engine::RunRestartResets();
        EXPECT_EQ(Kivra_SDK::ConfigurePlacements(nlohmann::json::parse(c.json)), c.allTaken);
        EXPECT_EQ(Kivra_SDK::OthrerId, c.othrer ? c.othrer : defaultOthrer);
        EXPECT_EQ(Kivra_SDK::JSId, c.js ? c.js : defaultJs);
    }
    // The last case was refused after a reset, so the ids checked here are the built-in ones,
    // which must pass the same rule as configured ones.
    for (const std::string* id : {&Kivra_SDK::OthrerId, &Kivra_SDK::SCId, &Kivra_SDK::DJId, &Kivra_SDK::MRJLId,
                                  &Kivra_SDK::QDId, &Kivra_SDK::CJId, &Kivra_SDK::JRYXId, &Kivra_SDK::JSId})
        EXPECT_TRUE(Kivra_SDK::IsPlacementId(*id)) << *id;
}

// ---- toasts -------------------------------------------------------------------------------------

struct Controller : engine::Component {
    std::vector<std::string> shown;
    // The sink keeps a pointer to this controller, so it must not be called once the controller is
    // gone. The router is given the owner next to the sink to be able to tell.
    ToastRouter::Sink sink() {
        return [this](const std::string& t) { shown.push_back(t); };
    }
};

TEST_F(PlatformTest, ToastGoesToTheControllerThatToastViewMNames) {
    Controller menu, level;
    // Both sinks are registered at the same time, so the flag alone decides where a toast goes:
    // true picks the menu, false the level.
    ToastRouter::SetMenuSink(&menu, menu.sink());
    ToastRouter::SetLevelSink(&level, level.sink());

    GameTempDate.ToastViewM = true;
    GameTempDate.ShowToast("金币+10000");
    GameTempDate.ToastViewM = false;
    GameTempDate.ShowToast("油量不足");
    EXPECT_EQ(menu.shown, std::vector<std::string>{"金币+10000"});
    EXPECT_EQ(level.shown, std::vector<std::string>{"油量不足"});
    // The router's own record holds both toasts in the order shown, whichever controller received
    // them.
    EXPECT_EQ(ToastRouter::TakeRecent(), (std::vector<std::string>{"金币+10000", "油量不足"}));
}

// A sink can go in three ways: its owner clears it, its owner is destroyed, or a restart resets
// the router. In none of them may a toast be lost from the record.
TEST_F(PlatformTest, ToastWithoutALiveSinkIsStillRecorded) {
    Controller menu, other;
    ToastRouter::SetMenuSink(&menu, menu.sink());
    ToastRouter::ClearMenuSink(&other);  // not the owner: stays
    EXPECT_TRUE(ToastRouter::HasMenuSink());

    menu.markDestroyed();  // the menu scene went away without clearing
    GameTempDate.ToastViewM = true;
    GameTempDate.ShowToast("已领取");
    EXPECT_TRUE(menu.shown.empty());
    // HasMenuSink looks at whether the owner is alive, not just at whether a sink was once set.
    EXPECT_FALSE(ToastRouter::HasMenuSink());

    GameTempDate.ToastViewM = false;  // no level controller registered at all
    GameTempDate.ShowToast("兑换码错误");
    EXPECT_EQ(ToastRouter::TakeRecent(), (std::vector<std::string>{"已领取", "兑换码错误"}));

    Controller level;
    ToastRouter::SetLevelSink(&level, level.sink());
    // The level controller is still alive here, so it is the reset itself that removes its sink.
    engine::RunRestartResets();
    EXPECT_FALSE(ToastRouter::HasLevelSink());
}

// ---- analytics ----------------------------------------------------------------------------------

TEST_F(PlatformTest, TrackEventOnceStoresItsMarkAndSendsOnce) {
    // TrackEventOnce is called twice and TrackEvent twice, yet three events are expected: the
    // second once-call finds the stored mark and sends nothing.
    GameTempDate.TrackEventOnce("sj_startone_lv3");
    GameTempDate.TrackEventOnce("sj_startone_lv3");
    GameTempDate.TrackEvent("sj_start_lv3");
    GameTempDate.TrackEvent("sj_start_lv3");
    EXPECT_EQ(Analytics::TakeRecent(), (std::vector<std::string>{"sj_startone_lv3", "sj_start_lv3", "sj_start_lv3"}));
    // The mark's key is the event name with "Bool" added, and its value is the text "True".
    EXPECT_EQ(store->GetString("sj_startone_lv3Bool"), "True");

    // A mark written by an older version in another letter case still counts.
    store->SetString("sj_click_gzBool", "true");
    GameTempDate.TrackEventOnce("sj_click_gz");
    EXPECT_TRUE(Analytics::TakeRecent().empty());

    // Reinstalled: the store is empty again, so the event goes out again.
    store->DeleteAll();
    GameTempDate.TrackEventOnce("sj_startone_lv3");
    EXPECT_EQ(Analytics::TakeRecent(), std::vector<std::string>{"sj_startone_lv3"});
}

TEST_F(PlatformTest, EventsAreAppendedAsJsonLines) {
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("citybus-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "analytics.jsonl").string();
    // Events are appended, so a file left behind by an earlier run would break the count of two
    // lines.
    std::filesystem::remove(file);
    // A fixed clock makes the time field of the written lines predictable.
    engine::Clock::Set(*engine::DateTime::Parse("2024-06-01 08:30:00"));
    Analytics::SetFile(file);
    GameTempDate.TrackEvent("sj_click_jdms");
    GameTempDate.TrackEvent("sj_buy_car3");

    // The file is read while Analytics still has it set, so each event must have reached it by the
    // time TrackEvent returns.
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // With exceptions turned off, a bad line becomes a discarded value, and the checks below fail
    // instead of the parse throwing.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "sj_click_jdms");
    EXPECT_EQ(lines[0]["time"], "2024-06-01 08:30:00");
    EXPECT_EQ(lines[1]["event"], "sj_buy_car3");

    // An unwritable file loses the event for the file only; it is still recorded and logged once.
    Analytics::SetFile((dir / "no-such-folder" / "analytics.jsonl").string());
    GameTempDate.TrackEvent("sj_EndGame");
    GameTempDate.TrackEvent("sj_EndGame");
    const auto log = engine::Log::TakeRecent();
    // Two events fail to be written but one message is expected, so a lasting fault does not fill
    // the log.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("cannot be written") != std::string::npos; }),
              1);
    // The two events that reached the file and the two that did not are all in the record.
    EXPECT_EQ(Analytics::TakeRecent().size(), 4u);
    std::filesystem::remove_all(dir);
    // The clock is shared by the whole process, and a later test would otherwise still see the
    // fixed time.
    engine::Clock::ResetToSystem();
}

}  // namespace

namespace {

// Opened in binary so the bytes come back as written. A newline at the very end adds no empty line
// to the result, whereas a fragment without one counts as a line.
std::vector<std::string> linesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A fragment left at the end of the file must not swallow the next event. It is closed with a
// newline first, so the new event starts on a line of its own and can be parsed.
TEST_F(PlatformTest, ATornLastLineIsEndedBeforeTheNextEvent) {
    const auto dir = std::filesystem::temp_directory_path() / ("citybus-torn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "analytics.jsonl").string();
    struct Case {
        const char* name;
        std::string before;
        size_t wholeLinesBefore;  // lines before the new one that are whole JSON
    } cases[] = {
        {"a crash cut the last line",
         "{\"event\":\"sj_click_gz\",\"time\":\"2024-06-01 08:00:00\"}\n{\"event\":\"sj_cl", 1},
        {"a line cut inside a Chinese text", std::string("{\"event\":\"\xe5\x8c", 8), 0},
        {"whole lines only", "{\"event\":\"sj_click_gz\"}\n", 1},
        {"an empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Truncating starts each case from its own content, and the inner block closes the
            // stream so that the content is on disk before Analytics appends.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.before;
        }
        Analytics::SetFile(file);
        GameTempDate.TrackEvent("sj_buy_car3");
        // The second event shows that the extra newline is added once at most: after a whole line,
        // nothing is put in between.
        GameTempDate.TrackEvent("sj_EndGame");
        const auto lines = linesOf(file);
        const size_t tornLines = c.before.empty() || c.before.back() == '\n' ? 0 : 1;
        // In the first case that is 1 whole line, 1 torn line and 2 new events, 4 lines in all.
        // With whole lines only it is 1 + 0 + 2 = 3.
        ASSERT_EQ(lines.size(), c.wholeLinesBefore + tornLines + 2);
        for (size_t i = 0; i < c.wholeLinesBefore; ++i)
            EXPECT_FALSE(nlohmann::json::parse(lines[i], nullptr, false).is_discarded());
        EXPECT_EQ(nlohmann::json::parse(lines[lines.size() - 2], nullptr, false).value("event", ""), "sj_buy_car3");
        EXPECT_EQ(nlohmann::json::parse(lines.back(), nullptr, false).value("event", ""), "sj_EndGame");
    }
    std::filesystem::remove_all(dir);
}

// /dev/full answers every write as a full disk does.
TEST_F(PlatformTest, AFullDiskLosesTheEventsWholeAndIsLoggedOnce) {
    // The device is a Linux feature, so the test is skipped where it is missing or not writable.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
    Analytics::SetFile("/dev/full");
    // Empties the log so that the count below covers these five events alone.
    engine::Log::TakeRecent();
    for (int i = 0; i < 5; ++i) GameTempDate.TrackEvent("sj_EndGame");
    const auto log = engine::Log::TakeRecent();
    // The message has to carry the system's reason for the failure, so the search includes the
    // text for a full disk.
    const auto failures = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("cannot be written (No space left on device)") != std::string::npos;
    });
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Analytics::TakeRecent().size(), 5u);
}

}  // namespace
