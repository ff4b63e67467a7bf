// The pre-drive panel: shows the carried-over condition and restores it to full.
#include "engine/Log.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/level/Game_Manager.h"
#include "game/level/startInfoUpdate.h"
#include "game/platform/Kivra_SDK.h"

namespace {

// This is an index into porpsNum, not an amount. Code that indexes with it directly must first
// have seen kits() above 0, which proves that the slot exists.
constexpr int kRestoreKit = 5;

// A list too short to hold the slot counts as no kits, so the panel then offers the video instead
// of reading past the end.
int kits() {
    const auto& p = GameTempDate.porpsNum;
    return kRestoreKit < static_cast<int>(p.size()) ? p[kRestoreKit] : 0;
}

}  // namespace

void startInfoUpdate::Awake() {
    Instance = this;
    UpdateBtn();
}

void startInfoUpdate::OnDestroy() {
    // Cleared only while it still points here, so a late destroy cannot unregister a newer panel.
    if (Instance.get() == this) Instance = nullptr;
}

void startInfoUpdate::UpdateBtn() {
    if (realinfobtn) {
        engine::GameObject* kitLook = realinfobtn->child(0);
        engine::GameObject* videoLook = realinfobtn->child(1);
        // Both looks go off first, so whichever one showed before, at most one is on afterwards.
        if (kitLook) kitLook->SetActive(false);
        if (videoLook) videoLook->SetActive(false);
        if (kits() <= 0) {
            if (videoLook) videoLook->SetActive(true);
        } else if (kitLook) {
            kitLook->SetActive(true);
            if (engine::GameObject* count = kitLook->child(0))
                if (auto* t = count->GetComponent<engine::Text>()) t->text = "x" + std::to_string(kits());
        }
    }
    if (!cartinfo) return;
    const auto& g = GameTempDate.tInfopercentage;
    for (int k = 0; k < 3 && k < cartinfo->childCount(); ++k) {
        engine::GameObject* row = cartinfo->child(k);
        if (engine::GameObject* barObj = row->child(1))
            if (auto* bar = barObj->GetComponent<engine::Scrollbar>()) bar->size = 1.0f;
        if (engine::GameObject* valueObj = row->child(2))
            if (auto* t = valueObj->GetComponent<engine::Text>())
                t->text = std::to_string(k < static_cast<int>(g.size()) ? g[static_cast<size_t>(k)] : 0) + "%";
    }
}

void startInfoUpdate::click() {
    const auto& g = GameTempDate.tInfopercentage;
    // Fewer than three entries never count as full; {100, 100, 99} does not either, since all
    // three must be exactly 100.
    bool isMax = g.size() >= 3;
    for (size_t k = 0; k < 3 && k < g.size(); ++k) isMax = isMax && g[k] == 100;
    engine::Log::Line(std::string("isMax:") + (isMax ? "True" : "False"));
    if (isMax) {
        GameTempDate.ShowToast("车辆状态完好，无需使用该物品");
        return;
    }
    if (kits() <= 0) {
        // The callback may run after the panel is gone; the handle then tests false and nothing is
        // restored.
        engine::Handle<startInfoUpdate> self(this);
        Kivra_SDK::ins().showVideoAd(Kivra_SDK::JRYXId, [self] {
            if (self) self->resetInfo();
        });
        return;
    }
    // kits() was above 0 here, so the slot exists and holds at least one.
    GameTempDate.porpsNum[kRestoreKit] = SaturatingSub(GameTempDate.porpsNum[kRestoreKit], 1);
    UpdateBtn();
    resetInfo();
}

void startInfoUpdate::resetInfo() {
    auto& g = GameTempDate.tInfopercentage;
    // The shared record is changed before UpdateBtn() and ResetTinfo() run, so the rows are
    // redrawn from the restored values.
    for (size_t k = 0; k < 3 && k < g.size(); ++k) g[k] = 100;
    UpdateBtn();
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->ResetTinfo();
    GameTempDate.ShowToast("车辆状态已完全恢复");
}
