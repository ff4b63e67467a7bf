// The HUD's camera button: the follow camera's next-camera step (the "c" key on a desktop).
#pragma once

#include "engine/Object.h"
#include "vehicle/VehicleCamera.h"

class ChangeCameraButton : public engine::Component {
    ENGINE_COMPONENT(ChangeCameraButton)
public:
    void ChangeCamera() {
        if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get()) cam->ChangeCamera();
    }
};
