// The four control schemes, each playable with desktop input, and the on-screen controls.
#include <gtest/gtest.h>

#include <string>

#include "BusFixture.h"
#include "engine/Input.h"

using namespace bustest;
using namespace vehicle;
using engine::Input;

namespace {
// Feeds the four control schemes with keys, axes and on-screen controls, then checks the steering
// value or the speed that reaches the bus. The fixture builds the on-screen controls by hand on
// top of the bus scene, with one group per scheme, and connects them to the fields of
// MobileControls. The current scheme is shared state in Controls, so a steering test selects it
// first, then changes an input and runs frames before reading the result. Inputs keep their value
// until changed, so each test lets go of one before trying the next.
class ControlsTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        engine::GameObject* hud = scene->CreateObject("MobileControls");
        ui = hud->AddComponent<MobileControls>();
        auto group = [&](const char* name) { return engine::Handle<engine::GameObject>(hud->CreateChild(name)); };
        ui->buttonsGroup = group("Buttons");
        ui->tiltGroup = group("Tilt");
        ui->wheelGroup = group("Wheel");
        ui->joystickGroup = group("Joystick");
        auto button = [&](ButtonRole role) {
            // The buttons all have the same object name; the role is what tells them apart.
            auto* b = ui->buttonsGroup->CreateChild("Button")->AddComponent<UIButton>();
            b->role = role;
            return engine::Handle<UIButton>(b);
        };
        ui->gasButton = button(ButtonRole::Gas);
        ui->leftButton = button(ButtonRole::Left);
        ui->rightButton = button(ButtonRole::Right);
        ui->handbrakeButton = button(ButtonRole::Handbrake);
        ui->steeringWheel = ui->wheelGroup->CreateChild("Wheel")->AddComponent<SteeringWheelControl>();
        engine::GameObject* stick = ui->joystickGroup->CreateChild("Stick");
        stick->CreateChild("Knob");
        ui->joystick = stick->AddComponent<JoystickControl>();
        frames(1);
    }
    void TearDown() override {
        Input::reset();
        BusTest::TearDown();
    }
    MobileControls* ui = nullptr;
};
}  // namespace

TEST(ControllerType, AnyIndexIsReducedMod4) {
    struct Case {
        int index;
        ControllerType type;
    };
    // Negative indices have to wrap as well: -1 gives 3, the joystick, whereas the plain C++
    // remainder of -1 by 4 would be -1.
    for (const Case& c :
         {Case{0, ControllerType::TouchButtons}, Case{1, ControllerType::Tilt}, Case{2, ControllerType::SteeringWheel},
          Case{3, ControllerType::Joystick}, Case{5, ControllerType::Tilt}, Case{8, ControllerType::TouchButtons},
          Case{-1, ControllerType::Joystick}})
        EXPECT_EQ(Controls::TypeFromIndex(c.index), c.type) << c.index;
}

TEST_F(ControlsTest, OnlyTheCurrentSchemesControlsAreShown) {
    // The groups are listed in the order of the enum values, which is what lets the loop compare g
    // with t.
    const engine::GameObject* groups[4] = {ui->buttonsGroup.get(), ui->tiltGroup.get(), ui->wheelGroup.get(),
                                           ui->joystickGroup.get()};
    for (int t = 0; t < 4; ++t) {
        // No frame runs before the check, so the switch itself has to show and hide the groups.
        Controls::SetMobileController(static_cast<ControllerType>(t));
        for (int g = 0; g < 4; ++g) EXPECT_EQ(groups[g]->activeSelf(), g == t) << "scheme " << t << " group " << g;
    }
}

