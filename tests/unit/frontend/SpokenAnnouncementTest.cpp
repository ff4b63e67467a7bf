// The sound device's side of spoken announcements: an announcement with words is spoken once its
// clip is ready, and played as its chime at once when no synthesiser is there; the log hears of
// the missing synthesiser once. Runs on SDL's dummy audio driver, so no sound card is needed.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <cstdlib>

#include "../engine/EngineTestSupport.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Speech.h"
#include "frontend/AudioOut.h"

using namespace engine;

namespace {

// Says every text as a quarter second of tone; `opens` false is a voice that is not installed.
class ToneBackend : public SpeechBackend {
public:
    explicit ToneBackend(bool opens) : opens_(opens) {}
    bool open(std::string& error) override {
        if (!opens_) error = "no voice cmn";
        return opens_;
    }
    std::string identity() const override { return "tone"; }
    bool synthesize(const std::string&, SpeechClip& out, std::string&) override {
        out.samples.assign(5512, 0);
        for (size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] = static_cast<int16_t>(i % 40 < 20 ? 8000 : -8000);
        return true;
    }

private:
    bool opens_;
};

class SpokenAnnouncement : public enginetest::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetEcho(false);
        Log::TakeRecent();
    }
    void TearDown() override {
        audio.close();
        SpeechService::StopShared();
        EngineTest::TearDown();
    }
    // Opens the device with the shared service already running on `backend` (the device then keeps it).
    bool open(std::unique_ptr<SpeechBackend> backend) {
        SpeechService::StartShared(std::move(backend), {});
        std::string why;
        if (!audio.open(why)) return false;
        scene = enginetest::loadScene([this](Scene& s) {
            source = s.CreateObject("ads")->AddComponent<AudioSource>();
            source->clip = "bobao/road_2";
        });
        return true;
    }
    void announce(const std::string& words) {
        source->text = words;
        source->Play();
    }
    // The clips sounding after a frame of the engine and the device.
    std::vector<std::string> frame() {
        enginetest::runFrames(1);
        audio.update({scene});
        std::vector<std::string> out;
        for (const auto& v : audio.voices()) out.push_back(v.clip);
        return out;
    }
    static int logged(const std::string& part) {
        int n = 0;
        for (const auto& line : Log::TakeRecent()) n += line.find(part) != std::string::npos;
        return n;
    }
    frontend::AudioOut audio;
    Scene* scene = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(SpokenAnnouncement, WithoutTheVoiceTheChimePlaysAtOnceAndTheLogSaysSoOnce) {
    if (!open(std::make_unique<ToneBackend>(false))) GTEST_SKIP() << "no dummy audio driver";
    ASSERT_TRUE(SpeechService::Shared()->waitIdle(5));
    announce("车辆进站，请注意安全。");
    EXPECT_EQ(frame(), std::vector<std::string>{"bobao/road_2"}) << "today's chime, not silence";
    int notes = logged("announcements play as chimes");
    for (int i = 0; i < 3; ++i) {
        announce("车辆进站，请注意安全。");
        frame();
        notes += logged("announcements play as chimes");
    }
    EXPECT_EQ(notes, 1);
}

TEST_F(SpokenAnnouncement, WithTheVoiceTheWordsAreSpokenOnceReady) {
    if (!open(std::make_unique<ToneBackend>(true))) GTEST_SKIP() << "no dummy audio driver";
    auto speech = SpeechService::Shared();
    ASSERT_TRUE(speech->waitIdle(5));
    EXPECT_EQ(logged("speech: tone ready"), 0) << "said on the next frame, by the frame loop";
    announce("前方左转，请拉好扶手。");
    std::vector<std::string> sounding;
    for (int i = 0; i < 30 && sounding.empty(); ++i) {
        sounding = frame();
        speech->waitIdle(1);
    }
    EXPECT_EQ(sounding, std::vector<std::string>{"bobao/road_2"}) << "the spoken clip, on the announcement's voice";
    ASSERT_NE(speech->clip("前方左转，请拉好扶手。"), nullptr) << "the words were synthesised, not the chime played";
    EXPECT_EQ(logged("speech: tone ready"), 1);
}

TEST_F(SpokenAnnouncement, AClipWithoutWordsStaysAChime) {
    if (!open(std::make_unique<ToneBackend>(true))) GTEST_SKIP() << "no dummy audio driver";
    ASSERT_TRUE(SpeechService::Shared()->waitIdle(5));
    source->text.clear();
    source->Play();
    EXPECT_EQ(frame(), std::vector<std::string>{"bobao/road_2"});
    EXPECT_EQ(SpeechService::Shared()->clip(""), nullptr);
}

}  // namespace
#endif
