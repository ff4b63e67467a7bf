// The bus's three gauges (fuel, driver stamina, condition): their display, the stamina drain,
// warnings, collision damage, the centre hint box with fines and toll, the start of driving and
// the floors a run leaves them at.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/Random.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/data/Tool.h"
#include "game/level/Game_Manager.h"
#include "game/platform/Kivra_SDK.h"

namespace {

// Shows the three percentages, wears them down and warns when they run low. The level clock calls
// GaugeTick, which copies the tank into the record and takes stamina as fuel is burnt, while
// CarBodyChange lowers condition; both lead to Updatecarinfo, which raises warnings and redraws.
// The shared flags in hintcheck arm the low-gauge hints (0 to 2) and the empty-gauge pop-ups (3 to
// 5), and closing a pop-up arms them again.
constexpr int kFuel = 0;
constexpr int kStamina = 1;
constexpr int kCondition = 2;

// The engine's standard colours.
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kYellow{1.0f, 0.92f, 0.016f, 1.0f};
const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// An index out of range gets a shared dummy, zeroed on each such call, so a missing gauge reads as
// 0 and a write to it is lost.
int& at(std::vector<int>& g, int i) {
    static int scratch = 0;  // a console-shortened array is never written past its end
    if (i < 0 || i >= static_cast<int>(g.size())) {
        scratch = 0;
        return scratch;
    }
    return g[static_cast<size_t>(i)];
}

}  // namespace

// ---- display --------------------------------------------------------------------------------

void Game_Manager::Updatethreeinfo() {
    for (int i = 0; i < 3 && i < static_cast<int>(TpopUp.threeInfo.size()); ++i) {
        engine::Text* text = TpopUp.threeInfo[static_cast<size_t>(i)].get();
        if (!text) continue;
        const int value = Gauge(i);
        text->text = std::to_string(value) + "%";
        engine::GameObject* frame = text->gameObject()->parent();
        if (!frame) continue;
        // A value of 20 is red, 21 to 49 yellow and 50 or more green; the mark shows below 50, so
        // it goes with red and yellow.
        if (auto* img = frame->GetComponent<engine::Image>())
            img->color = value <= 20 ? kRed : value < 50 ? kYellow : kGreen;
        if (engine::GameObject* mark = frame->child(1)) mark->SetActive(value < 50);
    }
}

// ---- the clock's gauge tick -----------------------------------------------------------------

void Game_Manager::GaugeTick() {
    auto& g = TpopUp.gauges();
    // The record's fuel entry follows the tank, for the next run.
    const int fuel = FuelPercent();
    at(g, kFuel) = fuel;
    // A fuel drop of two or more points since lastyh costs one stamina point: 80 to 78 costs one,
    // and so does 80 to 75 within one tick. Smaller drops add up, because lastyh stays put until
    // then. The 64-bit subtraction cannot overflow.
    if (int64_t{lastyh} - fuel >= 2) {
        at(g, kStamina) = SaturatingSub(at(g, kStamina), 1);
        lastyh = fuel;
    }
    Updatecarinfo();
}

// Each gauge warns in two steps: the first call that finds it low spends the hint flag, and only a
// later call that finds it at 0 or less opens the pop-up. The pop-up switches the engine off, so
// these checks rest until it runs again, but the display is still redrawn.
void Game_Manager::Updatecarinfo() {
    if (Player_CarData.engineState) {
        auto& g = TpopUp.gauges();
        const int fuel = FuelPercent();
        if (fuel < 40) {
            if (hintcheck[0]) {
                BobaoSound(3, 9);
                hintcheck[0] = false;
                ShowPop_UpHint(8);
            } else if (fuel <= 0 && hintcheck[3]) {
                hintcheck[3] = false;
                ShowPop_UpPanel(3);
            }
        }
        const int stamina = at(g, kStamina);
        if (stamina < 50) {
            if (hintcheck[1]) {
                hintcheck[1] = false;
                ShowPop_UpHint(9);
            } else if (stamina <= 0 && hintcheck[4]) {
                hintcheck[4] = false;
                ShowPop_UpPanel(4);
            }
        }
        const int condition = at(g, kCondition);
        if (condition < 45) {
            if (hintcheck[2]) {
                hintcheck[2] = false;
                ShowPop_UpHint(10);
            } else if (condition <= 0 && hintcheck[5]) {
                hintcheck[5] = false;
                ShowPop_UpPanel(5);
            }
        }
    }
    Updatethreeinfo();
}

// ---- collisions -----------------------------------------------------------------------------

