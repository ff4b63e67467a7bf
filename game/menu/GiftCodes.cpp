// The menu's fetch of the remote configuration with the version check, and gift-code redemption.
#include <memory>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/net/Http.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/ProfileKeys.h"
#include "game/menu/MainUICtr.h"
#include "game/menu/MenuRules.h"
#include "game/platform/RemoteConfig.h"

namespace {

// Waits for the GET and reads the configuration; false when the transfer or the file stopped early.
bool applyFetched(const engine::HttpRequest& request, bool setWaitPeople, const char* who) {
    const engine::HttpResponse& response = request.response();
    if (!response.ok) {
        engine::Log::Info("{}: configuration not fetched: {}", who, response.error);
        return false;
    }
    std::string stoppedAt;
    if (!ApplyRemoteConfig(response.body, setWaitPeople, stoppedAt)) {
        engine::Log::Info("{}: configuration read up to {}", who, stoppedAt);
        return false;
    }
    return true;
}

// The wait for a request, kept by the routine as a named local: g++ 12 may destroy the temporaries
// of a co_await expression twice, so nothing in them may own memory. The routine's own `request`
// keeps the request alive while it waits.
engine::detail::WaitAwaiter untilDone(const engine::HttpRequest* request) {
    return engine::WaitUntil([request] { return request->isDone(); });
}

}  // namespace

void MainUICtr::tStart() {
    if (RemoteConfig::CanFetch())
        StartCoroutine(GetPhotos(), "GetPhotos");
    else
        BuildRouteLists();
}

engine::Routine MainUICtr::GetPhotos() {
    std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(RemoteConfig::Url());
    auto fetched = untilDone(request.get());
    co_await fetched;
    const bool whole = applyFetched(*request, true, "menu");
    // A fetch that stopped early still leaves the player a route map, built from the values in force.
    BuildRouteLists();
    if (!whole) co_return;
    GameTempDate.NetworkOk = true;
    std::string version;
    if (RemoteConfigVersion(request->response().body, version) && version != GameTempDate.GM_version && UpdateGmPanel)
        UpdateGmPanel->SetActive(true);
}

void MainUICtr::RedeemGiftCode() {
    if (GameTempDate.NetworkOk) {
        CheckCDKNums();
    } else if (RemoteConfig::CanFetch()) {
        StartCoroutine(CheckCDK(), "CheckCDK");
    } else {
        GameTempDate.ShowToast("网络错误无法兑换");
    }
}

engine::Routine MainUICtr::CheckCDK() {
    std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(RemoteConfig::Url());
    auto fetched = untilDone(request.get());
    co_await fetched;
    if (!applyFetched(*request, false, "gift code")) co_return;
    GameTempDate.NetworkOk = true;
    CheckCDKNums();
}

void MainUICtr::CheckCDKNums() {
    auto& g = GameTempDate;
    const std::string code = cdk_Text ? cdk_Text->text : std::string();
    // An empty field never matches, not even a configuration without a code.
    if (code.empty() || code != g.cdk_checknum) {
        g.ShowToast("兑换码错误");
        return;
    }
    // The redeemed mark is stored under the code itself: a code whose mark would land on one of the
    // game's own keys (hasScave, hasCreateCmp3, ARGEEYSZC, an analytics once-mark) could reset or
    // block game state, so it is no code at all. The log names no code.
    if (profile_keys::IsGameKey(GameDataManager::BoolKey(code))) {
        engine::Log::Info(
            "CheckCDKNums: the configured gift code is refused: its redeemed mark would be a key of the game's own");
        g.ShowToast("兑换码错误");
        return;
    }
    if (GameDataManager::GetBool(code)) {
        g.ShowToast("已领取");
        return;
    }
    if (!menu::GiftCodeStillValid(engine::Clock::Now(), g.cdk_endTime)) {
        g.ShowToast("领取失败,已过领取时效");
        return;
    }
    // The configured amounts are in hundreds; the fields keep the paid amounts.
    g.cdk_diamond = menu::SaturatingMultiply(g.cdk_diamond, 100);
    g.cdk_money = menu::SaturatingMultiply(g.cdk_money, 100);
    GameDataManager::SetBool(code, true);
    g.adddiamond(g.cdk_diamond);
    g.addMoney(g.cdk_money);
    g.ShowToast("兑换成功! 金币: " + std::to_string(g.cdk_money) + "  钻石: " + std::to_string(g.cdk_diamond));
}
