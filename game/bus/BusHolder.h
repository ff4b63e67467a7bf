// The bus holder: carries the 15 bus models from the main menu's showroom into a level, shows the
// selected one on the showroom point.
#pragma once

#include <vector>

#include "engine/Object.h"

class BusHolder : public engine::Component {
    ENGINE_COMPONENT(BusHolder)
public:
    static inline engine::Handle<BusHolder> Instance;

    engine::Handle<engine::GameObject> CarShowPoint;       // the showroom point
    std::vector<engine::Handle<engine::GameObject>> Cars;  // the 15 bus models, by bus index
    engine::Handle<engine::GameObject> playerCar;          // the model currently shown

    // Survives scene changes and becomes the one holder (an older one left behind goes).
    void Awake() override;
    void OnDestroy() override;

    // Shows the selected bus on the showroom point (main menu start).
    void CarInit();
    // Shows bus `carIndex` instead of the selected one and makes it the selection; nothing when it
    // is already selected or is not a bus of the catalogue.
    void ChangeCar(int carIndex);
    // Removes the holder with everything under it (a level, just before the main menu loads again).
    void DestroySelf();

private:
    void showOnPoint(engine::GameObject* model);
};
