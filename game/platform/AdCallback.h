// Carries the result of one rewarded-video request back from the native side.
#pragma once

#include <functional>

class AdCallback {
public:
    explicit AdCallback(std::function<void()> action) : action_(std::move(action)) {}

    // Called by the native side once per request, on the main thread. 0 pays the reward once;
    // 4 tells the player there is no ad; every other code leaves the screen as it was.
    void onComplete(int ret);

private:
    std::function<void()> action_;
};
