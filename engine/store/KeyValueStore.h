// The saved-settings store: a flat map from text key to an int32, a float or a text, kept in one SQLite file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Reads are served from memory. Writes change memory and are remembered as pending until Commit,
// which writes them all in one transaction; the engine commits at the end of every frame and on quit,
// so a killed game loses at most its last frame and the file is never left half-written.
class KeyValueStore {
public:
    enum class Type { None, Int, Float, String };
    struct Value {
        Type type = Type::None;
        int32_t i = 0;
        float f = 0;
        std::string s;
    };

    // Why changes are not reaching the file (for the message the player sees).
    enum class Trouble { None, DiskFull, NotWritable };

    // Opens or creates the store file. A file proven not to be a store of ours (not SQLite, another
    // program's database, a wrong schema, a failed integrity check) is moved aside as
    // "<path>.broken-<yyyyMMdd-HHmmss>" (never deleted or overwritten), logged, and a fresh store starts
    // at <path>. A file that only cannot be used right now (full disk, read-only file or folder, I/O
    // error, held by another program) is left where it is: its settings are loaded read-only when that
    // is possible, and the store keeps this run's changes in memory.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, std::string* movedAsideTo = nullptr);
    static std::unique_ptr<KeyValueStore> InMemory();
    ~KeyValueStore();  // does not commit: the owner decides when changes reach the file

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    void SetInt(const std::string& key, int32_t v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);
    int32_t GetInt(const std::string& key, int32_t def = 0) const;  // def when missing or another type
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    Value Get(const std::string& key) const;  // type None when missing
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every change since the last commit in one transaction; returns at once when nothing changed.
    // A failed write (disk full, file locked by another program) keeps the changes pending for the next try.
    void Commit();
    void DiscardPending();  // forget uncommitted changes: reads go back to the committed values
    size_t PendingCount() const;
    bool isPersistent() const;  // false when running in memory only
    // DiskFull or NotWritable while changes cannot be saved: since Open for a store that was given a
    // file but cannot write it, or since the last commit failed; None again once a commit succeeds.
    // Another program holding the file for a moment is not trouble: the commit simply retries.
    Trouble trouble() const;
    const std::string& path() const;

private:
    KeyValueStore() = default;
    void set(const std::string& key, Value v);
    const Value* find(const std::string& key) const;
    bool writePending();
    void closeDb();

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::unordered_map<std::string, Value> committed_;
    // Changes since the last commit; an empty optional is a delete of a committed key.
    std::unordered_map<std::string, std::optional<Value>> pending_;
    bool commitFailing_ = false;  // so a file that stays unwritable logs once, not every frame
    Trouble trouble_ = Trouble::None;

    friend struct StoreOpener;
};

}  // namespace engine
