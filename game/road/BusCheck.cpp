// The bus's trigger handler. Every entry runs two passes over the volume's name: the first word
// for the zones that come in numbered copies, then the whole name for the one-off zones.
#include "game/road/BusCheck.h"

#include <glm/glm.hpp>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderData.h"
#include "game/data/GameTempDate.h"
#include "game/data/Tool.h"
#include "game/level/Game_Manager.h"
#include "game/road/PeopleAniCtr.h"

namespace {

// Road announcements (BobaoRoad) this handler plays.
enum RoadAnnouncement {
    kLeftTurn = 0,
    kRightTurn = 1,
    kPickupStop = 2,
    kTerminalStop = 3,
    kRedLightFine = 5,
    kWrongWayFine = 6,
};

// Centre hints and service panels of the level controller.
constexpr int kHintOpenDoors = 6;
constexpr int kHintRedLight = 12;
constexpr int kHintWrongWay = 13;
constexpr int kPlayHintStopInBay = 1;
constexpr int kPlayHintWaitPassengers = 2;

constexpr int kBayVolumes = 4;
constexpr float kSceneryFarClip = 3000.0f;

void announce(Game_Manager* gm, int n) {
    if (gm) gm->BobaoSound(3, n);
}

bool doorsOpen(const Game_Manager* gm) {
    const auto& doors = gm->Player_CarData.car_check;
    return doors.size() > 3 && doors[2] && doors[3];
}

void playState(engine::GameObject* g, const char* state) {
    if (!g) return;
    if (auto* anim = g->GetComponent<engine::Animator>()) anim->Play(state);
}

void setActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

std::string_view BusCheck::FirstWord(std::string_view name) { return name.substr(0, name.find(' ')); }

void BusCheck::Awake() {
    rig = body();
    // Every driving bus carries this handler, so the walkers of the waiting figures are ready
    // whenever a bus is.
    PeopleAniCtr::InstallWalkerHooks();
}

engine::Rigidbody* BusCheck::body() {
    if (rig) return rig.get();
    // The body may be added to the bus after this handler; take it on first use then.
    if (auto* rb = gameObject()->GetComponentInParent<engine::Rigidbody>()) rig = rb;
    return rig.get();
}

// ---- entering a volume ----------------------------------------------------------------------

void BusCheck::OnTriggerEnter(engine::Collider& other) {
    // Off in the showroom: the bus only reads the road once it drives.
    if (!enabled()) return;
    engine::GameObject* zone = other.gameObject();
    if (!zone) return;
    entered(zone, Game_Manager::Instance.get());
}

void BusCheck::entered(engine::GameObject* zone, Game_Manager* gm) {
    const std::string name = zone->name;  // the zone may be renamed below
    bool stop = false;
    enteredByFirstWord(zone, FirstWord(name), gm, stop);
    if (stop) return;
    enteredByName(zone, name, gm);
}

void BusCheck::enteredByFirstWord(engine::GameObject* zone, std::string_view word, Game_Manager* gm, bool& stop) {
    if (word == "F_zuo") {
        zone->SetActive(false);
        announce(gm, kLeftTurn);
    } else if (word == "F_you") {
        zone->SetActive(false);
        announce(gm, kRightTurn);
    } else if (word == "RedA") {
        // The approach before the stop line: arms the check of its own pair.
        redFbody = zone;
    } else if (word == "RedB" || word == "redcheck") {
        // Past the stop line. Met first (from the far side) it only switches the pair off.
        engine::GameObject* pair = zone->parent();
        setActive(pair, false);
        if (isRedLight) {
            stop = true;
            return;
        }
        if (pair && redFbody.get() == pair) {
            isRedLight = true;
            engine::Log::Info("BusCheck: t={:.1f} red light run at {} ({})", engine::Time::time, pair->name,
                              pair->parent() ? pair->parent()->name : std::string("-"));
            StartCoroutine(CloseFpsCheck(), "CloseFpsCheck");
            if (gm) gm->ShowPop_UpHint(kHintRedLight);
            announce(gm, kRedLightFine);
        }
    } else if (word == "F_nixing") {
        // Entered against the driving direction: the "C" zone further on fines.
        nxFbody = zone->child(0);
    } else if (word == "C") {
        engine::GameObject* pair = zone->parent();
        setActive(pair, false);
        if (nxFbody && nxFbody.get() == zone) {
            if (gm) gm->ShowPop_UpHint(kHintWrongWay);
            announce(gm, kWrongWayFine);
        }
    }
}

void BusCheck::enteredByName(engine::GameObject* zone, const std::string& name, Game_Manager* gm) {
    if (name == "Changcheng") {
        if (!gm || !gm->Changcheng) return;
        gm->Changcheng->SetActive(true);
        // The distant scenery stays in view for the rest of the level.
        if (engine::Camera* cam = gm->Player_CarData.m_camera.get()) cam->farClipPlane = kSceneryFarClip;
    } else if (name == "jiayouzhan") {
        serviceStop(zone, 0, gm);
    } else if (name == "xiuxiqu") {
        serviceStop(zone, 1, gm);
    } else if (name == "weixiu") {
        serviceStop(zone, 2, gm);
    } else if (name == "FX_tc_tck_1") {
        if (!gm || gm->GameState != 0) return;
        if (engine::GameObject* parent = zone->parent()) setActive(parent->child(1), false);
        gm->ShowPlayHint(kPlayHintStopInBay);
    } else if (name == "StopCheckPoint") {
        pickupCount(zone, gm);
    } else if (name == "EndCheckPoint") {
        terminalCount(zone, gm);
    } else if (name == "Door") {
        doorts += 1;
        playState(zone, "Dooropen");
    } else if (name == "stop") {
        setActive(zone->child(0), true);
    }
}

void BusCheck::serviceStop(engine::GameObject* zone, int panel, Game_Manager* gm) {
    // Each service zone serves once per level.
    setActive(zone->parent(), false);
    if (engine::Rigidbody* rb = body()) rb->isKinematic = true;
    releaseBodyAfter(0.5);
    if (gm) gm->ShowPop_UpPanel(panel);
}

void BusCheck::pickupCount(engine::GameObject* zone, Game_Manager* gm) {
    if (!gm || gm->GameState != 0) return;
    // Renamed so that the bus's other colliders do not count this volume again.
    zone->name = "StopCheckPoint1";
    cspos += 1;
    if (cspos != kBayVolumes) return;
    announce(gm, kPickupStop);
    stopSequence(gm);
    gm->ShowPop_UpHint(kHintOpenDoors);
    gm->GameState = 1;
    if (doorsOpen(gm)) gm->PeoPleToCar();
}

void BusCheck::terminalCount(engine::GameObject* zone, Game_Manager* gm) {
    if (!gm || gm->GameState != 3) return;
    zone->name = "EndCheckPoint1";
    engine::GameObject* bay = zone->parent();
    if (engine::GameObject* marker = bay ? bay->child(1) : nullptr; marker && marker->activeSelf()) {
        gm->BobaoSound(2, GameTempDate.SceneIndex - 1);
        marker->SetActive(false);
    }
    ebdpeopelpos += 1;
    if (ebdpeopelpos == kBayVolumes) {
        stopSequence(gm);
        announce(gm, kTerminalStop);
        gm->ShowPop_UpHint(kHintOpenDoors);
        gm->GameState = 4;
        if (doorsOpen(gm)) {
            gm->GameState = 5;
            gm->PeoPleOutCar();
        }
    }
    // Where the passengers stand once they are off the bus.
    gm->end_PointPeoplePos = bay ? bay->Find("PeopleEndPos") : nullptr;
}

void BusCheck::stopSequence(Game_Manager* gm) {
    if (engine::Rigidbody* rb = body()) {
        rb->velocity = glm::vec3(0.0f);
        rb->isKinematic = true;
    }
    gm->SetEngineState(false);
    releaseBodyAfter(1.0);
    gm->vehicleStop();
    gm->ShowPlayHint(kPlayHintWaitPassengers);
}

void BusCheck::releaseBodyAfter(double seconds) {
    engine::Handle<engine::Rigidbody> held(body());
    StartCoroutine(Tool::DelayFuc(
        [held] {
            if (held) held->isKinematic = false;
        },
        static_cast<float>(seconds)));
}

engine::Routine BusCheck::CloseFpsCheck() {
    co_await engine::Wait(kRedLightCooldown);
    isRedLight = false;
}

// ---- leaving a volume -----------------------------------------------------------------------

void BusCheck::OnTriggerExit(engine::Collider& other) {
    if (!enabled()) return;
    engine::GameObject* zone = other.gameObject();
    if (!zone) return;
    const std::string& name = zone->name;
    if (name == "StopCheckPoint1") {
        // Once the stop is made the four volumes keep the counted name.
        if (cspos > kBayVolumes - 1) return;
        cspos -= 1;
        zone->name = "StopCheckPoint";
    } else if (name == "EndCheckPoint1") {
        if (ebdpeopelpos > kBayVolumes - 1) return;
        ebdpeopelpos -= 1;
        zone->name = "EndCheckPoint";
    } else if (name == "Door") {
        doorts -= 1;
        if (doorts > 0) return;
        doorts = 0;
        engine::Handle<engine::GameObject> door(zone);
        StartCoroutine(Tool::DelayFuc(
            [door] {
                if (door) playState(door.get(), "DoorIdelclose");
            },
            1.0f));
    } else if (name == "stop") {
        setActive(zone->child(0), false);
    }
}
