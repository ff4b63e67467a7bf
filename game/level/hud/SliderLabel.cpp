// The slider value label of the driving settings.
#include "game/level/hud/SliderLabel.h"

#include <fmt/format.h>

std::string DefaultFloatText(float value) {
    // The shortest text that reads back as the same float, without a trailing ".0".
    std::string text = fmt::format("{}", value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

void carInfoSliderVlueChange::Awake() {
    if (!tSlider) return;
    if (infoText) infoText->text = DefaultFloatText(tSlider->value);
    tSlider->onValueChanged.AddListener(this, &carInfoSliderVlueChange::OnValueChanged);
}

void carInfoSliderVlueChange::OnValueChanged(float value) {
    if (infoText) infoText->text = DefaultFloatText(value);
}
