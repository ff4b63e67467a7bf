// Bad files in the data folder: the game still starts and plays, says in its log what it found,
// and keeps the bad file aside untouched instead of reading or overwriting it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "tests/unit/hardening/HardeningSupport.h"

namespace {

using namespace hardening;

// The store's moved-aside name carries the game clock's time of the start.
constexpr const char* kMovedStore = "citybus.db.broken-20240601-090000";

// A fixed linear congruential sequence: the seed is constant and uint32_t wraps by definition, so
// each run gets the same bytes, and a shorter result is a prefix of a longer one. The top byte is
// taken because the low bits of such a generator repeat after short periods.
std::string garbage(size_t n) {
    std::string out(n, '\0');
    uint32_t x = 2024;
    for (char& c : out) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return out;
}

// Yields a well-formed database that merely holds someone else's table. It is closed before it is
// read, so the bytes are complete, and removed so that only the returned copy remains.
std::string sqliteFileOfAnotherProgram(const fs::path& at) {
    sqlite3* db = nullptr;
    sqlite3_open(at.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('王', 10);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readFile(at);
    fs::remove(at);
    return bytes;
}

class BadFilesTest : public GameTest {
protected:
    // A real saved game: consent given, the main menu reached, the company founded.
    std::string savedGame() {
        // boot() goes by options_.dataDir while the checks go by data_, so both are pointed at the
        // side folder and both are put back before returning. The helper uses EXPECT because
        // gtest's ASSERT macros need a function returning void.
        const fs::path keep = data_;
        data_ = root_ / "saved-game";
        options_.dataDir = data_.string();
        boot();
        EXPECT_TRUE(reachMainMenu());
        EXPECT_TRUE(createCompany());
        // The program has to quit before the file is read, so that the bytes are those of a closed
        // store.
        quit();
        std::string bytes = readFile(data_ / "citybus.db");
        data_ = keep;
        options_.dataDir = data_.string();
        return bytes;
    }
    // Emptying log_ keeps a message from an earlier case from satisfying this one's log checks.
    void freshFolder(const std::string& name) {
        data_ = root_ / name;
        options_.dataDir = data_.string();
        fs::create_directories(data_);
        log_.clear();
    }
};

TEST_F(BadFilesTest, AnUnreadableStoreIsKeptAsideAndTheGameStartsOnAFreshOne) {
    const std::string saved = savedGame();
    // The overwritten-page case below splices around bytes 4096 to 8191, and substr(8192) throws
    // if the file is shorter than that. The cut at 60 bytes falls inside SQLite's 100-byte header.
    ASSERT_GT(saved.size(), 8192u);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", garbage(16384)},
        {"a text file", "money=99999\ndiamond=99999\n"},
        {"a saved game cut short", saved.substr(0, saved.size() / 2)},
        {"a saved game cut inside its header", saved.substr(0, 60)},
        {"a saved game with a page overwritten", saved.substr(0, 4096) + garbage(4096) + saved.substr(8192)},
        {"the SQLite file of another program", sqliteFileOfAnotherProgram(root_ / "other.db")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolder("case" + std::to_string(n++));
        writeFile(data_ / "citybus.db", c.bytes);

        boot();
        // The name can be spelled out in full because the fixture fixes the clock at 2024-06-01
        // 09:00:00, which gives the suffix 20240601-090000.
        const fs::path moved = data_ / kMovedStore;
        ASSERT_TRUE(fs::exists(moved)) << joinedLog();
        // Compared inside EXPECT_TRUE, so a mismatch prints the message and not kilobytes of
        // binary.
        EXPECT_TRUE(readFile(moved) == c.bytes) << "the moved file is not the player's file, byte for byte";
        // The prefix would also match a moved "-wal" companion, so a count of one means that
        // nothing but the store itself was put aside.
        EXPECT_EQ(filesStartingWith(data_, "citybus.db.broken-").size(), 1u);
        EXPECT_TRUE(logged("was unreadable and was moved to " + moved.string())) << joinedLog();
        EXPECT_TRUE(logged("not a valid store (")) << joinedLog();

        // A new player's game, saved as it goes.
        EXPECT_EQ(run("store money")["value"], 5000);
        EXPECT_TRUE(reachMainMenu());
        quit();
        std::string again;
        // Opened only after quit(), so the values come from the file and not from the running
        // game. An empty error text shows that the replacement store opens without complaint.
        const auto store = engine::KeyValueStore::Open((data_ / "citybus.db").string(), &again);
        EXPECT_EQ(again, "");
        EXPECT_EQ(store->GetString("ARGEEYSZCBool"), "True");
        EXPECT_EQ(store->GetInt("money"), 5000);
    }
}

TEST_F(BadFilesTest, ABrokenSettingsFileIsKeptAsideAndTheDefaultsUsed) {
    // The text holds NUL bytes, so its length comes from sizeof less the terminator: two bytes of
    // byte order mark and eight characters of two bytes each make 18. The digit 1 is written \x31
    // because \0 followed by 1 would be read as a single octal escape.
    static constexpr char kUtf16Json[] =
        "\xff\xfe{\0\"\0c\0\"\0:\0 \0\x31\0}\0";  // {"c": 1} as a phone editor saves it
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"JSON cut off", "{\"configUrl\": \"https://config.exam"},
        {"a list, not an object", "[\"configUrl\", \"https://x.example\"]"},
        {"binary", garbage(600)},
        {"an empty file", ""},
        {"text in UTF-16", std::string(kUtf16Json, sizeof kUtf16Json - 1)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolder("case" + std::to_string(n++));
        writeFile(data_ / "settings.json", c.bytes);

        boot();
        // Searched by prefix, so the test does not depend on the rest of the name.
        const auto moved = filesStartingWith(data_, "settings.json.broken-");
        // Has to be an ASSERT, since moved[0] is used in the checks that follow.
        ASSERT_EQ(moved.size(), 1u) << joinedLog();
        EXPECT_TRUE(readFile(moved[0]) == c.bytes) << "the moved file is not the player's file, byte for byte";
        // Nothing may take the old name either, not even a file of defaults.
        EXPECT_FALSE(fs::exists(data_ / "settings.json"));
        EXPECT_TRUE(logged("is not a JSON object; using the defaults")) << joinedLog();
        EXPECT_TRUE(logged("the broken file was moved to " + moved[0].string())) << joinedLog();
        EXPECT_TRUE(reachMainMenu());

        // The next start finds nothing to complain about and leaves the kept copy alone.
        log_.clear();
        // boot() first quits the program still running, so the log checked next holds that
        // shutdown as well as the new start.
        boot();
        EXPECT_FALSE(logged("settings:")) << joinedLog();
        EXPECT_EQ(filesStartingWith(data_, "settings.json.broken-").size(), 1u);
    }
}

TEST_F(BadFilesTest, EverythingInTheFolderBrokenAtOnce) {
    freshFolder("all-broken");
    writeFile(data_ / "citybus.db", garbage(5000));
    // SQLite finds a write-ahead log by the name of its database, so one left behind would sit
    // beside the fresh store. It is expected to move too, under the store's new name plus "-wal".
    writeFile(data_ / "citybus.db-wal", garbage(3000));
    writeFile(data_ / "settings.json", "{{{");
    // The log and the analytics file cannot be opened for appending.
    fs::create_directories(data_ / "citybus.log");
    // A folder in the place of a file cannot be opened for appending even by root, so unlike a
    // permission bit this works for whoever runs the test.
    fs::create_directories(data_ / "analytics.jsonl");

    boot();
    EXPECT_TRUE(fs::exists(data_ / kMovedStore));
    EXPECT_TRUE(fs::exists(data_ / (std::string(kMovedStore) + "-wal")));
    EXPECT_EQ(filesStartingWith(data_, "settings.json.broken-").size(), 1u);
    // The check still works without a log file because logged() reads the lines kept in memory by
    // engine::Log.
    EXPECT_TRUE(logged("cannot be opened; logging to stderr only")) << joinedLog();
    EXPECT_TRUE(reachMainMenu());
    EXPECT_TRUE(createCompany());
    quit();
    EXPECT_TRUE(fs::is_directory(data_ / "citybus.log"));
    EXPECT_TRUE(fs::is_directory(data_ / "analytics.jsonl"));
    // Read from disk after quitting: the company founded in this session reached the fresh store.
    EXPECT_EQ(engine::KeyValueStore::Open((data_ / "citybus.db").string())->GetString("hasCreateCmp3Bool"), "True");
}

TEST_F(BadFilesTest, AnUnusableDataFolderStillPlaysFromMemory) {
    struct Case {
        const char* name;
        bool needsPermissions;  // root may write anywhere, so these only stop other users
        void (*prepare)(const fs::path& data);
        const char* said;
    } cases[] = {
        {"the data folder is a file", false, [](const fs::path& d) { writeFile(d, "not a folder"); },
         "cannot be created"},
        {"the store is a folder", false, [](const fs::path& d) { fs::create_directories(d / "citybus.db" / "x"); },
         "keeps it in memory only"},
        {"the data folder is read-only", true,
         [](const fs::path& d) {
             // Read and execute let the folder be listed and entered, but nothing can be created
             // in it. TearDown gives the owner full rights again before it deletes the tree.
             fs::create_directories(d);
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "keeps it in memory only"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && ::geteuid() == 0) continue;
        // freshFolder() is not used here because it would create the folder, and the first case
        // needs a plain file at that very path.
        data_ = root_ / ("case" + std::to_string(n++));
        options_.dataDir = data_.string();
        log_.clear();
        c.prepare(data_);
        // Taken after prepare() and before the start, so the later comparison shows whether the
        // game swapped the file for a folder or the reverse.
        const auto before = fs::status(data_).type();

        boot();
        EXPECT_TRUE(logged(c.said)) << joinedLog();
        EXPECT_TRUE(reachMainMenu());
        EXPECT_TRUE(createCompany());
        EXPECT_EQ(run("store hasCreateCmp3Bool")["value"], "True");  // kept for this run
        quit();
        EXPECT_EQ(fs::status(data_).type(), before);
        if (fs::is_regular_file(data_)) {
            EXPECT_EQ(readFile(data_), "not a folder");
        }
        // True only for the case that put a folder in the store's place; its child x shows that
        // the contents were left alone too.
        if (fs::is_directory(data_ / "citybus.db")) {
            EXPECT_TRUE(fs::is_directory(data_ / "citybus.db" / "x"));
        }
        // Looks in the parent folder, where a data folder renamed aside, such as case0.broken,
        // would turn up.
        EXPECT_TRUE(filesStartingWith(data_.parent_path(), data_.filename().string() + ".broken").empty());
    }
}

}  // namespace
