// The passenger walk: no navigation, no physics, a fixed number of equal steps toward each target,
// measured again from where the figure actually stands every time it retargets.
#include "game/road/PeopleAniCtr.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/bus/PlayerCtr.h"

namespace {

// Moves a passenger figure between pavement and bus as a chain of straight legs. ToMove and
// PeoPleOutCar set a starting index and call a retarget method, which picks the next target and
// has aimAt split the distance into steps. A timed routine then calls step until a retarget finds
// no target and clears walking_. endpath selects the passenger's seat group, luggage and pavement
// spot, so it has to be set before a walk starts.
void play(engine::GameObject* g, const char* state) {
    auto* anim = g->GetComponent<engine::Animator>();
    if (!anim) anim = g->GetComponentInChildren<engine::Animator>(true);
    if (anim) anim->Play(state);
}

engine::GameObject* childOf(const engine::Handle<engine::GameObject>& node, int i) {
    return node ? node->child(i) : nullptr;
}

int childCount(const engine::Handle<engine::GameObject>& node) { return node ? node->childCount() : 0; }

PlayerCtr* bus() { return PlayerCtr::Instance.get(); }

engine::GameObject* seatGroup(int i) {
    PlayerCtr* b = bus();
    return b ? childOf(b->Seats, i) : nullptr;
}

void showLuggage(int i, bool on) {
    PlayerCtr* b = bus();
    if (!b) return;
    if (engine::GameObject* bag = childOf(b->Luggages, i)) bag->SetActive(on);
}

bool hasLuggage(int i) {
    PlayerCtr* b = bus();
    return b && i >= 0 && i < childCount(b->Luggages);
}

}  // namespace

// ---- retarget -------------------------------------------------------------------------------

void PeopleAniCtr::aimAt(engine::GameObject* target) {
    engine::Transform& t = transform();
    const glm::vec3 here = t.position();
    realNextPointpos = target->transform.position();
    const glm::vec3 way = realNextPointpos - here;
    // Truncation makes the steps slightly long: a distance of 0.37 gives 3 steps of about 0.123,
    // and 0.19 gives one of 0.19.
    pathSpeedNum = static_cast<int>(glm::length(way) / kStep);
    // A target nearer than one step gets no step of its own: the next tick moves on at once.
    pendingAim_ = pathSpeedNum == 0;
    speed = pendingAim_ ? glm::vec3(0.0f) : way / static_cast<float>(pathSpeedNum);
    startSpeedNum = 0;
    // Taking the target's x and z at the figure's own height keeps it upright. A target straight
    // above or below gives no heading, so the old one stays.
    const glm::vec3 look{realNextPointpos.x, here.y, realNextPointpos.z};
    const glm::vec3 flat = look - here;
    if (flat.x * flat.x + flat.z * flat.z > 1e-8f) t.LookAt(look);
}

// Counts up before choosing: with 4 path points, 0 to 3 are the points, 4 is the seat group and 5
// has no target, which ends the walk. Without a path the figure heads straight for its seat group.
void PeopleAniCtr::UpDateSpeed() {
    speed = glm::vec3(0.0f);
    pendingAim_ = false;
    next_PathPoint += 1;
    if (next_PathPoint == kLuggagePoint && hasLuggage(endpath)) showLuggage(endpath, true);
    const int points = childCount(Paths);
    engine::GameObject* target = nullptr;
    if (next_PathPoint < points)
        target = childOf(Paths, next_PathPoint);
    else if (next_PathPoint == points)
        target = seatGroup(endpath);
    if (!target) {
        // Past the seat group (or a bus with fewer seat groups than passengers): in the bus.
        walking_ = false;
        StopCoroutine("PeoPleTOCarAni");
        gameObject()->SetActive(false);
        return;
    }
    aimAt(target);
}

// Counts down instead: with 4 points it runs from 3 to 0, then -1 is the pavement spot and -2 ends
// the walk, leaving the figure visible.
void PeopleAniCtr::UpDateSpeed2() {
    speed = glm::vec3(0.0f);
    pendingAim_ = false;
    next_PathPoint -= 1;
    if (next_PathPoint == kLuggagePoint && hasLuggage(endpath)) showLuggage(endpath, false);
    engine::GameObject* target = nullptr;
    if (next_PathPoint >= 0) {
        target = childOf(Paths, next_PathPoint);
    } else if (next_PathPoint == -1) {
        Game_Manager* gm = Game_Manager::Instance.get();
        const engine::Handle<engine::GameObject> spots = gm ? gm->end_PointPeoplePos : nullptr;
        // More passengers than spots: the surplus share the first one.
        if (endpath >= childCount(spots)) endpath = 0;
        target = childOf(spots, endpath);
    }
    if (!target) {
        // On the pavement (or nowhere left to go): stand where the walk ended.
        walking_ = false;
        play(gameObject(), "stand_iedl");
        StopCoroutine("PeoPleTOCarAni2");
        return;
    }
    aimAt(target);
}

