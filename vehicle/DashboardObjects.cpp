// The dashboard display mirroring the bus's state.
#include "vehicle/DashboardObjects.h"

namespace vehicle {

// Without a controller the display keeps its last state. The lamps are played just when the
// indicator changes, as a Play in every frame would keep starting the blinking clip over; shown_
// starts at -1 so that the first update sets them.
void DashboardObjects::Update() {
    VehicleController* v = vehicle.get();
    if (!v) v = gameObject()->GetComponentInParent<VehicleController>();
    if (!v) return;
    const IndicatorMode mode = v->indicator;
    if (shown_ != static_cast<int>(mode)) {
        shown_ = static_cast<int>(mode);
        auto lamp = [](engine::Handle<engine::Animator>& a, bool on) {
            if (a) a->Play(on ? "lightChange" : "lightIdel");
        };
        const bool hazardOn = mode == IndicatorMode::Hazard;
        lamp(leftSignal, hazardOn || mode == IndicatorMode::Left);
        lamp(rightSignal, hazardOn || mode == IndicatorMode::Right);
        lamp(hazard, hazardOn);
    }
    auto icon = [this](engine::Handle<engine::Image>& img, bool lit) {
        if (img) img->color = lit ? litColor : darkColor;
    };
    // With 200 litres and a fraction of 0.15 the icon lights below 30 litres. A capacity of zero
    // keeps it dark.
    icon(fuelIcon, v->fuelTankCapacity > 0.0f && v->fuelTank < v->fuelTankCapacity * lowFuelFraction);
    icon(lights, v->lowBeamHeadlightsOn);
    icon(park2, v->handbrakeInput > 0.1f);
}

}  // namespace vehicle
