// The lucky wheel of the main menu: a free spin once a calendar day, further spins by video, up to
// the day's spin count; the wheel turns three seconds and pays the segment it stops on.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class LotteryCtr : public engine::Component {
    ENGINE_COMPONENT(LotteryCtr)
public:
    static inline engine::Handle<LotteryCtr> Instance;

    static constexpr int kSegments = 8;
    struct Prize {
        int coins = 0;
        int diamonds = 0;
    };
    static Prize PrizeOf(int segment);
    // The segment a draw of 0..999 gives; `secondDraw` (0..99) is asked only in the two shared
    // bands of the wheel.
    static int SegmentOfDraw(int r, const std::function<int()>& secondDraw);

    engine::Handle<engine::GameObject> rotatePanel;
    // [0] free spin, [1] video spin, [2] enabled once a spin has been made.
    engine::Handle<engine::Button> Btns[3];
    // Spins left; its parent's text carries the message once they are used up.
    engine::Handle<engine::Text> lotteryTime;

    int _ltime = 0;
    bool isRotate = false;  // a video spin is turning
    int rType = 0;
    glm::vec3 rotateV3{0.0f};
    int rotateZ[kSegments] = {-15, 30, 72, 115, 160, 205, 253, 300};

    // Integer in [min, max) for the drawing table; the game's random generator unless replaced.
    std::function<int(int, int)> drawInt;

    LotteryCtr();

    void OnGetClick();
    void OnDoubleGetClick();
    void RotatePanel(int multiplier);
    void GetAward(int multiplier);
    void GetGift();
    // The wheel is turning (a free or a video spin): no other spin starts until it stops.
    bool turning() const { return turning_; }

    void Awake() override;
    void OnEnable() override;

private:
    void showSpinsLeft();
    void showExhausted();
    bool turning_ = false;
};
