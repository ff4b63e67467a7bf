// Service stops (gas station, rest area, repair station), the emergency pop-ups of an empty gauge
// and the boarding wait: their contents, the countdown, paying by item, coins or video, giving
// up, and the close that applies the refill.
#include <algorithm>
#include <string>

#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/level/Game_Manager.h"
#include "game/rewards/GetCoins.h"
#include "game/bus/PlayerCtr.h"

namespace {

// Runs each pop-up from opening to closing, keyed by pType: 0 to 2 are service stops, 3 to 5 empty
// gauges, 6 the boarding wait. ShowPop_UpPanel sets pType, which the later steps read, so it must
// come first. Item, coins, video and the countdown all end in CarREover, which refills, arms the
// warnings, hides the panels and asks for the engine. The payers set reCarByAD beforehand, because
// it decides between 50 and 80 points for an emergency refill.
constexpr int kNoItem = -1;

// The item each pop-up type takes, by its index in porpsNum.
int itemOf(int type) {
    switch (type) {
        case 3:
            return 4;  // 油霸
        case 4:
            return 0;  // 红牛
        case 5:
            return 3;  // 修理箱
        case 6:
            return 1;  // 快速上车券
        default:
            return kNoItem;
    }
}

// kNoItem and indices past the array count as 0, which keeps the item button disabled.
int itemCount(int item) {
    const auto& p = GameTempDate.porpsNum;
    return item >= 0 && item < static_cast<int>(p.size()) ? p[static_cast<size_t>(item)] : 0;
}

void addItem(int item, int amount) {
    auto& p = GameTempDate.porpsNum;
    if (item >= 0 && item < static_cast<int>(p.size()))
        p[static_cast<size_t>(item)] = SaturatingAdd(p[static_cast<size_t>(item)], amount);
}

void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void setSprite(engine::GameObject* g, const std::string& sprite) {
    if (!g) return;
    if (auto* img = g->GetComponent<engine::Image>()) img->sprite = sprite;
}

void setFirstText(engine::GameObject* g, const std::string& s) {
    if (!g) return;
    if (auto* t = g->GetComponentInChildren<engine::Text>(true)) t->text = s;
}

int servicePrice(int type) {
    switch (type) {
        case 0:
            return GameTempDate.wait_jiayou;
        case 1:
            return GameTempDate.wait_xiuxi;
        default:
            return GameTempDate.wait_weixiu;
    }
}

const char* serviceName(int type) {
    switch (type) {
        case 0:
            return "加油站";
        case 1:
            return "休息区";
        default:
            return "维修站";
    }
}

void setGauge(std::vector<int>& g, int i, int v) {
    if (i >= 0 && i < static_cast<int>(g.size())) g[static_cast<size_t>(i)] = v;
}

}  // namespace

// ---- service-stop confirmation --------------------------------------------------------------

void Game_Manager::ShowPop_UpPanelCheck(int _type) {
    // Stored even if the panel is missing, because ShowPop_UpPanelCheckCtn opens the pop-up from
    // it on a yes.
    tpanelType = _type;
    engine::GameObject* panel = popPanel(0);
    if (!panel) return;
    engine::GameObject* box = panel->child(1);
    panel->SetActive(true);
    if (!box) return;
    box->SetActive(true);
    if (_type < 0 || _type > 2) return;
    const auto& pics = TpopUp.Pop1_Images;
    if (3 + _type < static_cast<int>(pics.size())) setSprite(box, pics[static_cast<size_t>(3 + _type)]);
    static const char* const questions[] = {"是否开始加油~", "是否开始休息~", "是否开始维修"};
    if (engine::GameObject* q = box->child(0))
        if (auto* t = q->GetComponent<engine::Text>()) t->text = questions[_type];
    setFirstText(box->child(1), serviceName(_type));
}

