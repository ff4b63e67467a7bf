// Saved progress survives the game being killed while it saves: a writer process commits frames
// until it gets SIGKILL at a random moment, then the store is opened as the next start would open it.
//
// Bounded to 100 kills; CITYBUS_LONG_TESTS=1 runs 1000. CITYBUS_DURABILITY_SEED=N replays one run.

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeysPerFrame = 40;
constexpr size_t kPaddingBytes = 600;  // as the writer pads its texts
constexpr int kBoundedKills = 100;
constexpr int kLongKills = 1000;
// Every this many kills the game starts over on an empty folder, so kills also land while the
// store file is first created.
constexpr int kKillsPerLife = 25;

bool longRun() {
    const char* v = std::getenv("CITYBUS_LONG_TESTS");
    return v && *v && std::string(v) != "0";
}

uint64_t chosenSeed() {
    if (const char* v = std::getenv("CITYBUS_DURABILITY_SEED")) return std::strtoull(v, nullptr, 10);
    return std::random_device{}();
}

struct WriterRun {
    bool killed = false;            // ended by our SIGKILL, not by itself
    int exitCode = -1;              // when it ended by itself
    std::vector<int32_t> reported;  // frames whose commit the writer had finished
};

using Clock = std::chrono::steady_clock;

// When to kill: `afterStartUs` after the writer was started, or, when `whileSaving`, `afterStartUs`
// after its first frame was reported, so the kill lands among commits however slowly it starts.
struct KillMoment {
    bool whileSaving = true;
    long afterUs = 0;
};

enum class ReadUntil { FirstFrame, End };

// Reads whole frame numbers from the report pipe: until the first one arrives (giving up at
// `until`), or to the end of the pipe.
void readReports(int fd, std::string& pending, std::vector<int32_t>& out, Clock::time_point until, ReadUntil mode) {
    const bool toEnd = mode == ReadUntil::End;
    char buf[4096];
    for (;;) {
        if (!toEnd) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pending.append(buf, static_cast<size_t>(n));
        size_t at = 0;
        for (; at + 4 <= pending.size(); at += 4) {
            int32_t f;
            std::memcpy(&f, pending.data() + at, 4);
            out.push_back(f);
        }
        pending.erase(0, at);
        if (mode == ReadUntil::FirstFrame && !out.empty()) return;
    }
}

// Starts the writer, kills it at the moment asked for and collects what it reported.
WriterRun runAndKill(const fs::path& store, KillMoment moment, long& startupUs) {
    WriterRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    const std::string keys = std::to_string(kKeysPerFrame);
    const std::string fd = std::to_string(fds[1]);
    const std::string path = store.string();
    const char* argv[] = {STORE_WRITER, path.c_str(), keys.c_str(), fd.c_str(), nullptr};

    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::fcntl(fds[1], F_SETFD, 0);  // the report end stays open across exec
        ::execv(STORE_WRITER, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return run;
    }
    std::string pending;
    auto from = started;
    if (moment.whileSaving) {
        // Up to 10 s for the first frame; a writer that never commits fails below.
        readReports(fds[0], pending, run.reported, started + std::chrono::seconds(10), ReadUntil::FirstFrame);
        from = Clock::now();
        if (!run.reported.empty())
            startupUs = std::chrono::duration_cast<std::chrono::microseconds>(from - started).count();
    }
    // Asleep, not reading: a reader woken by each report would kill just after a commit every time.
    std::this_thread::sleep_until(from + std::chrono::microseconds(moment.afterUs));
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    // What was written before the kill; a frame number counts only when all four bytes arrived.
    readReports(fds[0], pending, run.reported, Clock::time_point::max(), ReadUntil::End);
    ::close(fds[0]);
    return run;
}

std::string integrityOf(const fs::path& store) {
    sqlite3* db = nullptr;
    std::string out = "cannot open";
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out = t ? t : "";
        } else {
            out = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// What the store holds for the frame it says it has; empty when the frame is whole.
std::string wholeFrameProblem(const engine::KeyValueStore& store, int32_t frame) {
    const std::string text = std::to_string(frame) + std::string(kPaddingBytes, '=');
    for (int k = 0; k < kKeysPerFrame; ++k) {
        const std::string n = "slot" + std::to_string(k);
        const std::string t = "note" + std::to_string(k);
        if (store.GetInt(n, -1) != frame)
            return n + " holds frame " + std::to_string(store.GetInt(n, -1)) + ", frame is " + std::to_string(frame);
        if (store.GetString(t) != text) return t + " holds \"" + store.GetString(t).substr(0, 12) + "...\"";
    }
    const bool odd = frame % 2 == 1;
    if (odd && store.GetInt("odd", -1) != frame) return "the odd frame's key is missing or stale";
    if (!odd && store.HasKey("odd")) return "the even frame still has the odd frame's key (its delete was lost)";
    return {};
}

// Pages of a transaction that was being written to the write-ahead log when the writer died: the
// valid pages after the last commit mark. Nonzero shows the kill landed inside a commit.
int halfWrittenPages(const fs::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 32) return 0;
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
               (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
    };
    const uint32_t pageSize = be32(8);
    if (pageSize < 512 || pageSize > 65536) return 0;
    const uint32_t salt1 = be32(16), salt2 = be32(20);
    int sinceCommit = 0;
    for (size_t at = 32; at + 24 <= b.size(); at += 24 + pageSize) {
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;  // left over from before a reset
        if (at + 24 + pageSize > b.size()) {
            ++sinceCommit;  // the page itself was cut off
            break;
        }
        sinceCommit = be32(at + 4) != 0 ? 0 : sinceCommit + 1;
    }
    return sinceCommit;
}

