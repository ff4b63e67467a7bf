// The speech service: one synthesis per text, the cache key, the cache files (whole or not at
// all, never another text's), and the fall-back when the synthesiser is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/Speech.h"

namespace {

namespace fs = std::filesystem;
using engine::SpeechBackend;
using engine::SpeechClip;
using engine::SpeechService;

// A synthesiser that makes a tone as long as the text, counting what it was asked.
struct FakeCounts {
    // Atomic, so the backend may count on another thread while the test reads. The counts live
    // outside the backend because the service takes ownership of it, and because one total has to
    // span several services.
    std::atomic<int> opens{0}, synths{0};
};

// Holds only a reference to the counts, so they must outlive every service that owns such a
// backend. The identity goes into the cache key, and a false opens flag plays a synthesiser that
// cannot start.
class FakeBackend : public SpeechBackend {
public:
    FakeBackend(FakeCounts& counts, std::string identity, bool opens = true)
        : counts_(counts), identity_(std::move(identity)), opens_(opens) {}
    bool open(std::string& error) override {
        ++counts_.opens;
        if (!opens_) error = "no voice here";
        return opens_;
    }
    std::string identity() const override { return identity_; }
    bool synthesize(const std::string& text, SpeechClip& out, std::string& error) override {
        // Counted before the refusal below, so a refused text also adds one and a retry would show
        // in the total.
        ++counts_.synths;
        if (text == "unsayable") {
            error = "refused";
            return false;
        }
        out.sampleRate = 22050;
        // The length follows the bytes of the text, not its characters: four Chinese characters
        // are 12 bytes in UTF-8 and give 1200 samples.
        out.samples.assign(text.size() * 100, 0);
        // A sawtooth that repeats every 50 samples, from -10000 up to 49 * 400 - 10000 = 9600,
        // which stays within 16 bits.
        for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
        return true;
    }

private:
    FakeCounts& counts_;
    std::string identity_;
    bool opens_;
};

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of each
        // other's folders. The folder is removed but not created, so a test can tell whether the
        // service made it.
        dir = fs::temp_directory_path() / ("citybus-speech-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Each call builds a new service over the same folder and the same counts, so a second call
    // within a test acts as a restart of the game.
    std::unique_ptr<SpeechService> service(const std::string& identity = "fake 1", bool opens = true) {
        return std::make_unique<SpeechService>(std::make_unique<FakeBackend>(counts, identity, opens), dir);
    }
    // Through the error code a missing folder gives an empty list instead of an exception. The
    // order of entries is unspecified, so callers compare a single name or just the number of
    // files.
    static std::vector<fs::path> files(const fs::path& d) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(d, ec)) out.push_back(e.path().filename());
        return out;
    }
    fs::path dir;
    FakeCounts counts;
};

TEST(SpeechCacheKey, DependsOnTextAndSynthesiserOnly) {
    const struct {
        const char* rule;
        std::string textA, idA, textB, idB;
        bool same;
    } cases[] = {
        {"same text, same synthesiser", "车辆进站", "espeak-ng 1.51 voice cmn", "车辆进站", "espeak-ng 1.51 voice cmn",
         true},
        {"another text", "车辆进站", "espeak-ng 1.51 voice cmn", "车辆出站", "espeak-ng 1.51 voice cmn", false},
        {"another library version", "车辆进站", "espeak-ng 1.51 voice cmn", "车辆进站", "espeak-ng 1.52 voice cmn",
         false},
        {"another voice", "车辆进站", "espeak-ng 1.51 voice cmn", "车辆进站", "espeak-ng 1.51 voice yue", false},
        {"text and identity do not run into each other", "ab", "x", "b", "xa", false},
    };
    // In the last case "x" followed by "ab" and "xa" followed by "b" are both "xab". A key made by
    // simply joining identity and text would mix them up.
    for (const auto& c : cases) {
        const std::string a = SpeechService::CacheKey(c.textA, c.idA), b = SpeechService::CacheKey(c.textB, c.idB);
        EXPECT_EQ(a == b, c.same) << c.rule;
        EXPECT_EQ(a.size(), 16u);
        EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << "a plain file name: " << a;
    }
    // Stable across runs and machines: the file written yesterday is found today.
    EXPECT_EQ(SpeechService::CacheKey("", ""), "44bd44d473cd2214");
}

