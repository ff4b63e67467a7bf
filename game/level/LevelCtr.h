// The root of every level scene: copies the driving interface under itself and takes in the bus
// that the main menu carried over.
#pragma once

#include <functional>

#include "engine/Object.h"

class PlayerCtr;

class LevelCtr : public engine::Component {
    ENGINE_COMPONENT(LevelCtr)
public:
    // The level's own driving interface and bus, taken when the bus holder brought none (a level
    // loaded on its own, or a holder without an interface). Both are built inactive.
    engine::Handle<engine::GameObject> PlayUI;
    engine::Handle<engine::GameObject> standInBus;
    // The build index the level was built for: a level loaded without a chosen row takes its own.
    int buildIndex = 0;
    // Gives a carried bus the driving parts its showroom model lacks (set by the level builder).
    std::function<void(engine::GameObject*, PlayerCtr*)> dressBus;

    void Awake() override;
};
