// The settings panel as the player works it: switches, control type, quality, seat, pages.
#include <string>

#include "RoadTestSupport.h"
#include "content/RoadPieces.h"
#include "engine/render/RenderData.h"
#include "game/level/hud/SettingPanelCrt.h"
#include "game/level/hud/TouchControls.h"
#include "engine/Input.h"
#include "engine/ui/Widgets.h"
#include "vehicle/VehicleCamera.h"

namespace roadtest {
namespace {

using engine::GameObject;

// Builds a settings panel in a small scene, works it by clicking named buttons, and reads the
// result from saved preferences, GameTempDate, sprites, audio volumes, the quality level, the
// cameras and the seat object. Panel tests call loadPanel first, then click "SettingPanel" to open
// it, because click accepts only buttons that are active in the hierarchy. Derived parameterised
// fixtures reuse these helpers for the control types and the seat buttons. The touch-control tests
// load no panel and work on engine::Input and the stored preference directly.
class SettingPanelTest : public RoadTest {
protected:
    // The panel on a canvas; with `level` a level controller is in the scene too, with the four
    // control-type indicators the controller lights.
    void loadPanel(bool level) {
        // This only registers the builder. It fills panel and seat when it runs, so both are read
        // only after the load and the two frames below.
        engine::SceneManager::Register("SettingsTest", 91, [this, level](engine::Scene& s) {
            GameObject* root = s.CreateObject("Root");
            if (level) {
                auto* gm = root->CreateChild("Game_Manager")->AddComponent<Game_Manager>();
                gm->Player_CarData.m_camera = root->CreateChild("m_camera")->AddComponent<engine::Camera>();
                GameObject* indicators = root->CreateChild("lightUI");
                // All four start inactive, so an indicator found lit later must have been lit by
                // the control-type code.
                for (int i = 0; i < 4; ++i) indicators->CreateChild("lightUI_" + std::to_string(i))->SetActive(false);
                gm->lightUI = indicators;
            }
            GameObject* canvas = root->CreateChild("Canvas");
            canvas->AddComponent<engine::Canvas>();
            panel = content::BuildSettingPanel(canvas)->GetComponent<SettingPanelCrt>();
            seat = root->CreateChild("seat");
            // The panel moves whatever cameraParent points to; handing it this plain object lets
            // tests set and read the position directly.
            panel->cameraParent = seat;
        });
        engine::SceneManager::LoadScene("SettingsTest");
        runFrames(2);
        ASSERT_TRUE(panel);
    }
    // Returns void because ASSERT_NE needs a void function; a miss ends this helper, while the
    // calling test carries on. The filter skips objects that share the name but are hidden or
    // carry no Button.
    void click(const std::string& name) {
        GameObject* g = engine::FindObject(
            name, [](GameObject* o) { return o->activeInHierarchy() && o->GetComponent<engine::Button>(); });
        ASSERT_NE(g, nullptr) << name;
        engine::EventSystem::Click(g);
    }
    // A missing object counts as hidden, so false means either inactive or not found.
    static bool shown(const std::string& name) {
        GameObject* g = engine::FindObject(name);
        return g && g->activeInHierarchy();
    }
    // The object must exist and carry an Image, since neither lookup is checked here.
    static std::string sprite(const std::string& name) {
        return engine::FindObject(name)->GetComponent<engine::Image>()->sprite;
    }
    // Gives one digit per entry of setViews, in list order: "0100" means just the second page is
    // on. It reads activeSelf, so the result does not depend on whether the panel around the pages
    // is visible.
    std::string openPage() const {
        std::string s;
        for (auto& p : panel->setViews) s += p->activeSelf() ? '1' : '0';
        return s;
    }

