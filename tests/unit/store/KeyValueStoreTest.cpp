// The saved-settings store: values, commits, crashes and recovery from broken or unusable files.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"

namespace storetest {

namespace fs = std::filesystem;

// Runs the settings store against real files in a temporary folder and checks the outcome from
// outside it as well, through a second SQLite connection, raw file bytes and log lines. Many tests
// write through one store, close it by ending its scope and reopen the same path, so only what
// reached the disk can pass the later checks. Broken, locked or unreachable files are laid down
// before opening, and the test then looks at what was moved, what was logged and whether the store
// is persistent. Counting commit frames in the write-ahead log shows how many transactions a
// commit made.
inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Transactions committed into a write-ahead log since it was last reset: one commit frame each.
inline int committedTransactions(const fs::path& wal) {
    const std::string b = readFile(wal);
    // The log begins with a 32-byte header. A missing file reads as an empty string, so it counts
    // as no commits here, and the header reads below stay in bounds.
    if (b.size() < 32) return 0;
    // Numbers in the log's headers are big-endian. Going through uint8_t keeps a byte of 0x80 or
    // more from being sign-extended over the higher bits.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
               (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
    };
    const uint32_t pageSize = be32(8);
    const uint32_t salt1 = be32(16), salt2 = be32(20);
    int commits = 0;
    // A frame is a 24-byte header followed by one page, so with 4096-byte pages the frames start
    // at 32, 4152, 8272 and so on. The bound leaves out a last frame that was cut short.
    for (size_t at = 32; at + 24 + pageSize <= b.size(); at += 24 + pageSize) {
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;  // left over from before a reset
        // This header word is nonzero just on the frame that ends a transaction, where it gives
        // the database size in pages. A commit that spans many pages therefore counts once.
        if (be32(at + 4) != 0) ++commits;
    }
    return commits;
}

// A second, independent connection to the store file, as another program would open it.
class RawDb {
public:
    // SQLite normally hands back a handle even when opening fails, so the error text can be read
    // from it and the destructor still has to close it. The default flags lack SQLITE_OPEN_CREATE,
    // so a missing file fails the test instead of becoming a new, empty database.
    explicit RawDb(const fs::path& p, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(p.c_str(), &db_, flags, nullptr) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    bool exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Gives the first column of the first row, or -1 when the statement does not prepare or
    // returns no row, so a failed query cannot pass for a count of 0. The separate withBind flag
    // lets an empty string be bound too.
    int64_t scalar(const std::string& sql, const std::string& bind = {}, bool withBind = false) {
        sqlite3_stmt* st = nullptr;
        int64_t out = -1;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            if (withBind) sqlite3_bind_text(st, 1, bind.data(), static_cast<int>(bind.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        // Reached on the failure path as well, where st is null and SQLite treats the call as a
        // no-op. A statement left open would hold on to its read lock and keep the connection
        // alive past sqlite3_close_v2.
        sqlite3_finalize(st);
        return out;
    }
    sqlite3* get() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Each test gets its own folder and a fixed clock, so moved-aside names are known in advance.
class StoreDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
        // folder's name is known only after the call.
        std::string templ = (fs::temp_directory_path() / "citybus-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        file = dir / "citybus.db";
        engine::Clock::Set(engine::DateTime::FromCivil(2024, 3, 5, 7, 8, 9));
        engine::Log::SetEcho(false);
        engine::Log::TakeRecent();
    }
    void TearDown() override {
        std::error_code ec;
        // Files cannot be removed from a folder without write permission, so the owner's rights
        // come back first. Passing an error code keeps a failed cleanup from throwing out of
        // TearDown.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        engine::Clock::ResetToSystem();
        engine::Log::SetEcho(true);
    }
    std::string joinedLog() {
        std::string all;
        for (const auto& line : engine::Log::TakeRecent()) all += line + "\n";
        return all;
    }
    // With the clock set in SetUp, citybus.db becomes citybus.db.broken-20240305-070809. Later
    // moves within the same second add "-2", "-3" and so on, and a log's "-wal" comes after that
    // number, as in "-2-wal".
    std::string brokenName(const std::string& suffix = "") const {
        return file.string() + ".broken-20240305-070809" + suffix;
    }

    fs::path dir;
    fs::path file;
};

}  // namespace storetest

namespace {

using engine::KeyValueStore;
using storetest::committedTransactions;
using storetest::RawDb;
using storetest::readFile;
using storetest::writeFile;
using Type = KeyValueStore::Type;
namespace fs = std::filesystem;

using StoreTest = storetest::StoreDirTest;

// The three builders fill in the type and the one field that belongs to it. sameValue compares
// just that field, so what the others hold does not matter.
KeyValueStore::Value intValue(int32_t i) {
    KeyValueStore::Value v;
    v.type = Type::Int;
    v.i = i;
    return v;
}
KeyValueStore::Value floatValue(float f) {
    KeyValueStore::Value v;
    v.type = Type::Float;
    v.f = f;
    return v;
}
KeyValueStore::Value stringValue(std::string s) {
    KeyValueStore::Value v;
    v.type = Type::String;
    v.s = std::move(s);
    return v;
}

// Sends a Value through the typed setter for its type, so that tables of cases can mix types. None
// turns into a delete, in line with Get, which reports None for a missing key.
void put(KeyValueStore& store, const std::string& key, const KeyValueStore::Value& v) {
    switch (v.type) {
        case Type::Int:
            store.SetInt(key, v.i);
            break;
        case Type::Float:
            store.SetFloat(key, v.f);
            break;
        case Type::String:
            store.SetString(key, v.s);
            break;
        case Type::None:
            store.DeleteKey(key);
            break;
    }
}

// Same type and the same value; floats bit for bit, any NaN matching any NaN.
::testing::AssertionResult sameValue(const KeyValueStore::Value& want, const KeyValueStore::Value& got) {
    // The type is compared first, so an int 1 that came back as a float 1.0 is a failure even
    // though the numbers are equal.
    if (want.type != got.type)
        return ::testing::AssertionFailure() << "type " << int(got.type) << ", wanted " << int(want.type);
    bool same = true;
    if (want.type == Type::Int) same = want.i == got.i;
    if (want.type == Type::Float) {
        // Comparing bytes tells 0.0 from -0.0, which == takes as equal. NaN needs its own test
        // because it is not equal to itself, and a REAL column in SQLite turns it into NULL, so
        // its exact bits could not be kept there.
        same = (std::isnan(want.f) && std::isnan(got.f)) || std::memcmp(&want.f, &got.f, sizeof(float)) == 0;
    }
    if (want.type == Type::String) same = want.s == got.s;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "value differs (int " << got.i << ", float " << got.f << ", text of "
                                         << got.s.size() << " bytes)";
}

struct Entry {
    std::string key;
    KeyValueStore::Value value;
};

// Holds the values a careless round trip would damage: the ends of both number ranges, the
// smallest denormal, and text of 200000 bytes. "a\0b" is given its length of 3 because the plain
// constructor would stop at the zero byte and keep just "a". The 18 keys must stay distinct, since
// the test compares the row count with the number of entries.
std::vector<Entry> everyKindOfValue() {
    return {
        {"zero", intValue(0)},
        {"coins", intValue(123456)},
        {"min int", intValue(std::numeric_limits<int32_t>::min())},
        {"max int", intValue(std::numeric_limits<int32_t>::max())},
        {"negative", intValue(-1)},
        {"volume", floatValue(0.75f)},
        {"tiny float", floatValue(std::numeric_limits<float>::denorm_min())},
        {"max float", floatValue(std::numeric_limits<float>::max())},
        {"lowest float", floatValue(std::numeric_limits<float>::lowest())},
        {"third", floatValue(1.0f / 3.0f)},
        {"infinity", floatValue(std::numeric_limits<float>::infinity())},
        {"nan", floatValue(std::numeric_limits<float>::quiet_NaN())},
        {"empty text", stringValue("")},
        {"company", stringValue("北京公交集团，第一车队。")},
        {"inner zero byte", stringValue(std::string("a\0b", 3))},
        {"long text", stringValue(std::string(200000, 'x'))},
        {"", stringValue("the empty key is a key too")},
        {"中文键", intValue(7)},
    };
}

// The same values are read three times: while the changes are still pending, after Commit, and
// through a second store that has nothing but the file to go by. The messages tell which of the
// three stages lost a value.
TEST_F(StoreTest, EveryValueReadsBackBeforeAndAfterReopen) {
    const auto entries = everyKindOfValue();
    {
        auto store = KeyValueStore::Open(file.string());
        ASSERT_TRUE(store->isPersistent());
        for (const auto& e : entries) put(*store, e.key, e.value);
        for (const auto& e : entries) EXPECT_TRUE(sameValue(e.value, store->Get(e.key))) << "before commit: " << e.key;
        store->Commit();
        for (const auto& e : entries) EXPECT_TRUE(sameValue(e.value, store->Get(e.key))) << "after commit: " << e.key;
    }
    auto reopened = KeyValueStore::Open(file.string());
    for (const auto& e : entries) EXPECT_TRUE(sameValue(e.value, reopened->Get(e.key))) << "after reopen: " << e.key;
    EXPECT_EQ(RawDb(file).scalar("SELECT count(*) FROM kv"), static_cast<int64_t>(entries.size()));
}

// A typed read does not convert. The text "7" is not parsed, so GetInt gives the default -1, and
// the float 2.5 is not cut down to 2. The calls without a second argument show the built-in
// defaults: 0, 0.0 and empty text.
TEST_F(StoreTest, TypedReadsGiveTheDefaultForMissingKeysAndOtherTypes) {
    auto store = KeyValueStore::InMemory();
    store->SetInt("n", 5);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "7");
    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        std::string asString;
    } cases[] = {
        {"n", 5, -1.0f, "def"},
        {"f", -1, 2.5f, "def"},
        {"s", -1, -1.0f, "7"},
        {"missing", -1, -1.0f, "def"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(store->GetFloat(c.key, -1.0f), c.asFloat) << c.key;
        EXPECT_EQ(store->GetString(c.key, "def"), c.asString) << c.key;
    }
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->Get("missing").type, Type::None);
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_F(StoreTest, WritingAnotherTypeReplacesTheValue) {
    struct Case {
        const char* name;
        KeyValueStore::Value first, second;
    } cases[] = {
        {"int then text", intValue(3), stringValue("three")},
        {"text then float", stringValue("x"), floatValue(1.5f)},
        {"float then int", floatValue(1.5f), intValue(9)},
        {"int then int", intValue(1), intValue(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(file, ec);
        // The file is not removed between the two passes, so the second one begins with the row
        // the first left. For "int then int" the file already holds 2, then 1 is committed over
        // it, and then 2 again.
        for (bool commitBetween : {false, true}) {
            {
                auto store = KeyValueStore::Open(file.string());
                put(*store, c.name, c.first);
                if (commitBetween) store->Commit();
                put(*store, c.name, c.second);
                EXPECT_TRUE(sameValue(c.second, store->Get(c.name)));
                store->Commit();
            }
            auto reopened = KeyValueStore::Open(file.string());
            EXPECT_TRUE(sameValue(c.second, reopened->Get(c.name))) << "commit between: " << commitBetween;
            // The new value has to take over the existing row. A leftover row of the old type
            // would make this count 2.
            EXPECT_EQ(RawDb(file).scalar("SELECT count(*) FROM kv WHERE key = ?1", c.name, true), 1);
        }
    }
}

TEST_F(StoreTest, DeletedKeysStayDeletedAfterReopen) {
    {
        auto store = KeyValueStore::Open(file.string());
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetString("c", "3");
        store->Commit();
        store->DeleteKey("a");
        store->SetInt("fresh", 4);
        store->DeleteKey("fresh");  // never reached the file: nothing left to write for it
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("a", -1), -1);
        EXPECT_FALSE(store->HasKey("fresh"));
        EXPECT_EQ(store->PendingCount(), 1u);
        store->Commit();
    }
    {
        auto store = KeyValueStore::Open(file.string());
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("b"), 2);
        store->SetInt("written this frame", 1);
        // DeleteAll has to cover the rows loaded from the file, b and c, as well as the write that
        // is still pending, and reads must show the result at once, before any Commit.
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("written this frame"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("c"));
        store->SetInt("after", 5);  // a write after DeleteAll in the same frame survives it
        store->Commit();
    }
    auto store = KeyValueStore::Open(file.string());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("after"), 5);
    EXPECT_FALSE(store->HasKey("written this frame"));
    // Counted through a separate connection: "after" is the one row left, so the deleted keys are
    // gone from the table itself and not just hidden by the store.
    EXPECT_EQ(RawDb(file).scalar("SELECT count(*) FROM kv"), 1);
}

TEST_F(StoreTest, ChangesWithoutCommitAreLostWhenTheStoreCloses) {
    {
        auto store = KeyValueStore::Open(file.string());
        store->SetInt("kept", 1);
        store->SetString("gone", "x");
        store->Commit();
        // One change of each kind: an overwrite, a delete and a new key. Each counts as one
        // pending change, which gives the 3 below, and closing the store must drop them all
        // instead of committing them.
        store->SetInt("kept", 2);
        store->DeleteKey("gone");
        store->SetFloat("new", 1.0f);
        EXPECT_EQ(store->PendingCount(), 3u);
    }  // closed without Commit
    auto store = KeyValueStore::Open(file.string());
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_EQ(store->GetString("gone"), "x");
    EXPECT_FALSE(store->HasKey("new"));
}

TEST_F(StoreTest, DiscardPendingGoesBackToTheCommittedValues) {
    auto store = KeyValueStore::Open(file.string());
    store->SetInt("a", 1);
    store->SetString("b", "two");
    store->Commit();
    // The store stays open for the whole test because SQLite folds the log into the main file and
    // deletes it when the last connection closes, which would leave no frames to count.
    const int before = committedTransactions(file.string() + "-wal");

    store->SetString("a", "changed type");
    store->DeleteKey("b");
    store->SetInt("c", 3);
    // The wipe sits between other changes, so the discard has to undo three layers: the edits
    // before it, the wipe itself and the write of "d" after it.
    store->DeleteAll();
    store->SetInt("d", 4);
    store->DiscardPending();

    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetString("b"), "two");
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_FALSE(store->HasKey("d"));
    // Nothing is pending after the discard, so this commit must not add a commit frame to the log.
    store->Commit();
    EXPECT_EQ(committedTransactions(file.string() + "-wal"), before);
}

TEST_F(StoreTest, OneCommitIsOneTransaction) {
    auto store = KeyValueStore::Open(file.string());
    const std::string wal = file.string() + "-wal";
    for (int i = 0; i < 50; ++i) store->SetInt("old" + std::to_string(i), i);
    store->Commit();
    // Setting up the table may have left commits of its own in the log, so the checks below are
    // relative to this count instead of expecting a fixed number.
    const int afterFirst = committedTransactions(wal);
    ASSERT_GT(afterFirst, 0);

    // A busy frame: many writes, deletes and a type change, all in one transaction.
    for (int i = 0; i < 500; ++i) store->SetString("k" + std::to_string(i), std::string(100, 'a' + i % 26));
    for (int i = 0; i < 25; ++i) store->DeleteKey("old" + std::to_string(i));
    store->SetFloat("old30", 0.5f);
    // 500 new texts, 25 deletes and 1 type change make 526 pending changes. The table then holds
    // 50 + 500 - 25 = 525 rows: old30 lies outside the deleted range old0 to old24 and is
    // replaced, not added.
    EXPECT_EQ(store->PendingCount(), 526u);
    store->Commit();
    EXPECT_EQ(store->PendingCount(), 0u);
    // The 50000 bytes of new text fill many pages and so many frames, but a single transaction
    // marks just its last frame as a commit.
    EXPECT_EQ(committedTransactions(wal), afterFirst + 1);

    RawDb other(file, SQLITE_OPEN_READONLY);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM kv"), 525);
    EXPECT_EQ(other.scalar("SELECT type FROM kv WHERE key = 'old30'"), 2);

    // Frames with nothing new write nothing, and neither does writing what the file already holds.
    store->Commit();
    store->SetInt("old40", 40);
    EXPECT_EQ(store->PendingCount(), 0u);
    store->Commit();
    EXPECT_EQ(committedTransactions(wal), afterFirst + 1);
}

// If any of these strings were pasted into a statement, the table or its rows could vanish, so the
// harmless "plain" row serves as a witness. "?1" and "%s%n" check that placeholders and format
// codes are left as they are too.
TEST_F(StoreTest, KeysAndTextsThatLookLikeSqlAreStoredAsThemselves) {
    const std::vector<std::string> keys = {
        "x'); DROP TABLE kv;--", "'", "\"", "?1", "'; DELETE FROM kv; --", "a' OR '1'='1", "line\nbreak", "%s%n",
    };
    {
        auto store = KeyValueStore::Open(file.string());
        store->SetInt("plain", 1);
        for (const auto& k : keys) store->SetString(k, "value of " + k);
        store->SetString("payload", "'); DROP TABLE kv;--");
        store->Commit();
        // Read as SQL, this key would be a condition that is true for every row. Exactly one row
        // may go.
        store->DeleteKey("a' OR '1'='1");
        store->Commit();
    }
    auto store = KeyValueStore::Open(file.string());
    EXPECT_EQ(store->GetInt("plain"), 1);
    for (const auto& k : keys) {
        if (k == "a' OR '1'='1") {
            EXPECT_FALSE(store->HasKey(k));
        } else {
            EXPECT_EQ(store->GetString(k), "value of " + k) << k;
        }
    }
    EXPECT_EQ(store->GetString("payload"), "'); DROP TABLE kv;--");
    // Of the 8 keys one was deleted, and "plain" and "payload" were added: 8 - 1 + 2 = 9, which is
    // keys.size() + 1.
    EXPECT_EQ(RawDb(file).scalar("SELECT count(*) FROM kv"), static_cast<int64_t>(keys.size()) + 1);
}

// A real store with enough rows to span many pages, closed cleanly so everything is in the main file.
std::string makeRealStore(const fs::path& at) {
    {
        auto store = KeyValueStore::Open(at.string());
        for (int i = 0; i < 3000; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'v'));
        store->Commit();
    }
    std::string bytes = readFile(at);
    // Callers need just the bytes. Removing the file frees the path, so the same scratch name can
    // be used for the next database.
    fs::remove(at);
    return bytes;
}