// ---- stepping -------------------------------------------------------------------------------

void PeopleAniCtr::step(bool alighting) {
    // A leg shorter than one step also has zero speed; without pendingAim_ the figure would stick
    // at such a target.
    if (speed == glm::vec3(0.0f) && !pendingAim_) return;
    startSpeedNum += 1;
    // The retargeting tick also makes the new leg's first move, uncounted. A later leg of 3 steps
    // thus moves on that tick and on counts 1 and 2, and count 3 retargets.
    if (startSpeedNum >= pathSpeedNum) {
        if (alighting)
            UpDateSpeed2();
        else
            UpDateSpeed();
    }
    if (!walking_) return;
    transform().Translate(speed);
}

engine::Routine PeopleAniCtr::PeoPleTOCarAni() {
    while (walking_) {
        step(false);
        if (!walking_) co_return;
        co_await engine::Wait(kBoardingTick);
    }
}

engine::Routine PeopleAniCtr::PeoPleTOCarAni2() {
    while (walking_) {
        step(true);
        if (!walking_) co_return;
        co_await engine::Wait(GameTempDate.wts);
    }
}

// ---- boarding -------------------------------------------------------------------------------

void PeopleAniCtr::ToMove() {
    // The retarget increments first, so -1 makes point 0 the first target. walking_ must be set
    // before that call, which clears it when there is nowhere to go.
    next_PathPoint = -1;
    PlayerCtr* b = bus();
    Paths = b ? b->wait_peoplePath : nullptr;
    walking_ = true;
    UpDateSpeed();
    if (!walking_) return;
    play(gameObject(), "Walk");
    // Stopping by name first keeps a repeated call from leaving two routines that both step the
    // figure.
    StopCoroutine("PeoPleTOCarAni");
    StartCoroutine(PeoPleTOCarAni(), "PeoPleTOCarAni");
}

void PeopleAniCtr::OverToMove() {
    walking_ = false;
    StopCoroutine("PeoPleTOCarAni");
    gameObject()->SetActive(false);
}

// ---- alighting ------------------------------------------------------------------------------

void PeopleAniCtr::PeoPleOutCar() {
    PlayerCtr* b = bus();
    Paths = b ? b->wait_peoplePath : nullptr;
    engine::GameObject* group = seatGroup(endpath);
    if (group)
        for (auto& spot : group->children())
            if (engine::GameObject* seated = spot->child(0)) seated->SetActive(false);
    speed = glm::vec3(0.0f);
    // Must come before the retarget, since aimAt measures from the current position. Without a
    // seat group the walk starts wherever the figure stands.
    if (group) transform().setPosition(group->transform.position());
    next_PathPoint = childCount(Paths);
    walking_ = true;
    UpDateSpeed2();
    if (!walking_) return;
    play(gameObject(), "Walk");
    StopCoroutine("PeoPleTOCarAni2");
    StartCoroutine(PeoPleTOCarAni2(), "PeoPleTOCarAni2");
}

// ---- the level controller's hooks -----------------------------------------------------------

void PeopleAniCtr::InstallWalkerHooks() {
    PassengerWalkers::attach = [](engine::GameObject* figure, int path) {
        if (!figure) return;
        auto* walker = figure->GetComponent<PeopleAniCtr>();
        if (!walker) walker = figure->AddComponent<PeopleAniCtr>();
        walker->endpath = path;
    };
    PassengerWalkers::toMove = [](engine::GameObject* figure) {
        if (!figure) return;
        if (auto* walker = figure->GetComponent<PeopleAniCtr>()) walker->ToMove();
    };
    PassengerWalkers::overToMove = [](engine::GameObject* figure) {
        if (!figure) return;
        if (auto* walker = figure->GetComponent<PeopleAniCtr>())
            walker->OverToMove();
        else
            figure->SetActive(false);
    };
    PassengerWalkers::outOfBus = [](engine::GameObject* figure, int path) {
        if (!figure) return;
        auto* walker = figure->GetComponent<PeopleAniCtr>();
        // An existing walker keeps the endpath it already has; path only serves a figure without
        // one.
        if (!walker) {
            walker = figure->AddComponent<PeopleAniCtr>();
            walker->endpath = path;
        }
        walker->PeoPleOutCar();
    };
}

void PeopleOutCue::Update() {
    if (released) return;
    Game_Manager* gm = Game_Manager::Instance.get();
    if (!gm || gm->GameState != 6) return;
    // Set before the routine starts, so later frames in state 6 do not start it again.
    released = true;
    PeopleAniCtr::InstallWalkerHooks();
    gm->StartCoroutine(gm->PeoPleOutCarAni(), "PeoPleOutCarAni");
}
