// The speech service: its worker thread, the memory and folder caches, and the shared instance.
#include "engine/audio/Speech.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Turns texts into speech clips on one worker thread and keeps the results for the life of the
// service. prepare queues a text; run opens the backend, then takes texts in order through
// loadOrSynthesize, which tries the cache folder before the synthesiser; clip and failed report
// the outcome. mutex_ guards the state, queue and results shared with callers, and is released
// during opening, file access and synthesis, so callers do not wait for those. wake_ tells the
// worker of work or stopping; idle_ tells waitIdle that something ended.
constexpr char kMagic[8] = {'C', 'B', 'S', 'P', 'C', 'H', '0', '1'};
constexpr uint32_t kMaxTextBytes = 1u << 16;
constexpr uint32_t kMaxSamples = 22050u * 120u;  // two minutes is far beyond any announcement

// Lowest byte first whatever the machine's own order, matching getU32: 22050 is 0x5622 and is
// stored as 22 56 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
bool getU32(std::istream& in, uint32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return true;
}

// Guards only the pointer below; the service it points to locks its own mutex_.
std::mutex sharedMutex;
std::shared_ptr<SpeechService> sharedService;

}  // namespace

SpeechService::SpeechService(std::unique_ptr<SpeechBackend> backend, std::filesystem::path cacheDir)
    : backend_(std::move(backend)), cacheDir_(std::move(cacheDir)) {
    // With no backend no thread is started, so the state stays Unavailable and prepare ignores its
    // texts.
    if (!backend_) {
        state_ = State::Unavailable;
        reason_ = "this build has no speech synthesiser (espeak-ng)";
        notes_.push_back("speech: " + reason_ + "; announcements play as chimes");
        return;
    }
    worker_ = std::thread([this] { run(); });
}

SpeechService::~SpeechService() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot miss it between testing its wait condition and
        // going to sleep. A text already being made is finished before the join returns; those
        // still queued are dropped.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

SpeechService::State SpeechService::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::string SpeechService::unavailableReason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

void SpeechService::prepare(const std::string& text) {
    if (text.empty()) return;
    {
        std::lock_guard lock(mutex_);
        // queued_ keeps a text until its result is stored, even after it has left queue_, so
        // asking again during synthesis adds nothing. A failed text is not tried again. While the
        // state is Starting, texts are accepted and wait for the voice.
        if (state_ == State::Unavailable || clips_.count(text) || queued_.count(text) || failed_.count(text)) return;
        queued_.insert(text);
        queue_.push_back(text);
    }
    wake_.notify_one();
}

std::shared_ptr<const SpeechClip> SpeechService::clip(const std::string& text) const {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(text);
    return it == clips_.end() ? nullptr : it->second;
}

bool SpeechService::failed(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return state_ == State::Unavailable || failed_.count(text) > 0;
}

bool SpeechService::waitIdle(double seconds) const {
    std::unique_lock lock(mutex_);
    // busy_ covers the text that has left queue_ but has no result yet; without it the service
    // would look idle during the last synthesis.
    return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return state_ != State::Starting && queue_.empty() && !busy_; });
}

SpeechService::Stats SpeechService::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::vector<std::string> SpeechService::takeNotes() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

void SpeechService::run() {
    // Below the frame loop and the renderer's threads: a sentence may wait, a frame may not.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    const bool opened = backend_->open(error);
    const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard lock(mutex_);
        stats_.openSeconds = openSeconds;
        if (opened) {
            identity_ = backend_->identity();
            state_ = State::Ready;
            notes_.push_back("speech: " + identity_ + " ready");
        } else {
            state_ = State::Unavailable;
            reason_ = error.empty() ? std::string("the synthesiser did not start") : error;
            notes_.push_back("speech: " + reason_ + "; announcements play as chimes");
            // Texts queued while the voice was loading will not be made; failed answers true for
            // them because the state is Unavailable.
            queue_.clear();
            queued_.clear();
        }
    }
    idle_.notify_all();
    if (!opened) return;

    for (;;) {
        std::string text;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Tested before the queue, so stopping does not wait for the remaining texts.
            if (stop_) return;
            text = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        auto made = loadOrSynthesize(text);
        {
            std::lock_guard lock(mutex_);
            // Leaving queued_ and entering clips_ or failed_ happen under one lock; in a gap
            // between them prepare would queue the text a second time.
            queued_.erase(text);
            if (made)
                clips_[text] = std::move(made);
            else
                failed_.insert(text);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

// Runs on the worker, which is also the one thread that writes identity_, so it reads that without
// the lock. A cache file that is absent or does not pass the checks leads to synthesis; null means
// the text could not be said.
std::shared_ptr<const SpeechClip> SpeechService::loadOrSynthesize(const std::string& text) {
    std::filesystem::path file;
    if (!cacheDir_.empty()) {
        file = cacheDir_ / (CacheKey(text, identity_) + ".pcm");
        auto cached = std::make_shared<SpeechClip>();
        if (ReadCacheFile(file, text, *cached)) {
            std::lock_guard lock(mutex_);
            ++stats_.fromDisk;
            return cached;
        }
    }
    auto made = std::make_shared<SpeechClip>();
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    // Success without samples counts as a failure, so the text ends in failed_ and not as a silent
    // clip.
    const bool ok = backend_->synthesize(text, *made, error) && !made->samples.empty();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard lock(mutex_);
        stats_.synthSeconds += took;
        if (ok) {
            ++stats_.synthesized;
        } else {
            ++stats_.failed;
            notes_.push_back("speech: could not say \"" + text + "\": " + (error.empty() ? "no sound made" : error));
        }
    }
    if (!ok) return nullptr;
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cacheDir_, ec);
        WriteCacheFile(file, text, *made);  // a cache that cannot be written only costs a resynthesis
    }
    return made;
}

