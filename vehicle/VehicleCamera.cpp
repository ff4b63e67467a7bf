// The follow camera: mode cycling and where each mode puts the rig.
#include "vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "vehicle/VehicleController.h"

namespace vehicle {

using engine::GameObject;

// Keeps references that are already set, then looks among the children, and creates what is still
// missing. The pivot comes first because a new camera is hung below it.
void VehicleCamera::Awake() {
    Instance = this;
    GameObject* self = gameObject();
    if (!pivot) pivot = self->Find("Pivot");
    if (!pivot) pivot = self->CreateChild("Pivot");
    if (!camera) camera = self->GetComponentInChildren<engine::Camera>(true);
    if (!camera) camera = pivot->CreateChild("Camera")->AddComponent<engine::Camera>();
}

void VehicleCamera::OnEnable() { Instance = this; }

// A set playerCar wins; otherwise the controller that was enabled last is followed. The result may
// be null.
VehicleController* VehicleCamera::target() const {
    if (VehicleController* v = playerCar.get()) return v;
    return VehicleController::Instance.get();
}

bool VehicleCamera::ModeAvailable(int count) const {
    if (count == static_cast<int>(CameraMode::InCab)) {
        const VehicleController* v = target();
        return v && v->cabPoint;
    }
    return count >= 0 && count <= 5;
}

// From Chase on a bus without a cab point, the counter goes 0, 1 (not available), 2, and Orbit is
// shown.
void VehicleCamera::ChangeCamera() {
    // At most one lap: the chase view is always there.
    for (int guard = 0; guard < 7; ++guard) {
        ++cameraSwitchCount;
        if (cameraSwitchCount > 5) cameraSwitchCount = 0;
        if (ModeAvailable(cameraSwitchCount)) break;
    }
    applyMode();
}

// Both branches set the counter one below the wanted mode, because ChangeCamera adds 1 before it
// tests. A first call in Orbit (2) remembers 1, and going back steps from 1 to 2. Without a cab
// point, asking for the in-cab view moves on to Orbit.
void VehicleCamera::ChangeCamerats(bool isfps) {
    if (latcameraSwitchCount == 999) latcameraSwitchCount = cameraSwitchCount - 1;
    cameraSwitchCount = isfps ? 0 : latcameraSwitchCount;
    ChangeCamera();
}

void VehicleCamera::applyMode() {
    cameraMode = static_cast<CameraMode>(cameraSwitchCount);
    // Forces follow to pick a new roadside spot instead of returning to one from an earlier visit.
    hasRoadsideSpot_ = false;
    snap_ = true;
    if (GameObject* p = pivot.get()) {
        if (cameraMode != CameraMode::InCab) p->transform.localPosition = glm::vec3(0.0f);
        if (cameraMode == CameraMode::Orbit)
            p->transform.localEulerAngles = {std::clamp(20.0f, orbitMinPitch, orbitMaxPitch), 0.0f, 0.0f};
        else if (cameraMode != CameraMode::InCab)
            p->transform.localEulerAngles = glm::vec3(0.0f);
    }
    if (engine::Camera* c = camera.get()) {
        GameObject* g = c->gameObject();
        // If the camera sits on the rig or on the pivot itself, resetting its local pose would
        // undo the placement of that node.
        if (g != gameObject() && g != pivot.get()) {
            g->transform.localPosition =
                cameraMode == CameraMode::Orbit ? glm::vec3(0, 0, -orbitDistance) : glm::vec3(0.0f);
            g->transform.localEulerAngles = glm::vec3(0.0f);
        }
    }
    if (onChangeCameraView) {
        onChangeCameraView(false);
        if (cameraMode == CameraMode::InCab) onChangeCameraView(true);
    }
    if (onCameraSwitched) onCameraSwitched(cameraSwitchCount);
    // Places the rig at once, without gliding over from the old mode's position.
    follow(0.0f, true);
}

void VehicleCamera::OrbitBy(float yawDegrees, float pitchDegrees) {
    GameObject* p = pivot.get();
    if (!p) return;
    glm::vec3 e = p->transform.localEulerAngles;
    // Angles may read back as 0..360, so 350 is turned into -10 before clamping; otherwise a
    // slight upward look would jump to the maximum pitch.
    float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
    pitch = std::clamp(pitch + pitchDegrees, orbitMinPitch, orbitMaxPitch);
    p->transform.localEulerAngles = {pitch, std::fmod(e.y + yawDegrees + 360.0f, 360.0f), e.z};
}

void VehicleCamera::Update() {
    if (engine::Input::GetKeyDown("c")) ChangeCamera();
}

// Runs after the Update calls of the frame. A snap asked for by a mode change lasts for one call.
void VehicleCamera::LateUpdate() {
    follow(engine::Time::deltaTime, snap_);
    snap_ = false;
}

void VehicleCamera::follow(float dt, bool snap) {
    VehicleController* v = target();
    if (!v || !v->gameObject()) return;
    engine::Transform& rig = gameObject()->transform;
    const engine::Transform& bus = v->gameObject()->transform;
    const glm::vec3 busPos = bus.position();
    glm::vec3 ahead = bus.forward();
    ahead.y = 0.0f;
    // A bus standing on its nose has no heading on the ground, so +Z stands in for it.
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    const glm::vec3 side(ahead.z, 0.0f, -ahead.x);  // to the right of the heading
    // Exponential smoothing closes the same share of the gap per second at different frame rates.
    // With a damping of 5 and a 0.02 s frame, about 9.5 percent is closed.
    const float blend = snap ? 1.0f : 1.0f - std::exp(-chaseDamping * dt);

    // Just the position is smoothed; the aim follows the bus directly, so the bus stays centred
    // while the rig lags.
    auto chase = [&](float distance, float height) {
        const glm::vec3 want = busPos - ahead * distance + glm::vec3(0, height, 0);
        rig.setPosition(glm::mix(rig.position(), want, blend));
        rig.LookAt(busPos + glm::vec3(0, chaseLookHeight, 0));
    };
    switch (cameraMode) {
        case CameraMode::Chase:
            chase(chaseDistance, chaseHeight);
            break;
        case CameraMode::FarChase:
            chase(farChaseDistance, farChaseHeight);
            break;
        case CameraMode::InCab:
            if (GameObject* cab = v->cabPoint.get()) {
                rig.setPosition(cab->transform.position());
                rig.setRotation(cab->transform.rotation());
            }
            break;
        case CameraMode::Orbit:
            rig.setPosition(busPos + glm::vec3(0, orbitHeight, 0));
            // The rig keeps the world's axes, so the pivot's orbit angles do not swing round when
            // the bus turns.
            rig.setRotation(glm::quat(1, 0, 0, 0));
            break;
        case CameraMode::Top: {
            rig.setPosition(busPos + glm::vec3(0, topHeight, 0));
            // Heading +X gives 90 degrees, so the bus's heading points up in the picture.
            const float yaw = glm::degrees(std::atan2(ahead.x, ahead.z));
            rig.setEulerAngles({90.0f, yaw, 0.0f});
            break;
        }
        case CameraMode::Roadside: {
            // The spot starts about 46 m from the bus with the default figures and is replaced
            // once the bus is more than 67.5 m away, so the bus drives up to it and past it first.
            if (!hasRoadsideSpot_ || glm::length(roadsideSpot_ - busPos) > roadsideLead * 1.5f) {
                roadsideSpot_ = busPos + ahead * roadsideLead + side * roadsideSide + glm::vec3(0, roadsideHeight, 0);
                hasRoadsideSpot_ = true;
            }
            rig.setPosition(roadsideSpot_);
            rig.LookAt(busPos + glm::vec3(0, chaseLookHeight * 0.5f, 0));
            break;
        }
    }
}

}  // namespace vehicle