void Game_Manager::CarBodyChange() {
    if (checkCd) return;
    // Contacts within half a second of this one do no damage; a hit at condition 0 starts the
    // pause too.
    checkCd = true;
    StartCoroutine(ResetcheckCd(), "ResetcheckCd");

    int& condition = at(TpopUp.gauges(), kCondition);
    if (condition <= 0) return;
    const float speed = Player_CarData.curspeed;
    int damage = 5;
    // Highest band first, since 90 also passes the lower tests: 90 costs 15 plus a random extra,
    // 60 costs 10 plus one, 20 costs 8 and anything slower 5.
    if (speed >= 85.0f)
        damage = 15 + engine::Random::Range(0, 5);
    else if (speed >= 60.0f)
        damage = 10 + engine::Random::Range(0, 5);
    else if (speed >= 20.0f)
        damage = 8;
    condition = std::max(0, condition - damage);

    if (condition >= 50) {
        ShowPop_UpHint(7);
    } else if (hintcheck[2]) {
        // Spending the flag here lets the Updatecarinfo call below open the pop-up at once if this
        // hit brought condition to 0. A crash warns below 50, the regular check below 45.
        hintcheck[2] = false;
        ShowPop_UpHint(10);
        BobaoSound(3, 7);
    } else if (condition >= 1) {
        ShowPop_UpHint(7);
    }
    Updatecarinfo();
}

engine::Routine Game_Manager::ResetcheckCd() {
    co_await engine::Wait(0.5);
    checkCd = false;
}

// ---- centre hint box ------------------------------------------------------------------------

void Game_Manager::ShowPop_UpHint(int _type) {
    engine::Text* hint = TpopUp.centerHint.get();
    auto setText = [hint](const std::string& s) {
        if (hint) hint->text = s;
    };
    auto feeAt = [](int i) {
        const auto& fee = GameTempDate.fee_deduction;
        return i < static_cast<int>(fee.size()) ? fee[static_cast<size_t>(i)] : 0;
    };

    switch (_type) {
        case 6:
            setText("打开车门");
            StopCoroutine("DoorHint");
            StartCoroutine(DoorHint(), "DoorHint");
            break;
        case 7: {
            // Returning instead of breaking leaves a box already on screen and its hide timer
            // untouched.
            if (showHintCD || GameState < 2) return;
            const int r = engine::Random::Range(1, 100);
            if (!peopletext.empty()) setText(peopletext[static_cast<size_t>(r % 4) % peopletext.size()]);
            showHintCD = true;
            StartCoroutine(Tool::DelayFuc([this] { showHintCD = false; }, 3.0f), "ComplaintCooldown");
            break;
        }
        case 8:
            setText("油量不足");
            break;
        case 9:
            setText("司机已疲劳，需要休息");
            break;
        case 10:
            setText("车辆已故障严重，需修理");
            break;
        case 11:
            if (!hasShowetc) {
                setText("高速费用  金币-" + std::to_string(feeAt(0)));
                GameTempDate.kcCoin = SaturatingSub(GameTempDate.kcCoin, feeAt(0));
                BobaoSound(3, 4);
                hasShowetc = true;
            }
            break;
        case 12:
            setText("闯红灯  扣除" + std::to_string(feeAt(1)) + "金币");
            GameTempDate.kcCoin = SaturatingSub(GameTempDate.kcCoin, feeAt(1));
            break;
        case 13:
            setText("逆行  金币-" + std::to_string(feeAt(2)));
            GameTempDate.kcCoin = SaturatingSub(GameTempDate.kcCoin, feeAt(2));
            break;
        default:
            break;
    }
    // A newer hint always gets its full three seconds.
    StopCoroutine("DelayHide");
    if (engine::GameObject* box = popPanel(2)) box->SetActive(true);
    StartCoroutine(DelayHide(), "DelayHide");
}

engine::Routine Game_Manager::DelayHide() {
    co_await engine::Wait(3.0);
    if (engine::GameObject* box = popPanel(2)) box->SetActive(false);
}

// ---- start of driving and refills -----------------------------------------------------------

void Game_Manager::ResetTinfo() {
    if (FpsCheck) FpsCheck->setEnabled(true);
    SetMobileController();
    fillTankToGauge();
    tankInUse = true;
    Updatethreeinfo();
    StartCoroutine(CloseFpsCheck(), "CloseFpsCheck");
}

engine::Routine Game_Manager::CloseFpsCheck() {
    co_await engine::Wait(10.0);
    if (FpsCheck) FpsCheck->setEnabled(false);
}

void Game_Manager::OnThreeInfoBtnDown(int tyep) {
    // The video may finish after the level is gone, so the callback holds a handle and tests it
    // before use.
    engine::Handle<Game_Manager> self(this);
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::OthrerId, [self, tyep] {
        Game_Manager* gm = self.get();
        if (!gm || tyep < 1 || tyep > 3) return;
        // tyep counts from 1 and the gauges from 0, so 2 refills stamina at index 1. Fuel must go
        // through SetFuelPercent, because GaugeTick overwrites the record's entry from the tank.
        if (tyep == 1)
            gm->SetFuelPercent(100);
        else
            at(gm->TpopUp.gauges(), tyep - 1) = 100;
    });
}

void Game_Manager::SaveCarThreeInfo() {
    auto& g = TpopUp.gauges();
    // These are floors, not fixed values: fuel at 35 is raised to 80, while 92 stays.
    SetFuelPercent(std::max(80, FuelPercent()));
    if (at(g, kStamina) < 80) at(g, kStamina) = 80;
    if (at(g, kCondition) < 50) at(g, kCondition) = 50;
}
