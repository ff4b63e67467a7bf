// Small components of the menu's panels: the starred-route ticket hint, the version label and the
// value label beside a slider.
#pragma once

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

// On the starred-route panel: its first child, the ticket hint, shows while tickets are in stock.
class StarLvCheck : public engine::Component {
    ENGINE_COMPONENT(StarLvCheck)
public:
    void OnEnable() override;
};

// The version label: "当前版本" and the game's version.
class The_lv : public engine::Component {
    ENGINE_COMPONENT(The_lv)
public:
    void Awake() override;
};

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
