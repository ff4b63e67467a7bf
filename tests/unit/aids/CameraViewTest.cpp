// The in-cab view and the follow camera's modes as the level shows them: culling bits 8, 9 and 10,
// the speedometer and the in-cab controls, the switch counter, ChangeCamerats and the map zoom.
#include "AidsTestSupport.h"

namespace aidstest {
namespace {

constexpr int kBit8 = 1 << 8;
constexpr int kBit10 = 1 << 10;

TEST_F(AidsTest, TheInCabViewDrawsLayer10AndTheOthersLayer8) {
    ASSERT_TRUE(load(true));
    GameTempDate.fpsCameraPos = {0.1f, 0.05f, -0.1f};
    engine::Camera* cam = drivingCamera();
    for (int mask : {~0, 0, kBit8, kBit10, 0x5}) {
        cam->cullingMask = mask;
        gm->ChangeCameraView(true);
        EXPECT_EQ(cam->cullingMask, (mask & ~kBit8) | kBit10) << mask;
        EXPECT_TRUE(GameTempDate.isfps);
        EXPECT_FALSE(shown("speedPanel"));
        EXPECT_TRUE(shown("FpsDrag"));
        EXPECT_TRUE(shown("RightBack"));
        const int inCab = cam->cullingMask;
        gm->ChangeCameraView(false);
        EXPECT_EQ(cam->cullingMask, (inCab & ~kBit10) | kBit8) << mask;
        EXPECT_FALSE(GameTempDate.isfps);
        EXPECT_TRUE(shown("speedPanel"));
        EXPECT_FALSE(shown("FpsDrag"));
        EXPECT_FALSE(shown("RightBack"));
    }
    // The map sees the bus from above: its roof, not the seats and riders under it nor the cab.
    const int map = gm->Player_CarData.MiniMapCamera->cullingMask;
    EXPECT_NE(map & kBit8, 0);
    EXPECT_EQ(map & (1 << 9), 0);
    EXPECT_EQ(map & kBit10, 0);
    // The seat position reaches the in-cab camera over a second.
    gm->ChangeCameraView(true);
    engine::GameObject* holder = cam->gameObject()->parent();
    runSeconds(0.5);
    EXPECT_NE(holder->transform.localPosition, GameTempDate.fpsCameraPos);
    runSeconds(0.55);
    EXPECT_LT(glm::length(holder->transform.localPosition - GameTempDate.fpsCameraPos), 1e-5f);
}

TEST_F(AidsTest, TheSwitchCounterCyclesTheViewsAndWrapsAbove5) {
    ASSERT_TRUE(load(true));
    ASSERT_TRUE(follow());
    struct Step {
        int count;
        bool inCab, orbitPad;
    };
    const Step steps[] = {{1, true, false},  {2, false, true},  {3, false, false},
                          {4, false, false}, {5, false, false}, {0, false, false}};
    for (const Step& s : steps) {
        click("ChangeCamera");
        EXPECT_EQ(follow()->cameraSwitchCount, s.count);
        EXPECT_EQ(GameTempDate.isfps, s.inCab) << s.count;
        EXPECT_EQ(shown("speedPanel"), !s.inCab) << s.count;
        EXPECT_EQ(shown("FpsDrag"), s.inCab) << s.count;
        EXPECT_EQ(shown("orbitControl"), s.orbitPad) << s.count;
        EXPECT_EQ((drivingCamera()->cullingMask & kBit10) != 0, s.inCab) << s.count;
    }
}

TEST_F(AidsTest, OpeningTheSettingsFirstKeepsTheViewAndRemembersIt) {
    ASSERT_TRUE(load(true));
    for (int i = 0; i < 3; ++i) click("ChangeCamera");  // the top view
    ASSERT_EQ(follow()->cameraSwitchCount, 3);
    // Opening the panel asks for the remembered outside view: as the first call it is this one.
    click("SettingPanel");
    EXPECT_EQ(follow()->latcameraSwitchCount, 2);
    EXPECT_EQ(follow()->cameraMode, vehicle::CameraMode::Top);
    EXPECT_FALSE(GameTempDate.isfps);
    // The seat page's driver's view, then out of the panel and in again.
    click("setbtn_2");
    click("setbtn_4");
    EXPECT_EQ(follow()->cameraMode, vehicle::CameraMode::InCab);
    EXPECT_TRUE(GameTempDate.isfps);
    click("ExitSetPanel");
    click("ExitSetPanel");
    EXPECT_FALSE(shown("setBody"));
    click("ChangeCamera");  // on to the orbit view by hand
    click("SettingPanel");
    EXPECT_EQ(follow()->cameraMode, vehicle::CameraMode::Top) << "the view remembered at the first call";
    EXPECT_TRUE(shown("speedPanel"));
}

TEST_F(AidsTest, TheMapZoomTweensCameraSizeAndIconScaleOverASecond) {
    ASSERT_TRUE(load(true));
    engine::Camera* map = gm->Player_CarData.MiniMapCamera.get();
    engine::GameObject* icon = gm->Player_CarData.miniMap_carPOS.get();
    struct Case {
        bool reduce;
        float size, scale;
    };
    for (const Case& c : {Case{false, 230.0f, 5.0f}, Case{true, 30.0f, 1.0f}}) {
        const float from = map->orthographicSize;
        gm->CameraSacle(c.reduce);
        runSeconds(0.5);
        EXPECT_GT(std::abs(map->orthographicSize - from), 1.0f);
        EXPECT_GT(std::abs(map->orthographicSize - c.size), 1.0f) << "still on its way";
        runSeconds(0.55);
        EXPECT_FLOAT_EQ(map->orthographicSize, c.size);
        EXPECT_EQ(icon->transform.localScale, glm::vec3(c.scale));
    }
}

TEST_F(AidsTest, IndicatorGroupsBlinkOddAndEvenLamps) {
    ASSERT_TRUE(load(true));
    ASSERT_EQ(gm->lights.size(), 9u);
    auto states = [&] {
        std::string s;
        for (auto& l : gm->lights) s += l->currentState == "lightChange" ? 'B' : '-';
        return s;
    };
    struct Step {
        int type;
        bool on;
        const char* lamps;  // lamp 0 (the hazard set) first
    };
    const Step steps[] = {{1, true, "-B-B-B-B-"},
                          {0, true, "-BBBBBBBB"},
                          {1, false, "--B-B-B-B"},
                          {0, false, "---------"},
                          {2, true, "---------"}};
    for (const Step& s : steps) {
        gm->LightChange(s.type, s.on);
        EXPECT_EQ(states(), s.lamps) << s.type << " " << s.on;
    }
}

TEST_F(AidsTest, HornAndDoorSoundsPlayOnTheBussSource) {
    ASSERT_TRUE(load(true));
    engine::AudioSource* source = PlayerCtr::Instance->soundplay.get();
    ASSERT_TRUE(source);
    for (int i : {0, 1, 2}) {
        const int before = source->playCount;
        gm->PlaySound(i);
        EXPECT_EQ(source->clip, gm->sounds[static_cast<size_t>(i)]);
        EXPECT_EQ(source->playCount, before + 1);
    }
    const int before = source->playCount;
    gm->PlaySound(3);
    gm->PlaySound(-1);
    EXPECT_EQ(source->playCount, before) << "no such clip: nothing plays";
}

}  // namespace
}  // namespace aidstest
