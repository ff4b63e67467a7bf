// The game's sentences through the real synthesiser (espeak-ng, voice cmn): every road sentence
// and one route sentence of each city comes out as sound, as long as its words take to say.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/Speech.h"
#include "game/data/GameTempDate.h"
#include "game/level/Announcements.h"

namespace {

int codePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

double rms(const std::vector<int16_t>& v) {
    double sum = 0;
    for (int16_t s : v) sum += static_cast<double>(s) * s;
    return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
}

TEST(SpokenSentences, EverySentenceIsHeardForAsLongAsItsWords) {
    auto backend = engine::MakeEspeakBackend("cmn");
    if (!backend) GTEST_SKIP() << "built without espeak-ng";
    engine::SpeechService speech(std::move(backend), {});  // memory only: every sentence is synthesised
    ASSERT_TRUE(speech.waitIdle(20));
    ASSERT_EQ(speech.state(), engine::SpeechService::State::Ready) << speech.unavailableReason();

    std::vector<std::string> sentences;
    for (std::string_view s : announcements::RoadSentences()) sentences.emplace_back(s);
    const auto& g = GameTempDate;
    for (const LevelTable* table : {&g.lvinfo, &g.guangzhouLvinfo, &g.shanghaiLvinfo}) {
        const auto& row = table->front();
        sentences.push_back(announcements::DepartureSentence(row[kLvOrigin], row[kLvDestination]));
    }
    sentences.push_back(announcements::ArrivalSentence(g.shanghaiLvinfo.front()[kLvDestination]));

    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& s : sentences) speech.prepare(s);
    ASSERT_TRUE(speech.waitIdle(60));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("synthesised %zu sentences in %.3f s (%.1f ms each; voice loaded in %.1f ms)\n", sentences.size(), took,
                1000.0 * took / static_cast<double>(sentences.size()), 1000.0 * speech.stats().openSeconds);

    for (const auto& s : sentences) {
        auto clip = speech.clip(s);
        ASSERT_NE(clip, nullptr) << s;
        EXPECT_EQ(clip->sampleRate, 22050) << s;
        EXPECT_GT(rms(clip->samples), 500.0) << "heard, not silence: " << s;
        // Mandarin at the game's pace: each character a syllable of roughly a quarter second.
        const double perCharacter = clip->seconds() / codePoints(s);
        EXPECT_GT(perCharacter, 0.12) << s;
        EXPECT_LT(perCharacter, 0.45) << s;
        // The headless caption time stands in for the clip's: it must not be far off.
        EXPECT_NEAR(announcements::CaptionSeconds(s), clip->seconds(), 0.35 * clip->seconds() + 0.8) << s;
    }
}

}  // namespace
