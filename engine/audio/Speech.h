// Spoken announcements: a text turned into a mono clip by a speech synthesiser on a worker
// thread, once per text, kept in memory and in a cache folder so a sentence is synthesised once
// per machine. The front end starts the shared service when it opens the sound device and plays
// the clips; the game reads clip lengths from it. Headless runs never start it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct SpeechClip {
    int sampleRate = 22050;
    std::vector<int16_t> samples;  // mono
    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// The synthesiser behind the service. `open` and `synthesize` run on the worker thread only.
class SpeechBackend {
public:
    virtual ~SpeechBackend() = default;
    virtual bool open(std::string& error) = 0;
    // Voice and library version once open: a cached clip is only reused by the same synthesiser.
    virtual std::string identity() const = 0;
    virtual bool synthesize(const std::string& text, SpeechClip& out, std::string& error) = 0;
};

// espeak-ng with the given voice (Mandarin `cmn` for the game); null when the game was built
// without espeak-ng.
std::unique_ptr<SpeechBackend> MakeEspeakBackend(const std::string& voice = "cmn");

class SpeechService {
public:
    enum class State { Starting, Ready, Unavailable };
    struct Stats {
        int synthesized = 0, fromDisk = 0, failed = 0;
        double synthSeconds = 0.0;  // wall time spent in the synthesiser
        double openSeconds = 0.0;   // wall time to load the voice
    };

    // Starts the worker; an empty `cacheDir` keeps clips in memory only. A null backend is a
    // synthesiser that is not there: the service says Unavailable at once.
    SpeechService(std::unique_ptr<SpeechBackend> backend, std::filesystem::path cacheDir);
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    State state() const;
    std::string unavailableReason() const;
    // Queue the text for synthesis unless it is ready or queued already; never blocks.
    void prepare(const std::string& text);
    // The clip when it is ready, else null (still queued, failed, or the service is unavailable).
    std::shared_ptr<const SpeechClip> clip(const std::string& text) const;
    // True when the text will never get a clip: the synthesiser failed on it or is unavailable.
    bool failed(const std::string& text) const;
    // Waits until nothing is queued; false on timeout. For tests and benchmarks.
    bool waitIdle(double seconds) const;
    Stats stats() const;
    // Lines for the log, said once each (the voice loaded, or why the game speaks in chimes);
    // the worker cannot write the log itself, so the frame loop takes them.
    std::vector<std::string> takeNotes();

    // The cache file's name for a text spoken by a synthesiser: a hash of both, in hex.
    static std::string CacheKey(const std::string& text, const std::string& identity);
    // $XDG_CACHE_HOME/citybus/speech, or ~/.cache/citybus/speech; empty when neither is known.
    static std::filesystem::path DefaultCacheDir();
    // The cache file format: a clip with the text it says, so a file never answers for another text.
    static bool ReadCacheFile(const std::filesystem::path& file, const std::string& text, SpeechClip& out);
    // Written to a temporary file beside the target and renamed over it, so a reader sees either
    // no file or a whole one.
    static bool WriteCacheFile(const std::filesystem::path& file, const std::string& text, const SpeechClip& clip);

    // The process-wide service the front end starts with the sound device (espeak-ng, voice
    // `cmn`, the default cache folder); null while none runs.
    static std::shared_ptr<SpeechService> Shared();
    static void StartShared();
    static void StartShared(std::unique_ptr<SpeechBackend> backend, std::filesystem::path cacheDir);
    static void StopShared();

private:
    void run();
    std::shared_ptr<const SpeechClip> loadOrSynthesize(const std::string& text);

    std::unique_ptr<SpeechBackend> backend_;
    std::filesystem::path cacheDir_;
    std::string identity_;

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_, idle_;
    State state_ = State::Starting;
    std::string reason_;
    std::deque<std::string> queue_;
    std::set<std::string> queued_, failed_;
    std::map<std::string, std::shared_ptr<const SpeechClip>> clips_;
    bool busy_ = false;
    bool stop_ = false;
    Stats stats_;
    std::vector<std::string> notes_;
    std::thread worker_;
};

}  // namespace engine
