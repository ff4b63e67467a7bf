// The route driver. Each frame it reads the level state, answers what the pop-ups ask, works the
// doors at the bays, and otherwise drives: pure pursuit along its track for the steering, and a
// target speed that is the least of what the road, the bends ahead, the service stops and toll
// gates, the next red light, the traffic in its way and the next bay allow.
#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/platform/ConsoleExtensions.h"
#include "game/bus/PlayerCtr.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleController.h"

namespace {

constexpr float kMs = 1.0f / 3.6f;  // km/h to m/s
constexpr double kPressGap = 0.35;  // seconds between two presses, as fingers go
// The bus stops this far short of a stop line: its volumes count a touch, and a bus that stood a
// hair over the line when the light turned red would be fined.
constexpr float kLineMargin = 3.0f;
constexpr float kCheckDepth = 3.0f;  // the red-light check beyond the stop line

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

float stoppingSpeed(float distance, float decel) { return distance <= 0.0f ? 0.0f : std::sqrt(2.0f * decel * distance); }

// Every object of the loaded scenes with this exact name.
void findAll(engine::GameObject* g, std::string_view name, std::vector<engine::GameObject*>& out) {
    if (g->name == name) out.push_back(g);
    for (auto& c : g->children()) findAll(c.get(), name, out);
}

template <class T>
void componentsOf(std::vector<T*>& out) {
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& root : s->roots()) root->GetComponentsInChildren<T>(out, true);
}

// Seconds the bus needs to cover `distance` from `speed`, picking up to a turning pace at a gentle
// acceleration (a bus takes a junction slowly).
float timeToCover(float distance, float speed) {
    constexpr float kAccel = 1.2f, kPace = 5.0f;
    distance = std::max(distance, 0.0f);
    if (speed >= kPace) return distance / speed;
    const float rampDistance = (kPace * kPace - speed * speed) / (2.0f * kAccel);
    if (distance <= rampDistance) return (std::sqrt(speed * speed + 2.0f * kAccel * distance) - speed) / kAccel;
    return (kPace - speed) / kAccel + (distance - rampDistance) / kPace;
}

}  // namespace

// ---- the track -------------------------------------------------------------------------------

void Autopilot::Track::set(std::vector<glm::vec3> pts) {
    points.clear();
    for (const glm::vec3& p : pts)
        if (points.empty() || glm::distance(flat(points.back()), flat(p)) > 0.05f) points.push_back(p);
    cumulative.assign(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        cumulative[i] = cumulative[i - 1] + glm::distance(flat(points[i - 1]), flat(points[i]));

    // The grid of segments for lookups without a hint.
    gridW_ = gridH_ = 0;
    cellStart_.clear();
    cellSegments_.clear();
    seen_.assign(points.size(), 0);
    lookup_ = 0;
    if (points.size() < 2) return;
    glm::vec2 lo = flat(points[0]), hi = lo;
    for (const glm::vec3& p : points) {
        lo = glm::min(lo, flat(p));
        hi = glm::max(hi, flat(p));
    }
    gridMin_ = lo;
    // 16 m cells, coarser for a track spread over more than 8 km (at most 512 cells a side).
    cell_ = std::max(16.0f, std::max(hi.x - lo.x, hi.y - lo.y) / 512.0f);
    gridW_ = static_cast<int>((hi.x - lo.x) / cell_) + 1;
    gridH_ = static_cast<int>((hi.y - lo.y) / cell_) + 1;
    auto cellsOf = [&](size_t i, auto&& visit) {
        const glm::vec2 a = flat(points[i - 1]), b = flat(points[i]);
        const glm::vec2 from = (glm::min(a, b) - gridMin_) / cell_, to = (glm::max(a, b) - gridMin_) / cell_;
        for (int z = std::max(0, static_cast<int>(from.y)); z <= std::min(gridH_ - 1, static_cast<int>(to.y)); ++z)
            for (int x = std::max(0, static_cast<int>(from.x)); x <= std::min(gridW_ - 1, static_cast<int>(to.x)); ++x)
                visit(static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x));
    };
    cellStart_.assign(static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_) + 1, 0);
    for (size_t i = 1; i < points.size(); ++i) cellsOf(i, [&](size_t c) { ++cellStart_[c + 1]; });
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellSegments_.resize(cellStart_.back());
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 1; i < points.size(); ++i) cellsOf(i, [&](size_t c) { cellSegments_[fill[c]++] = static_cast<uint32_t>(i); });
}

