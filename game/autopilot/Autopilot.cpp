// The route driver. Each frame it reads the level state, answers what the pop-ups ask, works the
// doors at the bays, and otherwise drives: pure pursuit along its track for the steering, and a
// target speed that is the least of what the road, the bends ahead, the service stops and toll
// gates, the next red light, the traffic in its way and the next bay allow.
#include "game/autopilot/Autopilot.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "game/autopilot/DriverKit.h"
#include "game/bus/PlayerCtr.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/platform/ConsoleExtensions.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleController.h"

using namespace autopilot;

// ---- switching it on ------------------------------------------------------------------------

bool Autopilot::Switch(bool on, std::string* why) {
    Game_Manager* gm = Game_Manager::Instance.get();
    if (!on) {
        if (Autopilot* a = Instance.get()) engine::Destroy(a);
        Instance = nullptr;
        return true;
    }
    if (!gm) {
        if (why) *why = "no level is loaded";
        return false;
    }
    PlayerCtr* ctr = PlayerCtr::Instance.get();
    engine::GameObject* car = ctr && ctr->car ? ctr->car.get() : nullptr;
    if (!car || !car->GetComponent<vehicle::VehicleController>()) {
        if (why) *why = "there is no player vehicle";
        return false;
    }
    if (Autopilot* a = Instance.get(); a && a->gameObject() == gm->gameObject()) return true;
    Instance = gm->gameObject()->AddComponent<Autopilot>();
    return true;
}

void Autopilot::OnEnable() { Instance = this; }

void Autopilot::OnDisable() {
    if (vehicle::VehicleController* v = vehicle()) v->ClearDriveInput();
    if (Instance.get() == this) Instance = nullptr;
}

Game_Manager* Autopilot::level() const { return Game_Manager::Instance.get(); }

engine::GameObject* Autopilot::bus() const {
    PlayerCtr* ctr = PlayerCtr::Instance.get();
    return ctr && ctr->car ? ctr->car.get() : nullptr;
}

vehicle::VehicleController* Autopilot::vehicle() const {
    engine::GameObject* b = bus();
    return b ? b->GetComponent<vehicle::VehicleController>() : nullptr;
}

// ---- the frame ------------------------------------------------------------------------------

void Autopilot::Update() {
    Game_Manager* gm = level();
    vehicle::VehicleController* v = vehicle();
    engine::GameObject* car = bus();
    if (!gm || !v || !car) {
        activity = "no bus to drive";
        return;
    }
    if (answerPopUps(gm)) {
        hold(v);
        return;
    }
    const int state = gm->GameState;
    if (state != trackState_ && (state == 0 || state == 3)) plan(state);

    switch (state) {
        case 0:
            activity = "driving to the pickup bay";
            followTrack(v, stopTarget_ + creep_, bayBrake);
            break;
        case 1:
            activity = "opening the doors at the pickup bay";
            hold(v);
            operateDoors(gm, true);
            break;
        case 2:
            activity = "waiting for the passengers to board";
            hold(v);
            break;
        case 3:
            if (operateDoors(gm, false)) {
                activity = "closing the doors";
                hold(v);
                break;
            }
            activity = "driving to the terminal";
            followTrack(v, stopTarget_ + creep_, bayBrake);
            break;
        case 4:
            activity = "opening the doors at the terminal";
            hold(v);
            operateDoors(gm, true);
            break;
        default:
            activity = "run finished";
            hold(v);
            break;
    }
}

