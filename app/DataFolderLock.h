// The lock that keeps a second running copy of the game off a data folder.
#pragma once

#include <string>

namespace app {

// An exclusive flock on "citybus.lock" in the data folder, held until the object goes (the kernel
// drops it when the process dies, however it dies). A folder in which the lock file can be neither
// made nor opened cannot be written either, so the game runs there unlocked.
class DataFolderLock {
public:
    enum class Result { Held, HeldByAnother, Unavailable };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock without waiting; why says what went wrong for the log.
    Result Acquire(const std::string& folder, std::string& why);
    void Release();
    const std::string& path() const { return path_; }

    static constexpr const char* kFileName = "citybus.lock";

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace app