glm::vec3 Autopilot::Track::at(float s) const {
    if (points.empty()) return glm::vec3(0.0f);
    if (points.size() == 1 || s <= 0.0f) return points.front();
    if (s >= length()) {
        // Beyond the end: carry on along the last segment.
        const glm::vec3 d = headingAt(length());
        return points.back() + d * (s - length());
    }
    const size_t i = static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), s) - cumulative.begin());
    const float seg = cumulative[i] - cumulative[i - 1];
    const float t = seg > 0.0f ? (s - cumulative[i - 1]) / seg : 0.0f;
    return glm::mix(points[i - 1], points[i], t);
}

glm::vec3 Autopilot::Track::headingAt(float s) const {
    if (points.size() < 2) return {0.0f, 0.0f, 1.0f};
    size_t i = static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), s) - cumulative.begin());
    i = std::clamp<size_t>(i, 1, points.size() - 1);
    glm::vec3 d = points[i] - points[i - 1];
    d.y = 0.0f;
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

bool Autopilot::Track::segmentOffset(size_t i, const glm::vec2& p, float& off, float& along) const {
    const glm::vec2 a = flat(points[i - 1]), b = flat(points[i]);
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 0.0f) return false;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    off = glm::distance(p, a + ab * t);
    along = cumulative[i - 1] + t * std::sqrt(len2);
    return true;
}

size_t Autopilot::Track::firstPointFrom(float s) const {
    if (cumulative.size() < 2) return cumulative.size();
    return static_cast<size_t>(std::lower_bound(cumulative.begin() + 1, cumulative.end(), s) - cumulative.begin());
}

float Autopilot::Track::locateByScan(const glm::vec3& p3, float hint, float window) const {
    if (points.size() < 2) return 0.0f;
    const glm::vec2 p = flat(p3);
    float best = hint, bestOff = 1e30f;
    for (size_t i = 1; i < points.size(); ++i) {
        if (cumulative[i] < hint - window || cumulative[i - 1] > hint + window) continue;
        float off, along;
        if (segmentOffset(i, p, off, along) && off < bestOff) {
            bestOff = off;
            best = along;
        }
    }
    return best;
}

float Autopilot::Track::locate(const glm::vec3& p3, float hint, float window) const {
    if (points.size() < 2) return 0.0f;
    if (hint - window <= 0.0f && hint + window >= length()) return locateAnywhere(p3, hint);
    // The segments that reach into [hint - window, hint + window], in order along the track.
    const glm::vec2 p = flat(p3);
    float best = hint, bestOff = 1e30f;
    for (size_t i = firstPointFrom(hint - window); i < points.size() && cumulative[i - 1] <= hint + window; ++i) {
        float off, along;
        if (segmentOffset(i, p, off, along) && off < bestOff) {
            bestOff = off;
            best = along;
        }
    }
    return best;
}