// Builds a database with plain SQLite, bypassing the store, so it can hold tables and marks that
// the store would not write itself. The connection has to close before the bytes are read.
std::string sqliteFileWith(const fs::path& at, const std::string& sql) {
    {
        RawDb db(at, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        EXPECT_TRUE(db.exec(sql)) << sql;
    }
    std::string bytes = readFile(at);
    fs::remove(at);
    return bytes;
}

TEST_F(StoreTest, BrokenFilesAreMovedAsideUnchangedAndAFreshStoreStarts) {
    std::string garbage(8192, '\0');
    uint32_t x = 12345;
    // A multiplicative generator with a fixed start, so each run sees the same garbage. Unsigned
    // overflow wraps by definition, and the top byte is taken because the low bits of such a
    // sequence repeat after a short period.
    for (char& c : garbage) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const fs::path scratch = dir / "scratch.db";
    const std::string real = makeRealStore(scratch);
    // The cuts below take 4196 bytes and half of the file, and they mean something only when the
    // real store is far larger than one page.
    ASSERT_GT(real.size(), 100000u);

    // The key index is never read when the settings are loaded; only the integrity check sees it.
    std::string damagedIndex = real;
    {
        writeFile(scratch, real);
        // sqlite_autoindex_kv_1 is the name SQLite gives the index it makes for the table's
        // primary key. Its root page number is looked up because it depends on the order in which
        // pages were allocated.
        int64_t indexRoot =
            RawDb(scratch).scalar("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_kv_1'");
        fs::remove(scratch);
        // Bytes 16 and 17 of a SQLite file hold the page size, high byte first: 0x10 0x00 gives
        // 4096.
        const size_t pageSize = (size_t(uint8_t(real[16])) << 8) | uint8_t(real[17]);
        // Page 1 holds the file header and the schema, so an index root has to come later. The
        // check also stops the test when the lookup returned -1, which would make the offsets
        // below meaningless.
        ASSERT_GT(indexRoot, 1);
        // Pages are numbered from 1, so page 3 of 4096 bytes covers offsets 8192 to 12287.
        // Overwriting exactly one page leaves the header, the schema and the table rows readable.
        for (size_t at = (indexRoot - 1) * pageSize; at < size_t(indexRoot) * pageSize; ++at)
            damagedIndex[at] = char(0x5a);
    }

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"random garbage", garbage},
        {"real store with a damaged key index", damagedIndex},
        {"empty file", ""},
        {"text file", "coins=100\nname=北京\n"},
        {"real store cut inside the header", real.substr(0, 50)},
        {"real store cut after the first page", real.substr(0, 4096 + 100)},
        {"real store cut in half", real.substr(0, real.size() / 2)},
        {"SQLite file of another program", sqliteFileWith(scratch,
                                                          "CREATE TABLE scores(name TEXT, points INTEGER);"
                                                          "INSERT INTO scores VALUES('a', 1);")},
        {"empty SQLite database", sqliteFileWith(scratch, "PRAGMA user_version = 0; VACUUM;")},
        {"look-alike table without our mark",
         sqliteFileWith(scratch,
                        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
                        "fval REAL, sval TEXT);")},
        {"our mark with the wrong columns",
         sqliteFileWith(scratch,
                        "PRAGMA application_id = 1128428915; PRAGMA user_version = 1;"
                        "CREATE TABLE kv(key TEXT, value BLOB);")},
        {"our mark from a newer version",
         sqliteFileWith(scratch,
                        "PRAGMA application_id = 1128428915; PRAGMA user_version = 99;"
                        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
                        "fval REAL, sval TEXT);")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files moved aside by the previous case have to go as well. The clock stands still, so a
        // leftover would push the next move on to the "-2" name.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        writeFile(file, c.bytes);
        joinedLog();

        // A starting value that neither outcome produces, so the check below proves that Open
        // assigned the name.
        std::string moved = "unset";
        {
            auto store = KeyValueStore::Open(file.string(), &moved);
            EXPECT_EQ(moved, brokenName());
            const std::string movedBytes = readFile(brokenName());
            EXPECT_TRUE(fs::exists(brokenName()));
            EXPECT_TRUE(movedBytes == c.bytes) << "moved file has " << movedBytes.size() << " bytes, the original had "
                                               << c.bytes.size() << " (or the same count with other bytes)";
            EXPECT_FALSE(fs::exists(brokenName("-wal")));  // nothing of SQLite's own is left beside it
            EXPECT_FALSE(fs::exists(brokenName("-shm")));
            const std::string log = joinedLog();
            EXPECT_NE(log.find(file.string()), std::string::npos) << log;
            EXPECT_NE(log.find(brokenName()), std::string::npos) << log;
            EXPECT_NE(log.find("not a valid store ("), std::string::npos) << log;

            ASSERT_TRUE(store->isPersistent());
            EXPECT_FALSE(store->HasKey("key0"));
            store->SetInt("after recovery", 1);
            store->Commit();
        }
        // moved still holds the name from the first opening, so an empty result shows that Open
        // resets it when the store is accepted.
        auto again = KeyValueStore::Open(file.string(), &moved);
        EXPECT_EQ(moved, "");
        EXPECT_EQ(again->GetInt("after recovery"), 1);
        EXPECT_FALSE(fs::exists(brokenName("-2")));
    }
}