TEST_F(SpeechTest, CacheFilesAreWholeAndOnlyAnswerForTheirText) {
    fs::create_directories(dir);
    SpeechClip clip;
    // Includes both ends of the 16-bit range and a negative value, so a lost sign or a clipped
    // sample would show.
    clip.samples = {1, -2, 300, -32768, 32767};
    const fs::path file = dir / "k.pcm";
    ASSERT_TRUE(SpeechService::WriteCacheFile(file, "下一站", clip));
    EXPECT_EQ(files(dir), std::vector<fs::path>{"k.pcm"}) << "no temporary file is left behind";

    SpeechClip back;
    ASSERT_TRUE(SpeechService::ReadCacheFile(file, "下一站", back));
    EXPECT_EQ(back.samples, clip.samples);
    EXPECT_EQ(back.sampleRate, 22050);
    // The name "k.pcm" says nothing about the text, so the reader can only reject this from what
    // the file itself holds.
    EXPECT_FALSE(SpeechService::ReadCacheFile(file, "上一站", back)) << "another text's file";

    // The bytes of a good file are the base for the broken ones, so each case differs from it in
    // one known way.
    const std::string whole = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The length must match exactly, as one byte less and one byte more both fail. The last case
    // keeps the length and changes only the first four bytes.
    const struct {
        const char* rule;
        std::string bytes;
    } broken[] = {
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"longer than it says", whole + "x"},
        {"empty", ""},
        {"not ours", "RIFF" + whole.substr(4)},
    };
    for (const auto& b : broken) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next line reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << b.bytes;
        EXPECT_FALSE(SpeechService::ReadCacheFile(file, "下一站", back)) << b.rule;
    }
    // Writing over a broken file replaces it whole.
    ASSERT_TRUE(SpeechService::WriteCacheFile(file, "下一站", clip));
    EXPECT_TRUE(SpeechService::ReadCacheFile(file, "下一站", back));
    // The writer does not create a missing parent folder; it returns false, and the listing below
    // shows that it left nothing else behind.
    EXPECT_FALSE(SpeechService::WriteCacheFile(dir / "no-such-folder" / "k.pcm", "下一站", clip));
    EXPECT_EQ(files(dir), std::vector<fs::path>{"k.pcm"});
}

TEST_F(SpeechTest, EachTextIsSynthesisedOnceThenComesFromMemoryOrTheFolder) {
    {
        // The inner scope destroys this service before the next one starts, so the second can only
        // get the clips from the folder.
        auto s = service();
        for (int i = 0; i < 3; ++i) {
            // Asked for three times without waiting in between, so a text that is still in the
            // queue must not be queued again.
            s->prepare("车辆进站");
            s->prepare("前方左转");
        }
        // Asserted, because the counts below mean nothing while work is still pending.
        ASSERT_TRUE(s->waitIdle(5));
        EXPECT_EQ(counts.synths.load(), 2);
        ASSERT_NE(s->clip("车辆进站"), nullptr);
        // 12 bytes of text make 1200 samples, about 0.054 seconds at 22050 samples per second.
        EXPECT_NEAR(s->clip("车辆进站")->seconds(), 1200.0 / 22050, 1e-9);
        s->prepare("车辆进站");  // ready already
        ASSERT_TRUE(s->waitIdle(5));
        EXPECT_EQ(counts.synths.load(), 2);
        EXPECT_EQ(s->stats().synthesized, 2);
        EXPECT_EQ(s->clip("never asked"), nullptr);
    }
    ASSERT_EQ(files(dir).size(), 2u);
    EXPECT_TRUE(fs::exists(dir / (SpeechService::CacheKey("车辆进站", "fake 1") + ".pcm")));

    // The next start of the game finds both on disk.
    auto again = service();
    again->prepare("车辆进站");
    again->prepare("前方左转");
    ASSERT_TRUE(again->waitIdle(5));
    // The total still stands at the two from the first service, so this one made none itself.
    EXPECT_EQ(counts.synths.load(), 2) << "nothing synthesised twice";
    EXPECT_EQ(again->stats().fromDisk, 2);
    ASSERT_NE(again->clip("前方左转"), nullptr);
    EXPECT_EQ(again->clip("前方左转")->samples.size(), std::string("前方左转").size() * 100);
}

TEST_F(SpeechTest, AnotherSynthesiserVersionDoesNotReuseTheCache) {
    {
        auto s = service("fake 1");
        s->prepare("车辆进站");
        ASSERT_TRUE(s->waitIdle(5));
    }
    auto s = service("fake 2");
    s->prepare("车辆进站");
    ASSERT_TRUE(s->waitIdle(5));
    EXPECT_EQ(counts.synths.load(), 2);
    // The identity is part of the file name, so the new version adds its file beside the old one
    // instead of overwriting it.
    EXPECT_EQ(files(dir).size(), 2u);
}

TEST_F(SpeechTest, ABrokenCacheFileIsSynthesisedAgainAndReplaced) {
    const fs::path file = dir / (SpeechService::CacheKey("车辆进站", "fake 1") + ".pcm");
    fs::create_directories(dir);
    // Stored under the very name the service will look up, so the file is found and has to be
    // rejected by its contents.
    std::ofstream(file, std::ios::binary) << "CBSPCH01 half a file";
    auto s = service();
    s->prepare("车辆进站");
    ASSERT_TRUE(s->waitIdle(5));
    EXPECT_EQ(counts.synths.load(), 1);
    ASSERT_NE(s->clip("车辆进站"), nullptr);
    SpeechClip back;
    // Reads the file directly, since a clip held in memory would not prove that the broken one was
    // replaced.
    EXPECT_TRUE(SpeechService::ReadCacheFile(file, "车辆进站", back));
}

