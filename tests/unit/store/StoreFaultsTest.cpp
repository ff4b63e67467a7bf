// The store when the disk fails it: a full disk, an I/O error or a read-only file is never taken for
// a broken store; the file stays untouched, the run goes on in memory, and writes resume once they can.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "tests/unit/store/FailingFileLayer.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using failing::Fault;
using Trouble = KeyValueStore::Trouble;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class StoreFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "citybus-faults-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        file = dir / "citybus.db";
        engine::Clock::Set(engine::DateTime::FromCivil(2024, 3, 5, 7, 8, 9));
        engine::Log::SetEcho(false);
        engine::Log::TakeRecent();
    }
    void TearDown() override {
        layer.Set(Fault::None);
        std::error_code ec;
        fs::remove_all(dir, ec);
        engine::Clock::ResetToSystem();
        engine::Log::SetEcho(true);
    }
    std::string joinedLog() {
        std::string all;
        for (const auto& line : engine::Log::TakeRecent()) all += line + "\n";
        return all;
    }
    // A store of a player who saved 1234 coins and closed the game normally.
    void savedProgress() {
        auto store = KeyValueStore::Open(file.string());
        ASSERT_TRUE(store->isPersistent());
        store->SetInt("money", 1234);
        store->SetString("CmpName", "快乐公交");
        store->Commit();
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    failing::FailingFileLayer layer;
    fs::path dir;
    fs::path file;
};

struct FaultCase {
    const char* name;
    Fault fault;
    Trouble trouble;
};
const FaultCase kFaults[] = {
    {"full disk", Fault::DiskFull, Trouble::DiskFull},
    {"I/O error", Fault::IoError, Trouble::NotWritable},
    {"read-only file system", Fault::ReadOnly, Trouble::NotWritable},
};

TEST_F(StoreFaultsTest, AStoreThatCannotBeWrittenAtStartIsLeftAloneAndItsProgressSurvives) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        savedProgress();
        const std::string bytes = readFile(file);
        const auto before = namesIn(dir);
        joinedLog();

        layer.Set(c.fault);
        {
            std::string moved = "unset";
            auto store = KeyValueStore::Open(file.string(), &moved);
            EXPECT_GT(layer.Refusals(), 0);
            EXPECT_EQ(moved, "");
            EXPECT_FALSE(store->isPersistent());
            EXPECT_EQ(store->trouble(), c.trouble);
            // The settings are read as the file holds them: the player keeps their progress this run.
            EXPECT_EQ(store->GetInt("money"), 1234);
            EXPECT_EQ(store->GetString("CmpName"), "快乐公交");
            store->SetInt("money", 99);
            store->Commit();
            EXPECT_EQ(store->GetInt("money"), 99);
            const std::string log = joinedLog();
            EXPECT_EQ(log.find("not a valid store"), std::string::npos) << log;
            EXPECT_NE(log.find(file.string()), std::string::npos) << log;
            EXPECT_NE(log.find("memory"), std::string::npos) << log;
            if (c.fault == Fault::DiskFull) {
                EXPECT_NE(log.find("the disk is full"), std::string::npos) << log;
            }
        }
        EXPECT_TRUE(readFile(file) == bytes) << "the store file was changed";
        EXPECT_TRUE(namesIn(dir) == before) << "files were added or moved";

        layer.Set(Fault::None);
        std::string moved = "unset";
        auto store = KeyValueStore::Open(file.string(), &moved);
        EXPECT_EQ(moved, "");
        EXPECT_TRUE(store->isPersistent());
        EXPECT_EQ(store->trouble(), Trouble::None);
        EXPECT_EQ(store->GetInt("money"), 1234);
    }
}

// A folder the player cannot write (chmod), as opposed to the file layer's read-only file system.
TEST_F(StoreFaultsTest, AReadOnlyFolderKeepsTheStoreAndItsProgressIsRead) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which writes into read-only folders; the read-only "
                        "file system case above and hazards.py full-disk cover it";
    savedProgress();
    const std::string bytes = readFile(file);
    const auto before = namesIn(dir);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        std::string moved = "unset";
        auto store = KeyValueStore::Open(file.string(), &moved);
        EXPECT_EQ(moved, "");
        EXPECT_FALSE(store->isPersistent());
        EXPECT_EQ(store->trouble(), Trouble::NotWritable);
        EXPECT_EQ(store->GetInt("money"), 1234);
    }
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(readFile(file) == bytes);
    EXPECT_TRUE(namesIn(dir) == before);
    EXPECT_EQ(KeyValueStore::Open(file.string())->GetInt("money"), 1234);
}

// The log of a game killed on a full disk holds writes that only a writing connection can replay:
// nothing can be read this run, but the file and its log stay, and the next start has them all.
TEST_F(StoreFaultsTest, ALogOfUnfinishedWritesOnAFullDiskIsKeptForLater) {
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = KeyValueStore::Open(file.string());
        store->SetInt("money", 777);
        store->Commit();
        store.release();  // killed: the commit is only in the write-ahead log
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    const std::string wal = readFile(file.string() + "-wal");

    layer.Set(Fault::DiskFull);
    {
        std::string moved = "unset";
        auto store = KeyValueStore::Open(file.string(), &moved);
        EXPECT_EQ(moved, "");
        EXPECT_FALSE(store->isPersistent());
        EXPECT_EQ(store->trouble(), Trouble::DiskFull);
    }
    EXPECT_TRUE(readFile(file.string() + "-wal") == wal);
    layer.Set(Fault::None);
    auto store = KeyValueStore::Open(file.string());
    EXPECT_TRUE(store->isPersistent());
    EXPECT_EQ(store->GetInt("money"), 777);
}

