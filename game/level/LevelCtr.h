// The root of every level scene: copies the driving interface under itself and takes in the bus
// that the main menu carried over.
#pragma once

#include "engine/Object.h"

class LevelCtr : public engine::Component {
    ENGINE_COMPONENT(LevelCtr)
public:
    // The level's own driving interface and bus, taken when the bus holder brought none (a level
    // loaded on its own, or a holder without an interface). Both are built inactive.
    engine::Handle<engine::GameObject> PlayUI;
    engine::Handle<engine::GameObject> standInBus;

    void Awake() override;
};
