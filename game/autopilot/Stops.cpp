// The route driver at the stops: it presses the buttons a player presses, works the doors at the
// bays and answers the pop-ups (service stops, boarding, the result).
#include "game/autopilot/Autopilot.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Widgets.h"
#include "game/autopilot/DriverKit.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"

using namespace autopilot;

// ---- buttons ---------------------------------------------------------------------------------

bool Autopilot::press(const std::string& name) {
    if (engine::Time::unscaledTime - lastPress_ < kPressGap) return false;
    engine::GameObject* g = engine::FindObject(name, [](engine::GameObject* o) {
        auto* b = o->activeInHierarchy() ? o->GetComponent<engine::Button>() : nullptr;
        return b && b->IsInteractable();
    });
    if (!g) return false;
    lastPress_ = engine::Time::unscaledTime;
    engine::EventSystem::Click(g);
    return true;
}

// Doors 2 and 3 to the wanted state; true while it is still at it.
bool Autopilot::operateDoors(Game_Manager* gm, bool open) {
    auto& doors = gm->Player_CarData.car_check;
    auto& busy = gm->Player_CarData.AniisPlaying;
    bool working = false;
    // Door 3 first: door 2 is the one that starts boarding and alighting.
    for (int i : {3, 2}) {
        if (static_cast<size_t>(i) >= doors.size()) continue;
        if (doors[static_cast<size_t>(i)] == open) continue;
        working = true;
        if (static_cast<size_t>(i) < busy.size() && busy[static_cast<size_t>(i)]) break;
        press("Dashboard_" + std::to_string(i));
        break;
    }
    return working;
}

// Pop-ups that want an answer; true while one is open (the bus stands meanwhile).
bool Autopilot::answerPopUps(Game_Manager* gm) {
    engine::GameObject* layer = gm->TpopUp.Pop_Up.get();
    auto open = [layer](int i) {
        engine::GameObject* p = layer && i < layer->childCount() ? layer->child(i) : nullptr;
        return p && p->activeInHierarchy();
    };
    // Before driving: the pre-drive panel's start button (looked up until the drive has begun).
    if (!driving_) {
        if (engine::FindObject("ctngame", [](engine::GameObject* o) {
                return o->activeInHierarchy() && o->GetComponent<engine::Button>();
            })) {
            activity = "starting the drive";
            press("ctngame");
            return true;
        }
        driving_ = true;
    }
    if (open(3)) {  // the result panel: the run is over
        activity = "run finished";
        return true;
    }
    const double now = engine::Time::time;
    if (open(0)) {
        // A service stop: take it when its gauge is low, with coins if they suffice, else by video.
        activity = "answering a service stop";
        if (popUpSince_ < 0.0) popUpSince_ = now;
        const int type = gm->TpopUp.pType;
        if (type >= 0 && type <= 2) {
            const bool low = gm->Gauge(type) < gaugeToServe;
            if (low && now - popUpSince_ < 3.0) {
                if (GameTempDate.money >= GameTempDate.waitTypeNum ? press("skipDiamond") : press("skipByAD"))
                    ++servicesTaken;
            } else {
                press("giveUp");
            }
        } else {
            press("pop1giveup");  // a stop asked about from its sign: not now
        }
        return true;
    }
    if (open(1)) {
        // An empty gauge: an item if there is one, else a video.
        activity = "refilling an empty gauge";
        if (!press("ReCarDiamond")) press("ReCarByAD");
        return true;
    }
    if (open(5)) {
        // Boarding: wait until everybody has walked in, then cut the rest of the countdown short
        // with a ticket or a video, as a player would.
        activity = "waiting for the passengers to board";
        bool walking = false;
        if (engine::GameObject* w = gm->wait_people.get())
            for (auto& f : w->children()) walking = walking || f->activeSelf();
        if (!walking && gm->popCurtime > 3 && !press("PeopleskipDiamond")) press("PeopleskipByAD");
        return true;
    }
    popUpSince_ = -1.0;
    return false;
}
