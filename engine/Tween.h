// Tweens: values moved over a duration with game time, with update and completion callbacks.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "engine/Object.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutQuart, InOutSine, OutBack };
float applyEase(Ease e, float t);

class Tween {
public:
    Tween& SetEase(Ease e) {
        ease = e;
        return *this;
    }
    Tween& SetDelay(float s) {
        delay = s;
        return *this;
    }
    Tween& SetUpdate(bool unscaled) {
        useUnscaledTime = unscaled;
        return *this;
    }
    Tween& OnUpdate(std::function<void()> f) {
        onUpdate = std::move(f);
        return *this;
    }
    Tween& OnComplete(std::function<void()> f) {
        onComplete = std::move(f);
        return *this;
    }
    void Kill(bool complete = false);
    bool isActive() const { return !killed && !finished; }
    float elapsedFraction() const;

    // internals
    Handle<GameObject> target;
    bool hasTarget = false;
    float duration = 0.0f;
    float elapsed = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    bool useUnscaledTime = false;
    bool started = false;
    bool killed = false;
    bool finished = false;
    std::function<void()> begin;       // captures the start value when the tween starts
    std::function<void(float)> apply;  // eased fraction 0..1
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
};
using TweenPtr = std::shared_ptr<Tween>;

enum class RotateMode { Fast, FastBeyond360 };

namespace tween {
TweenPtr Move(GameObject* g, glm::vec3 worldTo, float duration);
TweenPtr LocalMove(GameObject* g, glm::vec3 to, float duration);
// Euler angles; FastBeyond360 turns through the whole difference (a wheel spun several times).
TweenPtr Rotate(GameObject* g, glm::vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr LocalRotate(GameObject* g, glm::vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr Scale(GameObject* g, glm::vec3 to, float duration);
// A plain float from `from` to `to`; the tween dies with `owner` when one is given.
TweenPtr Float(float from, float to, float duration, std::function<void(float)> setter, GameObject* owner = nullptr);
// Kills every tween whose target is g; with `complete` they jump to their end first.
int Kill(const GameObject* g, bool complete = false);
void runFrame(float dt, float unscaledDt);
void clear();
int count();
}  // namespace tween

}  // namespace engine