std::string SpeechService::CacheKey(const std::string& text, const std::string& identity) {
    // 64-bit FNV-1a: stable across builds and machines, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    mix(identity);
    // The separator marks where the identity ends: without it "ab" with "c" would hash the same as
    // "a" with "bc".
    mix(std::string_view("\x1f", 1));
    mix(text);
    static const char* const kHex = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, four bits at a time: a hash ending in 0x2f puts 'f' at index 15 and
    // '2' at index 14. Leading zeros stay, so the name has 16 digits.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = kHex[h & 0xf];
    return out;
}

std::filesystem::path SpeechService::DefaultCacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over, as the folder would then depend on where the game was
    // started. The empty path at the end turns the disk cache off.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "citybus" / "speech";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".cache" / "citybus" / "speech";
    return {};
}

// Checks the fields in the order WriteCacheFile lays them down: magic, rate, text length, text,
// sample count, samples. out is assigned only after the last check, so a false return leaves it as
// it was.
bool SpeechService::ReadCacheFile(const std::filesystem::path& file, const std::string& text, SpeechClip& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char magic[8];
    if (!in.read(magic, 8) || std::memcmp(magic, kMagic, 8) != 0) return false;
    uint32_t rate = 0, textBytes = 0, count = 0;
    if (!getU32(in, rate) || rate < 8000 || rate > 96000) return false;
    if (!getU32(in, textBytes) || textBytes != text.size() || textBytes > kMaxTextBytes) return false;
    std::string said(textBytes, '\0');
    if (!in.read(said.data(), textBytes) || said != text) return false;
    // The count is checked before memory is reserved for it, so a damaged file asks for at most
    // 2646000 samples, or 5292000 bytes of raw data.
    if (!getU32(in, count) || count == 0 || count > kMaxSamples) return false;
    std::vector<int16_t> samples(count);
    std::string raw(static_cast<size_t>(count) * 2, '\0');
    if (!in.read(raw.data(), static_cast<std::streamsize>(raw.size()))) return false;
    if (in.peek() != std::char_traits<char>::eof()) return false;  // longer than it says: not ours
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(raw[2 * i])) |
                                          static_cast<uint16_t>(static_cast<unsigned char>(raw[2 * i + 1])) << 8);
    out.sampleRate = static_cast<int>(rate);
    out.samples = std::move(samples);
    return true;
}

bool SpeechService::WriteCacheFile(const std::filesystem::path& file, const std::string& text, const SpeechClip& clip) {
    // The same text and sample limits as in ReadCacheFile; a file beyond them would be refused at
    // each read.
    if (text.size() > kMaxTextBytes || clip.samples.empty() || clip.samples.size() > kMaxSamples) return false;
    std::string bytes(kMagic, 8);
    putU32(bytes, static_cast<uint32_t>(clip.sampleRate));
    putU32(bytes, static_cast<uint32_t>(text.size()));
    bytes += text;
    putU32(bytes, static_cast<uint32_t>(clip.samples.size()));
    for (int16_t s : clip.samples) {
        const auto u = static_cast<uint16_t>(s);
        bytes.push_back(static_cast<char>(u & 0xff));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    // With the process id this gives each write its own temporary name, so two games or two
    // threads sharing the folder do not write into one file.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = file;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Output is buffered, so a full disk may show only here; flushing first lets the test
        // below catch it before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::shared_ptr<SpeechService> SpeechService::Shared() {
    std::lock_guard lock(sharedMutex);
    return sharedService;
}

void SpeechService::StartShared() { StartShared(MakeEspeakBackend("cmn"), DefaultCacheDir()); }

// While a service is running, the backend and folder passed in are discarded.
void SpeechService::StartShared(std::unique_ptr<SpeechBackend> backend, std::filesystem::path cacheDir) {
    std::lock_guard lock(sharedMutex);
    if (sharedService) return;  // one synthesiser per process: espeak-ng keeps global state
    sharedService = std::make_shared<SpeechService>(std::move(backend), std::move(cacheDir));
}

void SpeechService::StopShared() {
    // Outlives the lock below, so if this is the last holder, the destructor joins the worker
    // without keeping Shared callers waiting. Another holder keeps the old backend too: an
    // espeak-ng service started meanwhile finds the library taken and becomes Unavailable.
    std::shared_ptr<SpeechService> old;
    {
        std::lock_guard lock(sharedMutex);
        old.swap(sharedService);
    }
    // The worker is joined when the last holder (a caption still waiting, say) lets go.
}

}  // namespace engine
