// The accelerator pedal.
#include "game/level/hud/ValueChange.h"

#include "engine/Tween.h"
#include "game/level/Game_Manager.h"

// Copies the slider's value to the player's throttle and to a fill image whenever it changes.
// Letting go starts a 0.2 second tween that takes throttle, slider and image together from the
// current value down to 0.
engine::Slider* ValueChange::slider() const { return gameObject()->GetComponent<engine::Slider>(); }

void ValueChange::Awake() {}

void ValueChange::OnSliderChanged(float) { ChangeValue(); }

void ValueChange::ChangeValue() {
    engine::Slider* s = slider();
    if (!s) return;
    if (changeImage) changeImage->fillAmount = s->value;
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->Player_CarData.gasR = s->value;
}

void ValueChange::HandUp() {
    engine::Slider* s = slider();
    if (!s) return;
    // The tween calls back on later frames, so it holds a handle and stops writing once the pedal
    // is gone.
    engine::Handle<ValueChange> self(this);
    engine::tween::Float(
        s->value, 0.0f, 0.2f,
        [self](float v) {
            ValueChange* pedal = self.get();
            if (!pedal) return;
            if (Game_Manager* gm = Game_Manager::Instance.get()) gm->Player_CarData.gasR = v;
            if (engine::Slider* sl = pedal->slider()) sl->SetValue(v, false);
            if (pedal->changeImage) pedal->changeImage->fillAmount = v;
        },
        gameObject());
}
