// The lucky wheel: the day's free spin, video spins, the drawing table, the turn and the prizes.
#include "game/rewards/LotteryCtr.h"

#include <cmath>
#include <string>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/store/Prefs.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/platform/Kivra_SDK.h"

namespace {

// Carries a spin from the button press to the payout. RotatePanel draws the segment into rType and
// turns the wheel to its stop angle; when the tween ends, GetAward pays the prize and takes one
// spin off the count. The flags turning_ and isRotate keep a second turn from replacing rType
// before the first is paid. The free spin's date has to be stored before the turn, because
// GetAward reads it to decide whether the video button opens.
constexpr float kTurnSeconds = 3.0f;
constexpr int kGiftDiamonds = 20;
const char* const kExhausted = "次数用尽，明日再来吧";

}  // namespace

LotteryCtr::LotteryCtr() : drawInt([](int lo, int hi) { return engine::Random::Range(lo, hi); }) {}

// Segments 0 and 4 pay the same, as do 5 and 7; SegmentOfDraw relies on this when it splits a band
// between two segments. An unknown segment gives an empty prize.
LotteryCtr::Prize LotteryCtr::PrizeOf(int segment) {
    switch (segment) {
        case 0:
            return {0, 10};
        case 1:
            return {1000, 0};
        case 2:
            return {0, 20};
        case 3:
            return {2000, 0};
        case 4:
            return {0, 10};
        case 5:
            return {3000, 0};
        case 6:
            return {0, 30};
        case 7:
            return {3000, 0};
        default:
            return {};
    }
}

// Over 0..999 the bands hold 30, 71, 100, 150, 250 and 399 values, so 30 diamonds have a 3% chance
// and 1000 coins 39.9%. In a shared band the second draw picks only the stop: r = 150 with a
// second draw of 51 gives segment 0, still 10 diamonds.
int LotteryCtr::SegmentOfDraw(int r, const std::function<int()>& secondDraw) {
    if (r < 30) return 6;
    if (r < 101) return 2;
    if (r <= 200) return secondDraw() < 51 ? 4 : 0;
    if (r <= 350) return secondDraw() < 51 ? 7 : 5;
    if (r <= 600) return 3;
    return 1;
}

void LotteryCtr::Awake() { Instance = this; }

void LotteryCtr::OnEnable() {
    _ltime = GameTempDate.lotteryTime;
    if (lotteryTime) lotteryTime->text = std::to_string(_ltime);
    if (Btns[0]) Btns[0]->interactable = GameTempDate.CheckTodyIsOneDay(GameTempDate.everydayLottery);
    // Comes after the date check so that a used-up count overrides a free spin that is still open.
    if (_ltime <= 0) {
        if (Btns[0]) Btns[0]->interactable = false;
        if (Btns[1]) Btns[1]->interactable = false;
        showExhausted();
    }
}

void LotteryCtr::OnGetClick() {
    if (isRotate || turning_) return;
    GameDataManager::SetString(GameTempDate.everydayLottery, engine::Clock::Now().toString());
    RotatePanel(1);
    if (Btns[0]) Btns[0]->interactable = false;
}

void LotteryCtr::OnDoubleGetClick() {
    if (isRotate || turning_) return;
    engine::Handle<LotteryCtr> self(this);
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::CJId, [self] {
        if (self) self->RotatePanel(2);
    });
}

