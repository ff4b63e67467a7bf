// The video reward panel: a free claim of coins and of diamonds once a day, more claims by
// rewarded video, all within a daily allowance per currency.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class GetCoins : public engine::Component {
    ENGINE_COMPONENT(GetCoins)
public:
    static inline engine::Handle<GetCoins> Instance;
    // The click sound of a claim: the main menu gives its own while it is there; a level has none.
    static inline std::function<void()> clickSound;

    // [0] "getcoin" free coins, [1] "getdiamond" free diamonds, [2] "getadcoin" coins by video,
    // [3] "getaddiamond" diamonds by video.
    std::vector<engine::Handle<engine::Button>> getbtn;
    engine::Handle<engine::Text> coinRewardText;
    engine::Handle<engine::Text> diamondRewardText;

    static constexpr int kFreeCoins = 5000;
    static constexpr int kFreeDiamonds = 10;
    static constexpr int kVideoCoins = 10000;
    static constexpr int kVideoDiamonds = 20;

    void Awake() override;
    void OnDestroy() override;

    // Opens the panel on the coin page (0) or the diamond page (1).
    void ShowGetPanel(int page);
    // The four claim buttons: the selected object's name up to the first "_" is the command.
    void A_ClickBottom();
    // Allowance text, buttons and stored allowance of type 0 (coins) or 1 (diamonds); a claim
    // (initial false) uses one unit.
    void UpdateRewardCounts(int type, bool initial);

private:
    void setInteractable(int button, bool on);
    void claimFree(int type);
    void claimByVideo(int type);
    // The page container: the panel's first child; child 0 the coin page, child 1 the diamond page.
    engine::GameObject* pages() const;
};
