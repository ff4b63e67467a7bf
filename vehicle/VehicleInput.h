// Driving controls: the four on-screen control schemes and how each maps onto a desktop.
//
// The phone game steers with touch buttons, by tilting the phone, with an on-screen steering
// wheel or with an on-screen joystick. On a desktop each scheme stays playable:
//   touch buttons   the on-screen buttons by mouse, or a/d (left/right) as the steering buttons,
//                   ramping like a held button;
//   tilt            the "tilt" axis when the front end feeds one (accelerometer, mouse), else
//                   a/d lean the virtual phone gradually and it levels out when let go;
//   steering wheel  the on-screen wheel dragged with the mouse, or a/d turning it, and it
//                   springs back to the centre when let go;
//   joystick        the on-screen joystick dragged with the mouse, the game controller's
//                   "steer" axis, or a/d at full deflection.
// In every scheme w/up and s/down (or the on-screen pedals, or the controller's "throttle" and
// "brake" axes) are throttle and brake, space (or the handbrake button) the handbrake.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace vehicle {

enum class ControllerType { TouchButtons = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

// Package-wide control settings (the game switches them; back to desktop mode on restart).
struct Controls {
    static inline bool mobileController = false;
    static inline ControllerType controllerType = ControllerType::TouchButtons;
    // Mobile-controller mode on, with this scheme (the game's SetMobileController).
    static void SetMobileController(ControllerType type);
    // Any int: reduced mod 4 (negative ones too).
    static ControllerType TypeFromIndex(int index);
    static void reset();
};

// What the driver asks for this step, before steering smoothing.
struct DriverInput {
    float throttle = 0.0f;   // 0..1
    float brake = 0.0f;      // 0..1
    float handbrake = 0.0f;  // 0..1
    float steer = 0.0f;      // -1 full left .. 1 full right
};

// Cruise control as the game feeds it: with cruise on and the speed above 10 km/h and below the
// cruise speed the throttle is held at 1; otherwise the pedal drives.
float CruiseThrottle(bool cruiseActive, float speedKmh, float cruiseSpeedKmh, float pedal);

enum class ButtonRole { None, Gas, Brake, Left, Right, Handbrake };

// An on-screen button of the driving controls: `pressing` while a finger (or the mouse, or the
// game's handbrake lever) holds it; `input` ramps towards 1 while pressed and back when let go.
class UIButton : public engine::Component {
    ENGINE_COMPONENT(UIButton)
public:
    ButtonRole role = ButtonRole::None;
    bool pressing = false;
    float input = 0.0f;
    float sensitivity = 5.0f;  // per second, towards 1 while pressed
    float gravity = 5.0f;      // per second, back to 0 when let go
    void OnPointerDown() override { pressing = true; }
    void OnPointerUp() override { pressing = false; }
    void Update() override;
};

// The on-screen steering wheel: dragging sideways turns it up to maxAngle either way; let go it
// turns back to the centre. Its object shows the wheel's turn.
class SteeringWheelControl : public engine::Component {
    ENGINE_COMPONENT(SteeringWheelControl)
public:
    float maxAngle = 270.0f;     // degrees of wheel turn for full lock
    float dragDegrees = 0.6f;    // wheel degrees per screen unit dragged
    float returnSpeed = 540.0f;  // degrees per second back to the centre
    float angle = 0.0f;          // degrees, positive turns right
    bool pressing = false;
    float input() const { return maxAngle > 0 ? glm::clamp(angle / maxAngle, -1.0f, 1.0f) : 0.0f; }
    void OnPointerDown() override { pressing = true; }
    void OnPointerUp() override { pressing = false; }
    void OnDrag(glm::vec2 delta) override;
    void Update() override;
    // Turning by keyboard: `direction` -1, 0 or 1 for this step; a turned wheel is held.
    void Turn(float direction, float dt);

private:
    bool turnedByKeys_ = false;
};

// The on-screen joystick: its knob (first child) follows the drag within `radius`.
class JoystickControl : public engine::Component {
    ENGINE_COMPONENT(JoystickControl)
public:
    float radius = 60.0f;  // screen units
    glm::vec2 offset{0.0f};
    bool pressing = false;
    float horizontal() const { return radius > 0 ? glm::clamp(offset.x / radius, -1.0f, 1.0f) : 0.0f; }
    void OnPointerDown() override { pressing = true; }
    void OnPointerUp() override;
    void OnDrag(glm::vec2 delta) override;
};

// The driving controls of the HUD: one group of on-screen controls per scheme, shown for the
// current scheme while mobile-controller mode is on, and the controls the vehicle reads.
class MobileControls : public engine::Component {
    ENGINE_COMPONENT(MobileControls)
public:
    static inline engine::Handle<MobileControls> Instance;
    engine::Handle<engine::GameObject> buttonsGroup, tiltGroup, wheelGroup, joystickGroup;
    engine::Handle<UIButton> gasButton, brakeButton, leftButton, rightButton, handbrakeButton;
    engine::Handle<SteeringWheelControl> steeringWheel;
    engine::Handle<JoystickControl> joystick;
    void Awake() override;
    void Update() override;
    void ShowScheme();
};

// Turns devices and on-screen controls into driver input for one vehicle; keeps the state of
// the virtual phone tilt and the keyboard-turned steering wheel between steps.
class InputMapper {
public:
    float tiltRate = 1.5f;   // per second while a/d lean the virtual phone
    float levelRate = 2.5f;  // per second back to level when let go
    float tiltSensitivity = 1.0f;
    float virtualTilt = 0.0f;
    float virtualWheel = 0.0f;  // -1..1, the wheel turned by keys when there is no on-screen wheel

    DriverInput Read(float dt);
};

}  // namespace vehicle
