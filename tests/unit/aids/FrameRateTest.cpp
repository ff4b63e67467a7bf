// The frame-rate watch, the overlay and the density panel.
#include "AidsTestSupport.h"
#include "game/level/hud/DensityController.h"
#include "game/level/hud/FPSshow.h"

namespace aidstest {
namespace {

// Feeds the frame-rate watch, the overlay and the density panel with chosen frame times and reads
// back what they do. FrameTimeSource::override supplies the reported frame time, so a slow machine
// is simulated. The watch counts slow passes in exceedTime and ends in one of two ways: the
// eleventh slow pass lowers the quality to 1, or 10 seconds of driving go by. The cast gives null
// if the level's FpsCheck is no FPSDisplay.
FPSDisplay* watchOf(Game_Manager* gm) { return dynamic_cast<FPSDisplay*>(gm->FpsCheck.get()); }

TEST_F(AidsTest, At20FpsTheEleventhSlowPassDropsTheQualityToLevel1ForGood) {
    FrameTimeSource::override = [] { return 0.05f; };
    GameTempDate.Qualityvalue = 4;
    engine::QualitySettings::SetQualityLevel(2);
    ASSERT_TRUE(load());
    FPSDisplay* watch = watchOf(gm);
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->enabled()) << "off until driving starts";
    runSeconds(1.0);
    EXPECT_EQ(GameTempDate.Qualityvalue, 4);
    click("ctngame");
    ASSERT_TRUE(watch->enabled());
    int frames = 0;
    // The cap of 600 frames ends the loop even if the watch never switches itself off. Checking
    // the quality only while the watch is on pins both changes to the same frame.
    while (watch->enabled() && frames < 600) {
        const int before = watch->exceedTime;
        runFrames(1);
        ++frames;
        if (watch->enabled()) {
            EXPECT_EQ(GameTempDate.Qualityvalue, 4) << "after " << before << " slow passes";
        }
    }
    EXPECT_EQ(watch->exceedTime, 11);
    EXPECT_EQ(GameTempDate.Qualityvalue, 1);
    EXPECT_EQ(engine::QualitySettings::level, 1);
    // Level 1 would mean 10 cars. The pool still has the 25 of level 4 because the watch lowers
    // the number without applying it to the traffic.
    EXPECT_EQ(traffic()->poolSize, 25) << "the traffic follows the next time it is set";
    runSeconds(12.0);
    EXPECT_FALSE(watch->enabled());
}

TEST_F(AidsTest, At60FpsOneHitchChangesNothingAndTheWatchEndsAfter10Seconds) {
    float frame = kDt;
    // The lambda holds frame by reference, so assigning to it later changes the time reported from
    // then on.
    FrameTimeSource::override = [&frame] { return frame; };
    GameTempDate.Qualityvalue = 3;
    ASSERT_TRUE(load(true));
    FPSDisplay* watch = watchOf(gm);
    runSeconds(2.0);
    // With the one-tenth smoothing tested below, this frame lifts an average of 1/60 s to about
    // 0.045 s, which takes several frames to sink again. One hitch therefore counts more than
    // once, yet stays short of 11.
    frame = 0.3f;
    runFrames(1);
    frame = kDt;
    runSeconds(3.0);
    EXPECT_GT(watch->exceedTime, 0) << "the hitch was seen";
    EXPECT_LE(watch->exceedTime, 10);
    EXPECT_TRUE(watch->enabled());
    runSeconds(5.1);
    EXPECT_FALSE(watch->enabled()) << "10 seconds after driving started";
    EXPECT_EQ(GameTempDate.Qualityvalue, 3);
}

TEST_F(AidsTest, OnlySwitchingTheWatchOnClearsItsCount) {
    ASSERT_TRUE(load());
    FPSDisplay* watch = watchOf(gm);
    watch->setEnabled(true);
    struct Pass {
        float smoothed;
        int count;
    };
    // The limit lies between 0.033 and 0.034 s. A fast pass neither counts nor clears: after 0.01
    // the count is still 2.
    const Pass passes[] = {{0.05f, 1}, {0.04f, 2}, {0.01f, 2}, {0.033f, 2}, {0.034f, 3}};
    for (const Pass& p : passes) {
        // Setting the smoothed time and calling OnGUI directly keeps any frame from running in
        // between and smoothing the value away.
        watch->deltaTime = p.smoothed;
        watch->OnGUI();
        EXPECT_EQ(watch->exceedTime, p.count) << p.smoothed;
    }
    watch->setEnabled(false);
    watch->setEnabled(true);
    EXPECT_EQ(watch->exceedTime, 0);
}

TEST(FrameTime, SmoothingAndTheOverlaysText) {
    EXPECT_FLOAT_EQ(SmoothFrameTime(0.0f, 0.05f), 0.005f);
    // Each step moves a tenth of the way to the new time: 0.02 + 0.1 * (0.01 - 0.02) = 0.019.
    EXPECT_FLOAT_EQ(SmoothFrameTime(0.02f, 0.01f), 0.019f);
    struct Case {
        float seconds;
        const char* label;
    };
    const Case cases[] = {
        {1.0f / 60.0f, "16.7 ms (60 fps)"}, {0.04f, "40.0 ms (25 fps)"}, {0.0123f, "12.3 ms (81 fps)"}};
    for (const Case& c : cases) EXPECT_EQ(FPSshow::Label(c.seconds), c.label);
}

TEST_F(AidsTest, TheOverlayDrawsInYellowInTheTopLeftCorner) {
    FrameTimeSource::override = [] { return 0.04f; };
    ASSERT_TRUE(load(true));
    click("openOrCloseView");
    ASSERT_TRUE(shown("FPSshow"));
    runSeconds(3.0);
    engine::GameObject* overlay = findAny("FPSshow");
    auto* label = overlay->GetComponent<engine::Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "40.0 ms (25 fps)");
    EXPECT_EQ(overlay->rect.x, 50.0f);
    EXPECT_EQ(overlay->rect.y, 0.0f);
    EXPECT_EQ(overlay->rect.w, 1280.0f);
    EXPECT_EQ(overlay->rect.h, 9.0f);
    EXPECT_EQ(label->fontSize, 24);
    EXPECT_EQ(label->alignment, engine::TextAnchor::UpperLeft);
    EXPECT_GT(label->color.r, 0.9f);
    EXPECT_GT(label->color.g, 0.9f);
    EXPECT_LT(label->color.b, 0.1f);
    click("openOrCloseView");
    EXPECT_FALSE(shown("FPSshow"));
}