// The nearest point of the whole track: rings of grid cells around p until no segment outside
// them can be nearer. Ties go to the earlier segment, as in a scan along the track.
float Autopilot::Track::locateAnywhere(const glm::vec3& p3, float hint) const {
    const glm::vec2 p = flat(p3);
    const glm::vec2 g = (p - gridMin_) / cell_;
    // Far outside the grid the rings would mostly be empty: scan instead.
    if (g.x < -4.0f || g.y < -4.0f || g.x > static_cast<float>(gridW_) + 4.0f || g.y > static_cast<float>(gridH_) + 4.0f)
        return locateByScan(p3, hint, std::abs(hint) + length() + 1.0f);
    const int cx = static_cast<int>(std::floor(g.x)), cz = static_cast<int>(std::floor(g.y));
    if (++lookup_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        lookup_ = 1;
    }
    float best = hint, bestOff = 1e30f;
    size_t bestSeg = 0;
    auto visit = [&](int x, int z) {
        if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) return;
        const size_t c = static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x);
        for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
            const uint32_t i = cellSegments_[k];
            if (seen_[i] == lookup_) continue;
            seen_[i] = lookup_;
            float off, along;
            if (!segmentOffset(i, p, off, along)) continue;
            if (off < bestOff || (off == bestOff && i < bestSeg)) {
                bestOff = off;
                best = along;
                bestSeg = i;
            }
        }
    };
    const int rings = std::max({cx, cz, gridW_ - 1 - cx, gridH_ - 1 - cz});
    for (int r = 0; r <= rings; ++r) {
        if (r == 0) {
            visit(cx, cz);
        } else {
            for (int x = cx - r; x <= cx + r; ++x) {
                visit(x, cz - r);
                visit(x, cz + r);
            }
            for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
                visit(cx - r, z);
                visit(cx + r, z);
            }
        }
        // Every segment not met yet lies wholly outside these rings, at least r cells from p.
        if (bestOff + 0.05f < static_cast<float>(r) * cell_) break;
    }
    return best;
}

