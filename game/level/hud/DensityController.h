// The traffic density panel: the traffic's pool size and active car count, and a slider that
// sets the target density.
#pragma once

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Widgets.h"

namespace traffic {
class TrafficController;
}

class DensityController : public engine::Component {
    ENGINE_COMPONENT(DensityController)
public:
    engine::Handle<engine::Text> poolSizeText;
    engine::Handle<engine::Text> densityText;
    engine::Handle<engine::Text> activeText;
    engine::Handle<engine::Slider> densitySlider;

    void Awake() override;     // the panel is created: pool size, slider, density
    void OnEnable() override;  // the active count keeps counting while the panel is shown
    void SetDensity();         // the slider's change
    engine::Routine UpdateText();

private:
    static traffic::TrafficController* traffic();
};
