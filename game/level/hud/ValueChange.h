// The accelerator pedal: a slider whose value is the throttle, easing back to 0 when let go.
#pragma once

#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class ValueChange : public engine::Component {
    ENGINE_COMPONENT(ValueChange)
public:
    engine::Handle<engine::Image> changeImage;  // fill image mirroring the value

    void Awake() override;
    void ChangeValue();
    void HandUp();
    void OnSliderChanged(float value);  // bound to the slider's change
    void OnPointerUp() override { HandUp(); }

private:
    engine::Slider* slider() const;
};
