// The handbrake lever: a slider whose value is the handbrake input, pressing the vehicle's
// on-screen handbrake button while touched and easing back to 0 when let go.
#pragma once

#include "engine/Object.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"
#include "vehicle/VehicleInput.h"

class ValueChangeBreak : public engine::Component {
    ENGINE_COMPONENT(ValueChangeBreak)
public:
    engine::Handle<engine::Image> changeImage;
    engine::Handle<engine::AudioSource> handbrakeSound;
    engine::Handle<vehicle::UIButton> pressButton;  // the vehicle's on-screen handbrake button

    void Awake() override;
    void ChangeValue();
    void HandUp();
    void c_int();
    void c_out();
    void OnSliderChanged(float value);
    void OnPointerDown() override { c_int(); }
    void OnPointerUp() override {
        c_out();
        HandUp();
    }

private:
    engine::Slider* slider() const;
};
