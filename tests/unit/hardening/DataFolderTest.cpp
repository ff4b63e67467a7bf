// The data folder under stress, the whole game running: a disk that fills or fails (a SQLite file
// layer that fails on demand), and a second copy of the game on the same folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DataFolderLock.h"
#include "engine/store/KeyValueStore.h"
#include "tests/unit/hardening/HardeningSupport.h"
#include "tests/unit/store/FailingFileLayer.h"

namespace {

using namespace hardening;
using failing::Fault;

// The tests compare whole toast strings, so these must match the game's wording exactly.
constexpr const char* kDiskFullToast = "存储空间不足，进度无法保存";
// Expected for a failing drive and for a read-only file system alike; only a full disk has a text
// of its own.
constexpr const char* kNotWritableToast = "无法写入存储，进度无法保存";

class DataFolderTest : public GameTest {
protected:
    // The company founded and bus 2 bought for 120 of 150 diamonds, saved.
    void savedProgress() {
        boot();
        ASSERT_TRUE(reachMainMenu());
        ASSERT_TRUE(createCompany());
        ASSERT_TRUE(buyBus2());
        ASSERT_TRUE(ok("frames 2"));
        quit();
    }
    ::testing::AssertionResult buyBus2() {
        // The price of 120 leaves 30 of the 150 diamonds, the figure the tests look for later. The
        // first command that fails ends the sequence and is returned with its reply.
        for (const char* line : {"set diamond 150", "click carChoose", "click carc_2", "click unlockCarBtn"}) {
            auto r = ok(line);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    // Opens the file afresh, so it shows what is on disk and not what a running game holds in
    // memory. The default of -1 tells a missing key from a stored 0.
    int storedInt(const std::string& key) {
        return engine::KeyValueStore::Open((data_ / "citybus.db").string())->GetInt(key, -1);
    }
    // Sorted because directory iteration has no set order, and the tests compare two listings with
    // ==.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    size_t countInLog(const std::string& text) {
        const std::string all = joinedLog();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

    // TearDown quits the program before the fixture's members are destroyed, so the layer outlives
    // the game that runs on it.
    failing::FailingFileLayer layer;
};

TEST_F(DataFolderTest, AStartOnAFailingDiskKeepsTheSavedGameAndTellsThePlayer) {
    struct Case {
        const char* name;
        Fault fault;
        const char* toast;
    } cases[] = {
        {"full disk", Fault::DiskFull, kDiskFullToast},
        {"failing drive", Fault::IoError, kNotWritableToast},
        {"read-only file system", Fault::ReadOnly, kNotWritableToast},
    };
    savedProgress();
    const std::string bytes = readFile(data_ / "citybus.db");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = names();
        log_.clear();
        // Set before boot(), so the start itself already meets the fault.
        layer.Set(c.fault);
        boot();
        // The saved game is read: consent and company are there, the diamonds are those left.
        EXPECT_TRUE(ok("until scene Scenes/MainUIScene 10"));
        EXPECT_TRUE(ok("wait 1"));
        // Proves that the fault was really met; without it the case could pass with no write
        // attempted.
        EXPECT_GT(layer.Refusals(), 0);
        EXPECT_EQ(run("get diamond")["value"], 30);
        EXPECT_EQ(run("active CreateCmpPlane")["value"], false);
        const auto shown = toasts();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), c.toast), 1) << c.toast;
        // A change that must stay in memory: the file is expected to hold 30 afterwards, not 999.
        EXPECT_TRUE(ok("set diamond 999"));
        EXPECT_TRUE(ok("click carChoose"));
        EXPECT_TRUE(ok("frames 5"));
        // Quits while the fault still holds, so a last write on the way out is refused as well.
        // Lifting the fault first could let the 999 reach the file.
        quit();
        layer.Set(Fault::None);
        // A disk error must not be taken for a damaged store, which would get the good save moved
        // aside.
        EXPECT_FALSE(logged("not a valid store")) << joinedLog();
        EXPECT_EQ(names(), before);
        // Compared before storedInt() opens the store again, so the bytes are as the game left
        // them.
        EXPECT_TRUE(readFile(data_ / "citybus.db") == bytes) << "the saved game was changed";
        EXPECT_EQ(storedInt("diamond"), 30);
        EXPECT_EQ(storedInt("carUnlockNumIntArray2"), 1);
    }
}

TEST_F(DataFolderTest, ADiskThatFillsWhilePlayingLosesNothingOnceThereIsRoomAgain) {
    boot();
    ASSERT_TRUE(reachMainMenu());
    ASSERT_TRUE(createCompany());
    ASSERT_TRUE(ok("frames 2"));
    // Called only to take the toasts shown so far, so that the count below covers just those after
    // the disk fills.
    toasts();
    log_.clear();

    layer.Set(Fault::DiskFull);
    ASSERT_TRUE(buyBus2());
    ASSERT_TRUE(ok("wait 2"));
    EXPECT_GT(layer.Refusals(), 0);
    EXPECT_EQ(run("get diamond")["value"], 30);
    EXPECT_EQ(stored("diamond").i, 30);  // the running game reads what it could not write yet
    const auto shown = toasts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kDiskFullToast), 1);
    // One line for the whole outage, however many writes are refused during the two seconds.
    EXPECT_EQ(countInLog("store: cannot write"), 1u) << joinedLog();

    layer.Set(Fault::None);
    ASSERT_TRUE(ok("frames 1"));
    EXPECT_TRUE(logged("is written again"));
    // Checked before quit(), so it is the retry during play that emptied the queue and not a final
    // write at shutdown.
    EXPECT_EQ(program_->store()->PendingCount(), 0u);
    quit();
    EXPECT_EQ(storedInt("diamond"), 30);
    EXPECT_EQ(storedInt("carUnlockNumIntArray2"), 1);
}

TEST_F(DataFolderTest, ASecondCopyOnTheFolderTouchesNothingAlsoAcrossRestarts) {
    boot();
    ASSERT_TRUE(reachMainMenu());
    // The empty entry checks the first start as it stands; the other two are console commands that
    // bring the first copy up again before the second tries.
    for (const char* between : {"", "restart", "crash"}) {
        SCOPED_TRACE(between);
        if (*between) {
            ASSERT_TRUE(ok(between));
        }
        ASSERT_TRUE(ok("frames 2"));
        const auto before = names();
        const std::string logBytes = readFile(data_ / "citybus.log");
        const std::string storeBytes = readFile(data_ / "citybus.db");

        // Both copies live in one process here, so the lock has to refuse a second holder even
        // within the same process.
        app::Program second(options_);
        std::string error;
        EXPECT_FALSE(second.Boot(error));
        // Tells this refusal apart from any other reason for Boot() to fail.
        EXPECT_TRUE(second.alreadyRunning());
        EXPECT_NE(error.find("already running on the data folder " + data_.string()), std::string::npos) << error;
        EXPECT_EQ(names(), before);
        // The first copy is given no command between the snapshot and this check, so new bytes
        // would point to the second.
        EXPECT_TRUE(readFile(data_ / "citybus.log") == logBytes) << "the second copy wrote to the log";
        EXPECT_TRUE(readFile(data_ / "citybus.db") == storeBytes);
    }
    quit();
    // Once the first copy has quit, the folder is free again.
    app::DataFolderLock lock;
    std::string why;
    EXPECT_EQ(lock.Acquire(data_.string(), why), app::DataFolderLock::Result::Held) << why;
}

}  // namespace
