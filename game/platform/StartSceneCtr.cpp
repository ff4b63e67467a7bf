// Start-up: load or create the profile, show the consent view or the loading screen, load the
// main menu in the background and switch to it, and fetch the remote configuration.
#include "game/platform/StartSceneCtr.h"

#include "engine/Log.h"
#include "engine/net/Http.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/platform/Kivra_SDK.h"
#include "game/platform/RemoteConfig.h"

namespace {
void setActive(const engine::Handle<engine::GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
}  // namespace

void StartSceneCtr::Start() {
    if (GameDataManager::GetBool("hasCreateCmp3"))
        GameTempDate.InitAllDate();
    else
        GameTempDate.SaveAllDate();

    setActive(LoadingView, false);
    setActive(YSZC, false);

    const bool permissions = Kivra_SDK::ins().checkPermission();
    if (GameDataManager::GetBool("ARGEEYSZC") && permissions) {
        setActive(LoadingView, true);
        StartCoroutine(loadOver(), "loadOver");
    } else {
        setActive(YSZC, true);
    }

    StartCoroutine(loadScene(), "loadScene");

    if (RemoteConfig::CanFetch())
        StartCoroutine(GetPhotos(), "GetPhotos");
    else
        engine::Log::Line("GetPhotos: " + RemoteConfig::WhyNoFetch() + ", the built-in tuning stays");
}

void StartSceneCtr::Argeexy() {
    Kivra_SDK::ins().openPermission();
    if (!GameDataManager::GetBool("ARGEEYSZC")) GameDataManager::SetBool("ARGEEYSZC", true);
    setActive(LoadingView, true);
    StartCoroutine(loadOver(), "loadOver");
}

void StartSceneCtr::DisArgeexy() { Kivra_SDK::ins().exitGame(); }

engine::Routine StartSceneCtr::loadScene() {
    co_await engine::Wait(0.5);
    asyncOperation = engine::SceneManager::LoadSceneAsync(kMainMenuScene);
    if (asyncOperation)
        asyncOperation->allowSceneActivation = false;
    else
        engine::Log::Info("loadScene: {} is not in the build", kMainMenuScene);
}

// 0.6 s is longer than loadScene's 0.5 s, so the load has been requested by the time it is allowed.
engine::Routine StartSceneCtr::loadOver() {
    engine::DontDestroyOnLoad(gameObject());
    GameTempDate.SaveAllDate();
    co_await engine::Wait(0.6);
    if (asyncOperation) asyncOperation->allowSceneActivation = true;
}

engine::Routine StartSceneCtr::GetPhotos() {
    const std::string url = RemoteConfig::Url();
    std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(url);
    // The routine may be destroyed while it waits (scene change, restart). g++ 12 then destroys the
    // temporaries of a co_await expression twice, so the predicate holds nothing that owns memory:
    // the request stays alive through `request` in this frame.
    engine::HttpRequest* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isDone(); });

    const engine::HttpResponse& response = request->response();
    if (!response.ok) {
        engine::Log::Info("GetPhotos: no configuration from {} ({})", engine::UrlForLog(url), response.error);
        co_return;
    }
    std::string stoppedAt;
    if (!ApplyRemoteConfig(response.body, true, stoppedAt)) {
        engine::Log::Info("GetPhotos: configuration read stopped at {}", stoppedAt);
        co_return;
    }
    GameTempDate.NetworkOk = true;
    engine::Log::Info("GetPhotos: configuration applied (mlevelNum {})", GameTempDate.mlevelNum);
}
