// The saved-settings store: memory map in front of one SQLite file; broken files moved aside, failing disks left alone.
#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include <signal.h>
#include <unistd.h>

#if defined(__linux__)
#include <fcntl.h>
#endif

#include "engine/DateTime.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks the file as this game's store, so an unrelated SQLite file is never taken for one.
constexpr int32_t kApplicationId = 0x43427573;  // "CBus"
constexpr int kSchemaVersion = 1;

// Files SQLite keeps next to the store; they travel with it when it is moved aside, because a stale
// write-ahead log left at the old name would be replayed into the fresh store.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

constexpr const char* kCreateSchema =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK(type BETWEEN 1 AND 3), "
    "ival INTEGER, fval REAL, sval TEXT)";
constexpr const char* kExpectedColumns[] = {"key", "type", "ival", "fval", "sval"};

// How long opening waits for another program that holds the store for a moment (it is reading it,
// writing a change, or letting go of it) before it takes the store for in use.
constexpr int kOpenWaitMs = 200;

int typeCode(KeyValueStore::Type t) {
    switch (t) {
        case KeyValueStore::Type::Int:
            return 1;
        case KeyValueStore::Type::Float:
            return 2;
        case KeyValueStore::Type::String:
            return 3;
        case KeyValueStore::Type::None:
            break;
    }
    return 0;
}

bool sameValue(const KeyValueStore::Value& a, const KeyValueStore::Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case KeyValueStore::Type::Int:
            return a.i == b.i;
        case KeyValueStore::Type::Float:
            return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
        case KeyValueStore::Type::String:
            return a.s == b.s;
        case KeyValueStore::Type::None:
            return true;
    }
    return false;
}

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col)));
}

// The name SQLite is given for a file path: a relative path that begins with "file:" would otherwise be
// read as a URI with options.
std::string sqliteName(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

bool isBusy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs statements that return no rows we need; fills err with SQLite's message on failure.
bool exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    err = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// Runs a statement whose first row's first column is the answer.
bool queryFirst(sqlite3* db, const char* sql, std::string& text, int64_t& number, std::string& err, int& code) {
    sqlite3_stmt* st = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(st);
        if (code == SQLITE_ROW) {
            text = columnText(st, 0);
            number = sqlite3_column_int64(st, 0);
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) {
            text.clear();
            number = 0;
            code = SQLITE_OK;
        }
    }
    if (code != SQLITE_OK) {
        code = sqlite3_extended_errcode(db);
        err = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return code == SQLITE_OK;
}

std::string brokenStamp() {
    DateTime now = Clock::Now();
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", now.year(), now.month(), now.day(), now.hour(), now.minute(),
                       now.second());
}

bool pathTaken(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames without ever replacing an existing file. Sets alreadyExists when the target name is taken.
bool renameNoReplace(const std::string& from, const std::string& to, bool& alreadyExists, std::string& err) {
    alreadyExists = false;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        alreadyExists = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        err = std::strerror(errno);
        return false;
    }
    // The file system cannot refuse to replace by itself: check first, then rename.
#endif
    if (pathTaken(to)) {
        alreadyExists = true;
        return false;
    }
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        err = ec.message();
        return false;
    }
    return true;
}

// Moves the store file and whatever SQLite left next to it to "<path>.broken-<stamp>[-N]".
// chosen is the new name (of the store file, or of the files SQLite left when the store file is missing);
// newName is set once the store file itself has been moved.
bool moveAside(const std::string& path, std::string& chosen, std::string& newName, std::string& err) {
    const std::string base = path + ".broken-" + brokenStamp();
    bool mainExists = pathTaken(path);
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = n == 1 ? base : fmt::format("{}-{}", base, n);
        bool taken = pathTaken(candidate);
        for (const char* s : kSidecars) taken = taken || pathTaken(candidate + s);
        if (taken) continue;
        chosen = candidate;
        if (mainExists) {
            bool exists = false;
            if (!renameNoReplace(path, candidate, exists, err)) {
                if (exists) continue;
                return false;
            }
            newName = candidate;
        }
        for (const char* s : kSidecars) {
            const std::string side = path + s;
            if (!pathTaken(side)) continue;
            bool exists = false;
            if (!renameNoReplace(side, candidate + s, exists, err)) {
                if (exists) err = "the name " + candidate + s + " is taken";
                err = "could not move " + side + ": " + err;
                return false;
            }
        }
        return true;
    }
    err = "no free name next to it";
    return false;
}