TEST_F(StoreFaultsTest, NoStoreCanBeMadeOnAFullDiskAndNothingHalfMadeIsLeft) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        layer.Set(c.fault);
        {
            auto store = KeyValueStore::Open(file.string());
            EXPECT_FALSE(store->isPersistent());
            EXPECT_EQ(store->trouble(), c.trouble);
            store->SetInt("money", 5000);
            store->Commit();
            EXPECT_EQ(store->GetInt("money"), 5000);
        }
        EXPECT_TRUE(namesIn(dir).empty()) << namesIn(dir).front();
        layer.Set(Fault::None);
        auto store = KeyValueStore::Open(file.string());
        EXPECT_TRUE(store->isPersistent());
        EXPECT_FALSE(store->HasKey("money"));
        EXPECT_EQ(namesIn(dir).front(), "citybus.db");
    }
}

TEST_F(StoreFaultsTest, ACommitThatFailsMidGameKeepsTheChangesLogsOnceAndWritesThemLater) {
    for (const FaultCase& c : {kFaults[0], kFaults[1]}) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        auto store = KeyValueStore::Open(file.string());
        store->SetInt("money", 1);
        store->Commit();
        joinedLog();

        layer.Set(c.fault);
        for (int frame = 0; frame < 30; ++frame) {
            store->SetInt("money", 100 + frame);
            store->SetString("frame" + std::to_string(frame), "x");
            store->Commit();
        }
        EXPECT_GT(layer.Refusals(), 0);
        EXPECT_EQ(store->trouble(), c.trouble);
        EXPECT_EQ(store->GetInt("money"), 129);
        EXPECT_EQ(store->PendingCount(), 31u);
        const std::string failing = joinedLog();
        EXPECT_EQ(count(failing, "cannot write"), 1u) << failing;

        layer.Set(Fault::None);
        store->Commit();
        EXPECT_EQ(store->PendingCount(), 0u);
        EXPECT_EQ(store->trouble(), Trouble::None);
        EXPECT_NE(joinedLog().find("is written again"), std::string::npos);
        store.reset();
        auto reopened = KeyValueStore::Open(file.string());
        EXPECT_EQ(reopened->GetInt("money"), 129);
        EXPECT_EQ(reopened->GetString("frame29"), "x");
    }
}

// Without a lock of their own, two programs that make the store at the same moment share one whole
// store: neither half-made file wins over the other's.
TEST_F(StoreFaultsTest, TwoProgramsCreatingTheStoreAtOnceEndUpWithOneWholeStore) {
    int whole = 0;
    const int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        fflush(nullptr);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                close(ready[1]);
                char go;
                if (read(ready[0], &go, 1) != 1) _exit(3);
                auto store = KeyValueStore::Open(file.string());
                if (!store->isPersistent()) _exit(1);
                // The other program may hold the file for a moment while it writes: try again until it
                // lets go, for as long as a loaded machine could keep it.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                store->SetInt("writer" + std::to_string(k), 1);
                for (store->Commit(); store->PendingCount() > 0; store->Commit()) {
                    if (std::chrono::steady_clock::now() > giveUp) _exit(2);
                    usleep(1000);
                }
                store.reset();
                _exit(0);
            }
        }
        close(ready[0]);
        ASSERT_EQ(write(ready[1], "gg", 2), 2);
        close(ready[1]);
        int ok = 0;
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++ok;
        }
        std::string moved;
        bool bothKept = false;
        {
            auto store = KeyValueStore::Open(file.string(), &moved);
            bothKept = store->GetInt("writer0") == 1 && store->GetInt("writer1") == 1;
        }
        // Two programs that close at the same instant are each not the last, so SQLite may leave its
        // log next to the store for the next one to open; that one, alone, folds it in as it closes.
        // Anything else left is a half-made store.
        const bool leftovers = namesIn(dir) != std::vector<std::string>{"citybus.db"};
        if (ok == 2 && moved.empty() && bothKept && !leftovers)
            ++whole;
        else
            ADD_FAILURE() << "round " << round << ": " << ok << " writers done, moved aside '" << moved
                          << "', both kept " << bothKept << ", " << namesIn(dir).size() << " files";
    }
    EXPECT_EQ(whole, rounds);
}

// The program that made the store, opening it once it is in place, may find another program taking
// its first look at it (here holding the whole file): it waits for the look to end rather than take
// its own new store for one in use.
TEST_F(StoreFaultsTest, AStoreJustPutInPlaceWaitsForAnotherProgramsFirstLook) {
    sqlite3* other = nullptr;
    bool looked = false, refused = false;
    failing::FailingFileLayer::OnOpened() = [&](const char* name, int flags) {
        if (looked || !(flags & SQLITE_OPEN_MAIN_DB) || fs::path(name).filename() != file.filename()) return;
        looked = true;  // (its own opening comes through here too)
        ASSERT_EQ(sqlite3_open_v2(name, &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM kv;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    // Its look ends the moment the store is refused to the program that made it.
    failing::FailingFileLayer::OnLockRefused() = [&] {
        if (!other) return;
        refused = true;
        sqlite3_close_v2(other);
        other = nullptr;
    };
    auto store = KeyValueStore::Open(file.string());
    failing::FailingFileLayer::OnOpened() = nullptr;
    failing::FailingFileLayer::OnLockRefused() = nullptr;
    if (other) sqlite3_close_v2(other);
    EXPECT_TRUE(refused) << "the other program's look was never in the way";
    EXPECT_TRUE(store->isPersistent()) << joinedLog();
    store->SetInt("money", 1);
    store->Commit();
    EXPECT_EQ(store->PendingCount(), 0u);
}

}  // namespace
