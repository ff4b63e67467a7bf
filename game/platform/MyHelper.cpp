// The desktop native side: answers at once, as the command line chose.
#include "game/platform/MyHelper.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/platform/AdCallback.h"

namespace {

struct State {
    AdOutcome ads = AdOutcome::Complete;
    bool permissionsGranted = true;
    bool exitRequested = false;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] { state() = State{}; });

}  // namespace

void MyHelper::Configure(AdOutcome ads, bool permissionsGranted) {
    state().ads = ads;
    state().permissionsGranted = permissionsGranted;
}

AdOutcome MyHelper::adOutcome() { return state().ads; }

int MyHelper::ResultCode(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Complete:
            return 0;
        case AdOutcome::Unavailable:
            return 4;
        case AdOutcome::Fail:
            return 1;
    }
    return 1;
}

bool MyHelper::checkPermission() { return state().permissionsGranted; }

// A desktop has no runtime permission dialog; the answer stays what the command line said.
void MyHelper::openPermission() {}

void MyHelper::showVideo(const std::string& posId, const std::shared_ptr<AdCallback>& callback) {
    const int code = ResultCode(state().ads);
    engine::Log::Info("desktop video {} answered {}", posId, code);
    if (callback) callback->onComplete(code);
}

// There is no more-games page on a desktop, so the menu hides its button.
bool MyHelper::enableJumpLeiSureSubject() { return false; }

void MyHelper::jumpLeisureSubject() {}

void MyHelper::exitGame() {
    engine::Log::Line("desktop native side: the app ends");
    state().exitRequested = true;
}

bool MyHelper::exitRequested() { return state().exitRequested; }
