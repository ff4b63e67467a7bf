// Shrinks a map icon to fit the mini-map when it is created.
#pragma once

#include "engine/Object.h"

class MiniMapIconScale : public engine::Component {
    ENGINE_COMPONENT(MiniMapIconScale)
public:
    static constexpr float kShrink = 0.3f;
    void Awake() override { transform().localScale *= kShrink; }
};
