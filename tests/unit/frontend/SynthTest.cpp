// Synthesised sounds: clip names pick the sound, loops repeat without a click, clips are audible.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/Synth.h"

using namespace frontend;

// Checks which sound a clip name picks and what the generated samples look like. The first test
// compares soundKindFor with a table. The second runs synthesize over eleven kinds for length and
// peak, then tests the seam of the two kinds that loop, and ends by calling synthesizeClip by
// name. The tests share no state, so their order does not matter.
TEST(Synth, ClipNamesPickTheirSound) {
    const struct {
        const char* clip;
        SoundKind kind;
    } cases[] = {
        {"horn", SoundKind::Horn},
        {"door_open", SoundKind::DoorOpen},
        {"DoorClose", SoundKind::DoorClose},
        {"handbrake", SoundKind::Handbrake},
        {"engine_idle", SoundKind::EngineHum},
        {"bgm_main", SoundKind::Music},
        {"menu_music", SoundKind::Music},
        {"click", SoundKind::Click},
        {"BobaoPath_3", SoundKind::Chime},
        {"BobaoRoad_10", SoundKind::Chime},
        {"coin", SoundKind::Coin},
        {"whatever", SoundKind::Blip},
    };
    for (auto& c : cases)
        EXPECT_EQ(soundKindFor(c.clip), c.kind) << c.clip << " gave " << soundKindName(soundKindFor(c.clip));
}

TEST(Synth, LoopsEndWhereTheyStartAndEverySoundIsAudible) {
    const int rate = 44100;
    for (SoundKind k :
         {SoundKind::EngineHum, SoundKind::Horn, SoundKind::DoorOpen, SoundKind::DoorClose, SoundKind::Handbrake,
          SoundKind::Click, SoundKind::Music, SoundKind::Chime, SoundKind::Coin, SoundKind::Beep, SoundKind::Blip}) {
        const auto s = synthesize(k, rate);
        // At 44100 Hz the length must be over 882 samples (20 ms) and under 441000 (10 s). This
        // check is fatal, so an empty buffer stops the test before the seam check calls front()
        // and back().
        ASSERT_GT(s.size(), size_t(rate / 50)) << soundKindName(k);
        EXPECT_LT(s.size(), size_t(rate * 10)) << soundKindName(k);
        int peak = 0;
        // As an int, -32768 has the absolute value 32768, which int16_t cannot hold.
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 3000) << soundKindName(k);
    }
    for (SoundKind k : {SoundKind::EngineHum, SoundKind::Music}) {
        const auto s = synthesize(k, rate);
        // The step from the last sample back to the first is no bigger than an ordinary step.
        int maxStep = 0;
        for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), maxStep) << soundKindName(k);
    }
    EXPECT_TRUE(synthesizeClip("", rate).empty());
    // Both names pick the Chime kind, so the difference must come from the clip name itself.
    EXPECT_NE(synthesizeClip("BobaoPath_1", rate), synthesizeClip("BobaoPath_2", rate)) << "each announcement its own";
}
#endif