void Game_Manager::ShowPop_UpPanelCheckCtn(bool isctn) {
    if (isctn) {
        ShowPop_UpPanel(tpanelType);
    } else if (engine::GameObject* panel = popPanel(0)) {
        panel->SetActive(false);
    }
}

// ---- opening a pop-up -----------------------------------------------------------------------

void Game_Manager::ShowPop_UpPanel(int _type) {
    RePop_Up& p = TpopUp;
    p.pType = _type;
    const auto& pics = p.Pop1_Images;
    auto pic = [&pics](int i) {
        return i >= 0 && i < static_cast<int>(pics.size()) ? pics[static_cast<size_t>(i)] : std::string();
    };

    if (_type >= 0 && _type <= 2) {
        // Three picture sets share one list at offsets 0, 3 and 9: the rest area, type 1, takes 1,
        // 4 and 10. An index past the list gives an empty name.
        const int pictures[] = {_type, 3 + _type, 9 + _type};
        for (int i = 0; i < 3 && i < static_cast<int>(p.Pop1_img.size()); ++i)
            if (engine::Image* img = p.Pop1_img[static_cast<size_t>(i)].get()) img->sprite = pic(pictures[i]);
        setText(p.pName, serviceName(_type));
        const int price = servicePrice(_type);
        static const char* const offers[] = {"金币或关卡视频加油至100%", "金币或关卡视频休息至100%",
                                             "金币或关卡视频维修至100%"};
        setText(p.ttypename, "消耗" + std::to_string(price) + offers[_type]);
        // The price also serves as the countdown's total; waitTypeNum holds the same amount for
        // PayWaitByCoins to charge.
        p.Dtime = price;
        GameTempDate.waitTypeNum = price;
        setText(p.coinNum, std::to_string(price));
    } else if (_type >= 3 && _type <= 5) {
        static const char* const messages[] = {"油量已耗尽，是否进行临时补充。", "当前体力已耗尽，是否进行临时补充",
                                               "当前车辆已严重损坏，是否进行紧急维修"};
        setText(p.carReinfo, messages[_type - 3]);
        if (engine::GameObject* panel = popPanel(1))
            if (engine::GameObject* body = panel->child(0))
                if (engine::GameObject* options = body->child(2)) {
                    // These must match what CarREover adds: 50 for an item, 80 for a video.
                    static const char* const labels[] = {"50%", "80%"};
                    for (int i = 0; i < 2; ++i) {
                        engine::GameObject* option = options->child(i);
                        setSprite(option, pic(3 + _type));
                        setFirstText(option, labels[i]);
                    }
                }
        setText(p.porpNum, "x" + std::to_string(itemCount(itemOf(_type))));
        if (_type == 5) BobaoSound(3, 8);
    } else if (_type == 6) {
        p.Dtime = GameTempDate.wait_people;
        setText(p.people_porpNum, "x" + std::to_string(itemCount(itemOf(6))));
        porpBtnSet();
    }

    // Copied only after the branches above, since types 0 to 2 and 6 set Dtime there.
    popCurtime = p.Dtime;

    if (_type >= 0 && _type <= 2) {
        if (engine::GameObject* panel = popPanel(0)) {
            // Hides the confirmation box that ShowPop_UpPanelCheck opened in the same panel, so it
            // does not stay over the stop's own contents.
            if (engine::GameObject* box = panel->child(1)) box->SetActive(false);
        }
        if (p.pScrollbar) p.pScrollbar->size = 0.0f;
        SetEngineState(false);
        if (engine::GameObject* panel = popPanel(0)) panel->SetActive(true);
    } else if (_type >= 3 && _type <= 5) {
        if (engine::GameObject* panel = popPanel(1)) panel->SetActive(true);
        SetEngineState(false);
        porpBtnSet();
    } else if (_type == 6) {
        if (p.people_Scrollbar) p.people_Scrollbar->size = 0.0f;
        if (engine::GameObject* panel = popPanel(5)) panel->SetActive(true);
        StartCoroutine(PopCountDown(), "PopCountDown");
    }
}

