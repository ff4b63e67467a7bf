// The root of every level scene: instantiates the driving interface under itself and takes in the
// bus that the main menu carried over.
#pragma once

#include <functional>

#include "engine/Object.h"

class PlayerCtr;

class LevelCtr : public engine::Component {
    ENGINE_COMPONENT(LevelCtr)
public:
    // The level's own bus, driven when the bus holder brought none (a level loaded on its own);
    // built inactive. The driving interface is instantiated from its prefab when the level wakes.
    engine::Handle<engine::GameObject> standInBus;
    // The build index the level was built for: a level loaded without a chosen row takes its own.
    int buildIndex = 0;
    // Gives a carried bus the driving parts its showroom model lacks (set by the level builder).
    std::function<void(engine::GameObject*, PlayerCtr*)> dressBus;

    void Awake() override;
};