// Broken only when the file itself proves it is no store of ours. A file that cannot be read or
// written right now (full disk, read-only folder, I/O error, another program's lock) is Unavailable:
// it may hold the player's progress and is left exactly where it is.
enum class Verdict { Usable, Broken, Unavailable };

bool provesNotOurs(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A full disk shows as SQLITE_FULL, or as an I/O error whose system error is ENOSPC (the shared-memory
// file cannot grow, for one).
bool meansDiskFull(int code, int systemErrno) {
    return (code & 0xff) == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT;
}

// Names a file for SQLite's URI form, so that no byte of the path can be read as an option.
std::string fileUri(const std::string& path, const char* query) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out + "?" + query;
}

// Checks an existing file and loads its entries. On Usable, db is left open and ready.
// immutable reads the file as it lies, without locks or SQLite's side files: the way to load the
// settings from a folder that cannot be written.
Verdict examine(const std::string& path, sqlite3*& db, std::unordered_map<std::string, KeyValueStore::Value>& out,
                size_t& skipped, std::string& reason, bool& diskFull, bool& busy, bool immutable = false) {
    db = nullptr;
    skipped = 0;
    diskFull = false;
    busy = false;
    int code = immutable ? sqlite3_open_v2(fileUri(path, "immutable=1").c_str(), &db,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                         : sqlite3_open_v2(sqliteName(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    auto fail = [&](Verdict v, std::string why) {
        reason = std::move(why);
        sqlite3_close_v2(db);
        db = nullptr;
        out.clear();
        return v;
    };
    if (code != SQLITE_OK) {
        diskFull = meansDiskFull(code, db ? sqlite3_system_errno(db) : 0);
        return fail(Verdict::Unavailable, fmt::format("cannot be opened: {}", sqlite3_errstr(code)));
    }
    // While checking, leave a suspect file exactly as it is: no checkpoint into it when we let go.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kOpenWaitMs);

    std::string text, err;
    int64_t number = 0;
    auto query = [&](const char* sql) { return queryFirst(db, sql, text, number, err, code); };
    auto queryFailure = [&]() {
        if (provesNotOurs(code)) return fail(Verdict::Broken, err);
        busy = isBusy(code);
        diskFull = meansDiskFull(code, sqlite3_system_errno(db));
        return fail(Verdict::Unavailable, err);
    };

    if (!query("PRAGMA quick_check(1)")) return queryFailure();
    if (text != "ok") return fail(Verdict::Broken, "integrity check failed: " + text);
    if (!query("PRAGMA application_id")) return queryFailure();
    if (number != kApplicationId) {
        return fail(Verdict::Broken, number == 0
                                         ? "not a settings store (an unknown SQLite database)"
                                         : fmt::format("belongs to another program (application id {})", number));
    }
    if (!query("PRAGMA user_version")) return queryFailure();
    if (number != kSchemaVersion) {
        return fail(Verdict::Broken, fmt::format("unknown store version {} (expected {})", number, kSchemaVersion));
    }

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &st, nullptr) !=
        SQLITE_OK) {
        code = sqlite3_extended_errcode(db);
        err = sqlite3_errmsg(db);
        return queryFailure();
    }
    size_t column = 0;
    bool columnsMatch = true;
    while ((code = sqlite3_step(st)) == SQLITE_ROW) {
        if (column >= std::size(kExpectedColumns) || columnText(st, 0) != kExpectedColumns[column])
            columnsMatch = false;
        ++column;
    }
    sqlite3_finalize(st);
    if (code != SQLITE_DONE) {
        code = sqlite3_extended_errcode(db);
        err = sqlite3_errmsg(db);
        return queryFailure();
    }
    if (!columnsMatch || column != std::size(kExpectedColumns)) {
        return fail(Verdict::Broken,
                    column == 0 ? "its table of settings is missing" : "its table of settings has the wrong columns");
    }

    if (sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM kv", -1, &st, nullptr) != SQLITE_OK) {
        code = sqlite3_extended_errcode(db);
        err = sqlite3_errmsg(db);
        return queryFailure();
    }
    while ((code = sqlite3_step(st)) == SQLITE_ROW) {
        KeyValueStore::Value v;
        const int64_t type = sqlite3_column_int64(st, 1);
        if (type == 1) {
            const int64_t i = sqlite3_column_int64(st, 2);
            if (sqlite3_column_type(st, 2) != SQLITE_INTEGER || i < std::numeric_limits<int32_t>::min() ||
                i > std::numeric_limits<int32_t>::max()) {
                ++skipped;
                continue;
            }
            v.type = KeyValueStore::Type::Int;
            v.i = static_cast<int32_t>(i);
        } else if (type == 2) {
            v.type = KeyValueStore::Type::Float;
            // SQLite stores a NaN as NULL, so NULL is how a saved NaN comes back.
            v.f = sqlite3_column_type(st, 3) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                            : static_cast<float>(sqlite3_column_double(st, 3));
        } else if (type == 3) {
            v.type = KeyValueStore::Type::String;
            v.s = columnText(st, 4);
        } else {
            ++skipped;
            continue;
        }
        out[columnText(st, 0)] = std::move(v);
    }
    sqlite3_finalize(st);
    if (code != SQLITE_DONE) {
        code = sqlite3_extended_errcode(db);
        err = sqlite3_errmsg(db);
        return queryFailure();
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Verdict::Usable;
}

// The temporary names of new stores: "<path>.new-<pid>-<n>", one per process and attempt, so that two
// programs creating a store at the same moment never write into each other's file.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> attempt{0};
    return fmt::format("{}.new-{}-{}", path, static_cast<long>(::getpid()), attempt.fetch_add(1));
}

// Removes the half-made stores that killed programs left: the old fixed name, and temporary names of
// processes that no longer run.
void removeStaleTemporaries(const std::string& path) {
    std::error_code ec;
    auto removeWithSides = [&](const std::string& name) {
        for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(name + side, ec);
    };
    removeWithSides(path + ".new");
    const fs::path p(path);
    const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    const std::string prefix = p.filename().string() + ".new-";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos) continue;
        const std::string pid = name.substr(prefix.size(), dash - prefix.size());
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t owner = static_cast<pid_t>(std::stol(pid));
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        const size_t sideAt = name.find_first_of('-', dash + 1);
        const std::string base = sideAt == std::string::npos ? name : name.substr(0, sideAt);
        removeWithSides((folder / base).string());
    }
}

