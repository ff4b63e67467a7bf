// The daily sign-in: the seven-day cycle, the plain and the doubled claim, the countdown to midnight.
#include "game/rewards/SignPanelUI.h"

#include <cstdlib>
#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/store/Prefs.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/platform/Kivra_SDK.h"

namespace {

constexpr int kCycleDays = 7;
constexpr int kClaimedMarkChild = 3;
constexpr int kDayMarkerChild = 4;

// The stored claim date; a missing or unreadable text counts as never claimed.
engine::DateTime storedLastDay() {
    const std::string earliest = engine::DateTime::MinValue().toString();
    const std::string text = engine::Prefs::GetString("lastDay", earliest);
    if (auto parsed = engine::DateTime::Parse(text)) return *parsed;
    return engine::DateTime::MinValue();
}

bool sameCalendarDay(const engine::DateTime& a, const engine::DateTime& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// Two digits at least, the sign in front of them, as a negative time span prints.
std::string twoDigits(int64_t v) { return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v); }

}  // namespace

SignPanelUI::DayReward SignPanelUI::RewardOfDay(int day) {
    switch (day) {
        case 1:
            return {2000, 0};
        case 2:
            return {3000, 0};
        case 3:
            return {0, 10};
        case 4:
            return {5000, 0};
        case 5:
            return {0, 10};
        case 6:
            return {10000, 0};
        case 7:
            return {0, 30};
        default:
            return {};
    }
}

void SignPanelUI::Awake() { Instance = this; }

bool SignPanelUI::IsOneDay() {
    today = engine::Clock::Now();
    lastDay = storedLastDay();
    if (sameCalendarDay(lastDay, today)) return false;
    // A claim dated after today means the clock was set back: nothing until that day has passed.
    return lastDay < today;
}

void SignPanelUI::OnEnable() {
    signNum = engine::Prefs::GetInt("SignNum", 0);
    int markerEntry;
    if (IsOneDay()) {
        if (signNum >= kCycleDays) {
            engine::Prefs::DeleteKey("SignNum");
            signNum = 0;
        }
        markerEntry = signNum;
        engine::Log::Line("可以领取！");
    } else {
        setButtonsShown(false);
        isShowTime = true;
        markerEntry = SaturatingSub(signNum, 1);
    }
    PaneLRest();
    placeMarker(markerEntry);
}

void SignPanelUI::OnSignClick() { GetAward(1); }

void SignPanelUI::OnDoubleSignClick() {
    // Hidden before the video: a second tap cannot ask for a second one. A failed video leaves
    // them hidden until the menu is loaded again; the claim is still there then.
    setButtonsShown(false);
    engine::Handle<SignPanelUI> self(this);
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::QDId, [self] {
        if (self) self->GetAward(2);
    });
}

void SignPanelUI::GetAward(int multiplier) {
    isShowTime = true;
    setButtonsShown(false);

    lastDay = today;
    signNum = SaturatingAdd(signNum, 1);
    engine::Prefs::SetString("lastDay", lastDay.toString());
    engine::Prefs::SetInt("SignNum", signNum);

    const DayReward reward = RewardOfDay(signNum);
    const int coins = reward.coins * multiplier;
    const int diamonds = reward.diamonds * multiplier;
    GameTempDate.addMoney(coins);
    GameTempDate.adddiamond(diamonds);
    if (reward.coins > 0)
        GameTempDate.ShowToast("金币+ " + std::to_string(coins));
    else
        GameTempDate.ShowToast("钻石+ " + std::to_string(diamonds));

    PaneLRest();
    EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
}

void SignPanelUI::PaneLRest() {
    if (sevenDay) {
        for (int i = 0; i < sevenDay->childCount(); ++i)
            if (engine::GameObject* mark = sevenDay->child(i)->child(kClaimedMarkChild)) mark->SetActive(i < signNum);
    }
    if (reviceText) reviceText->text.clear();
}

void SignPanelUI::Update() {
    if (!isShowTime) return;
    const engine::DateTime nextClaim = lastDay.date().addDays(1);
    Interval = nextClaim.seconds() - engine::Clock::Now().seconds();
    // The hour, minute and second parts of the span; a whole day or more shows only its hours part.
    const int64_t hours = (Interval / 3600) % 24;
    const int64_t minutes = (Interval / 60) % 60;
    const int64_t seconds = Interval % 60;
    if (reviceText)
        reviceText->text = twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds) + " 后更新";
}

void SignPanelUI::setButtonsShown(bool shown) {
    for (auto& b : signBtns)
        if (b) b->SetActive(shown);
}

void SignPanelUI::placeMarker(int entry) {
    if (!sevenDay) return;
    for (int i = 0; i < sevenDay->childCount(); ++i)
        if (engine::GameObject* marker = sevenDay->child(i)->child(kDayMarkerChild)) marker->SetActive(i == entry);
}
