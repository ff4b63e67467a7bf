// The daily sign-in panel of the main menu: one reward per calendar day along a seven-day cycle,
// claimed plainly or doubled after a rewarded video. Missed days only delay the next step.
#pragma once

#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class SignPanelUI : public engine::Component {
    ENGINE_COMPONENT(SignPanelUI)
public:
    static inline engine::Handle<SignPanelUI> Instance;

    // Reward of a cycle day (1..7) for one claim: coins or diamonds, the other is 0.
    struct DayReward {
        int coins = 0;
        int diamonds = 0;
    };
    static DayReward RewardOfDay(int day);

    // Claims made in the current cycle, 0 to 7.
    int signNum = 0;
    engine::DateTime today;
    engine::DateTime lastDay;
    // Time left until the next claim, refreshed every frame while the countdown shows.
    int64_t Interval = 0;
    bool isShowTime = false;

    engine::Handle<engine::Text> reviceText;
    // Seven day entries in day order; entry child 3 is the claimed mark, child 4 the current day.
    engine::Handle<engine::GameObject> sevenDay;
    // [0] the claim button, [1] the doubled claim.
    engine::Handle<engine::GameObject> signBtns[2];

    // A claim is possible today: the last claim was on an earlier calendar day.
    bool IsOneDay();
    void OnSignClick();
    void OnDoubleSignClick();
    void GetAward(int multiplier);
    void PaneLRest();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void setButtonsShown(bool shown);
    void placeMarker(int entry);
};
