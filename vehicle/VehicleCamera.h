// The follow camera of the player bus and its modes, cycled by a switch counter.
//
// Rig layout: this component's object (the rig) is placed by the mode each frame; its child
// `pivot` is the camera's parent node; the engine Camera sits below the pivot.
//   0 Chase      behind and above the bus, following smoothly
//   1 InCab      at the bus's cab point; the pivot is left to the game (the in-cab offset it
//                moves there, and the look-around drag turning it within the in-cab limits)
//   2 Orbit      around the bus at `orbitDistance`; the pivot's rotation is the orbit angles
//                (the game's orbit control turns it, or OrbitBy)
//   3 Top        straight down from above, turned with the bus
//   4 FarChase   a long, high chase
//   5 Roadside   a fixed spot ahead beside the road that watches the bus pass, then moves on
// The next-camera step (ChangeCamera, also the "c" key) adds 1 to the counter, wraps above 5 to
// 0, and moves on past modes the bus lacks (in-cab without a cab point). On every mode change it
// calls onChangeCameraView(false), then onChangeCameraView(true) when the new mode is in-cab:
// the game's ChangeCameraView, wired only when a level controller exists.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/render/RenderData.h"
#include "vehicle/VehicleController.h"

namespace vehicle {

enum class CameraMode { Chase = 0, InCab = 1, Orbit = 2, Top = 3, FarChase = 4, Roadside = 5 };

class VehicleCamera : public engine::Component {
    ENGINE_COMPONENT(VehicleCamera)
public:
    static inline engine::Handle<VehicleCamera> Instance;  // the camera of the scene

    engine::Handle<VehicleController> playerCar;  // null: the active player vehicle
    engine::Handle<engine::GameObject> pivot;     // the camera's parent node ("Pivot", made when missing)
    engine::Handle<engine::Camera> camera;        // the driving camera (made when missing)

    int cameraSwitchCount = 0;
    int latcameraSwitchCount = 999;  // the mode remembered by the first ChangeCamerats call
    CameraMode cameraMode = CameraMode::Chase;

    float chaseDistance = 14.0f, chaseHeight = 5.0f, chaseLookHeight = 2.0f, chaseDamping = 5.0f;
    float farChaseDistance = 32.0f, farChaseHeight = 12.0f;
    float topHeight = 45.0f;
    float orbitDistance = 16.0f, orbitHeight = 2.0f;
    float roadsideLead = 45.0f, roadsideSide = 9.0f, roadsideHeight = 2.5f;
    // Look-around limits of the in-cab view, degrees (up, down, sideways), for the drag control.
    float inCabMinPitch = -10.0f, inCabMaxPitch = 15.0f, inCabMaxYaw = 30.0f;
    // Orbit pitch limits, degrees.
    float orbitMinPitch = 5.0f, orbitMaxPitch = 30.0f;

    std::function<void(bool isFps)> onChangeCameraView;  // see the top of this file
    std::function<void(int count)> onCameraSwitched;     // after each step, with the counter

    // The next-camera step.
    void ChangeCamera();
    // In-cab view on (true), or back to the mode that was current at the first call (false).
    void ChangeCamerats(bool isfps);
    bool ModeAvailable(int count) const;
    // Turns the orbit view (degrees), pitch held within the orbit limits.
    void OrbitBy(float yawDegrees, float pitchDegrees);
    VehicleController* target() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void applyMode();
    void follow(float dt, bool snap);
    bool snap_ = true;
    glm::vec3 roadsideSpot_{0.0f};
    bool hasRoadsideSpot_ = false;
};

}  // namespace vehicle
