// In-cab look-around.
#include "game/level/hud/ChangeFpsCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Tween.h"
#include "engine/render/RenderData.h"
#include "game/level/Game_Manager.h"
#include "vehicle/VehicleCamera.h"

float ReportedAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

engine::GameObject* ChangeFpsCamera::node() {
    if (!Ros) {
        if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get())
            Ros = cam->pivot;
        else if (Game_Manager* gm = Game_Manager::Instance.get(); gm && gm->Player_CarData.m_camera)
            Ros = gm->Player_CarData.m_camera->gameObject()->parent();
    }
    return Ros.get();
}

void ChangeFpsCamera::MouseDown(glm::vec2 pointer) { spos = pointer; }

void ChangeFpsCamera::MouseDrag(glm::vec2 pointer) {
    engine::GameObject* ros = node();
    if (!ros) return;
    // The limits of the driver's head, from the follow camera when there is one.
    float up = -10.0f, down = 15.0f, side = 30.0f;
    if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get()) {
        up = cam->inCabMinPitch;
        down = cam->inCabMaxPitch;
        side = cam->inCabMaxYaw;
    }
    const glm::vec3 now = ros->transform.localEulerAngles;
    // A finger moving up (screen y falling) tips the view down, as on the phone.
    const float yaw = (pointer.x - spos.x) * kDegreesPerUnit + ReportedAngle(now.y);
    float pitch = -(pointer.y - spos.y) * kDegreesPerUnit + ReportedAngle(now.x);
    // Looking up reads back as an angle above 300; a single long step can overshoot until the
    // next step reads it back.
    if (pitch > 300.0f) {
        if (pitch - 360.0f < up) pitch = up;
    } else if (pitch > down) {
        pitch = down;
    }
    angel.x = pitch;
    angel.y = std::clamp(yaw, 0.0f, side);
    ros->transform.localEulerAngles = angel;
    spos = pointer;
}

void ChangeFpsCamera::MouseUp() {
    if (engine::GameObject* ros = node()) engine::tween::LocalRotate(ros, glm::vec3(0.0f), kSpringBack);
}

void ChangeFpsCamera::OnPointerDown() {
    pointer_ = {gameObject()->rect.x + gameObject()->rect.w / 2.0f, gameObject()->rect.y + gameObject()->rect.h / 2.0f};
    MouseDown(pointer_);
}

void ChangeFpsCamera::OnDrag(glm::vec2 delta) {
    pointer_ += delta;
    MouseDrag(pointer_);
}

void ChangeFpsCamera::OnPointerUp() { MouseUp(); }