void Game_Manager::ShowPopADpanel(int type) {
    if (type < 3 || type > 5) return;
    // Type 3 maps to gauge 0, so type 4 opens the stamina pop-up with gauge 1 at 49 or less and
    // does nothing at 50.
    if (Gauge(type - 3) <= 49) ShowPop_UpPanel(type);
}

// ---- countdown ------------------------------------------------------------------------------

engine::Routine Game_Manager::PopCountDown() {
    bool first = true;
    for (;;) {
        RePop_Up& p = TpopUp;
        if (!first) {
            popCurtime = SaturatingSub(popCurtime, 1);
            const engine::Handle<engine::Scrollbar>& bar = p.pType == 6 ? p.people_Scrollbar : p.pScrollbar;
            // The bar grows as time runs out, in whole percent: with 30 in total and 20 left, 2000
            // / 30 is 66, so the size is 0.34. The 64-bit product cannot overflow, and the Dtime
            // test avoids dividing by zero.
            if (bar && p.Dtime > 0) bar->size = 1.0f - static_cast<float>(100 * int64_t{popCurtime} / p.Dtime) / 100.0f;
            // Reaching 0 closes the pop-up through the same path as paying. CarREover stops this
            // coroutine by name, and the test below then ends it without another wait.
            if (popCurtime == 0) CarREover();
        }
        first = false;
        if (popCurtime <= 0) co_return;
        setText(p.pType == 6 ? p.people_time : p.ptime, ClockText(popCurtime));
        co_await engine::Wait(GameTempDate.wts);
    }
}

// ---- paying ---------------------------------------------------------------------------------

void Game_Manager::porpBtnSet() {
    const int type = TpopUp.pType;
    const engine::Text* label = nullptr;
    if (type >= 3 && type <= 5)
        label = TpopUp.porpNum.get();
    else if (type == 6)
        label = TpopUp.people_porpNum.get();
    if (!label) return;
    // The label's parent holds the button; it is live only with an item in stock, which usePorp
    // relies on, as it does not check the count.
    if (engine::GameObject* holder = label->gameObject()->parent())
        if (auto* button = holder->GetComponent<engine::Button>()) button->interactable = itemCount(itemOf(type)) > 0;
}

void Game_Manager::usePorp() {
    const int type = TpopUp.pType;
    if (type >= 3 && type <= 6) {
        const int item = itemOf(type);
        addItem(item, -1);
        setText(type == 6 ? TpopUp.people_porpNum : TpopUp.porpNum, "x" + std::to_string(itemCount(item)));
    }
    // Cleared first, since a flag left from an earlier video would make CarREover add 80 instead
    // of 50.
    GameTempDate.reCarByAD = false;
    CarREover();
    // The count has just changed, so using the last item turns the button off.
    porpBtnSet();
    GameDataManager::SetIntArray("porpsNum", GameTempDate.porpsNum);
}

void Game_Manager::PayWaitByCoins() {
    // Too little money charges nothing and leaves the pop-up open; the shop is offered if there is
    // one.
    if (GameTempDate.money < GameTempDate.waitTypeNum) {
        if (GetCoins* shop = GetCoins::Instance.get()) shop->ShowGetPanel(0);
        return;
    }
    // Negated in 64 bits, because the lowest int has no positive counterpart.
    GameTempDate.addMoney(ClampToInt(-int64_t{GameTempDate.waitTypeNum}));
    GameTempDate.reCarByAD = false;
    CarREover();
}

