// The handbrake lever.
#include "game/level/hud/ValueChangeBreak.h"

#include "engine/Tween.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"

// Copies the slider's value to the player's handbrake input and to a fill image whenever it
// changes. A touch also holds down the vehicle's on-screen button, and letting go first frees that
// button, then starts a 0.2 second tween of input, slider and image down to 0.
engine::Slider* ValueChangeBreak::slider() const { return gameObject()->GetComponent<engine::Slider>(); }

void ValueChangeBreak::Awake() {}

void ValueChangeBreak::OnSliderChanged(float) { ChangeValue(); }

void ValueChangeBreak::ChangeValue() {
    engine::Slider* s = slider();
    if (!s) return;
    if (changeImage) changeImage->fillAmount = s->value;
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->Player_CarData.breakR = s->value;
}

void ValueChangeBreak::c_int() {
    if (pressButton) pressButton->pressing = true;
}

void ValueChangeBreak::c_out() {
    if (pressButton) pressButton->pressing = false;
}

void ValueChangeBreak::HandUp() {
    engine::Slider* s = slider();
    if (!s) return;
    engine::Handle<ValueChangeBreak> self(this);
    engine::tween::Float(
        s->value, 0.0f, 0.2f,
        [self](float v) {
            // The lever can be gone before the tween ends; nothing is written then.
            ValueChangeBreak* lever = self.get();
            if (!lever) return;
            if (Game_Manager* gm = Game_Manager::Instance.get()) gm->Player_CarData.breakR = v;
            if (engine::Slider* sl = lever->slider()) sl->SetValue(v, false);
            if (lever->changeImage) lever->changeImage->fillAmount = v;
        },
        gameObject());
    // The lever's click is heard when a bigger bus is pulled up at a standstill.
    Game_Manager* gm = Game_Manager::Instance.get();
    // Bus 0 makes no sound, and neither does a bus at speed 1.0 or above.
    if (GameTempDate.carIndex != 0 && gm && gm->Player_CarData.curspeed < 1.0f && handbrakeSound)
        handbrakeSound->Play();
}