enum class Created { Ok, TakenMeanwhile, Failed };

// Creates an empty store at path; nothing is left open on failure.
// A new store is made under a temporary name and moved into place only once its schema is
// committed, so a game killed while creating it never leaves a half-made store behind. When
// another program put a store in place meanwhile, that one is kept and TakenMeanwhile returned.
Created createFresh(const std::string& path, sqlite3*& out, std::string& reason, bool& diskFull) {
    out = nullptr;
    diskFull = false;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    removeStaleTemporaries(path);

    const std::string temp = temporaryName(path);
    auto removeTemp = [&] {
        for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(temp + side, ec);
    };
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(sqliteName(temp).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        reason = sqlite3_errstr(code);
        diskFull = meansDiskFull(code, db ? sqlite3_system_errno(db) : 0);
        sqlite3_close_v2(db);
        removeTemp();
        return Created::Failed;
    }
    std::string text, err;
    int64_t number = 0;
    const std::string marks =
        fmt::format("PRAGMA application_id = {}; PRAGMA user_version = {};", kApplicationId, kSchemaVersion);
    bool ok = queryFirst(db, "PRAGMA journal_mode = WAL", text, number, err, code);
    if (ok && text != "wal") {
        ok = false;
        err = "the folder does not allow a write-ahead log";
    }
    ok = ok && exec(db, "BEGIN IMMEDIATE", err);
    ok = ok && exec(db, kCreateSchema, err);
    ok = ok && exec(db, marks.c_str(), err);
    ok = ok && exec(db, "COMMIT", err);
    if (!ok) diskFull = meansDiskFull(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
    // Closing checkpoints the log into the file; a checkpoint that fails leaves the log behind.
    ok = sqlite3_close_v2(db) == SQLITE_OK && ok;
    db = nullptr;
    if (ok && pathTaken(temp + "-wal")) {
        ok = false;
        err = "the new store could not be completed";
    }
    if (ok) {
        bool exists = false;
        if (!renameNoReplace(temp, path, exists, err)) {
            removeTemp();
            if (exists) return Created::TakenMeanwhile;
            reason = "cannot move the new store into place: " + err;
            return Created::Failed;
        }
    }
    if (ok) {
        code = sqlite3_open_v2(sqliteName(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Once in place the store is everyone's: a program starting at the same moment may be taking
        // its first look at it right now.
        if (code == SQLITE_OK) sqlite3_busy_timeout(db, kOpenWaitMs);
        ok = code == SQLITE_OK && queryFirst(db, "PRAGMA journal_mode = WAL", text, number, err, code);
        if (code != SQLITE_OK && err.empty()) err = sqlite3_errstr(code);
        if (!ok && db) diskFull = meansDiskFull(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
    }
    if (!ok) {
        reason = err;
        if (db) sqlite3_close_v2(db);
        removeTemp();
        return Created::Failed;
    }
    out = db;
    return Created::Ok;
}

}  // namespace

// Open's steps, with access to the store's insides.
struct StoreOpener {
    // Makes the open connection the store's file; false (connection closed) when it cannot serve.
    static bool attach(KeyValueStore& s, sqlite3* db, std::string& reason) {
        s.db_ = db;
        std::string text, err;
        int64_t number = 0;
        int code = 0;
        bool ok = queryFirst(db, "PRAGMA journal_mode = WAL", text, number, err, code) && text == "wal";
        ok = ok && exec(db, "PRAGMA synchronous = NORMAL", err);
        auto prepare = [&](const char* sql, sqlite3_stmt*& st) {
            if (!ok) return;
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
                err = sqlite3_errmsg(db);
                ok = false;
            }
        };
        prepare("BEGIN IMMEDIATE", s.begin_);
        prepare("COMMIT", s.commit_);
        prepare("ROLLBACK", s.rollback_);
        prepare("INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)", s.upsert_);
        prepare("DELETE FROM kv WHERE key = ?1", s.erase_);
        if (!ok) {
            reason = err.empty() ? "cannot switch to write-ahead logging" : err;
            s.closeDb();
        }
        // Cannot wait on the main thread: another program holding the file makes Commit retry next frame.
        if (ok) sqlite3_busy_timeout(db, 0);
        return ok;
    }

    // The file exists but cannot be used now: load what it holds without writing anything, if the
    // file can be read as it lies (not when a log of unfinished writes sits next to it, which only a
    // writing connection may replay).
    static void loadReadOnly(KeyValueStore& s, const std::string& path) {
        std::error_code ec;
        const auto walSize = fs::file_size(path + "-wal", ec);
        if (!ec && walSize > 0) return;
        sqlite3* db = nullptr;
        std::string reason;
        size_t skipped = 0;
        bool diskFull = false, busy = false;
        if (examine(path, db, s.committed_, skipped, reason, diskFull, busy, true) == Verdict::Usable) {
            sqlite3_close_v2(db);
            Log::Info("store: loaded the settings of {} read-only; changes of this run stay in memory", path);
        }
    }

    static std::unique_ptr<KeyValueStore> open(const std::string& path, std::string* movedAsideTo) {
        std::unique_ptr<KeyValueStore> s(new KeyValueStore());
        s->path_ = path;
        if (movedAsideTo) movedAsideTo->clear();

        if (path.empty()) {
            Log::Info("store: no store file was given; keeping settings in memory only, nothing will be saved");
            return s;
        }
        s->trouble_ = KeyValueStore::Trouble::NotWritable;  // until a connection that can write is attached
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::error_code ec;
            const auto status = fs::status(path, ec);
            if (fs::exists(status)) {
                if (!fs::is_regular_file(status)) {
                    Log::Info("store: {} is not a file; keeping settings in memory only, nothing will be saved", path);
                    return s;
                }
                // SQLite may create its side files while we look; those carry nothing and go again if the file is
                // refused.
                bool sideExisted[std::size(kSidecars)];
                for (size_t i = 0; i < std::size(kSidecars); ++i) sideExisted[i] = pathTaken(path + kSidecars[i]);
                sqlite3* db = nullptr;
                std::string reason;
                size_t skipped = 0;
                bool diskFull = false, busy = false;
                const Verdict verdict = examine(path, db, s->committed_, skipped, reason, diskFull, busy);
                // Side files this look made carry nothing; a program using the file may have made them too.
                if (verdict == Verdict::Broken || (verdict == Verdict::Unavailable && !busy)) {
                    for (size_t i = 0; i < std::size(kSidecars); ++i) {
                        if (!sideExisted[i]) fs::remove(path + kSidecars[i], ec);
                    }
                }
                if (verdict == Verdict::Usable) {
                    if (skipped > 0) Log::Info("store: {}: skipped {} unreadable entries", path, skipped);
                    if (sqlite3_db_readonly(db, "main") == 1) {
                        sqlite3_close_v2(db);
                        Log::Info("store: {} is read-only; settings are loaded but changes will not be saved", path);
                        return s;
                    }
                    if (!attach(*s, db, reason)) {
                        Log::Info("store: {} cannot be written ({}); settings are loaded but changes will not be saved",
                                  path, reason);
                        return s;
                    }
                    s->trouble_ = KeyValueStore::Trouble::None;
                    return s;
                }
                if (verdict == Verdict::Unavailable) {
                    if (diskFull) s->trouble_ = KeyValueStore::Trouble::DiskFull;
                    if (busy) {
                        Log::Info("store: {} is in use by another program ({}); keeping settings in memory only", path,
                                  reason);
                        return s;
                    }
                    Log::Info(
                        "store: {} cannot be used now ({}{}); it is left as it is and this run keeps its "
                        "changes in memory only",
                        path, reason, diskFull ? ", the disk is full" : "");
                    loadReadOnly(*s, path);
                    return s;
                }
                std::string chosen, moved, err;
                if (!moveAside(path, chosen, moved, err)) {
                    Log::Info(
                        "store: {} is not a valid store ({}) and could not be moved aside ({}); "
                        "keeping settings in memory only, nothing will be saved",
                        path, reason, err);
                    if (movedAsideTo) *movedAsideTo = moved;
                    return s;
                }
                Log::Info("store: {} is not a valid store ({}); moved it aside to {} and started a fresh store", path,
                          reason, moved);
                if (movedAsideTo) *movedAsideTo = moved;
            } else {
                // A log without its store would be replayed into the new file; keep it, but out of the way.
                bool strays = false;
                for (const char* side : kSidecars) strays = strays || pathTaken(path + side);
                if (strays) {
                    std::string chosen, moved, err;
                    if (!moveAside(path, chosen, moved, err)) {
                        Log::Info(
                            "store: files left next to the missing {} could not be moved aside ({}); "
                            "keeping settings in memory only, nothing will be saved",
                            path, err);
                        return s;
                    }
                    Log::Info("store: moved files left next to the missing {} aside as {}-wal and the like", path,
                              chosen);
                }
            }

            std::string reason;
            sqlite3* db = nullptr;
            bool diskFull = false;
            const Created created = createFresh(path, db, reason, diskFull);
            if (created == Created::TakenMeanwhile) continue;  // another program made it first: open that one
            if (created == Created::Ok && attach(*s, db, reason)) {
                s->trouble_ = KeyValueStore::Trouble::None;
                return s;
            }
            if (diskFull) s->trouble_ = KeyValueStore::Trouble::DiskFull;
            Log::Info("store: cannot create {} ({}{}); keeping settings in memory only, nothing will be saved", path,
                      reason, diskFull ? ", the disk is full" : "");
            return s;
        }
        Log::Info("store: {} keeps changing under us; keeping settings in memory only, nothing will be saved", path);
        return s;
    }
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, std::string* movedAsideTo) {
    return StoreOpener::open(path, movedAsideTo);
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() { return std::unique_ptr<KeyValueStore>(new KeyValueStore()); }

KeyValueStore::~KeyValueStore() { closeDb(); }

void KeyValueStore::closeDb() {
    for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_, &upsert_, &erase_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::set(const std::string& key, Value v) {
    auto c = committed_.find(key);
    if (c != committed_.end() && sameValue(c->second, v)) {
        pending_.erase(key);  // back to what the file already holds: nothing to write
        return;
    }
    pending_[key] = std::move(v);
}

void KeyValueStore::SetInt(const std::string& key, int32_t v) {
    Value value;
    value.type = Type::Int;
    value.i = v;
    set(key, std::move(value));
}

void KeyValueStore::SetFloat(const std::string& key, float v) {
    Value value;
    value.type = Type::Float;
    value.f = v;
    set(key, std::move(value));
}

void KeyValueStore::SetString(const std::string& key, const std::string& v) {
    Value value;
    value.type = Type::String;
    value.s = v;
    set(key, std::move(value));
}

const KeyValueStore::Value* KeyValueStore::find(const std::string& key) const {
    auto p = pending_.find(key);
    if (p != pending_.end()) return p->second ? &*p->second : nullptr;
    auto c = committed_.find(key);
    return c != committed_.end() ? &c->second : nullptr;
}

int32_t KeyValueStore::GetInt(const std::string& key, int32_t def) const {
    const Value* v = find(key);
    return v && v->type == Type::Int ? v->i : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
    const Value* v = find(key);
    return v && v->type == Type::Float ? v->f : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    const Value* v = find(key);
    return v && v->type == Type::String ? v->s : def;
}

KeyValueStore::Value KeyValueStore::Get(const std::string& key) const {
    const Value* v = find(key);
    return v ? *v : Value{};
}

bool KeyValueStore::HasKey(const std::string& key) const { return find(key) != nullptr; }

void KeyValueStore::DeleteKey(const std::string& key) {
    if (committed_.count(key)) {
        pending_[key] = std::nullopt;
    } else {
        pending_.erase(key);
    }
}

void KeyValueStore::DeleteAll() {
    pending_.clear();
    pending_.reserve(committed_.size());
    for (const auto& [key, value] : committed_) pending_[key] = std::nullopt;
}

bool KeyValueStore::writePending() {
    std::string err;
    int failure = SQLITE_OK;
    int failureErrno = 0;
    auto run = [&](sqlite3_stmt* st) {
        const int code = sqlite3_step(st);
        if (code != SQLITE_DONE && err.empty()) {
            err = sqlite3_errmsg(db_);
            failure = sqlite3_extended_errcode(db_);
            failureErrno = sqlite3_system_errno(db_);
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return code == SQLITE_DONE;
    };
    auto noteFailure = [&] {
        if (isBusy(failure)) {
            if (!commitFailing_) Log::Info("store: cannot write {} ({}); will retry", path_, err);
            return;
        }
        const Trouble now = meansDiskFull(failure, failureErrno) ? Trouble::DiskFull : Trouble::NotWritable;
        if (!commitFailing_ || now != trouble_) {
            Log::Info("store: cannot write {} ({}{}); the changes are kept in memory and written once it works again",
                      path_, err, now == Trouble::DiskFull ? ", the disk is full" : "");
        }
        trouble_ = now;
    };
    if (!run(begin_)) {
        noteFailure();
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* st = value ? upsert_ : erase_;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            sqlite3_bind_int(st, 2, typeCode(value->type));
            if (value->type == Type::Int) sqlite3_bind_int(st, 3, value->i);
            if (value->type == Type::Float) sqlite3_bind_double(st, 4, value->f);
            if (value->type == Type::String) {
                sqlite3_bind_text(st, 5, value->s.data(), static_cast<int>(value->s.size()), SQLITE_STATIC);
            }
        }
        if (!run(st)) {
            ok = false;
            break;
        }
    }
    ok = ok && run(commit_);
    if (!ok) {
        if (sqlite3_get_autocommit(db_) == 0) run(rollback_);
        noteFailure();
    }
    return ok;
}

void KeyValueStore::Commit() {
    if (pending_.empty()) return;
    if (db_) {
        if (!writePending()) {
            commitFailing_ = true;
            return;
        }
        if (commitFailing_) Log::Info("store: {} is written again", path_);
        commitFailing_ = false;
        trouble_ = Trouble::None;
    }
    for (auto& [key, value] : pending_) {
        if (value) {
            committed_[key] = std::move(*value);
        } else {
            committed_.erase(key);
        }
    }
    pending_.clear();
}

void KeyValueStore::DiscardPending() { pending_.clear(); }

size_t KeyValueStore::PendingCount() const { return pending_.size(); }

bool KeyValueStore::isPersistent() const { return db_ != nullptr; }

KeyValueStore::Trouble KeyValueStore::trouble() const { return trouble_; }

const std::string& KeyValueStore::path() const { return path_; }

}  // namespace engine
