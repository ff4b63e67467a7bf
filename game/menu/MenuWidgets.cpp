// Small components of the menu's panels.
#include "game/menu/MenuWidgets.h"

#include "game/data/GameTempDate.h"

// Two components fill themselves from GameTempDate: one checks the ticket stock whenever it is
// enabled, the other writes its label in Awake.
void StarLvCheck::OnEnable() {
    const auto& items = GameTempDate.porpsNum;
    if (engine::GameObject* hint = gameObject()->child(0)) hint->SetActive(items.size() > 2 && items[2] > 0);
}

void The_lv::Awake() {
    if (auto* label = gameObject()->GetComponent<engine::Text>()) label->text = "当前版本" + GameTempDate.GM_version;
}
