// The handling page of the settings: four sliders whose values tune the player bus's steering
// assist, suspension and steering sensitivity.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class CarInfoChange : public engine::Component {
    ENGINE_COMPONENT(CarInfoChange)
public:
    static inline engine::Handle<CarInfoChange> Instance;  // the page of the moment

    // [0] steering assist, linear velocity; [1] steering assist, angular velocity;
    // [2] suspension distance; [3] steering sensitivity.
    std::vector<engine::Handle<engine::Slider>> infoSlider;
    std::vector<float> tcarCtrInfo = {0.1f, 0.1f, 0.1f, 15.0f};

    void Awake() override;  // the page is created: the sliders show the live values
    void OnDestroy() override;
    // Takes the sliders' values (unless the first is at 0) and tunes the bus with them.
    void ChangeCarInfo();
    // Back to this page's own values; from then on they are the live values, so what the page
    // applies later is what a second Reset restores.
    void Reset();

private:
    void showValues();
    bool sharesLiveValues_ = false;
};
