// The video reward panel: free and video claims of coins and diamonds within a daily allowance.
#include "game/rewards/GetCoins.h"

#include <string>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/platform/Kivra_SDK.h"

namespace {
// Pays coins and diamonds for free and video claims, both counted against one allowance per
// currency held by GameTempDate. The currency number is also the page index and the free button's
// index in getbtn, so these must stay aligned. A_ClickBottom picks the claim from the clicked
// object's name; a free claim pays at once, a video claim in the callback given to Kivra_SDK.
// While the panel exists, both finish in UpdateRewardCounts, which takes one off the allowance.
constexpr int kCoins = 0;
constexpr int kDiamonds = 1;
// The free button of a currency is getbtn[type], its video button getbtn[type + 2].
constexpr int kVideoOffset = 2;
}  // namespace

void GetCoins::Awake() {
    Instance = this;
    // Passing true shows the stored count without spending a claim, and disables the buttons of a
    // currency that has none left.
    UpdateRewardCounts(kCoins, true);
    UpdateRewardCounts(kDiamonds, true);
}

void GetCoins::OnDestroy() {
    // If another panel has already taken over Instance, this one must not clear it.
    if (Instance.get() == this) Instance = nullptr;
}

engine::GameObject* GetCoins::pages() const { return gameObject()->child(0); }

void GetCoins::setInteractable(int button, bool on) {
    // A getbtn list shorter than four entries is tolerated: a missing button is skipped.
    if (button < 0 || button >= static_cast<int>(getbtn.size())) return;
    if (engine::Button* b = getbtn[static_cast<size_t>(button)].get()) b->interactable = on;
}

void GetCoins::UpdateRewardCounts(int type, bool initial) {
    if (type != kCoins && type != kDiamonds) return;
    const int count = SaturatingSub(GameTempDate.GetVideoGetRewardCounts(type), initial ? 0 : 1);
    engine::Text* text = (type == kCoins ? coinRewardText : diamondRewardText).get();
    if (text) text->text = "今日剩余领取次数：X" + std::to_string(count);
    // Going from 1 to 0 for coins disables buttons 0 and 2. A count above zero enables nothing
    // here; callers do that themselves.
    if (count <= 0) {
        setInteractable(type, false);
        setInteractable(type + kVideoOffset, false);
    }
    GameTempDate.SetVideoGetRewardCounts(type, count);  // logs the stored value
}

void GetCoins::ShowGetPanel(int page) {
    engine::GameObject* container = pages();
    if (page != kCoins && page != kDiamonds) {
        engine::Log::Info("ShowGetPanel: no page {}", page);
        return;
    }
    setInteractable(kCoins, false);
    setInteractable(kDiamonds, false);
    if (container) {
        container->SetActive(true);
        for (int i = 0; i < 2; ++i)
            if (engine::GameObject* p = container->child(i)) p->SetActive(false);
        if (engine::GameObject* p = container->child(page)) p->SetActive(true);
    }
    // A free button needs both the day check on its key, which claimFree stamps, and some
    // allowance left. The video buttons keep their state here.
    setInteractable(kCoins, GameTempDate.CheckTodyIsOneDay(GameTempDate.everydayMoney) &&
                                GameTempDate.GetVideoGetRewardCounts(kCoins) > 0);
    setInteractable(kDiamonds, GameTempDate.CheckTodyIsOneDay(GameTempDate.everydayDiamond) &&
                                   GameTempDate.GetVideoGetRewardCounts(kDiamonds) > 0);
}

void GetCoins::claimFree(int type) {
    const bool coins = type == kCoins;
    GameDataManager::SetString(coins ? GameTempDate.everydayMoney : GameTempDate.everydayDiamond,
                               engine::Clock::Now().toString());
    if (coins) {
        GameTempDate.addMoney(kFreeCoins);
    } else {
        GameTempDate.adddiamond(kFreeDiamonds);
    }
    // Needed even with allowance left, because UpdateRewardCounts disables the button only at
    // zero.
    setInteractable(type, false);
    GameTempDate.ShowToast(coins ? "金币+5000" : "钻石+10");
    UpdateRewardCounts(type, false);
}

void GetCoins::claimByVideo(int type) {
    // The callback may run after this call has returned, so it holds a handle that tests false
    // once the panel is destroyed.
    engine::Handle<GetCoins> self(this);
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::DJId, [self, type] {
        const bool coins = type == kCoins;
        if (coins) {
            GameTempDate.addMoney(kVideoCoins);
        } else {
            GameTempDate.adddiamond(kVideoDiamonds);
        }
        // This must come before UpdateRewardCounts: when the last claim is spent, that call
        // disables the button again, and the reverse order would leave it enabled at zero.
        if (self) self->setInteractable(type + kVideoOffset, true);
        GameTempDate.ShowToast(coins ? "金币+10000" : "钻石+20");
        EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
        if (self) {
            self->UpdateRewardCounts(type, false);
        } else {
            // The panel went with its scene while the video played: the claim still counts.
            GameTempDate.SetVideoGetRewardCounts(type, SaturatingSub(GameTempDate.GetVideoGetRewardCounts(type), 1));
        }
    });
}

void GetCoins::A_ClickBottom() {
    engine::GameObject* selected = engine::EventSystem::currentSelectedGameObject();
    if (!selected) return;
    const std::string& name = selected->name;
    // A name such as "getadcoin_1" gives "getadcoin"; without an underscore, find returns npos and
    // the whole name is used.
    const std::string command = name.substr(0, name.find('_'));
    if (command == "getcoin") {
        claimFree(kCoins);
    } else if (command == "getdiamond") {
        claimFree(kDiamonds);
    } else if (command == "getadcoin") {
        claimByVideo(kCoins);
    } else if (command == "getaddiamond") {
        claimByVideo(kDiamonds);
    }
    // Sent for unrecognised names too. A video may still be pending at this point, so its callback
    // sends the event again after paying.
    EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
    // In a level there is no menu, and no click sound.
    if (clickSound) clickSound();
}
