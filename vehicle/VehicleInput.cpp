// Driving controls: schemes, on-screen controls and the desktop mapping.
#include "vehicle/VehicleInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace vehicle {

using engine::Input;

namespace {
// The constant exists so that the registration runs during static initialisation, before any
// restart can happen.
const bool controlsReset = engine::OnRestart([] { Controls::reset(); });

// Stops at the target instead of overshooting: from 0.9 towards 1 with a step of 0.25 the result
// is 1. The step must not be negative.
float moveTowards(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}
// Left and right held together cancel out to 0.
float keysSteer() {
    const bool left = Input::GetKey("a") || Input::GetKey("left");
    const bool right = Input::GetKey("d") || Input::GetKey("right");
    return (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
}
// A handle that is empty counts as a released button, so a HUD may leave buttons out.
float held(const engine::Handle<UIButton>& b) { return b ? b->input : 0.0f; }
}  // namespace

void Controls::SetMobileController(ControllerType type) {
    mobileController = true;
    controllerType = type;
    // Shows the new scheme at once. With no MobileControls alive only the settings change, and its
    // Awake applies them later.
    if (auto* m = MobileControls::Instance.get()) m->ShowScheme();
}

ControllerType Controls::TypeFromIndex(int index) {
    // C++ keeps the sign of the dividend in %, hence the second step: -1 gives -1, then 3, the
    // joystick.
    const int i = ((index % 4) + 4) % 4;
    return static_cast<ControllerType>(i);
}

void Controls::reset() {
    mobileController = false;
    controllerType = ControllerType::TouchButtons;
}

float CruiseThrottle(bool cruiseActive, float speedKmh, float cruiseSpeedKmh, float pedal) {
    // Both limits are strict, so at exactly the cruise speed the pedal takes over again. Cruise
    // control only adds throttle and never brakes.
    if (cruiseActive && speedKmh > 10.0f && speedKmh < cruiseSpeedKmh) return 1.0f;
    return pedal;
}

// ---- on-screen controls ----------------------------------------------------------------------

void UIButton::Update() {
    // Unscaled time keeps the ramp independent of the game's time scale. At the default rate of 5
    // a full press takes 0.2 s.
    const float dt = engine::Time::unscaledDeltaTime;
    input = pressing ? std::min(1.0f, input + sensitivity * dt) : std::max(0.0f, input - gravity * dt);
}

void SteeringWheelControl::OnDrag(glm::vec2 delta) {
    angle = std::clamp(angle + delta.x * dragDegrees, -maxAngle, maxAngle);
}

// Keys reach full lock from the centre in 1 / 1.2, about 0.83 s, whatever maxAngle is. The flag
// lasts until the next Update, so a held key must call this again.
void SteeringWheelControl::Turn(float direction, float dt) {
    turnedByKeys_ = direction != 0.0f;
    if (turnedByKeys_) angle = std::clamp(angle + direction * maxAngle * 1.2f * dt, -maxAngle, maxAngle);
}

void SteeringWheelControl::Update() {
    if (!pressing && !turnedByKeys_) angle = moveTowards(angle, 0.0f, returnSpeed * engine::Time::unscaledDeltaTime);
    turnedByKeys_ = false;
    gameObject()->transform.localEulerAngles.z = -angle;  // the wheel graphic turns with it
}

void JoystickControl::OnPointerUp() {
    pressing = false;
    offset = glm::vec2(0.0f);
    if (auto* knob = gameObject()->child(0)) knob->transform.localPosition = glm::vec3(0.0f);
}

void JoystickControl::OnDrag(glm::vec2 delta) {
    offset += delta;
    const float len = glm::length(offset);
    // Pulls the offset back onto the circle and keeps its direction: with radius 60, (60, 60)
    // becomes about (42.4, 42.4), so horizontal() gives 0.71.
    if (len > radius && len > 0.0f) offset *= radius / len;
    if (auto* knob = gameObject()->child(0)) knob->transform.localPosition = glm::vec3(offset.x, -offset.y, 0.0f);
}

void MobileControls::Awake() {
    Instance = this;
    ShowScheme();
}

// Polled every frame because the control settings are plain statics that can change without a call
// to ShowScheme, as reset() does.
void MobileControls::Update() { ShowScheme(); }

void MobileControls::ShowScheme() {
    const bool on = Controls::mobileController;
    const ControllerType t = Controls::controllerType;
    auto show = [](engine::Handle<engine::GameObject>& g, bool visible) {
        if (g && g->activeSelf() != visible) g->SetActive(visible);
    };
    show(buttonsGroup, on && t == ControllerType::TouchButtons);
    show(tiltGroup, on && t == ControllerType::Tilt);
    show(wheelGroup, on && t == ControllerType::SteeringWheel);
    show(joystickGroup, on && t == ControllerType::Joystick);
}

// ---- the mapping -----------------------------------------------------------------------------

DriverInput InputMapper::Read(float dt) {
    DriverInput in;
    MobileControls* ui = MobileControls::Instance.get();
    const bool mobile = Controls::mobileController;
    const ControllerType type = Controls::controllerType;

    const float keyGas = (Input::GetKey("w") || Input::GetKey("up")) ? 1.0f : 0.0f;
    const float keyBrake = (Input::GetKey("s") || Input::GetKey("down")) ? 1.0f : 0.0f;
    // The strongest source wins; they are not added, so the result stays within 0..1.
    in.throttle =
        std::max({keyGas, std::clamp(Input::GetAxis("throttle"), 0.0f, 1.0f), ui ? held(ui->gasButton) : 0.0f});
    in.brake = std::max({keyBrake, std::clamp(Input::GetAxis("brake"), 0.0f, 1.0f), ui ? held(ui->brakeButton) : 0.0f});
    in.handbrake = std::max(Input::GetKey("space") ? 1.0f : 0.0f, ui ? held(ui->handbrakeButton) : 0.0f);

    const float keys = keysSteer();
    const float axis = std::clamp(Input::GetAxis("steer"), -1.0f, 1.0f);
    if (!mobile) {
        // The larger deflection wins, and on a tie the keys do.
        in.steer = std::abs(axis) > std::abs(keys) ? axis : keys;
        return in;
    }
    switch (type) {
        case ControllerType::TouchButtons: {
            const float buttons = ui ? held(ui->rightButton) - held(ui->leftButton) : 0.0f;
            // Keys act as the two steering buttons and ramp the way a held button does.
            virtualWheel = moveTowards(virtualWheel, keys, 5.0f * dt);
            in.steer = std::abs(buttons) > std::abs(virtualWheel) ? buttons : virtualWheel;
            break;
        }
        case ControllerType::Tilt: {
            const float fed = Input::GetAxis("tilt");
            if (keys != 0.0f)
                virtualTilt = moveTowards(virtualTilt, keys, tiltRate * dt);
            else
                virtualTilt = moveTowards(virtualTilt, 0.0f, levelRate * dt);
            // A fed value of exactly 0 counts as no sensor, so the virtual tilt steers then.
            const float tilt = fed != 0.0f ? fed : virtualTilt;
            in.steer = std::clamp(tilt * tiltSensitivity, -1.0f, 1.0f);
            break;
        }
        case ControllerType::SteeringWheel: {
            if (ui && ui->steeringWheel) {
                SteeringWheelControl* w = ui->steeringWheel.get();
                // Called with 0 too, which leaves a dragged angle alone. Turning before reading
                // lets a key act within the same step.
                w->Turn(keys, dt);
                in.steer = w->input();
            } else {
                // Same behaviour without a wheel on screen, in shares of full lock: 2 per second
                // back matches the default 540 degrees per second over 270.
                if (keys != 0.0f)
                    virtualWheel = std::clamp(virtualWheel + keys * 1.2f * dt, -1.0f, 1.0f);
                else
                    virtualWheel = moveTowards(virtualWheel, 0.0f, 2.0f * dt);
                in.steer = virtualWheel;
            }
            break;
        }
        case ControllerType::Joystick: {
            const float stick = ui && ui->joystick ? ui->joystick->horizontal() : 0.0f;
            // The largest deflection wins: stick 0.4 and axis -0.7 give -0.7. Ties keep the
            // earlier source.
            float best = stick;
            if (std::abs(axis) > std::abs(best)) best = axis;
            if (std::abs(keys) > std::abs(best)) best = keys;
            in.steer = best;
            break;
        }
    }
    return in;
}

}  // namespace vehicle