TEST_F(AidsTest, TheDensityPanelShowsThePoolAndSetsTheTargetDensity) {
    GameTempDate.Qualityvalue = 4;
    ASSERT_TRUE(load(true));
    click("openOrCloseView");
    EXPECT_EQ(text("poolSizeText"), "Cars In Pool: 25");
    auto* slider = findAny("densitySlider")->GetComponent<engine::Slider>();
    EXPECT_EQ(slider->maxValue, 25.0f);
    EXPECT_EQ(slider->value, 25.0f);
    EXPECT_EQ(text("densityText"), "Target Density: 25");
    // The density drops the fraction, 7.9 becoming 7 and not 8, while the label shows the slider's
    // own value.
    slider->SetValue(7.9f);
    EXPECT_EQ(traffic()->density, 7);
    EXPECT_EQ(text("densityText"), "Target Density: 7.9");
    runSeconds(30.0);
    EXPECT_EQ(text("activeText"), "Cars Active: " + std::to_string(traffic()->activeCount()));
    EXPECT_LE(traffic()->activeCount(), 7);
    EXPECT_GT(traffic()->activeCount(), 0);
    // Hidden and shown again, it keeps counting.
    click("openOrCloseView");
    // The slider moves while its panel is hidden, and the new target must still hold once the
    // panel is back.
    slider->SetValue(3.0f);
    click("openOrCloseView");
    runSeconds(3.0);
    EXPECT_EQ(text("activeText"), "Cars Active: " + std::to_string(traffic()->activeCount()));
    EXPECT_LE(traffic()->activeCount(), 3);
}

}  // namespace
}  // namespace aidstest
