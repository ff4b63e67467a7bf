// The orbit control.
#include "game/level/hud/ShowChangeCamera.h"

#include <algorithm>

#include "engine/Tween.h"
#include "game/level/hud/ChangeFpsCamera.h"
#include "vehicle/VehicleCamera.h"

// Turns drags into pitch and yaw of a camera pivot. Awake takes the first child as the knob and
// raises the pitch limit; each drag adds its step to the pivot's current angles, starts a short
// turn and moves the knob, and the release centres the knob again. pointer_ sums the drag deltas
// from the centre at each press.
void ShowChangeCamera::Awake() {
    if (engine::GameObject* knob = gameObject()->child(0)) {
        cs = knob;
        xzRosx = 90;
    }
}

engine::GameObject* ShowChangeCamera::node() {
    // Tried again at each call until a follow camera exists, then kept.
    if (!Ros)
        if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get()) Ros = cam->pivot;
    return Ros.get();
}

void ShowChangeCamera::placeKnob(glm::vec2 pointer) {
    engine::GameObject* knob = cs.get();
    if (!knob) return;
    // The knob's rectangle sits in the control's own; its centre goes under the finger.
    const engine::UiRect& area = gameObject()->rect;
    // With an area 200 wide, a knob 40 wide and pointer.x 30, the left edge is 100 + 30 - 20 =
    // 110.
    knob->rect.x = area.w / 2.0f + pointer.x - knob->rect.w / 2.0f;
    knob->rect.y = area.h / 2.0f + pointer.y - knob->rect.h / 2.0f;
}

void ShowChangeCamera::MouseDown(glm::vec2 pointer) {
    spos = pointer;
    placeKnob(pointer);
}

void ShowChangeCamera::MouseDrag(glm::vec2 pointer) {
    engine::GameObject* pivot = node();
    const glm::vec3 now = pivot ? pivot->transform.localEulerAngles : glm::vec3(0.0f);
    // 100 units to the right add 36 degrees to the present yaw.
    const float yaw = (pointer.x - spos.x) * kDegreesPerUnit + ReportedAngle(now.y);
    // A finger moving up (screen y falling) lifts the camera over the bus.
    const float pitch = std::clamp(-(pointer.y - spos.y) * kDegreesPerUnit + ReportedAngle(now.x), kLowestPitch,
                                   static_cast<float>(xzRosx));
    spos = pointer;
    // Further out the knob stays put while the camera keeps turning.
    if (glm::length(pointer) < kKnobReach) placeKnob(pointer);
    angel = {pitch, yaw, angel.z};
    if (pivot) engine::tween::LocalRotate(pivot, angel, kTurnSeconds);
}

void ShowChangeCamera::MouseUp() { placeKnob(glm::vec2(0.0f)); }

void ShowChangeCamera::OnPointerDown() {
    pointer_ = glm::vec2(0.0f);
    MouseDown(pointer_);
}

void ShowChangeCamera::OnDrag(glm::vec2 delta) {
    pointer_ += delta;
    MouseDrag(pointer_);
}

void ShowChangeCamera::OnPointerUp() { MouseUp(); }