float Autopilot::Track::entry(const engine::GameObject* zone, float margin) const {
    const auto* box = zone ? zone->GetComponent<engine::BoxCollider>() : nullptr;
    if (!box || points.size() < 2) return -1.0f;
    const glm::vec3 centre = zone->transform.TransformPoint(box->center);
    // Only volumes the track passes close by.
    const float near = locate(centre, length() / 2.0f, length());
    if (glm::distance(flat(at(near)), flat(centre)) > 30.0f) return -1.0f;
    const glm::vec3 scale = zone->transform.lossyScale();
    const glm::vec3 half = box->size * glm::abs(scale) * 0.5f;
    const glm::quat inv = glm::inverse(zone->transform.rotation());
    for (float s = std::max(0.0f, near - 40.0f); s <= std::min(length(), near + 40.0f); s += 0.25f) {
        const glm::vec3 local = inv * (at(s) - centre);
        if (std::abs(local.x) < half.x + margin && std::abs(local.z) < half.z) return s;
    }
    return -1.0f;
}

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
                const glm::vec3 k((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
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
    std::sort(redChecks_.begin(), redChecks_.end(), [](const RedCheck& x, const RedCheck& y) { return x.line < y.line; });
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
    engine::Log::Info("Autopilot: track of {:.0f} units for state {}, {} red-light checks, {} slow places", track_.length(),
                      state, redChecks_.size(), slows_.size());
}

// How fast the bus may take track point i: the lateral pull of the bend's radius there.
float Autopilot::vertexSpeed(size_t i) const {
    if (i == 0 || i + 1 >= track_.points.size()) return 1e3f;
    const glm::vec2 a = flat(track_.points[i - 1]), b = flat(track_.points[i]), c = flat(track_.points[i + 1]);
    const glm::vec2 d1 = b - a, d2 = c - b;
    const float l1 = glm::length(d1), l2 = glm::length(d2);
    if (l1 < 1e-3f || l2 < 1e-3f) return 1e3f;
    const float turn = std::acos(std::clamp(glm::dot(d1 / l1, d2 / l2), -1.0f, 1.0f));
    if (turn < 0.02f) return 1e3f;
    const float radius = std::min(l1, l2) / turn;
    return std::sqrt(lateralAccel * std::max(radius, 1.0f));
}

// The slowest bend between two distances along the track (the bus centre's, front's aside).
float Autopilot::bendSpeed(float from, float to) const {
    float v = 1e3f;
    for (size_t i = track_.firstPointFrom(from - length_); i + 1 < track_.points.size() && track_.cumulative[i] <= to; ++i)
        v = std::min(v, vertexSpeed(i));
    return v;
}

// The road's own speed: that of the traffic lane the bus runs beside, in its direction.
float Autopilot::speedLimitAt(const glm::vec3& p, const glm::vec3& heading) const {
    traffic::TrafficController* t = traffic::TrafficController::Instance.get();
    if (!t) return cityKmh;
    float best = 1e30f, limit = cityKmh;
    for (const traffic::TrafficLane& lane : t->network.lanes) {
        if (lane.points.size() < 2) continue;
        float off = 0.0f;
        const float s = lane.Project(p, &off);
        if (off > 12.0f || off >= best) continue;
        if (glm::dot(lane.DirectionAt(s), heading) < 0.8f) continue;
        best = off;
        limit = lane.speedLimit;
    }
    return limit;
}

void Autopilot::watchPhases() {
    const double now = engine::Time::time;
    for (const RedCheck& c : redChecks_) {
        const Traffic_LightCtr* l = c.lights.get();
        if (!l) continue;
        PhaseWatch& w = phases_[{l, c.xRoad}];
        const int signal = static_cast<int>(c.xRoad ? l->xSignal() : l->zSignal());
        if (signal != w.signal) {
            // A change it saw happen dates the new phase; the first look at a lamp does not.
            w.since = w.signal == -1 ? -1.0 : now;
            w.signal = signal;
            w.blinkSince = -1.0;
        }
        if (l->yellowOn() && w.blinkSince < 0.0) w.blinkSince = now;
    }
}

// Where the front of the bus must stop for the next red light, or -1 to drive on.
float Autopilot::redLightStop(float front, float speed) {
    watchPhases();
    greenIn_ = -1.0f;
    const double now = engine::Time::time;
    for (const RedCheck& c : redChecks_) {
        if (c.line < front - 0.1f) continue;  // already over the line
        if (c.line > front + 220.0f) break;
        engine::GameObject* approach = c.approach.get();
        const Traffic_LightCtr* l = c.lights.get();
        if (!approach || !l) continue;
        const float toLine = c.line - front;
        const float stopAt = c.line - kLineMargin;
        if (approach->activeSelf()) {  // red for this approach
            decide(c, "stopping for red", 0.0, 0.0);
            // Known phase: arrive as it turns green rather than stand at the line.
            const PhaseWatch& w = phases_[{l, c.xRoad}];
            const double steady = Traffic_LightCtr::kSteady + Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf;
            if (w.since >= 0.0) greenIn_ = static_cast<float>(steady - (now - w.since));
            else greenIn_ = -1.0f;
            return stopAt;
        }
        const auto signal = c.xRoad ? l->xSignal() : l->zSignal();
        if (signal != Traffic_LightCtr::Signal::Green) continue;  // dark: the junction is far
        // Green: time until this approach's check goes live again.
        const PhaseWatch& w = phases_[{l, c.xRoad}];
        double left;
        if (w.blinkSince >= 0.0) {
            left = Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf - (now - w.blinkSince);
        } else if (w.since >= 0.0) {
            left = Traffic_LightCtr::kSteady - (now - w.since) + Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf;
        } else {
            left = Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf;  // seen mid-phase: the least it can be
        }
        // Clear means the whole bus past the check just beyond the line before it goes live, at
        // the speed the bends there allow (a turn is taken slowly).
        const float clearBy = clearedAt(c) - front;
        const float bend = bendSpeed(front, front + clearBy);
        const float v = clearBy / std::max(timeToCover(clearBy, std::min(speed, bend)), 0.1f);
        // Blinking yellow: stop when it still can (the traffic ahead stops for it too).
        const bool yellow = w.blinkSince >= 0.0;
        // Setting off from the line itself wants more time in hand: a car turning across can still
        // hold it up halfway, on the check.
        const double margin = speed < 2.0f && toLine < kLineMargin + 1.0f && toLine > 0.3f ? 3.0 : 1.2;
        if (!yellow && clearBy / v < left - margin) {
            decide(c, "through on green", left, clearBy / v);
            return -1.0f;
        }
        if (yellow && speed * speed / (2.0f * firmBrake) >= toLine - 1.0f && clearBy / v < left - 0.5) {
            decide(c, "through on yellow, too close to stop", left, clearBy / v);
            return -1.0f;
        }
        // Not through in time: stop if it still can, else go on (it is over the line first).
        // A bus standing at the line (held by the car ahead) can always stay; one that cannot
        // stop short of the usual place stops as close to the line as it can.
        const float need = speed * speed / (2.0f * firmBrake);
        if (need + 0.5f < stopAt - front || speed < 1.0f) {
            decide(c, "stopping, the green ends too soon", left, clearBy / v);
            return stopAt;
        }
        if (need < toLine - 1.0f) {
            decide(c, "stopping hard, the green ends too soon", left, clearBy / v);
            return c.line - 1.0f;
        }
        decide(c, "too close to stop, going on", left, clearBy / v);
        return -1.0f;
    }
    return -1.0f;
}

float Autopilot::clearedAt(const RedCheck& c) const { return c.line + kCheckDepth + 1.5f + length_; }

// Tells the log what it decided about a light, once per change of mind.
void Autopilot::decide(const RedCheck& c, const char* what, double left, double clearIn) {
    if (c.line == decidedLine_ && what == decided_) return;
    decidedLine_ = c.line;
    decided_ = what;
    engine::Log::Info("Autopilot: t={:.1f} {} at {:.0f} ({}): {} ({:.1f} s of green, through in {:.1f} s)",
                      engine::Time::time, c.lights ? c.lights->gameObject()->name : std::string("?"), c.line,
                      c.xRoad ? "X road" : "Z road", what, left, clearIn);
}

// Where the front of the bus must stop for a car in its way, or -1. A car counts when it stands
// in the bus's way ahead, or when it will cross the bus's way (within `horizon` seconds) while
// the bus is there; a car held by its red light is taken to stay where it is. A car that has
// stood waiting for the bus in its way for long is waved off (it backs away and leaves).
float Autopilot::trafficStop(float front, float speed, float horizon) {
    traffic::TrafficController* t = traffic::TrafficController::Instance.get();
    if (!t) return -1.0f;
    float nearest = -1.0f;
    const float reach = speed * speed / (2.0f * comfortBrake) + 35.0f;
    traffic::TrafficCar* deadlocked = nullptr;
    const float scan = std::max(reach + 150.0f, horizon * 25.0f);
    const glm::vec2 here = flat(track_.at(front));
    // The stretch of track every car is looked up on, and its box: once per step, not per car.
    const float hint = front + reach / 2.0f, window = reach / 2.0f + 10.0f;
    glm::vec2 boxLo(1e30f), boxHi(-1e30f);
    for (size_t i = track_.firstPointFrom(hint - window); i < track_.points.size() && track_.cumulative[i - 1] <= hint + window; ++i) {
        boxLo = glm::min(boxLo, glm::min(flat(track_.points[i - 1]), flat(track_.points[i])));
        boxHi = glm::max(boxHi, glm::max(flat(track_.points[i - 1]), flat(track_.points[i])));
    }
    float lastDt = 0.0f;  // the last moment of the look-ahead, as its loop below counts it
    for (float dt = 0.0f; dt <= horizon + 1e-3f; dt += 0.25f) lastDt = dt;
    for (const auto& h : t->cars()) {
        traffic::TrafficCar* car = h.get();
        if (!car || !car->gameObject()->activeInHierarchy()) continue;
        const glm::vec3 pos = car->transform().position();
        if (glm::distance(flat(pos), here) > scan) continue;
        const bool held = car->holding == traffic::TrafficCar::Holding::Signal ||
                          car->holding == traffic::TrafficCar::Holding::Bus;
        const glm::vec3 vel = held ? glm::vec3(0.0f) : car->transform().forward() * car->speed;
        const float clearance = halfWidth_ + car->width / 2.0f + 0.8f;
        // A car whose whole way over the look-ahead stays clear of that stretch's box cannot
        // come within `clearance` of it: no lookups for it.
        if (boxLo.x <= boxHi.x) {
            const glm::vec2 a = flat(pos), b = flat(pos + vel * lastDt);
            const glm::vec2 lo = glm::min(a, b) - (clearance + 0.5f), hi = glm::max(a, b) + (clearance + 0.5f);
            if (hi.x < boxLo.x || lo.x > boxHi.x || hi.y < boxLo.y || lo.y > boxHi.y) continue;
        }
        for (float dt = 0.0f; dt <= horizon + 1e-3f; dt += 0.25f) {
            const glm::vec3 p = pos + vel * dt;
            const float s = track_.locate(p, hint, window);
            if (s < front - 1.0f || s > front + reach) continue;
            if (glm::distance(flat(track_.at(s)), flat(p)) > clearance) continue;
            if (dt > 0.0f) {
                // It crosses later: would the bus be there then? The bus's front reaches the
                // crossing, and its rear leaves it, by these times.
                const float arrive = timeToCover(s - front - car->length, speed);
                const float leave = timeToCover(s - front + length_ + car->length, speed);
                const float carLeaves = dt + (2.0f * clearance + car->length) / std::max(car->speed, 1.0f);
                if (carLeaves < arrive - 0.5f || dt > leave + 1.0f) break;
            }
            if (car->holding == traffic::TrafficCar::Holding::Bus && speed < 0.5f) deadlocked = car;
            const float stop = s - car->length / 2.0f - 4.0f;
            if (nearest < 0.0f || stop < nearest) nearest = stop;
            break;
        }
    }
    // Both waiting for the other: after a while the car gives way.
    if (deadlocked) {
        if (deadlockSince_ < 0.0) deadlockSince_ = engine::Time::time;
        if (engine::Time::time - deadlockSince_ > 1.5) {
            engine::Log::Info("Autopilot: a car waiting for the bus in its way gives way");
            t->Despawn(deadlocked);
            deadlockSince_ = -1.0;
        }
    } else {
        deadlockSince_ = -1.0;
    }
    return nearest;
}

void Autopilot::followTrack(vehicle::VehicleController* v, float stopAt, float stopBrake) {
    engine::GameObject* car = bus();
    if (!car || track_.points.size() < 2) {
        hold(v);
        return;
    }
    const glm::vec3 pos = car->transform.position();
    progress = track_.locate(pos, progress, 60.0f);
    const float speed = std::max(v->forwardSpeed, 0.0f);
    const float front = progress + halfLength_;

    // ---- the speed to aim for ----
    const glm::vec3 heading = track_.headingAt(progress);
    if (engine::Time::time - limitCheckedAt_ > 0.25 || limitCheckedAt_ < 0.0) {
        roadKmh_ = speedLimitAt(pos, heading);
        limitCheckedAt_ = engine::Time::time;
    }
    float target = std::min(roadKmh_, maxKmh) * kMs;
    // Bends ahead, reached at a comfortable deceleration.
    const float look = speed * speed / (2.0f * comfortBrake) + 40.0f;
    for (size_t i = track_.firstPointFrom(progress - halfLength_);
         i + 1 < track_.points.size() && track_.cumulative[i] <= progress + look; ++i) {
        const float s = track_.cumulative[i];
        const float vBend = vertexSpeed(i);
        const float dist = std::max(0.0f, s - progress - halfLength_);
        target = std::min(target, std::sqrt(vBend * vBend + 2.0f * comfortBrake * dist));
    }
    for (const Slow& slow : slows_) {
        const float dist = slow.at - front;
        if (dist < -length_ || dist > look + 60.0f) continue;
        const float vs = slow.kmh * kMs;
        target = std::min(target, dist <= 0.0f ? vs : std::sqrt(vs * vs + 2.0f * comfortBrake * dist));
    }
    // Stops: the next red light, a car in the way, the bay.
    float stop = -1.0f;
    float brakeFor = comfortBrake;
    const float red = redLightStop(front, speed);
    if (red >= 0.0f) {
        stop = red;
        // Gently when there is room, else as firmly as it decided it could.
        if (speed * speed / (2.0f * comfortBrake) > red - front - 0.5f) brakeFor = firmBrake;
        // Roll up to the line in time with the green, at no less than a walking pace.
        if (greenIn_ > 0.5f && red - front > 5.0f)
            target = std::min(target, std::max((red - front) / greenIn_, 3.0f));
        if (!stoppedForRed_ && red - front < 40.0f) {
            stoppedForRed_ = true;
            ++redLightStops;
        }
    } else {
        stoppedForRed_ = false;
    }
    // Traffic. A bus standing across a stop line when its light turns red is fined, and one
    // wholly past the check beyond the line is not: so it yields behind the line, or once over it
    // drives on until its rear is clear (stopping only for a car right in front) and may then wait
    // inside the junction for a gap, as a bus turning left waits in the junction for the
    // oncoming traffic.
    bool straddling = false;
    const RedCheck* nextLine = nullptr;
    for (const RedCheck& c : redChecks_) {
        if (c.line < front - 0.1f) {
            if (front - length_ < c.line + kCheckDepth + 1.0f) straddling = true;
            continue;
        }
        nextLine = &c;
        break;
    }
    float traffic = trafficStop(front, speed, straddling ? 0.0f : 6.0f);
    if (straddling && traffic >= 0.0f && traffic - front > 4.0f) traffic = -1.0f;
    if (!straddling && nextLine) {
        const float clearAt = clearedAt(*nextLine), holdAt = nextLine->line - kLineMargin;
        if (traffic >= 0.0f) {
            if (traffic > holdAt && traffic < clearAt) traffic = holdAt;
        } else if (red < 0.0f && speed < 2.0f && nextLine->line - front < kLineMargin + 1.0f &&
                   nextLine->line - front > -0.5f) {
            // Standing at a signalled line, it sets off across only when the way stays clear for as
            // long as crossing takes: a car turning across it halfway would leave it on the check.
            const float ahead = trafficStop(front, speed, 15.0f);
            if (ahead >= 0.0f && ahead < clearAt + 5.0f) traffic = holdAt;
        }
    }
    if (traffic >= 0.0f && (stop < 0.0f || traffic < stop)) {
        stop = traffic;
        brakeFor = firmBrake;
        if (!heldForTraffic_) {
            heldForTraffic_ = true;
            ++trafficHolds;
        }
    } else {
        heldForTraffic_ = false;
    }
    bool bayStop = false;
    if (stopAt >= 0.0f && (stop < 0.0f || stopAt < stop)) {
        stop = stopAt;
        brakeFor = stopBrake;
        bayStop = true;
    }
    stoppingFor = stop < 0.0f ? "" : bayStop ? "bay" : stop == traffic ? "traffic" : "red light";
    if (stop >= 0.0f) target = std::min(target, stoppingSpeed(stop - front - 0.2f, brakeFor));
    targetKmh = target / kMs;

    // At the bay and not yet counted in: edge on a little at a time.
    if (bayStop && stop - front < 1.0f && speed < 0.3f) {
        if (standingSince_ < 0.0) standingSince_ = engine::Time::time;
        if (engine::Time::time - standingSince_ > 2.0 && creep_ < length_ + 3.0f) {
            creep_ += 1.5f;
            standingSince_ = engine::Time::time;
        }
    } else if (!bayStop || speed > 0.5f) {
        standingSince_ = -1.0;
    }

    // ---- steering: pure pursuit of a point ahead on the track ----
    const float lookAhead = std::clamp(5.0f + 0.8f * speed, 6.0f, 35.0f);
    const glm::vec3 aim = track_.at(progress + lookAhead);
    const glm::vec3 local = glm::inverse(car->transform.rotation()) * (aim - pos);
    const float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
    const float wheelbase = std::max(v->wheelbase(), 2.0f);
    const float wheel = glm::degrees(std::atan(2.0f * wheelbase * std::sin(alpha) / lookAhead));
    const float lock = v->steerAngle + (v->highSpeedSteerAngle - v->steerAngle) *
                                           std::clamp(v->speed / std::max(v->topSpeed, 1.0f), 0.0f, 1.0f);
    const float steer = std::clamp(wheel / std::max(lock, 1.0f), -1.0f, 1.0f);

    // ---- pedals ----
    // The automatic box puts a bus held on its brake at a standstill into reverse: stand on the
    // handbrake instead, and take it back to the first gear with a touch of throttle.
    if (v->currentGear < 0) {
        v->SetDriveInput(0.3f, 0.0f, steer, 1.0f);
        return;
    }
    const float error = target - speed;
    // Before a stop: the deceleration that brings the bus to rest at it, on the brake at once.
    float needed = 0.0f;
    if (stop >= 0.0f) {
        const float room = stop - front;
        needed = room > 0.05f ? speed * speed / (2.0f * room) : (speed > 0.05f ? 10.0f : 0.0f);
    }
    float throttle = 0.0f, brake = 0.0f, handbrake = 0.0f;
    if (target < 0.3f && speed < 1.0f) {
        handbrake = 1.0f;
    } else if (needed > 0.8f * brakeFor) {
        brake = std::clamp(needed / 4.5f + std::max(0.0f, -0.15f * error), 0.05f, 1.0f);
    } else if (error > 0.0f) {
        // Cruising: what the drag at this speed takes is learnt as it goes, so that the bus holds
        // the speed it aims for instead of settling below it.
        if (error < 3.0f) cruise_ = std::clamp(cruise_ + 0.08f * error * engine::Time::deltaTime, 0.0f, 0.7f);
        throttle = std::clamp(0.3f + cruise_ + 0.4f * error, 0.0f, 1.0f);
    } else if (error > -0.7f) {
        cruise_ = std::max(0.0f, cruise_ + 0.08f * error * engine::Time::deltaTime);
        throttle = std::clamp(0.2f + cruise_ + 0.4f * error, 0.0f, 0.2f + cruise_);
    } else {
        cruise_ = std::max(0.0f, cruise_ - 0.2f * engine::Time::deltaTime);
        brake = std::clamp(-0.22f * error, 0.05f, 1.0f);
    }
    if (brake > 0.0f && speed < 1.0f) {
        brake = 0.0f;
        handbrake = 1.0f;
    }
    v->SetDriveInput(throttle, brake, steer, handbrake);
}

void Autopilot::hold(vehicle::VehicleController* v) {
    targetKmh = 0.0f;
    if (v->currentGear < 0) {
        v->SetDriveInput(0.3f, 0.0f, 0.0f, 1.0f);
        return;
    }
    v->SetDriveInput(0.0f, 0.0f, 0.0f, 1.0f);
}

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
            return {{"activity", a->activity}, {"stoppingFor", a->stoppingFor}, {"targetKmh", a->targetKmh}, {"progress", a->progress},
                    {"pathLength", a->pathLength}, {"redLightStops", a->redLightStops},
                    {"trafficHolds", a->trafficHolds}, {"servicesTaken", a->servicesTaken}};
        });
        return true;
    }();
    (void)done;
}
