// The toll barrier's gate: open while anything that may pass is in its volume, closed once the
// last one has left; the bus body opening a closed gate pays the toll once per level.
#include "game/road/EtcDoorSet.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "game/level/Game_Manager.h"

namespace {

// Counts the qualifying colliders in the barrier's volume and plays the open or close state as the
// count leaves or returns to zero. Enter and exit both end in changeDoor, where aniState keeps a
// state from being played twice in a row. GateSwing follows the state name of its own animator
// source frame by frame.
constexpr int kHintToll = 11;

void play(engine::GameObject* g, const char* state) {
    if (auto* anim = g->GetComponent<engine::Animator>()) {
        anim->Play(state);
        return;
    }
    if (auto* anim = g->GetComponentInChildren<engine::Animator>(true)) anim->Play(state);
}

}  // namespace

// Enter and exit share this test, so a collider that raised the count also lowers it as long as
// its name and layer stay the same.
bool EtcDoorSet::Qualifies(const engine::Collider& c) {
    const engine::GameObject* g = c.gameObject();
    if (!g) return false;
    return g->name == "carBody" || g->layer == kTrafficLayer || g->layer == kOutsideViewLayer;
}

void EtcDoorSet::OnTriggerEnter(engine::Collider& other) {
    if (!Qualifies(other)) return;
    DoorTnum += 1;
    o_name = other.gameObject()->name;
    changeDoor();
}

void EtcDoorSet::OnTriggerExit(engine::Collider& other) {
    if (!Qualifies(other)) return;
    DoorTnum -= 1;
    changeDoor();
}

void EtcDoorSet::changeDoor() {
    if (DoorTnum > 0 && aniState != 1) {
        aniState = 1;
        play(gameObject(), "Dooropen");
        Game_Manager* gm = Game_Manager::Instance.get();
        // Reached only by the entry that opens the gate: a bus arriving while traffic holds it
        // open is not charged, and gaoshu stays set for a later opening.
        if (gm && o_name == "carBody" && gm->gaoshu) {
            gm->ShowPop_UpHint(kHintToll);
            gm->gaoshu = false;
        }
    } else if (DoorTnum <= 0 && aniState != 2) {
        aniState = 2;
        play(gameObject(), "DoorIdelclose");
    }
}

void GateSwing::Update() {
    const bool open = source && source->currentState == "Dooropen";
    const glm::vec3 target = open ? openEuler : closedEuler;
    glm::vec3& e = transform().localEulerAngles;
    const float step = degreesPerSecond * engine::Time::deltaTime;
    for (int i = 0; i < 3; ++i) {
        // At 120 degrees a second and a 0.02 s frame the step is 2.4, and a smaller remainder
        // snaps to the target instead of overshooting. Angles are not wrapped: 350 to 10 runs back
        // through 340 degrees.
        const float d = target[i] - e[i];
        e[i] = std::abs(d) <= step ? target[i] : e[i] + (d > 0 ? step : -step);
    }
}
