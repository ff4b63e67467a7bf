// A stand-in for the game while it saves: opens the store and commits frame after frame until it is
// killed. The durability test kills it at random moments and then checks what the file kept.
//
//   durability_store_writer STORE KEYS REPORT_FD
//
// Every frame writes KEYS number keys and KEYS text keys that all carry the frame number, sets or
// deletes one key depending on the frame's parity (deletes must ride in the same transaction), and
// commits. Only after the commit has reached the file is the frame number written to REPORT_FD as
// four bytes, so the test knows that frame was promised to the player. A frame whose commit fails
// is retried and never reported. The first frame continues from the frame the store already holds.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

// Also known to the test, which checks the texts.
constexpr size_t kPaddingBytes = 600;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STORE KEYS REPORT_FD\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int keys = std::atoi(argv[2]);
    const int reportFd = std::atoi(argv[3]);
    if (keys < 1 || reportFd < 0) return 2;

    engine::Log::SetEcho(false);  // the test reads the store, not our chatter
    std::string movedAside;
    auto store = engine::KeyValueStore::Open(path, &movedAside);
    if (!store->isPersistent()) {
        std::fprintf(stderr, "store %s could not be opened for writing\n", path.c_str());
        return 3;
    }
    if (!movedAside.empty()) {
        // The test looks for these files itself; say it here too, for whoever reads the output.
        std::fprintf(stderr, "store %s was moved aside to %s\n", path.c_str(), movedAside.c_str());
    }

    std::vector<std::string> numberKeys, textKeys;
    for (int k = 0; k < keys; ++k) {
        numberKeys.push_back("slot" + std::to_string(k));
        textKeys.push_back("note" + std::to_string(k));
    }
    // Text long enough that one frame spans several pages of the log, so kills land inside commits
    // (and the log fills up and is checkpointed every few dozen frames).
    const std::string padding(kPaddingBytes, '=');

    int32_t frame = store->GetInt("frame", 0);
    for (;;) {
        ++frame;
        store->SetInt("frame", frame);
        for (int k = 0; k < keys; ++k) {
            store->SetInt(numberKeys[k], frame);
            store->SetString(textKeys[k], std::to_string(frame) + padding);
        }
        if (frame % 2 == 1) {
            store->SetInt("odd", frame);
        } else {
            store->DeleteKey("odd");
        }
        store->Commit();
        while (store->PendingCount() > 0) {
            ::usleep(1000);
            store->Commit();
        }
        if (!writeAll(reportFd, &frame, sizeof frame)) return 4;
    }
}
