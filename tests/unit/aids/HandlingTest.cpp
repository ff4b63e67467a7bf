// The handling page: its sliders show the live values, leaving the page takes them (unless the
// first slider is at 0) and tunes the bus, in the main menu nothing is tuned, and Reset goes back
// to the page's own values.
#include <vector>

#include "AidsTestSupport.h"
#include "game/level/hud/CarInfoChange.h"

namespace aidstest {
namespace {

// Opens the handling page in a running level and follows values between its four sliders, the
// stored carCtrInfo and the bus. The order is the same throughout: linear assist, angular assist,
// suspension, sensitivity. Moving a slider changes only the page; ChangeCarInfo, run on leaving
// the page or called directly, carries the values to the store and the bus.
class HandlingTest : public AidsTest {
protected:
    void SetUp() override {
        AidsTest::SetUp();
        // Set before the page opens, since the sliders take their positions from here. The numbers
        // differ from the page's own 0.1, 0.1, 0.1 and 15, so the two sources can't be confused.
        GameTempDate.carCtrInfo = {0.2f, 0.3f, 0.15f, 12.0f};
        ASSERT_TRUE(load(true));
        click("SettingPanel");
        click("setbtn_1");
        page = CarInfoChange::Instance.get();
        ASSERT_TRUE(page);
        ASSERT_EQ(page->infoSlider.size(), 4u);
    }
    // There is no bounds check, so v may hold at most the four values SetUp has made sure of.
    void setSliders(std::vector<float> v) {
        for (size_t i = 0; i < v.size(); ++i) page->infoSlider[i]->SetValue(v[i]);
    }
    std::vector<float> sliders() const {
        std::vector<float> v;
        for (auto& s : page->infoSlider) v.push_back(s->value);
        return v;
    }
    // What the bus drives with: assist (linear, angular), each wheel's spring, sensitivity.
    static std::vector<float> tuning() {
        vehicle::VehicleController* v = bus();
        std::vector<float> out{v->steerHelperLinearVelStrength, v->steerHelperAngularVelStrength};
        for (auto& w : v->wheels) out.push_back(w.suspensionDistance);
        out.push_back(v->steeringSensitivity);
        return out;
    }
    // Repeats the spring to match the one entry for each wheel in tuning(), so a bus without
    // exactly four wheels fails the comparison.
    static std::vector<float> tuned(float a, float b, float spring, float sensitivity) {
        return {a, b, spring, spring, spring, spring, sensitivity};
    }
    CarInfoChange* page = nullptr;
};

TEST_F(HandlingTest, TheSlidersShowTheLiveValuesWithTheirLabels) {
    EXPECT_EQ(sliders(), (std::vector<float>{0.2f, 0.3f, 0.15f, 12.0f}));
    EXPECT_EQ(text("infoText_0"), "0.2");
    EXPECT_EQ(text("infoText_3"), "12");
    page->infoSlider[2]->SetValue(0.35f);
    EXPECT_EQ(text("infoText_2"), "0.35");
}

TEST_F(HandlingTest, LeavingThePageTakesTheSlidersAndTunesTheBus) {
    setSliders({0.5f, 0.4f, 0.25f, 20.0f});
    click("ExitSetPanel");
    EXPECT_EQ(GameTempDate.carCtrInfo, (std::vector<float>{0.5f, 0.4f, 0.25f, 20.0f}));
    EXPECT_EQ(tuning(), tuned(0.5f, 0.4f, 0.25f, 20.0f));
}

TEST_F(HandlingTest, AFirstSliderAt0KeepsTheStoredValuesAndAppliesThem) {
    // The other three sliders move as well, to show that a 0 in the first one discards all four.
    setSliders({0.0f, 0.9f, 0.4f, 25.0f});
    bus()->steerHelperLinearVelStrength = 0.77f;  // something else tuned the bus meanwhile
    bus()->SetSuspensionDistance(0.5f);
    page->ChangeCarInfo();
    EXPECT_EQ(GameTempDate.carCtrInfo, (std::vector<float>{0.2f, 0.3f, 0.15f, 12.0f}));
    EXPECT_EQ(tuning(), tuned(0.2f, 0.3f, 0.15f, 12.0f));
}

TEST_F(HandlingTest, InTheMainMenuTheValuesAreTakenButNothingIsTuned) {
    const std::vector<float> before = tuning();
    GameTempDate.ToastViewM = true;
    setSliders({0.6f, 0.6f, 0.3f, 18.0f});
    page->ChangeCarInfo();
    EXPECT_EQ(GameTempDate.carCtrInfo, (std::vector<float>{0.6f, 0.6f, 0.3f, 18.0f}));
    EXPECT_EQ(tuning(), before);
}

TEST_F(HandlingTest, ResetGoesBackToThePagesValuesWhichThenFollowWhatIsApplied) {
    // Nothing has been applied yet, so Reset goes to the page's own values and not to the stored
    // ones it opened with.
    click("Reset");
    EXPECT_EQ(GameTempDate.carCtrInfo, (std::vector<float>{0.1f, 0.1f, 0.1f, 15.0f}));
    EXPECT_EQ(sliders(), (std::vector<float>{0.1f, 0.1f, 0.1f, 15.0f}));
    setSliders({0.3f, 0.2f, 0.2f, 10.0f});
    page->ChangeCarInfo();
    // Moved but not applied, so Reset must pass over these and return to 0.3, 0.2, 0.2 and 10.
    setSliders({0.9f, 0.9f, 0.4f, 28.0f});
    click("Reset");
    EXPECT_EQ(GameTempDate.carCtrInfo, (std::vector<float>{0.3f, 0.2f, 0.2f, 10.0f}))
        << "the values last applied, not the defaults";
    EXPECT_EQ(sliders(), (std::vector<float>{0.3f, 0.2f, 0.2f, 10.0f}));
}

TEST_F(HandlingTest, WithoutAHandlingPageLeavingTheSettingsAppliesNothing) {
    engine::Destroy(page->gameObject());
    // The frame lets the destruction take effect. After it the callback has to be empty, or
    // leaving the settings would call into a page that is gone.
    runFrames(1);
    EXPECT_FALSE(SettingPanelCrt::ChangeCarInfo);
    EXPECT_FALSE(CarInfoChange::Instance);
}

}  // namespace
}  // namespace aidstest