TEST_F(SpeechTest, WithoutACacheFolderClipsStayInMemory) {
    // Built by hand because the helper always passes the test's folder; here the path is empty.
    auto s = std::make_unique<SpeechService>(std::make_unique<FakeBackend>(counts, "fake 1"), fs::path());
    s->prepare("车辆进站");
    ASSERT_TRUE(s->waitIdle(5));
    EXPECT_NE(s->clip("车辆进站"), nullptr);
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SpeechTest, ATextTheSynthesiserRefusesFailsAloneAndIsNotRetried) {
    auto s = service();
    // The refused text goes first, so the one behind it also shows that the queue carries on after
    // a failure.
    s->prepare("unsayable");
    s->prepare("车辆进站");
    ASSERT_TRUE(s->waitIdle(5));
    EXPECT_TRUE(s->failed("unsayable"));
    EXPECT_FALSE(s->failed("车辆进站"));
    // A refusal marks only its own text as failed; the service as a whole stays ready.
    EXPECT_EQ(s->state(), SpeechService::State::Ready);
    s->prepare("unsayable");
    ASSERT_TRUE(s->waitIdle(5));
    // One call for the refused text and one for the good text. The second request for the refused
    // one adds none.
    EXPECT_EQ(counts.synths.load(), 2);
    const auto notes = s->takeNotes();
    EXPECT_EQ(
        std::count_if(notes.begin(), notes.end(), [](auto& n) { return n.find("unsayable") != std::string::npos; }), 1);
}

// No synthesiser (the build has none, the library or the voice is missing): every text fails at
// once, so the front end plays the chimes, and the log hears of it once.
TEST_F(SpeechTest, WithoutASynthesiserEverythingFallsBackAndItIsSaidOnce) {
    const struct {
        const char* rule;
        // A factory and not a finished backend, because the service takes ownership and each case
        // must build its own.
        std::function<std::unique_ptr<SpeechBackend>()> make;
    } cases[] = {
        {"no backend in the build", [] { return std::unique_ptr<SpeechBackend>(); }},
        {"the voice does not load", [this] { return std::make_unique<FakeBackend>(counts, "fake", false); }},
        {"espeak-ng without that voice", [] { return engine::MakeEspeakBackend("no-such-voice-here"); }},
    };
    for (const auto& c : cases) {
        auto backend = c.make();
        // A null backend is the very subject of the first case but means "cannot be tested here"
        // in the last. The rule's text tells them apart, so it must stay equal to the one in the
        // table.
        if (!backend && std::string(c.rule) == "espeak-ng without that voice") continue;  // built without espeak-ng
        SpeechService s(std::move(backend), dir);
        // Waiting before the first request lets the attempt to open finish, so the texts below
        // meet a service that already knows it is unavailable.
        ASSERT_TRUE(s.waitIdle(10)) << c.rule;
        EXPECT_EQ(s.state(), SpeechService::State::Unavailable) << c.rule;
        EXPECT_FALSE(s.unavailableReason().empty()) << c.rule;
        std::vector<std::string> notes;
        for (int i = 0; i < 3; ++i) {
            s.prepare("车辆进站");
            // Checked straight after prepare with no wait in between: the failure has to be known
            // at once for a caller to fall back in time.
            EXPECT_TRUE(s.failed("车辆进站")) << c.rule;
            EXPECT_EQ(s.clip("车辆进站"), nullptr) << c.rule;
            // Collected over all three rounds, so a note repeated for each request would make
            // three instead of one.
            for (auto& n : s.takeNotes()) notes.push_back(n);
        }
        ASSERT_EQ(notes.size(), 1u) << c.rule;
        EXPECT_NE(notes[0].find("chimes"), std::string::npos) << notes[0];
        EXPECT_FALSE(fs::exists(dir)) << c.rule << ": nothing written";
    }
}

TEST(SpeechCacheFolder, FollowsXdgThenHome) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointers from getenv. From here on the pointers
    // only tell whether a variable was set, so that an unset one is unset again at the end.
    const std::string keepXdg = xdg ? xdg : "", keepHome = home ? home : "";
    const struct {
        const char *xdg, *home, *want;
    } cases[] = {
        {"/tmp/xdg", "/home/p", "/tmp/xdg/citybus/speech"},
        {nullptr, "/home/p", "/home/p/.cache/citybus/speech"},
        {"relative/is/ignored", "/home/p", "/home/p/.cache/citybus/speech"},
        {nullptr, nullptr, ""},
    };
    // A null entry unsets the variable. A relative XDG path is passed over in favour of HOME, and
    // with neither set the result is an empty path.
    for (const auto& c : cases) {
        c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(SpeechService::DefaultCacheDir().string(), c.want);
    }
    xdg ? setenv("XDG_CACHE_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    home ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
