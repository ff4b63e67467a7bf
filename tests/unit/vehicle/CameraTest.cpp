// The follow camera: the switch counter, ChangeCamerats, where the modes put the camera, and
// the in-cab steering-wheel model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusFixture.h"

using namespace bustest;
using namespace vehicle;

namespace {
// Steps the follow camera through its six modes and checks the switch counter, the view callbacks
// and where the camera ends up. The fixture adds a camera to the bus scene and records each
// callback as text in `views`, which tests clear before the calls they want to compare.
// ChangeCamera moves on by one mode, while ChangeCamerats enters the cab view or goes back to a
// remembered mode. Counter and mode are valid right after a call; placement is read after a frame
// has run.
class CameraTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        cam = scene->CreateObject("VehicleCamera")->AddComponent<VehicleCamera>();
        cam->onChangeCameraView = [this](bool fps) { views.push_back(fps ? "true" : "false"); };
        frames(1);
    }
    VehicleCamera* cam = nullptr;
    std::vector<std::string> views;
};
}  // namespace

TEST_F(CameraTest, TheNextCameraStepWrapsAbove5AndTellsTheLevelOnEveryChange) {
    ASSERT_EQ(VehicleCamera::Instance.get(), cam);
    ASSERT_TRUE(bus->cabPoint);
    struct Step {
        int count;
        CameraMode mode;
        std::vector<std::string> views;
    };
    // The camera starts at count 0, so six steps visit 1 to 5 and wrap to 0. Entering the cab
    // reports false and then true; the other changes report false once.
    const Step steps[] = {
        {1, CameraMode::InCab, {"false", "true"}}, {2, CameraMode::Orbit, {"false"}},
        {3, CameraMode::Top, {"false"}},           {4, CameraMode::FarChase, {"false"}},
        {5, CameraMode::Roadside, {"false"}},      {0, CameraMode::Chase, {"false"}},
    };
    for (const Step& s : steps) {
        views.clear();
        cam->ChangeCamera();
        EXPECT_EQ(cam->cameraSwitchCount, s.count);
        EXPECT_EQ(cam->cameraMode, s.mode) << s.count;
        EXPECT_EQ(views, s.views) << s.count;
    }
}

TEST_F(CameraTest, ABusWithoutACabSkipsTheInCabView) {
    // Without a cab point, mode 1 can't be used, so the step from 0 lands on 2.
    bus->cabPoint = nullptr;
    cam->ChangeCamera();
    EXPECT_EQ(cam->cameraSwitchCount, 2);
    EXPECT_EQ(views, std::vector<std::string>{"false"});
    cam->ChangeCamerats(true);
    EXPECT_EQ(cam->cameraMode, CameraMode::Orbit) << "the in-cab request moves on as well";
}

TEST_F(CameraTest, ChangeCameratsFalseAsTheFirstCallReappliesAndRemembersTheCurrentMode) {
    cam->ChangeCamera();
    cam->ChangeCamera();
    cam->ChangeCamera();  // the top view
    ASSERT_EQ(cam->cameraSwitchCount, 3);
    views.clear();
    cam->ChangeCamerats(false);
    // The remembered value is one less than the current count: 3 is stored as 2, so one step on
    // from it is the top view again.
    EXPECT_EQ(cam->latcameraSwitchCount, 2);
    EXPECT_EQ(cam->cameraSwitchCount, 3);
    EXPECT_EQ(cam->cameraMode, CameraMode::Top);
    EXPECT_EQ(views, std::vector<std::string>{"false"});

    cam->ChangeCamerats(true);
    EXPECT_EQ(cam->cameraMode, CameraMode::InCab);
    // This puts the counter at 2, the orbit view. The return to Top below shows that the value
    // remembered earlier was not overwritten.
    cam->ChangeCamera();  // on to the orbit view by hand
    cam->ChangeCamerats(false);
    EXPECT_EQ(cam->cameraMode, CameraMode::Top) << "the remembered mode is taken once per camera";
}

TEST_F(CameraTest, FirstCallOnAFreshCameraInTheChaseView) {
    cam->ChangeCamerats(false);
    // Count 0 is stored as -1, which is a valid remembered value here: the return from the cab
    // below still ends in Chase.
    EXPECT_EQ(cam->latcameraSwitchCount, -1);
    EXPECT_EQ(cam->cameraMode, CameraMode::Chase);
    cam->ChangeCamerats(true);
    cam->ChangeCamerats(false);
    EXPECT_EQ(cam->cameraMode, CameraMode::Chase);
}

TEST_F(CameraTest, ModesPlaceTheCameraAroundTheBus) {
    bus->StartEngine();
    bus->SetDriveInput(0.5f, 0.0f, 0.0f);
    seconds(4.0);
    const glm::vec3 busPos = busTransform().position();
    engine::Transform& rig = cam->gameObject()->transform;
    EXPECT_LT(rig.position().z, busPos.z - 8.0f) << "chase: behind";
    EXPECT_GT(rig.position().y, busPos.y + 3.0f) << "chase: above";

    cam->ChangeCamerats(true);
    frames(1);
    EXPECT_LT(glm::length(rig.position() - bus->cabPoint->transform.position()), 1e-3f) << "in-cab: at the cab point";
    EXPECT_GT(glm::dot(cam->camera->transform().forward(), busTransform().forward()), 0.99f);

    cam->ChangeCamera();  // orbit
    cam->OrbitBy(90.0f, 100.0f);
    // Checked before a frame runs, so OrbitBy itself has to limit the pitch.
    EXPECT_EQ(cam->pivot->transform.localEulerAngles.x, cam->orbitMaxPitch) << "orbit pitch held";
    frames(1);
    const glm::vec3 toBus = busTransform().position() - cam->camera->transform().position();
    EXPECT_NEAR(glm::length(toBus), cam->orbitDistance, 2.5f);

    cam->ChangeCamera();  // top
    frames(1);
    EXPECT_NEAR(rig.position().y - busTransform().position().y, cam->topHeight, 0.5f);
    EXPECT_LT(cam->camera->transform().forward().y, -0.99f) << "looking straight down";
}

TEST_F(CameraTest, TheSteeringWheelModelTurnsOnlyInTheInCabView) {
    bool inCab = false;
    bus->readInCabView = [&] { return inCab; };
    engine::Transform& wheel = bus->steeringWheel->transform;
    // Taken as a copy, so it keeps the starting pose while the reference follows the model.
    const glm::vec3 rest = wheel.localEulerAngles;
    bus->SetDriveInput(0.0f, 0.0f, 1.0f);
    seconds(1.0);
    EXPECT_EQ(wheel.localEulerAngles, rest) << "other views: the model keeps its pose";
    inCab = true;
    frames(1);
    // One frame is enough to reach the full angle, because the steering input built up while the
    // model stood still. Steering right turns the model in the negative direction around z.
    EXPECT_NEAR(wheel.localEulerAngles.z - rest.z, -bus->steeringWheelMaxAngle, 1e-3f);
    bus->SetDriveInput(0.0f, 0.0f, -1.0f);
    frames(10);
    // The steering goes on moving left after the cab view is left, so an unchanged pose shows that
    // the model stopped following it.
    const glm::vec3 turned = wheel.localEulerAngles;
    inCab = false;
    seconds(1.0);
    EXPECT_EQ(wheel.localEulerAngles, turned) << "left in its last pose";
}
