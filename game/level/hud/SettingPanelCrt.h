// The settings panel: music, sound and announcement switches, the control type, the graphics
// quality, the driver's seat for the in-cab view, and the panel's pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"

class SettingPanelCrt : public engine::Component {
    ENGINE_COMPONENT(SettingPanelCrt)
public:
    // [0] control-type picture, [1] music switch, [2] sound switch, [3] announcement switch.
    std::vector<engine::Handle<engine::Image>> setPanelImg;
    // [0]..[3] pictures of control types 0 to 3, [4] switched on, [5] switched off.
    std::vector<std::string> SetImg;
    // [0] background music, [1] the click, whose volume is the sound-effects switch.
    std::vector<engine::Handle<engine::AudioSource>> Sounds;
    engine::Handle<engine::Dropdown> QualitySet;
    engine::Handle<engine::GameObject> cameraParent;              // the driver's seat: parent of the in-cab camera
    std::vector<engine::Handle<engine::GameObject>> changeViews;  // swapped when the handling page is left
    engine::Handle<engine::GameObject> leftBtn;                   // side buttons, hidden on sub-pages
    std::vector<engine::Handle<engine::GameObject>> setViews;     // pages 0 to 3
    int seatType = 0;  // seat button held: 0 none, 1 up, 2 down, 3 forward, 4 back

    static constexpr float kSeatStep = 0.01f;
    static constexpr float kSeatHeight = 0.15f;  // the seat moves within plus and minus this
    static constexpr float kSeatDepth = 0.2f;

    // The handling page's take-over of its sliders, set by the handling page while it exists;
    // unset, leaving page 0 or 1 applies nothing.
    static inline std::function<void()> ChangeCarInfo;

    void OnEnable() override;  // the panel is shown
    void SetPlay();
    void A_ClickBottom();
    void QualityChange();
    void showSetView(int viewType);
    void seatCdown();
    void LateUpdate() override;  // the seat adjustment step

    // The drop-down's change event (its value is read back from the drop-down).
    void QualityPicked(int value);

private:
    void shown();
    void seatStep();
    engine::GameObject* body() const;
    engine::GameObject* seatNode();
};

// A seat button: holding it moves the seat, letting go stops it.
class SeatButton : public engine::Component {
    ENGINE_COMPONENT(SeatButton)
public:
    engine::Handle<SettingPanelCrt> panel;
    void OnPointerDown() override;
    void OnPointerUp() override;
};