class TempDir {
public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "citybus-durability-XXXXXX").string();
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::string> filesBesideTheStore(const fs::path& dir) {
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != "citybus.db" && name != "citybus.db-wal" && name != "citybus.db-shm") others.push_back(name);
    }
    return others;
}

TEST(StoreDurability, KilledWhileSavingKeepsEveryCommittedFrameWhole) {
    const int kills = longRun() ? kLongKills : kBoundedKills;
    const uint64_t seed = chosenSeed();
    std::mt19937_64 rng(seed);
    std::cout << "kill moments from seed " << seed << " (CITYBUS_DURABILITY_SEED=" << seed
              << " draws the same delays again)\n";
    engine::Log::SetEcho(false);

    int survived = 0, lostInFlight = 0, killedWhileCreating = 0, killedMidCommit = 0, commitsSeen = 0;
    std::unique_ptr<TempDir> dir;
    int32_t stored = 0;     // the frame the store held after the previous kill
    long startupUs = 5000;  // from start to the first saved frame, as last seen
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1) + " of seed " + std::to_string(seed));
        if (kill % kKillsPerLife == 0) {
            dir = std::make_unique<TempDir>();
            ASSERT_FALSE(dir->path().empty());
            stored = 0;
        }
        const fs::path store = dir->path() / "citybus.db";

        // Mostly while frames are being saved; one kill in five early, while the writer starts and
        // opens (or first creates) the store.
        KillMoment moment;
        moment.whileSaving = std::uniform_int_distribution<int>(0, 4)(rng) != 0;
        moment.afterUs = moment.whileSaving ? std::uniform_int_distribution<long>(0, 40000)(rng)
                                            : std::uniform_int_distribution<long>(0, startupUs)(rng);
        const WriterRun run = runAndKill(store, moment, startupUs);
        ASSERT_TRUE(run.killed) << "the writer ended by itself with status " << run.exitCode;
        if (moment.whileSaving) {
            ASSERT_FALSE(run.reported.empty()) << "the writer saved no frame within 10 s";
        }
        commitsSeen += static_cast<int>(run.reported.size());
        for (size_t i = 1; i < run.reported.size(); ++i)
            ASSERT_EQ(run.reported[i], run.reported[i - 1] + 1) << "the writer skipped frames";
        if (!run.reported.empty()) {
            ASSERT_EQ(run.reported.front(), stored + 1) << "the writer did not continue";
        }
        if (halfWrittenPages(fs::path(store.string() + "-wal")) > 0) ++killedMidCommit;

        // The frame the player was promised: the last one reported, or what the file held before.
        const int32_t promised = run.reported.empty() ? stored : run.reported.back();

        std::string moved;
        const auto reopened = engine::KeyValueStore::Open(store.string(), &moved);
        if (!moved.empty()) {
            // Only a store that never held anything may be found half-made: killed while creating it.
            ASSERT_EQ(promised, 0) << "a store holding frame " << promised << " was moved aside to " << moved;
            ++killedWhileCreating;
            for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(moved + side);
        }
        ASSERT_TRUE(reopened->isPersistent()) << "the store cannot be opened for writing after the kill";
        const std::vector<std::string> strays = filesBesideTheStore(dir->path());
        ASSERT_TRUE(strays.empty()) << "left beside the store: " << strays.front();

        const int32_t frame = reopened->GetInt("frame", 0);
        ASSERT_GE(frame, promised) << "a committed frame was lost";
        ASSERT_LE(frame, promised + 1) << "the store holds a frame nobody wrote";
        if (frame > 0) {
            const std::string problem = wholeFrameProblem(*reopened, frame);
            ASSERT_TRUE(problem.empty()) << "frame " << frame << " is not whole: " << problem;
        } else {
            ASSERT_FALSE(reopened->HasKey("slot0")) << "keys without their frame number";
        }
        if (frame == promised && !run.reported.empty()) ++lostInFlight;
        ASSERT_EQ(integrityOf(store), "ok");
        stored = frame;
        ++survived;
    }

    std::cout << "kills survived: " << survived << " of " << kills << " (" << commitsSeen << " frames committed, "
              << lostInFlight << " kills lost the unfinished frame, " << killedWhileCreating
              << " kills hit the store's creation, " << killedMidCommit << " left a half-written frame in the log)\n";
    ::testing::Test::RecordProperty("kills_survived", survived);
    EXPECT_EQ(survived, kills);
    // Kills that never land during a commit would make this test prove nothing.
    EXPECT_GT(commitsSeen, kills);
}

}  // namespace