TEST_F(ControlsTest, EverySchemeSteersWithTheKeyboard) {
    struct Case {
        ControllerType type;
        double seconds;  // holding "d" this long
        float minSteer;  // reaches at least
        float maxSteer;  // and at most
    };
    // The gradual schemes appear twice: a short hold has to land inside a narrow range, which
    // proves the ramp, and a longer one has to reach full lock. A button held for 0.1 s gives
    // about 0.5, while the joystick is at 1.0 after three frames.
    const Case cases[] = {
        {ControllerType::TouchButtons, 0.1, 0.45f, 0.55f},  // ramps like a held button
        {ControllerType::TouchButtons, 0.5, 1.0f, 1.0f},
        {ControllerType::Tilt, 0.2, 0.25f, 0.35f},  // the virtual phone leans gradually
        {ControllerType::Tilt, 1.0, 1.0f, 1.0f},
        {ControllerType::SteeringWheel, 0.25, 0.25f, 0.35f},
        {ControllerType::SteeringWheel, 1.0, 1.0f, 1.0f},
        {ControllerType::Joystick, 0.05, 1.0f, 1.0f},  // full deflection at once
    };
    for (const Case& c : cases) {
        Controls::SetMobileController(c.type);
        Input::SetKey("d", true);
        seconds(c.seconds);
        EXPECT_GE(bus->controls.steer, c.minSteer - 1e-4f) << static_cast<int>(c.type) << " after " << c.seconds;
        EXPECT_LE(bus->controls.steer, c.maxSteer + 1e-4f) << static_cast<int>(c.type) << " after " << c.seconds;
        Input::SetKey("d", false);
        // Two seconds without the key let the steering return to the centre, so the next row
        // starts from 0.
        seconds(2.0);
        EXPECT_NEAR(bus->controls.steer, 0.0f, 1e-4f) << static_cast<int>(c.type) << " centres when let go";
    }
}

TEST_F(ControlsTest, OnScreenControlsAndTheControllerAxesSteer) {
    Controls::SetMobileController(ControllerType::TouchButtons);
    ui->leftButton->OnPointerDown();
    seconds(0.5);
    EXPECT_FLOAT_EQ(bus->controls.steer, -1.0f) << "left button";
    ui->leftButton->OnPointerUp();

    Controls::SetMobileController(ControllerType::SteeringWheel);
    ui->steeringWheel->OnPointerDown();
    // A drag of 225 to the right turns the wheel by 135 degrees, and 135 / 270 gives a steering
    // value of 0.5.
    ui->steeringWheel->OnDrag({225.0f, 0.0f});  // 135 of 270 degrees
    frames(2);
    EXPECT_NEAR(bus->controls.steer, 0.5f, 1e-3f) << "dragged wheel";
    EXPECT_NEAR(ui->steeringWheel->gameObject()->transform.localEulerAngles.z, -135.0f, 1e-2f) << "the graphic turns";
    ui->steeringWheel->OnPointerUp();
    seconds(1.0);
    EXPECT_NEAR(bus->controls.steer, 0.0f, 1e-3f) << "wheel springs back";

    Controls::SetMobileController(ControllerType::Joystick);
    ui->joystick->OnPointerDown();
    // Only the sideways part steers: -30 gives -0.5, and the 10 in the other direction has no
    // effect on it.
    ui->joystick->OnDrag({-30.0f, 10.0f});
    frames(1);
    EXPECT_NEAR(bus->controls.steer, -0.5f, 1e-3f) << "on-screen joystick";
    // The stick is let go before the axis is set, so the 0.7 below can only come from the
    // controller.
    ui->joystick->OnPointerUp();
    Input::SetAxis("steer", 0.7f);
    frames(1);
    EXPECT_NEAR(bus->controls.steer, 0.7f, 1e-4f) << "game controller";
    // The axis would keep its 0.7 and could mix with the tilt reading that follows.
    Input::SetAxis("steer", 0.0f);

    Controls::SetMobileController(ControllerType::Tilt);
    Input::SetAxis("tilt", -0.4f);
    frames(1);
    EXPECT_NEAR(bus->controls.steer, -0.4f, 1e-4f) << "tilt fed by the front end";
}

TEST_F(ControlsTest, PedalsByKeyButtonAndAxisDriveTheBus) {
    Controls::SetMobileController(ControllerType::TouchButtons);
    bus->StartEngine();
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
    };
    const Case cases[] = {
        {"w key", [](bool on) { Input::SetKey("w", on); }},
        {"up key", [](bool on) { Input::SetKey("up", on); }},
        {"gas button", [this](bool on) { ui->gasButton->pressing = on; }},
        {"throttle axis", [](bool on) { Input::SetAxis("throttle", on ? 1.0f : 0.0f); }},
    };
    // Each row ends with the bus almost at rest, below 0.5 km/h, so going above 5 in the next row
    // shows that this input alone drives it.
    for (const Case& c : cases) {
        c.hold(true);
        seconds(3.0);
        EXPECT_GT(bus->speed, 5.0f) << c.what;
        c.hold(false);
        Input::SetKey("space", true);
        ASSERT_GE(until([&] { return bus->speed < 0.5f; }, 20.0), 0.0) << c.what << ": space stops the bus";
        Input::SetKey("space", false);
        // One frame with the space key up lets the release take effect before the next input is
        // held.
        frames(1);
    }
}
