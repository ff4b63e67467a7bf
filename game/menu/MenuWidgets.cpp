// Small components of the menu's panels.
#include "game/menu/MenuWidgets.h"

#include <fmt/format.h>

#include "game/data/GameTempDate.h"

void StarLvCheck::OnEnable() {
    const auto& items = GameTempDate.porpsNum;
    if (engine::GameObject* hint = gameObject()->child(0)) hint->SetActive(items.size() > 2 && items[2] > 0);
}

void The_lv::Awake() {
    if (auto* label = gameObject()->GetComponent<engine::Text>()) label->text = "当前版本" + GameTempDate.GM_version;
}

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
