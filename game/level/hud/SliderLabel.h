// The value label beside a slider of the driving settings, and the float text it writes.
#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

// Writes a slider's value into a text beside it, at once and at every change.
class carInfoSliderVlueChange : public engine::Component {
    ENGINE_COMPONENT(carInfoSliderVlueChange)
public:
    engine::Handle<engine::Slider> tSlider;
    engine::Handle<engine::Text> infoText;

    void Awake() override;
    void OnValueChanged(float value);
};

// A float in the default decimal form of the game's texts: "0.1", "15", "0.35".
std::string DefaultFloatText(float value);
