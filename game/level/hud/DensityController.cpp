// The traffic density panel.
#include "game/level/hud/DensityController.h"

#include <string>

#include "engine/Log.h"
#include "game/level/hud/SliderLabel.h"
#include "traffic/TrafficController.h"

// Looked up on each use and not stored, so callers must handle null when no traffic exists.
traffic::TrafficController* DensityController::traffic() { return traffic::TrafficController::Instance.get(); }

void DensityController::Awake() {
    traffic::TrafficController* t = traffic();
    if (!t) {
        engine::Log::Line("DensityController: the scene has no traffic to show");
        return;
    }
    if (poolSizeText) poolSizeText->text = "Cars In Pool: " + std::to_string(t->poolSize);
    if (engine::Slider* s = densitySlider.get()) {
        // The range is set before the value, so the density is placed on the pool's scale. The
        // listener is added last, and its handle makes it do nothing once the panel is gone.
        s->maxValue = static_cast<float>(t->poolSize);
        s->SetValue(static_cast<float>(t->density), false);
        s->onValueChanged.AddListener([self = engine::Handle<DensityController>(this)](float) {
            if (self) self->SetDensity();
        });
    }
    SetDensity();
}

void DensityController::OnEnable() {
    // A hidden panel's routine ends with it; shown again, it counts on.
    StopCoroutine("UpdateText");
    StartCoroutine(UpdateText(), "UpdateText");
}

void DensityController::SetDensity() {
    engine::Slider* s = densitySlider.get();
    if (!s) return;
    // The cast drops the fraction: a slider at 7.9 sets a density of 7.
    if (traffic::TrafficController* t = traffic()) t->density = static_cast<int>(s->value);
    if (densityText) densityText->text = "Target Density: " + DefaultFloatText(s->value);
}

// The wait comes first, so the count appears one interval after the panel is shown. Traffic is
// fetched after each wait because it may have gone meanwhile; the old text then stays.
engine::Routine DensityController::UpdateText() {
    for (;;) {
        co_await engine::Wait(1.0);
        traffic::TrafficController* t = traffic();
        if (t && activeText) activeText->text = "Cars Active: " + std::to_string(t->activeCount());
    }
}
