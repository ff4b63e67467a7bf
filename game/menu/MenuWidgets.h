// Small components of the menu's panels: the starred-route ticket hint and the version label.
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