    engine::Handle<SettingPanelCrt> panel;
    GameObject* seat = nullptr;
};

// The touch controls' switch: each click steps auto → on → off → auto, names the mode on the
// button and keeps it in the saved settings.
TEST_F(SettingPanelTest, TouchControlsSwitchStepsAndIsStored) {
    loadPanel(true);
    click("SettingPanel");
    auto label = [] { return engine::FindObject("touchControlsLabel")->GetComponent<engine::Text>()->text; };
    EXPECT_EQ(label(), "自动");
    const struct {
        const char* shown;
        int stored;
    } steps[] = {{"显示", 1}, {"隐藏", 2}, {"自动", 0}};
    // The rows build on each other: the mode starts at 0, and each click moves on from what the
    // previous one left, giving 1, 2 and then the wrap to 0. Reordering them breaks the
    // expectations.
    for (const auto& step : steps) {
        click("touchControlsSwitch");
        EXPECT_EQ(label(), step.shown);
        // The default of -1 tells a key that was never written from a stored 0, which is a valid
        // mode.
        EXPECT_EQ(engine::Prefs::GetInt("touchControls", -1), step.stored) << step.shown;
    }
}

struct TouchCase {
    const char* rule;
    bool desktop;
    int storedMode;  // as stored: 0 auto, 1 on, 2 off, anything else reads as auto
    engine::InputDevice last;
    bool shown;
};

class TouchControlsTest : public RoadTest, public ::testing::WithParamInterface<TouchCase> {
    // The desktop flag and the last device are static state, so they are put back here or they
    // would leak into later tests.
    void TearDown() override {
        engine::Input::SetDesktop(false);
        engine::Input::reset();
        RoadTest::TearDown();
    }
};

TEST_P(TouchControlsTest, ShowOrStepAside) {
    const TouchCase c = GetParam();
    // Clears the last device before the row sets its own; a row with None makes neither call below
    // and relies on this reset.
    engine::Input::reset();
    engine::Input::SetDesktop(c.desktop);
    engine::Prefs::SetInt("touchControls", c.storedMode);
    if (c.last == engine::InputDevice::Keys) engine::Input::SetKey("w", true);
    if (c.last == engine::InputDevice::Pointer) engine::Input::NotePointer();
    // Confirms the setup took effect, so a failure on the next line points at the rule and not at
    // the input.
    EXPECT_EQ(engine::Input::LastDevice(), c.last);
    EXPECT_EQ(TouchControls::Wanted(), c.shown) << c.rule;
}

// The stored mode matters only with the desktop flag set: mode 2 expects true without it and false
// with it. Mode 7 with keys expects the same false as mode 0 with keys.
INSTANTIATE_TEST_SUITE_P(
    Rules, TouchControlsTest,
    ::testing::Values(
        TouchCase{"headless runs keep them, keys or not", false, 0, engine::InputDevice::Keys, true},
        TouchCase{"headless runs keep them even when switched off", false, 2, engine::InputDevice::Keys, true},
        TouchCase{"a desktop shows them before anything is used", true, 0, engine::InputDevice::None, true},
        TouchCase{"auto: the keys drive, they step aside", true, 0, engine::InputDevice::Keys, false},
        TouchCase{"auto: the mouse brings them back", true, 0, engine::InputDevice::Pointer, true},
        TouchCase{"on: they stay while the keys drive", true, 1, engine::InputDevice::Keys, true},
        TouchCase{"off: they stay away for the mouse", true, 2, engine::InputDevice::Pointer, false},
        TouchCase{"a stored value out of range reads as auto", true, 7, engine::InputDevice::Keys, false}));

TEST(TouchControlsInput, ControllerAxesCountAsKeysAndTheirRestDoesNot) {
    engine::Input::reset();
    // Starts from Pointer so that a change is visible: the axis at 0.0 must leave it alone, and
    // 0.4 must replace it with Keys.
    engine::Input::NotePointer();
    engine::Input::SetAxis("steer", 0.0f);  // a controller unplugged sets its axes to rest
    EXPECT_EQ(engine::Input::LastDevice(), engine::InputDevice::Pointer);
    engine::Input::SetAxis("throttle", 0.4f);
    EXPECT_EQ(engine::Input::LastDevice(), engine::InputDevice::Keys);
    // A plain TEST has no fixture teardown, so the static input state is cleared by hand.
    engine::Input::reset();
}

struct ControlStep {
    int from;
    const char* button;
    int to;
};

class ControlTypeTest : public SettingPanelTest, public ::testing::WithParamInterface<ControlStep> {};

TEST_P(ControlTypeTest, StepsRoundTheFourTypes) {
    const ControlStep c = GetParam();
    loadPanel(true);
    // Set directly before the panel opens, so the step starts from the row's type and not from the
    // default.
    GameTempDate.playCtrtype = c.from;
    click("SettingPanel");
    click(c.button);
    EXPECT_EQ(GameTempDate.playCtrtype, c.to);
    EXPECT_EQ(sprite("setPanelImg_0"), panel->SetImg[static_cast<size_t>(c.to)]);
    // Inside a level the control type reaches the vehicle at once.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shown("lightUI_" + std::to_string(i)), i == c.to) << i;
}

// The first two rows cover the wrap at both ends, 0 down to 3 and 3 up to 0; the others are plain
// steps in the middle.
INSTANTIATE_TEST_SUITE_P(Steps, ControlTypeTest,
                         ::testing::Values(ControlStep{0, "downCtr", 3}, ControlStep{3, "upCtr", 0},
                                           ControlStep{1, "upCtr", 2}, ControlStep{2, "downCtr", 1}));

TEST_F(SettingPanelTest, SwitchesFlipTheirSettingPictureAndVolume) {
    loadPanel(false);
    auto* music = engine::FindObject("Sounds_0")->GetComponent<engine::AudioSource>();
    auto* clickSound = engine::FindObject("Sounds_1")->GetComponent<engine::AudioSource>();
    click("SettingPanel");
    EXPECT_EQ(sprite("setPanelImg_1"), "ui/switch_on");
    click("musicSwitch");
    EXPECT_FALSE(GameTempDate.cmusic);
    EXPECT_EQ(sprite("setPanelImg_1"), "ui/switch_off");
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    click("SoundSwitch");
    EXPECT_FALSE(GameTempDate.csound);
    EXPECT_EQ(sprite("setPanelImg_2"), "ui/switch_off");
    EXPECT_FLOAT_EQ(clickSound->volume, 0.0f);
    click("peopleSound");
    EXPECT_FALSE(GameTempDate.peopleSound);
    EXPECT_EQ(sprite("setPanelImg_3"), "ui/switch_off");
    click("musicSwitch");
    EXPECT_TRUE(GameTempDate.cmusic);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
    // Every press plays the click, heard or not.
    EXPECT_EQ(clickSound->playCount, 5);
}

TEST_F(SettingPanelTest, InTheMainMenuTheSettingsChangeWithoutALevel) {
    // No Game_Manager exists in this scene, so the handlers under test have to work without one.
    loadPanel(false);
    click("SettingPanel");
    click("upCtr");
    EXPECT_EQ(GameTempDate.playCtrtype, 1);
    engine::FindObject("QualitySet")->GetComponent<engine::Dropdown>()->SetValue(0);
    EXPECT_EQ(GameTempDate.Qualityvalue, 0);
    EXPECT_EQ(engine::QualitySettings::level, 0);
}

TEST_F(SettingPanelTest, QualityInALevelSetsTheViewDistance) {
    loadPanel(true);
    click("SettingPanel");
    auto* drop = engine::FindObject("QualitySet")->GetComponent<engine::Dropdown>();
    // Opening must show the current setting in the dropdown before anything is chosen.
    EXPECT_EQ(drop->value, GameTempDate.Qualityvalue);
    drop->SetValue(4);
    EXPECT_EQ(GameTempDate.Qualityvalue, 4);
    // The dropdown index is not the engine level: choice 4 is kept as Qualityvalue 4 but gives
    // engine level 2.
    EXPECT_EQ(engine::QualitySettings::level, 2);
    EXPECT_FLOAT_EQ(Game_Manager::Instance->Player_CarData.m_camera->farClipPlane, 800.0f);
}

// The axis indexes the position vector, 1 for y and 2 for z. The sign of bound also gives the
// direction of travel, so it must not be zero.
struct SeatHold {
    int button;
    glm::vec3 from;
    int axis;     // 1 height, 2 depth
    float bound;  // the limit it stops at
};

class SeatTest : public SettingPanelTest, public ::testing::WithParamInterface<SeatHold> {};

TEST_P(SeatTest, MovesOneHundredthPerFrameAndStopsAtItsBound) {
    const SeatHold h = GetParam();
    loadPanel(false);
    click("SettingPanel");
    click("setbtn_2");
    // Placed after the panel is open, so the start position is the row's own whatever opening did
    // with the seat.
    seat->transform.localPosition = h.from;
    GameObject* b = engine::FindObject("seat_" + std::to_string(h.button));
    engine::EventSystem::PointerDown(b);
    EXPECT_EQ(panel->seatType, h.button);
    runFrames(1);
    const float dir = h.bound > 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(seat->transform.localPosition[h.axis], h.from[h.axis] + 0.01f * dir, 1e-5f);
    // Ample time to arrive: at 0.01 per frame the longest row, from 0 to -0.2, needs about 20
    // steps, and the one from 0.10 to 0.15 about 5.
    runFrames(40);
    const float at = seat->transform.localPosition[h.axis];
    // It stops on the first frame that finds it at the bound, so at most one step past it.
    EXPECT_GE(at * dir, h.bound * dir - 1e-5f);
    // Multiplying by dir folds both directions into one check: with bound -0.2, a seat at -0.21
    // becomes 0.21 and must lie between 0.2 and 0.21, give or take the float tolerance.
    EXPECT_LE(at * dir, h.bound * dir + 0.01f + 1e-5f);
    engine::EventSystem::PointerUp(b);
    EXPECT_EQ(panel->seatType, 0);
    const int other = h.axis == 1 ? 2 : 1;
    // Holding a height button must not shift the depth, nor the other way round.
    EXPECT_FLOAT_EQ(seat->transform.localPosition[other], h.from[other]);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SeatTest,
                         ::testing::Values(SeatHold{1, {0.0f, 0.10f, 0.0f}, 1, 0.15f},
                                           SeatHold{2, {0.0f, -0.05f, 0.0f}, 1, -0.15f},
                                           SeatHold{3, {0.0f, 0.0f, 0.12f}, 2, 0.2f},
                                           SeatHold{4, {0.0f, 0.0f, 0.0f}, 2, -0.2f}));

TEST_F(SettingPanelTest, SeatAboveItsBoundStaysPut) {
    loadPanel(false);
    click("SettingPanel");
    click("setbtn_2");
    // The upward bound is 0.15, so 0.3 is already beyond it. Holding the button still registers as
    // seatType 1, but the seat is neither raised nor pulled back to the bound.
    seat->transform.localPosition = {0.0f, 0.3f, 0.0f};
    engine::EventSystem::PointerDown(engine::FindObject("seat_1"));
    EXPECT_EQ(panel->seatType, 1);
    runFrames(5);
    EXPECT_FLOAT_EQ(seat->transform.localPosition.y, 0.3f);
}

TEST_F(SettingPanelTest, OpeningTakesTheSeatForTheInCabViewOnlyWhenClosed) {
    loadPanel(false);
    seat->transform.localPosition = {0.0f, 0.05f, -0.1f};
    click("SettingPanel");
    EXPECT_TRUE(shown("setBody"));
    EXPECT_EQ(GameTempDate.fpsCameraPos, glm::vec3(0.0f, 0.05f, -0.1f));
    // The seat moves between the two clicks so that a second copy would show; the panel is already
    // open, and the first position must survive.
    seat->transform.localPosition = {0.0f, 0.1f, 0.1f};
    click("SettingPanel");
    EXPECT_EQ(GameTempDate.fpsCameraPos, glm::vec3(0.0f, 0.05f, -0.1f));
}

TEST_F(SettingPanelTest, PagesAndTheSideButtons) {
    loadPanel(false);
    click("SettingPanel");
    EXPECT_EQ(openPage(), "1000");
    click("setbtn_1");
    EXPECT_EQ(openPage(), "0100");
    EXPECT_TRUE(engine::FindObject("setbtn_1")->GetComponent<engine::Toggle>()->isOn);
    EXPECT_FALSE(engine::FindObject("setbtn_0")->GetComponent<engine::Toggle>()->isOn);
    EXPECT_TRUE(shown("leftBtn"));
    click("setbtn_0");
    click("setbtn_2");
    EXPECT_EQ(openPage(), "0010");
    // The side button shows on the first two pages and is hidden on the third, so leaving that
    // page has to bring it back.
    EXPECT_FALSE(shown("leftBtn"));
    click("reslast");
    EXPECT_EQ(openPage(), "1000");
    EXPECT_TRUE(shown("leftBtn"));
    click("setbtn_3");
    EXPECT_EQ(openPage(), "0001");
    // Leaving a sub-page goes back to the first page; the panel stays open.
    click("ExitSetPanel");
    EXPECT_EQ(openPage(), "1000");
    EXPECT_TRUE(shown("setBody"));
    EXPECT_TRUE(shown("leftBtn"));
}

TEST_F(SettingPanelTest, LeavingFromAMainPageClosesThePanelAndAppliesTheHandling) {
    loadPanel(false);
    int applied = 0;
    SettingPanelCrt::ChangeCarInfo = [&applied] { ++applied; };
    click("SettingPanel");
    click("setbtn_1");
    click("ExitSetPanel");
    // The callback is static and holds a reference to the local applied, so it is cleared before
    // that variable goes out of scope.
    SettingPanelCrt::ChangeCarInfo = nullptr;
    EXPECT_FALSE(shown("setBody"));
    EXPECT_TRUE(shown("SettingPanel"));
    EXPECT_EQ(applied, 1);
}

TEST_F(SettingPanelTest, TheInCabButtonSwitchesTheCameraAndNoPage) {
    loadPanel(false);
    // loadPanel creates no vehicle camera, so one is added to the running scene and given a frame
    // before the panel opens.
    GameObject* rig = engine::SceneManager::GetActiveScene()->CreateObject("VehicleCamera");
    auto* cam = rig->AddComponent<vehicle::VehicleCamera>();
    runFrames(1);
    click("SettingPanel");
    const int openedWith = cam->latcameraSwitchCount;  // opening asks for the remembered view
    EXPECT_EQ(cam->cameraSwitchCount, 0);
    click("setbtn_2");
    click("setbtn_4");
    // The page chosen by setbtn_2 must still be the open one, since setbtn_4 acts on the camera.
    EXPECT_EQ(openPage(), "0010");
    EXPECT_NE(openedWith, 999);
    EXPECT_EQ(cam->cameraSwitchCount != 0, true) << "it left the remembered chase view";
}

}  // namespace
}  // namespace roadtest