void Autopilot::plan(int state) {
    Game_Manager* gm = level();
    engine::GameObject* car = bus();
    if (!gm || !car) return;
    trackState_ = state;
    creep_ = 0.0f;
    standingSince_ = -1.0;
    redChecks_.clear();
    slows_.clear();
    stopTarget_ = -1.0f;

    // The bus's reach: the colliders it meets the road's volumes with, in its own frame.
    {
        std::vector<engine::Collider*> own;
        car->GetComponentsInChildren<engine::Collider>(own);
        const glm::mat4 toBus = car->transform.worldToLocal();
        float front = 0.0f, rear = 0.0f, side = 0.0f;
        for (engine::Collider* c : own) {
            glm::vec3 size(1.0f);
            if (auto* box = dynamic_cast<engine::BoxCollider*>(c)) size = box->size;
            const glm::mat4 m = toBus * c->gameObject()->transform.localToWorld();
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec3 k((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                  (corner & 4) ? 0.5f : -0.5f);
                const glm::vec3 p = glm::vec3(m * glm::vec4(c->center + k * size, 1.0f));
                front = std::max(front, p.z);
                rear = std::max(rear, -p.z);
                side = std::max(side, std::abs(p.x));
            }
        }
        if (front > 1.0f && rear > 1.0f) {
            halfLength_ = front;
            length_ = front + rear;
        }
        if (side > 0.5f) halfWidth_ = side;
    }

    const char* bayName = state == 0 ? "StopBay" : "EndBay";
    engine::GameObject* bay = engine::FindObject(bayName);
    if (state == 0) {
        // The run-up: straight from where the bus stands to the pickup bay.
        std::vector<glm::vec3> pts{car->transform.position()};
        if (bay) pts.push_back(bay->transform.position());
        track_.set(pts);
    } else {
        std::vector<glm::vec3> pts;
        if (engine::GameObject* path = gm->Player_CarData.Paths.get())
            for (auto& p : path->children()) pts.push_back(p->transform.position());
        track_.set(pts);
    }
    pathLength = track_.length();
    progress = track_.locate(car->transform.position(), 0.0f, 80.0f);
    // Rest with the front at the bay's centre: inside all four of its volumes whatever the bus.
    if (bay) stopTarget_ = track_.locate(bay->transform.position(), track_.length(), track_.length());

    // The red-light checks the track runs through, with the junction that switches them.
    std::vector<Traffic_LightCtr*> lights;
    componentsOf(lights);
    for (Traffic_LightCtr* l : lights)
        for (size_t i = 0; i < l->stopChecks.size(); ++i) {
            engine::GameObject* approach = l->stopChecks[i].get();
            if (!approach || approach->childCount() == 0) continue;
            // Where any part of the bus meets the check, not only its middle: a bus turning at
            // the junction sweeps across more than its centre line does.
            const float line = track_.entry(approach->child(0), halfWidth_);
            if (line < 0.0f) continue;
            // Met the way the check faces: its approach comes first.
            const float a = track_.entry(approach, halfWidth_);
            if (a < 0.0f || a > line) continue;
            redChecks_.push_back({approach, l, i >= 2, line});
        }
    std::sort(redChecks_.begin(), redChecks_.end(),
              [](const RedCheck& x, const RedCheck& y) { return x.line < y.line; });
    // Places to take slowly: the service stops freeze the bus, the toll gates open for it.
    for (const char* name : {"jiayouzhan", "xiuxiqu", "weixiu"}) {
        std::vector<engine::GameObject*> zones;
        for (engine::Scene* s : engine::SceneManager::LoadedScenes())
            for (auto& root : s->roots()) findAll(root.get(), name, zones);
        for (engine::GameObject* z : zones)
            if (z->activeInHierarchy())
                if (const float at = track_.entry(z, halfWidth_); at >= 0.0f) slows_.push_back({at, serviceKmh});
    }
    std::vector<engine::Collider*> colliders;
    componentsOf(colliders);
    for (engine::Collider* c : colliders)
        if (c->isTrigger && c->gameObject()->name.rfind("EtcDoor", 0) == 0)
            if (const float at = track_.entry(c->gameObject(), halfWidth_); at >= 0.0f) slows_.push_back({at, tollKmh});
    engine::Log::Info("Autopilot: track of {:.0f} units for state {}, {} red-light checks, {} slow places",
                      track_.length(), state, redChecks_.size(), slows_.size());
}

// ---- the console -----------------------------------------------------------------------------

void Autopilot::RegisterConsole() {
    static const bool done = [] {
        ConsoleExtensions::RegisterCommand("autopilot", [](std::string_view args, ConsoleContext&) {
            std::string a(args);
            while (!a.empty() && std::isspace(static_cast<unsigned char>(a.back()))) a.pop_back();
            while (!a.empty() && std::isspace(static_cast<unsigned char>(a.front()))) a.erase(a.begin());
            if (a != "on" && a != "off") return ConsoleReply::Fail("usage: autopilot on|off");
            std::string why;
            if (!Switch(a == "on", &why)) return ConsoleReply::Fail(why);
            return ConsoleReply::Ok({{"on", a == "on"}});
        });
        ConsoleExtensions::SetDumpSection("autopilot", []() -> nlohmann::json {
            Autopilot* a = Instance.get();
            if (!a) return nullptr;
            return {{"activity", a->activity},         {"stoppingFor", a->stoppingFor},
                    {"targetKmh", a->targetKmh},       {"progress", a->progress},
                    {"pathLength", a->pathLength},     {"redLightStops", a->redLightStops},
                    {"trafficHolds", a->trafficHolds}, {"servicesTaken", a->servicesTaken}};
        });
        return true;
    }();
    (void)done;
}