// The two cases fail at different points: the first is refused by SQLite itself, whose own error
// text must reach the log, while the second is a well-formed database that the store does not
// recognize as its own.
TEST_F(StoreTest, TheLogSaysWhyAFileWasRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"garbage", std::string(4096, 'g'), "file is not a database"},
        {"foreign database", sqliteFileWith(dir / "s.db", "CREATE TABLE t(x);"), "an unknown SQLite database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        writeFile(file, c.bytes);
        joinedLog();
        KeyValueStore::Open(file.string());
        const std::string log = joinedLog();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

// The clock does not advance, so all rounds ask for the same name. Round 0 gets the plain one,
// round 1 gets "-2", and round 2 finds "-3" taken and goes on to "-4".
TEST_F(StoreTest, RepeatedBrokenOpensNeverOverwriteAnEarlierMovedFile) {
    const std::string alreadyThere = "someone else's file";
    writeFile(brokenName("-3"), alreadyThere);
    std::vector<std::string> names;
    for (int round = 0; round < 3; ++round) {
        // Writes over the fresh store that the previous round created. That store was closed when
        // its round ended, so no open connection is using the file.
        writeFile(file, "garbage number " + std::to_string(round));
        std::string moved;
        auto store = KeyValueStore::Open(file.string(), &moved);
        EXPECT_TRUE(store->isPersistent());
        names.push_back(moved);
    }
    EXPECT_EQ(names, (std::vector<std::string>{brokenName(), brokenName("-2"), brokenName("-4")}));
    EXPECT_EQ(readFile(brokenName()), "garbage number 0");
    EXPECT_EQ(readFile(brokenName("-2")), "garbage number 1");
    EXPECT_EQ(readFile(brokenName("-3")), alreadyThere);
    EXPECT_EQ(readFile(brokenName("-4")), "garbage number 2");
}

TEST_F(StoreTest, FilesSqliteLeftNextToABrokenStoreMoveWithIt) {
    const std::string wal = std::string(4000, 'w');
    writeFile(file, std::string(4096, 'g'));
    writeFile(file.string() + "-wal", wal);
    writeFile(brokenName("-wal"), "an older log");  // the first free name must be free for both files
    std::string moved;
    auto store = KeyValueStore::Open(file.string(), &moved);
    EXPECT_EQ(moved, brokenName("-2"));
    EXPECT_EQ(readFile(brokenName("-2-wal")), wal);
    EXPECT_EQ(readFile(brokenName("-wal")), "an older log");
    // The plain name was free for the store itself, but SQLite pairs a log with a database by
    // name, so using it would have joined the moved store to an unrelated log.
    EXPECT_FALSE(fs::exists(brokenName()));
    ASSERT_TRUE(store->isPersistent());
    store->SetInt("k", 1);
    store->Commit();
    // A second store is opened while the first is still open, so the value comes from what was
    // committed to disk and not from the first store's memory.
    EXPECT_EQ(KeyValueStore::Open(file.string())->GetInt("k"), 1);
}

TEST_F(StoreTest, ALogLeftWithoutItsStoreIsMovedAsideNotReplayed) {
    const std::string wal = std::string(4000, 'w');
    writeFile(file.string() + "-wal", wal);
    std::string moved = "unset";
    auto store = KeyValueStore::Open(file.string(), &moved);
    // The name reported is that of a moved store. Here just a log was moved, so it is empty even
    // though a new file appeared beside the path.
    EXPECT_EQ(moved, "");
    EXPECT_TRUE(readFile(brokenName("-wal")) == wal);
    ASSERT_TRUE(store->isPersistent());
    store->SetInt("k", 1);
    store->Commit();
    EXPECT_EQ(KeyValueStore::Open(file.string())->GetInt("k"), 1);
}

TEST_F(StoreTest, PathsSqliteWouldReadSpeciallyAreTakenAsPlainFiles) {
    // The member initializer saves the current folder before the constructor body changes it. The
    // destructor goes back even when an assertion ends the test early, and it runs before TearDown
    // removes the folder.
    struct WorkIn {
        fs::path before = fs::current_path();
        explicit WorkIn(const fs::path& d) { fs::current_path(d); }
        ~WorkIn() { fs::current_path(before); }
    } workIn(dir);
    // SQLite can take a name starting with "file:" as a URI, here one asking for a database in
    // memory, and it takes an empty name as a temporary database that is dropped on close. The
    // path has to be relative, because an absolute one would not start with "file:".
    struct Case {
        const char* path;
        bool persistent;
    } cases[] = {
        {"file:prefs.db?mode=memory", true},  // a relative file whose name starts like a URI
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        {
            auto store = KeyValueStore::Open(c.path);
            EXPECT_EQ(store->isPersistent(), c.persistent);
            store->SetInt("k", 3);
            store->Commit();
        }
        if (c.persistent) {
            // The file must exist under its full literal name, with the question mark and what
            // follows it.
            EXPECT_TRUE(fs::is_regular_file(dir / c.path));
            EXPECT_EQ(KeyValueStore::Open(c.path)->GetInt("k"), 3);
        }
    }
}

TEST_F(StoreTest, AKilledGameKeepsWhatItCommittedAndLosesOnlyTheRest) {
    // Empties the stdio buffers before the fork, so the child does not start with its own copy of
    // output that has yet to be printed.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The store is opened inside the child because a SQLite connection must not be carried across
    // a fork. Checks on the results are left to the parent.
    if (child == 0) {
        auto store = KeyValueStore::Open(file.string());
        for (int frame = 0; frame < 20; ++frame) {
            store->SetInt("frame", frame);
            store->SetString("text" + std::to_string(frame), "frame text");
            store->Commit();
        }
        store->SetInt("frame", 999);
        store->SetInt("unsaved", 1);
        store.release();  // no destructor, no clean close: the process just stops
        // Ends the child without running the exit handlers and static destructors it copied from
        // the test program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(fs::exists(file.string() + "-wal"));  // the last frames were still only in the log

    std::string moved;
    auto store = KeyValueStore::Open(file.string(), &moved);
    EXPECT_EQ(moved, "");
    EXPECT_TRUE(store->isPersistent());
    // Frames 0 to 19 were committed, so 19 is the last value on disk. The 999 was set but not
    // committed and must not appear.
    EXPECT_EQ(store->GetInt("frame"), 19);
    EXPECT_EQ(store->GetString("text19"), "frame text");
    EXPECT_FALSE(store->HasKey("unsaved"));
}

TEST_F(StoreTest, AnUnusableFolderKeepsSettingsInMemory) {
    struct Case {
        const char* name;
        fs::path path;
        bool needsPermissions;  // root writes anywhere, so a read-only folder only stops others
    };
    const fs::path notAFolder = dir / "plain-file";
    writeFile(notAFolder, "x");
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const Case cases[] = {
        {"folder is a file", notAFolder / "citybus.db", false},
        {"folder below a file", notAFolder / "deeper" / "citybus.db", false},
        {"read-only folder", locked / "citybus.db", true},
        {"the store path is a folder", dir, false},
    };
    // In the first two cases a plain file stands where a folder is needed, and in the last the
    // path names the test folder itself. None of these is a broken store, so nothing may be moved
    // aside, and the checks after the loop confirm that the folder and the plain file are still in
    // place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && geteuid() == 0) continue;
        joinedLog();
        std::string moved = "unset";
        auto store = KeyValueStore::Open(c.path.string(), &moved);
        EXPECT_FALSE(store->isPersistent());
        EXPECT_EQ(moved, "");
        EXPECT_EQ(store->path(), c.path.string());
        const std::string log = joinedLog();
        EXPECT_NE(log.find(c.path.string()), std::string::npos) << log;
        EXPECT_NE(log.find("memory only"), std::string::npos) << log;

        store->SetInt("coins", 10);
        store->Commit();
        EXPECT_EQ(store->PendingCount(), 0u);
        // Commit without a file still settles the values: 10 is committed, 20 is pending, and the
        // discard returns to 10.
        store->SetInt("coins", 20);
        store->DiscardPending();
        EXPECT_EQ(store->GetInt("coins"), 10);
    }
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(readFile(notAFolder), "x");
}

TEST_F(StoreTest, AStoreHeldByAnotherProgramIsLeftAlone) {
    {
        auto store = KeyValueStore::Open(file.string());
        store->SetInt("coins", 5);
        store->Commit();
    }
    const std::string bytes = readFile(file);
    RawDb other(file);
    // In write-ahead mode BEGIN EXCLUSIVE alone would still let others read. Setting the exclusive
    // locking mode first shuts out readers too, so the store cannot even look at the file.
    ASSERT_TRUE(other.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM kv;"));

    std::string moved = "unset";
    auto store = KeyValueStore::Open(file.string(), &moved);
    EXPECT_EQ(moved, "");
    EXPECT_FALSE(store->isPersistent());
    EXPECT_FALSE(fs::exists(brokenName()));
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_NE(joinedLog().find("in use by another program"), std::string::npos);
}

TEST_F(StoreTest, ACommitThatCannotWriteKeepsItsChangesForTheNextFrame) {
    auto store = KeyValueStore::Open(file.string());
    store->SetInt("coins", 1);
    store->Commit();

    RawDb other(file);
    // BEGIN IMMEDIATE takes the write lock without changing anything. Readers can go on, but the
    // store's own transaction cannot start.
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));  // another writer holds the file for now
    store->SetInt("coins", 2);
    store->SetString("name", "司机");
    joinedLog();
    // Two failing commits stand for two frames. Both changes must stay pending and readable, and
    // the second failure must not add another log line.
    store->Commit();
    store->Commit();
    EXPECT_EQ(store->PendingCount(), 2u);
    EXPECT_EQ(store->GetInt("coins"), 2);
    const std::string log = joinedLog();
    EXPECT_NE(log.find("cannot write " + file.string()), std::string::npos) << log;
    // Searches again from just past the first hit, so finding nothing means the message was logged
    // once for the two failures.
    EXPECT_EQ(log.find("cannot write", log.find("cannot write") + 1), std::string::npos)
        << "logged every frame: " << log;

    // Releases the write lock. The next Commit has to write both kept changes without the caller
    // setting them again.
    ASSERT_TRUE(other.exec("ROLLBACK"));
    store->Commit();
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(other.scalar("SELECT ival FROM kv WHERE key = 'coins'"), 2);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM kv WHERE key = ?1", "name", true), 1);
}

TEST_F(StoreTest, InMemoryStoreBehavesLikeAFileThatIsNeverWritten) {
    auto store = KeyValueStore::InMemory();
    EXPECT_FALSE(store->isPersistent());
    store->SetInt("a", 1);
    store->SetFloat("b", 0.5f);
    EXPECT_EQ(store->PendingCount(), 2u);
    store->Commit();
    EXPECT_EQ(store->PendingCount(), 0u);
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    // The earlier Commit made both values the state a discard returns to, even with no file behind
    // them, so the wipe is undone and they come back.
    store->DiscardPending();
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetFloat("b"), 0.5f);
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
