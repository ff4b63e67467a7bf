// Tweens advanced once a frame after the routines.
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// Eases, creates and advances tweens, which live in one shared list. The makers in namespace tween
// add a Tween and give it closures: begin records the start value, apply writes the value for an
// eased fraction. runFrame takes an active tween through its delay, then begin once, then apply
// and onUpdate, with onComplete at the end; ended tweens are swept after the loop. applyEase
// clamps its input to 0..1, but its result may leave that range.
float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutSine:
            return -(std::cos(3.14159265f * t) - 1) / 2;
        // Overshoots the end and comes back: t = 0.5 gives about 1 - 0.338 + 0.425 = 1.088, so an
        // apply closure must accept fractions above 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

namespace {
std::vector<TweenPtr>& all() {
    static auto& list = *new std::vector<TweenPtr>;
    return list;
}
TweenPtr make(GameObject* target, float duration) {
    auto t = std::make_shared<Tween>();
    t->target = target;
    // Tells a tween made without an object from one whose object has gone: runFrame kills only the
    // latter.
    t->hasTarget = target != nullptr;
    t->duration = std::max(0.0f, duration);
    all().push_back(t);
    return t;
}
glm::vec3 turnTarget(glm::vec3 from, glm::vec3 to, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360) return to;
    // Shortest way round, per axis.
    for (int i = 0; i < 3; ++i) {
        // fmod drops whole turns and the two tests bring the rest into -180..180: from 350 to 10
        // gives -340, then 20, so the target becomes 370 and the angle climbs 20 degrees instead
        // of turning back 340.
        float d = std::fmod(to[i] - from[i], 360.0f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        to[i] = from[i] + d;
    }
    return to;
}
}  // namespace

float Tween::elapsedFraction() const { return duration <= 0 ? 1.0f : std::clamp(elapsed / duration, 0.0f, 1.0f); }

// Without complete the tween is only marked, and runFrame removes it later. With complete the rest
// of the delay is skipped, begin runs if it has not yet, since apply needs the start value it
// records, then apply(1) and onComplete follow without onUpdate.
void Tween::Kill(bool complete) {
    if (killed || finished) return;
    if (complete) {
        if (!started && begin) begin();
        started = true;
        if (apply) apply(1.0f);
        finished = true;
        if (onComplete) onComplete();
    }
    killed = true;
}

namespace tween {

TweenPtr Move(GameObject* g, glm::vec3 to, float duration) {
    auto t = make(g, duration);
    // Shared by both closures: begin fills it once the delay is over, so the move starts from
    // where the object is then, not where it was when the tween was made.
    auto from = std::make_shared<glm::vec3>();
    Handle<GameObject> h(g);
    t->begin = [h, from] {
        if (h) *from = h->transform.position();
    };
    t->apply = [h, from, to](float k) {
        if (h) h->transform.setPosition(glm::mix(*from, to, k));
    };
    return t;
}

TweenPtr LocalMove(GameObject* g, glm::vec3 to, float duration) {
    auto t = make(g, duration);
    auto from = std::make_shared<glm::vec3>();
    Handle<GameObject> h(g);
    t->begin = [h, from] {
        if (h) *from = h->transform.localPosition;
    };
    t->apply = [h, from, to](float k) {
        if (h) h->transform.localPosition = glm::mix(*from, to, k);
    };
    return t;
}

static TweenPtr rotate(GameObject* g, glm::vec3 to, float duration, RotateMode mode, bool local) {
    auto t = make(g, duration);
    auto from = std::make_shared<glm::vec3>();
    auto dest = std::make_shared<glm::vec3>(to);
    Handle<GameObject> h(g);
    t->begin = [h, from, dest, to, mode, local] {
        if (!h) return;
        *from = local ? h->transform.localEulerAngles : h->transform.eulerAngles();
        *dest = turnTarget(*from, to, mode);
    };
    t->apply = [h, from, dest, local](float k) {
        if (!h) return;
        const glm::vec3 e = glm::mix(*from, *dest, k);
        if (local || !h->parent())
            h->transform.localEulerAngles = e;
        else
            h->transform.setEulerAngles(e);
    };
    return t;
}
TweenPtr Rotate(GameObject* g, glm::vec3 to, float d, RotateMode m) { return rotate(g, to, d, m, false); }
TweenPtr LocalRotate(GameObject* g, glm::vec3 to, float d, RotateMode m) { return rotate(g, to, d, m, true); }

TweenPtr Scale(GameObject* g, glm::vec3 to, float duration) {
    auto t = make(g, duration);
    auto from = std::make_shared<glm::vec3>();
    Handle<GameObject> h(g);
    t->begin = [h, from] {
        if (h) *from = h->transform.localScale;
    };
    t->apply = [h, from, to](float k) {
        if (h) h->transform.localScale = glm::mix(*from, to, k);
    };
    return t;
}

TweenPtr Float(float from, float to, float duration, std::function<void(float)> setter, GameObject* owner) {
    auto t = make(owner, duration);
    t->apply = [from, to, setter = std::move(setter)](float k) {
        if (setter) setter(from + (to - from) * k);
    };
    return t;
}

int Kill(const GameObject* g, bool complete) {
    int n = 0;
    for (auto& t : all())
        if (t->hasTarget && t->target.get() == g && t->isActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

void runFrame(float dt, float unscaledDt) {
    // The size is taken once, so tweens added by callbacks wait for the next frame.
    const size_t n = all().size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, because a callback that adds a tween can make the list move its
        // storage.
        TweenPtr t = all()[i];
        if (!t->isActive()) continue;
        if (t->hasTarget && !t->target) {
            t->killed = true;
            continue;
        }
        float step = t->useUnscaledTime ? unscaledDt : dt;
        if (t->delay > 0) {
            t->delay -= step;
            if (t->delay > 0) continue;
            // Time left over from the delay counts towards the movement: delay 0.01 and step 0.03
            // leave delay at -0.02, so step becomes 0.02.
            step = -t->delay;
            t->delay = 0;
        }
        if (!t->started) {
            t->started = true;
            if (t->begin) t->begin();
        }
        t->elapsed += step;
        const float k = applyEase(t->ease, t->elapsedFraction());
        if (t->apply) t->apply(t->elapsedFraction() >= 1.0f ? 1.0f : k);
        if (t->onUpdate) t->onUpdate();
        // A callback above may have killed the tween; without this test, Kill(true) from onUpdate
        // would run onComplete twice.
        if (t->elapsed >= t->duration && !t->killed) {
            t->finished = true;
            if (t->onComplete) t->onComplete();
        }
    }
    std::erase_if(all(), [](const TweenPtr& t) { return !t->isActive(); });
}

void clear() { all().clear(); }
int count() { return static_cast<int>(all().size()); }

}  // namespace tween
}  // namespace engine
