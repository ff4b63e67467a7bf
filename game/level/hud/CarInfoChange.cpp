// The handling page.
#include "game/level/hud/CarInfoChange.h"

#include "game/data/GameTempDate.h"
#include "game/bus/PlayerCtr.h"
#include "game/level/hud/SettingPanelCrt.h"
#include "vehicle/VehicleController.h"

namespace {

// The bus being driven: the player's own bus, else the package's active vehicle.
vehicle::VehicleController* playerVehicle() {
    if (PlayerCtr* bus = PlayerCtr::Instance.get(); bus && bus->car)
        if (auto* v = bus->car->GetComponent<vehicle::VehicleController>()) return v;
    return vehicle::VehicleController::Instance.get();
}

// Lets a short list stand in safely: a missing entry yields the caller's fallback.
float valueAt(const std::vector<float>& v, size_t i, float otherwise) { return i < v.size() ? v[i] : otherwise; }

}  // namespace

void CarInfoChange::Awake() {
    Instance = this;
    // The hook captures nothing and looks the page up when called, so it does nothing once no page
    // exists.
    SettingPanelCrt::ChangeCarInfo = [] {
        if (CarInfoChange* page = Instance.get()) page->ChangeCarInfo();
    };
    showValues();
}

void CarInfoChange::OnDestroy() {
    // If a newer page has taken over, both Instance and the hook belong to it and must stay.
    if (Instance.get() != this) return;
    Instance = nullptr;
    SettingPanelCrt::ChangeCarInfo = nullptr;
}

void CarInfoChange::showValues() {
    const std::vector<float>& live = GameTempDate.carCtrInfo;
    for (size_t i = 0; i < infoSlider.size(); ++i)
        if (engine::Slider* s = infoSlider[i].get()) s->SetValue(valueAt(live, i, s->value));
}

void CarInfoChange::ChangeCarInfo() {
    std::vector<float>& live = GameTempDate.carCtrInfo;
    engine::Slider* first = infoSlider.empty() ? nullptr : infoSlider[0].get();
    // With the first slider missing or at 0 the sliders are not read, but the bus is still tuned
    // below with the values already live.
    if (first && first->value > 0.0f) {
        // Makes every slider index writable; added entries start at 0 and keep that where a slider
        // is unset.
        if (live.size() < infoSlider.size()) live.resize(infoSlider.size(), 0.0f);
        for (size_t i = 0; i < infoSlider.size(); ++i)
            if (engine::Slider* s = infoSlider[i].get()) live[i] = s->value;
        // The two lists are separate vectors, so after a Reset() the copy back is what keeps them
        // equal.
        if (sharesLiveValues_) tcarCtrInfo = live;
    }
    // In the main menu there is no bus to tune.
    if (GameTempDate.ToastViewM) return;
    vehicle::VehicleController* v = playerVehicle();
    if (!v) return;
    // Starts from the Handling defaults, so with two live entries only the steering assist changes
    // from them.
    vehicle::Handling h;
    h.steerHelperLinearVelStrength = valueAt(live, 0, h.steerHelperLinearVelStrength);
    h.steerHelperAngularVelStrength = valueAt(live, 1, h.steerHelperAngularVelStrength);
    h.suspensionDistance = valueAt(live, 2, h.suspensionDistance);
    h.steeringSensitivity = valueAt(live, 3, h.steeringSensitivity);
    v->ApplyHandling(h);
}

void CarInfoChange::Reset() {
    GameTempDate.carCtrInfo = tcarCtrInfo;
    // From here on ChangeCarInfo() also writes into tcarCtrInfo, so the initial values are lost
    // once new ones are taken.
    sharesLiveValues_ = true;
    for (size_t i = 0; i < infoSlider.size(); ++i)
        if (engine::Slider* s = infoSlider[i].get()) s->SetValue(valueAt(tcarCtrInfo, i, s->value));
}
