// A video result: the reward runs once on success, nothing is paid otherwise.
#include "game/platform/AdCallback.h"

#include <string>

#include "engine/Log.h"
#include "game/data/GameTempDate.h"

void AdCallback::onComplete(int ret) {
    engine::Log::Info("AdCallback result {}", ret);
    if (ret == 0 && action_) {
        auto action = std::move(action_);
        action_ = nullptr;
        action();
        return;
    }
    if (ret == 4) GameTempDate.ShowToast("暂无广告");
    engine::Log::Line("onComplete:" + std::to_string(ret));
}