void LotteryCtr::RotatePanel(int multiplier) {
    // One turn at a time: a video that completes while the free spin still turns is not turned
    // a second time over it (and not counted).
    if (turning_) {
        engine::Log::Line("LotteryCtr the wheel is still turning");
        return;
    }
    int prizeMultiplier = multiplier;
    if (multiplier == 2) {
        // The video pays for the spin; the prize itself is not doubled.
        prizeMultiplier = 1;
        isRotate = true;
    } else if (isRotate) {
        return;
    }

    // The result is fixed before the wheel moves; the animation only shows it.
    rType = SegmentOfDraw(drawInt(0, 1000), [this] { return drawInt(0, 100); });

    // Three full turns past the next rest at 0 degrees, then on to the segment's stop angle, from
    // wherever the wheel rests now.
    float z = rotatePanel ? std::fmod(rotatePanel->transform.localEulerAngles.z, 360.0f) : 0.0f;
    // fmod keeps the sign, so a wheel resting at -15 becomes 345.
    if (z < 0) z += 360.0f;
    // With z in [0, 360) the start angle cancels out, leaving 1080 plus the stop angle. From 72 to
    // segment 0 (-15) this is 72 + 288 - 15 + 720 = 1065, which rests at 345, the same as -15.
    const float target = z + (360.0f - std::fmod(z, 360.0f) + static_cast<float>(rotateZ[rType]) + 720.0f);

    engine::Handle<LotteryCtr> self(this);
    // Without a wheel the prize is paid at once, and turning_ stays false because no tween would
    // clear it.
    if (!rotatePanel) {
        GetAward(prizeMultiplier);
        return;
    }
    turning_ = true;
    engine::Handle<engine::GameObject> wheel = rotatePanel;
    auto turn = engine::tween::Float(
        z, target, kTurnSeconds,
        [self, wheel](float value) {
            if (!self || !wheel) return;
            self->rotateV3 = glm::vec3(0.0f, 0.0f, value);
            wheel->transform.localEulerAngles = self->rotateV3;
        },
        rotatePanel.get());
    turn->OnComplete([self, prizeMultiplier] {
        if (!self) return;
        self->turning_ = false;
        self->GetAward(prizeMultiplier);
    });
}

void LotteryCtr::GetAward(int multiplier) {
    const Prize prize = PrizeOf(rType);
    const int coins = prize.coins * multiplier;
    const int diamonds = prize.diamonds * multiplier;
    std::string prizeText;
    if (prize.coins > 0) {
        GameTempDate.addMoney(coins);
        prizeText = "金币+ " + std::to_string(coins);
    } else {
        GameTempDate.adddiamond(diamonds);
        prizeText = "钻石+ " + std::to_string(diamonds);
    }

    // Has to run before the count check below, which switches the video button off again after the
    // last spin.
    if (!GameTempDate.CheckTodyIsOneDay(GameTempDate.everydayLottery)) {
        if (Btns[1]) Btns[1]->interactable = true;
        if (Btns[2]) Btns[2]->interactable = true;
    }

    isRotate = false;
    // Counted at payout, so a turn that never finishes uses no spin. From 1 the count reaches 0
    // and the gift follows in the same call.
    _ltime = SaturatingSub(_ltime, 1);
    GameTempDate.lotteryTime = _ltime;
    engine::Prefs::SetInt("lotteryTime", _ltime);
    engine::Log::Line("LotteryCtr lotteryTime" + std::to_string(engine::Prefs::GetInt("lotteryTime")));

    if (_ltime <= 0) {
        GetGift();
        if (Btns[1]) Btns[1]->interactable = false;
        // Five video spins leave the free one unused: it must not give a sixth spin and gift.
        if (Btns[0]) Btns[0]->interactable = false;
        // The 20 in this text is written out and has to match kGiftDiamonds.
        GameTempDate.ShowToast(prizeText + "  额外获得礼包:钻石+20");
        showExhausted();
    } else {
        GameTempDate.ShowToast(prizeText);
        showSpinsLeft();
    }
    EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
}

void LotteryCtr::GetGift() {
    GameTempDate.adddiamond(kGiftDiamonds);
    EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
}

void LotteryCtr::showSpinsLeft() {
    if (lotteryTime) lotteryTime->text = std::to_string(_ltime);
}

void LotteryCtr::showExhausted() {
    if (!lotteryTime) return;
    if (engine::GameObject* parent = lotteryTime->gameObject()->parent())
        if (auto* message = parent->GetComponent<engine::Text>()) message->text = kExhausted;
    lotteryTime->gameObject()->SetActive(false);
}