void Game_Manager::PopupVideoDone() {
    // Set before CarREover reads it. CarREover does not itself assign pType, so the tracking and
    // the bonus item below can still go by it.
    GameTempDate.reCarByAD = true;
    CarREover();
    TrackPopupVideo();
    switch (TpopUp.pType) {
        case 3:
            addItem(4, 1);
            GameTempDate.ShowToast("额外获得: 油霸x1");
            break;
        case 4:
            addItem(0, 1);
            GameTempDate.ShowToast("额外获得: 红牛x1");
            break;
        case 5:
            addItem(3, 1);
            GameTempDate.ShowToast("额外获得: 修理箱x1");
            break;
        case 6:
            addItem(1, 1);
            GameTempDate.ShowToast("额外获得: 快速上车券x1");
            break;
        default:
            break;
    }
    GameDataManager::SetIntArray("porpsNum", GameTempDate.porpsNum);
}

// ---- closing --------------------------------------------------------------------------------

void Game_Manager::hidePanels() {
    if (!TpopUp.Pop_Up) return;
    // Every child goes, so an open hint box closes together with the pop-up.
    for (auto& c : TpopUp.Pop_Up->children()) c->SetActive(false);
}

void Game_Manager::HidePop_Up() { hidePanels(); }

void Game_Manager::CarREover() {
    // Stops a running countdown first, so that it cannot close the pop-up a second time.
    StopCoroutine("PopCountDown");
    auto& g = TpopUp.gauges();
    const bool byVideo = GameTempDate.reCarByAD;
    switch (TpopUp.pType) {
        case 0:
            SetFuelPercent(100);
            hintcheck[0] = true;
            // Restarts the stamina drain from the new level. With lastyh left at 10 after filling
            // to 100, no stamina would go until fuel fell to 8.
            lastyh = FuelPercent();
            vehicleEngine(true);
            break;
        case 1:
            setGauge(g, 1, 100);
            hintcheck[1] = true;
            lastyh = FuelPercent();
            break;
        case 2:
            setGauge(g, 2, 100);
            hintcheck[2] = true;
            if (PlayerCtr::Instance.get()) vehicleRepair();
            break;
        case 3:
            // An empty tank goes to 50 by item and to 80 by video; from 40, a video would give
            // 120, which is capped at 100.
            SetFuelPercent(std::min(100, SaturatingAdd(FuelPercent(), byVideo ? 80 : 50)));
            hintcheck[0] = true;
            hintcheck[3] = true;
            lastyh = FuelPercent();
            vehicleEngine(true);
            break;
        case 4:
            setGauge(g, 1, std::min(100, SaturatingAdd(TpopUp.gauge(1), byVideo ? 80 : 50)));
            hintcheck[1] = true;
            hintcheck[4] = true;
            lastyh = FuelPercent();
            break;
        case 5:
            setGauge(g, 2, std::min(100, SaturatingAdd(TpopUp.gauge(2), byVideo ? 80 : 50)));
            hintcheck[2] = true;
            hintcheck[5] = true;
            if (PlayerCtr::Instance.get()) vehicleRepair();
            break;
        case 6:
            EndBoarding();
            break;
        default:
            break;
    }
    // Armed again whatever the type, while the low-gauge flags 0 to 2 are armed only for the gauge
    // refilled above.
    hintcheck[3] = true;
    hintcheck[4] = true;
    hintcheck[5] = true;
    hidePanels();
    Updatethreeinfo();
    // Comes after the refill, because SetEngineState refuses while a gauge is at 0; if another one
    // is empty, the engine stays off.
    SetEngineState(true);
}

void Game_Manager::TrackPopupVideo() {
    // A service stop and the emergency pop-up of the same gauge share one event: 0 with 3, 1 with
    // 4 and 2 with 5.
    switch (TpopUp.pType) {
        case 0:
        case 3:
            GameTempDate.TrackEvent("sj_video_yx");
            break;
        case 1:
        case 4:
            GameTempDate.TrackEvent("sj_video_pl");
            break;
        case 2:
        case 5:
            GameTempDate.TrackEvent("sj_video_cs");
            break;
        case 6:
            GameTempDate.TrackEvent("sj_video_tgdd");
            break;
        default:
            break;
    }
}
