// The item shop of the level.
#include "game/level/hud/PorpPanelCtr.h"

#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/rewards/GetCoins.h"
#include "game/level/hud/UI_Button.h"

namespace {
// Sells items for diamonds and keeps the stock texts current. A click takes the item index from
// the selected button's name, turns diamonds into stock in GameTempDate and dispatches UpdateCoin.
// The panel listens to that event too, from Awake until OnDestroy, so it also redraws when other
// code dispatches it.
EventCtrl::Listener redraw(PorpPanelCtr* p) { return EventCtrl::Listener::Of(p, &PorpPanelCtr::ResetPanel); }
}  // namespace

void PorpPanelCtr::Awake() { EventCtrl::Instance().AddListener(EventCtrlType::UpdateCoin, redraw(this)); }

void PorpPanelCtr::OnEnable() { ResetPanel(); }

void PorpPanelCtr::OnDestroy() { EventCtrl::Instance().PopListener(EventCtrlType::UpdateCoin, redraw(this)); }

void PorpPanelCtr::ResetPanel() {
    if (!porppanel) return;
    const auto& stock = GameTempDate.porpsNum;
    // Stops at the shorter of the two lists, so surplus rows or item kinds are left alone.
    for (int i = 0; i < porppanel->childCount() && i < static_cast<int>(stock.size()); ++i) {
        engine::GameObject* row = porppanel->child(i);
        engine::GameObject* holder = row ? row->child(1) : nullptr;
        engine::GameObject* label = holder ? holder->child(1) : nullptr;
        if (!label) continue;
        if (auto* t = label->GetComponent<engine::Text>()) t->text = std::to_string(stock[static_cast<size_t>(i)]);
    }
}

void PorpPanelCtr::ClickBottom() {
    engine::GameObject* selected = engine::EventSystem::currentSelectedGameObject();
    if (!selected) return;
    const UI_Button::Command cmd = UI_Button::Parse(selected->name);
    if (cmd.name != "porp") return;
    const int i = cmd.index;
    if (i < 0 || i >= static_cast<int>(GameTempDate.porpsNum.size())) return;
    const int price = Price(i);
    if (GameTempDate.diamond < price) {
        if (GetCoins* shop = GetCoins::Instance.get()) shop->ShowGetPanel(1);
    } else {
        GameTempDate.diamond = SaturatingSub(GameTempDate.diamond, price);
        int& stock = GameTempDate.porpsNum[static_cast<size_t>(i)];
        // Item 5 costs 20 diamonds for one piece; the others cost 10 for two.
        stock = SaturatingAdd(stock, i == 5 ? 1 : 2);
        EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
        ResetPanel();
    }
    // Reached after a refused purchase as well, and counted from 1: item 0 is tracked as
    // sj_buy_porp1.
    GameTempDate.TrackEvent("sj_buy_porp" + std::to_string(i + 1));
}
