// The traffic around the bus: the pool, spawning and removal, car following, lights.
#include "traffic/TrafficController.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"

namespace traffic {

using engine::GameObject;

namespace {
// Height is dropped, so the radii around the centre act as upright cylinders: a car on a bridge
// overhead counts as close.
float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Horizontal distance from p to the segment a-b.
float flatDistanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec2 q(p.x, p.z), u(a.x, a.z), w(b.x, b.z);
    const glm::vec2 d = w - u;
    const float len2 = glm::dot(d, d);
    // Clamping t keeps the nearest point on the segment itself, and a segment without flat length
    // uses its start, which avoids a division by zero. For p (5, 3), a (0, 0), b (10, 0): t = 50 /
    // 100 = 0.5 and the distance is 3.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(q - u, d) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(u + d * t - q);
}

// The part [t0, t1] of the segment a-b (t from 0 at a to 1 at b) that lies within `radius` of p,
// measured flat; false when none does.
bool ringSpan(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float radius, float& t0, float& t1) {
    // Solves |u + d*t| = radius as a quadratic in t. With p at 0, a at x = -10, b at x = 10 and
    // radius 5: A = 400, B = -400, C = 75, root = 200, so the span is 0.25 to 0.75.
    const glm::vec2 u(a.x - p.x, a.z - p.z), d(b.x - a.x, b.z - a.z);
    const float A = glm::dot(d, d), B = 2.0f * glm::dot(d, u), C = glm::dot(u, u) - radius * radius;
    if (A <= 0.0f) return false;
    const float disc = B * B - 4.0f * A * C;
    // No real root means the line misses the circle; a single one means it only touches it, which
    // leaves no length to use.
    if (disc <= 0.0f) return false;
    const float root = std::sqrt(disc);
    t0 = std::max(0.0f, (-B - root) / (2.0f * A));
    t1 = std::min(1.0f, (-B + root) / (2.0f * A));
    // When the circle lies wholly before a or past b, the clamping crosses the ends over: roots
    // 1.2 and 1.5 become t0 = 1.2 and t1 = 1, which is no span.
    return t1 > t0;
}

// Only the plain box car built in makeCar() draws from these; a car cloned from a template keeps
// its own materials.
const glm::vec4 kPaints[] = {{0.8f, 0.1f, 0.1f, 1},    {0.1f, 0.3f, 0.8f, 1}, {0.9f, 0.9f, 0.9f, 1},
                             {0.15f, 0.15f, 0.15f, 1}, {0.8f, 0.7f, 0.1f, 1}, {0.3f, 0.6f, 0.3f, 1}};
}  // namespace

void TrafficController::Awake() {
    Instance = this;
    if (!poolRoot_) poolRoot_ = gameObject()->CreateChild("TrafficPool");
    RebuildNetwork();
    timer_ = 1e9f;  // the first car comes at once
}

void TrafficController::OnEnable() { Instance = this; }

// Flattens all lanes into one list of segments, so TrySpawn() can weigh every piece of road by its
// length. Each lane has to rebuild first, because the segment bounds are read from its cumulative
// distances.
void TrafficController::RebuildNetwork() {
    segments_.clear();
    for (size_t l = 0; l < network.lanes.size(); ++l) {
        TrafficLane& lane = network.lanes[l];
        lane.Rebuild();
        // Written as i + 1 < size so that a lane with no points does not wrap the unsigned size
        // around; lanes with fewer than two points give no segments.
        for (size_t i = 0; i + 1 < lane.points.size(); ++i)
            segments_.push_back({static_cast<int>(l), i, lane.cumulative[i], lane.cumulative[i + 1]});
    }
    // Only the number of lanes is remembered. Update() and TrySpawn() notice added or removed
    // lanes by it, but points edited within a lane need an explicit call to this method.
    builtLanes_ = network.lanes.size();
    relistAll();
}

// The comparison with the identity is exact, as place() and drive() then treat local poses as
// world poses. The answer is cached, so it is taken afresh before each step and before a spawned
// car is placed.
void TrafficController::checkPool() {
    const GameObject* pool = poolRoot_.get();
    poolAtOrigin_ = !pool || pool->transform.localToWorld() == glm::mat4(1.0f);
}

// ---- the lanes' ordered lists -----------------------------------------------------------------

const std::vector<TrafficCar*>& TrafficController::carsInLane(int lane) const {
    // Gives callers a valid reference for a lane out of range. Order is restored at the start of a
    // step, so after one, cars that have just passed each other may still be listed the old way
    // round.
    static const std::vector<TrafficCar*> none;
    return lane >= 0 && lane < static_cast<int>(laneCars_.size()) ? laneCars_[static_cast<size_t>(lane)] : none;
}

void TrafficController::relistAll() {
    laneCars_.assign(network.lanes.size(), {});
    // All marks are cleared before any car enters, because enterLane() turns away a car that still
    // counts as listed.
    for (auto& h : cars_)
        if (TrafficCar* car = h.get()) car->listedLane_ = car->slot_ = -1;
    for (auto& h : cars_)
        if (TrafficCar* car = h.get(); car && car->gameObject()->activeSelf()) enterLane(car);
}

void TrafficController::enterLane(TrafficCar* car) {
    // A car already listed is left alone, which makes a second call harmless; a car without a
    // valid lane stays unlisted.
    if (car->listedLane_ >= 0 || car->lane < 0 || car->lane >= static_cast<int>(laneCars_.size())) return;
    auto& list = laneCars_[static_cast<size_t>(car->lane)];
    // A car at the same distance as others goes behind them in the list. With 10, 20, 20, 35
    // listed, a car at 20 gets slot 3 and the one at 35 moves to slot 4; earlier slots do not
    // change.
    auto at = std::upper_bound(list.begin(), list.end(), car->distance,
                               [](float d, const TrafficCar* o) { return d < o->distance; });
    at = list.insert(at, car);
    car->listedLane_ = car->lane;
    for (auto it = at; it != list.end(); ++it) (*it)->slot_ = static_cast<int>(it - list.begin());
}

// Works from listedLane_ and not from lane, since the car may already have been given another
// lane, or none, while the old list still holds it.
void TrafficController::leaveLane(TrafficCar* car) {
    if (car->listedLane_ < 0 || car->listedLane_ >= static_cast<int>(laneCars_.size())) {
        car->listedLane_ = car->slot_ = -1;
        return;
    }
    auto& list = laneCars_[static_cast<size_t>(car->listedLane_)];
    const size_t k = static_cast<size_t>(car->slot_);
    // The slot is checked against the car itself before erasing, so an outdated slot cannot take
    // another car out of the list.
    if (k < list.size() && list[k] == car) {
        list.erase(list.begin() + static_cast<long>(k));
        for (size_t i = k; i < list.size(); ++i) list[i]->slot_ = static_cast<int>(i);
    }
    car->listedLane_ = car->slot_ = -1;
}

// After a step: the cars that changed lanes or went move to their new lists.
void TrafficController::settleLanes() {
    // Every car leaves before any enters. A car can be in moved_ twice, when it changes lanes and
    // then runs out of road in one step; the repeated leave does nothing, and being inactive it
    // does not enter.
    for (TrafficCar* car : moved_) leaveLane(car);
    for (TrafficCar* car : moved_)
        if (car->gameObject()->activeSelf()) enterLane(car);
    moved_.clear();
}

// Before a step: each list with cars in order by distance again (the cars moved on since; an
// insertion pass, as they rarely swap places).
void TrafficController::orderLanes() {
    // FixedUpdate() adds one entry per car, so a lane with three cars is here three times; sorting
    // brings the repeats together for unique to drop.
    std::sort(busyLanes_.begin(), busyLanes_.end());
    busyLanes_.erase(std::unique(busyLanes_.begin(), busyLanes_.end()), busyLanes_.end());
    for (int l : busyLanes_) {
        auto& list = laneCars_[static_cast<size_t>(l)];
        for (size_t i = 1; i < list.size(); ++i)
            for (size_t j = i; j > 0 && list[j]->distance < list[j - 1]->distance; --j) std::swap(list[j], list[j - 1]);
        // drive() starts its search for the car ahead at slot_ + 1, so the slots must match the
        // new order before any car is driven.
        for (size_t i = 0; i < list.size(); ++i) list[i]->slot_ = static_cast<int>(i);
    }
}

glm::vec3 TrafficController::centerPosition() const {
    if (GameObject* c = center.get()) return c->transform.position();
    return transform().position();
}

int TrafficController::activeCount() const {
    int n = 0;
    for (auto& h : cars_)
        if (TrafficCar* c = h.get(); c && c->gameObject()->activeSelf()) ++n;
    return n;
}

// Picks one of the following lanes at random, each as likely as the others. -1 means the road ends
// here, and drive() then takes the car off at the lane's end.
int TrafficController::pickNext(int lane) const {
    if (lane < 0 || lane >= network.laneCount()) return -1;
    const auto& next = network.lanes[static_cast<size_t>(lane)].next;
    if (next.empty()) return -1;
    return next[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(next.size())))];
}

// ---- the pool ---------------------------------------------------------------------------------

TrafficCar* TrafficController::makeCar() {
    // Parked cars count towards the limit too, so the pool grows one car at a time up to poolSize.
    // Templates are dealt in turn: with three of them, cars 0, 3 and 6 come from the first.
    if (static_cast<int>(cars_.size()) >= poolSize) return nullptr;
    const int n = static_cast<int>(cars_.size());
    GameObject* g = nullptr;
    if (!carTemplates.empty())
        if (GameObject* t = carTemplates[static_cast<size_t>(n) % carTemplates.size()].get()) {
            g = engine::Instantiate(t, poolRoot_.get());
            // A new car stays inactive until TrySpawn() has placed it, so it is neither counted,
            // driven nor shown at the pool's origin.
            if (g) g->SetActive(false);
        }
    // Also reached when the template's handle is empty or cloning gave nothing. The car's origin
    // is at road level and its front faces +z: the box is 1.5 high around y = 0.75, and the lamps
    // sit at z = 2.3, just past half the length.
    if (!g) {
        g = poolRoot_->CreateChild("TrafficCar_" + std::to_string(n));
        g->SetActive(false);
        g->layer = carLayer;
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->size = {1.8f, 1.5f, 4.5f};
        box->center = {0, 0.75f, 0};
        GameObject* body = g->CreateChild("Body");
        body->transform.localPosition = {0, 0.8f, 0};
        body->transform.localScale = {1.8f, 1.2f, 4.5f};
        auto* mr = body->AddComponent<engine::MeshRenderer>();
        mr->mesh = engine::SharedShape(engine::MeshShape::Box);
        const int paint = engine::Random::Range(0, static_cast<int>(std::size(kPaints)));
        mr->materials.push_back(engine::MakeMaterial("M_traffic_car", kPaints[paint]));
        GameObject* lights = g->CreateChild("HeadLights");
        lights->transform.localPosition = {0, 0.7f, 2.3f};
        lights->AddComponent<engine::Light>()->intensity = 0.8f;
    }
    auto* rb = g->GetComponent<engine::Rigidbody>();
    if (!rb) rb = g->AddComponent<engine::Rigidbody>();
    // The controller sets the pose itself each step, so forces and gravity must not move the car
    // as well.
    rb->isKinematic = true;
    auto* car = g->GetComponent<TrafficCar>();
    if (!car) car = g->AddComponent<TrafficCar>();
    // The gaps in drive() are measured with this length, taken from the collider without the
    // object's scale. A template lacking a box keeps the length and width its TrafficCar came
    // with.
    if (auto* box = g->GetComponent<engine::BoxCollider>()) {
        car->length = box->size.z;
        car->width = box->size.x;
    }
    if (!car->headlights) car->headlights = g->FindDeep("HeadLights");
    cars_.emplace_back(car);
    return car;
}

// Parked cars are reused before a new one is made; null means that none is parked and the pool is
// full.
TrafficCar* TrafficController::freeCar() {
    for (auto& h : cars_)
        if (TrafficCar* c = h.get(); c && !c->gameObject()->activeSelf()) return c;
    return makeCar();
}

// Parks the car for reuse; it remains in cars_. Its lane becomes -1, so a caller in the middle of
// driving it must stop there and not index a lane with it.
void TrafficController::Despawn(TrafficCar* car) {
    if (!car) return;
    car->gameObject()->SetActive(false);
    // During a step the lists stay as the step found them: it leaves its list after the step.
    if (stepping_)
        moved_.push_back(car);
    else
        leaveLane(car);
    car->lane = car->nextLane = -1;
    car->speed = 0.0f;
    car->holding = TrafficCar::Holding::Free;
}

bool TrafficController::TrySpawn() {
    if (builtLanes_ != network.lanes.size()) RebuildNetwork();
    // Checked here as well as in Update(), since this can be called directly and must still
    // respect the limits.
    const int target = std::min(density, poolSize);
    if (segments_.empty() || activeCount() >= target) return false;
    const glm::vec3 c = centerPosition();
    // A car placed beyond the activation radius would go again at once.
    const float outerRadius = std::min(spawnRadius, activationRadius);
    // The stretches of lane inside the ring between the two radii.
    struct Stretch {
        int lane;
        float from, to;
    };
    // upTo runs parallel to stretches and holds the total length up to the end of each, so a
    // random length can be turned into a stretch by binary search.
    std::vector<Stretch> stretches;
    std::vector<float> upTo;
    float total = 0.0f;
    for (const Segment& s : segments_) {
        const TrafficLane& lane = network.lanes[static_cast<size_t>(s.lane)];
        const glm::vec3 a = lane.points[s.index], b = lane.points[s.index + 1];
        if (flatDistanceToSegment(c, a, b) > outerRadius) continue;
        float outer0 = 0.0f, outer1 = 0.0f, inner0 = 0.0f, inner1 = 0.0f;
        if (!ringSpan(c, a, b, outerRadius, outer0, outer1)) continue;
        // The inner circle cuts a hole in the outer span, leaving up to two pieces. On a straight
        // 400 m segment centred on the bus, with radii 180 and 40, the spans are 0.05 to 0.95 and
        // 0.4 to 0.6, which leaves two stretches of 140 m.
        const bool hasInner = ringSpan(c, a, b, minSpawnDistance, inner0, inner1);
        const float len = s.to - s.from;
        auto add = [&](float t0, float t1) {
            // Drops empty or reversed pieces, as arise when the inner circle covers an end of the
            // outer span or all of it.
            if (t1 - t0 <= 1e-6f) return;
            total += (t1 - t0) * len;
            stretches.push_back({s.lane, s.from + t0 * len, s.from + t1 * len});
            upTo.push_back(total);
        };
        if (!hasInner) {
            add(outer0, outer1);
        } else {
            add(outer0, std::min(outer1, inner0));
            add(std::max(outer0, inner1), outer1);
        }
    }
    if (total <= 0.0f) return false;
    // A draw can land too near another car, so several are tried; when all fail, Update() tries
    // again next frame.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const float r = engine::Random::Range(0.0f, total);
        // Long stretches are drawn more often, in proportion to their length. With upTo at 140 and
        // 280, r = 200 picks the second. The upper bound on k guards against r rounding past the
        // last total.
        const size_t k = std::min(static_cast<size_t>(std::lower_bound(upTo.begin(), upTo.end(), r) - upTo.begin()),
                                  stretches.size() - 1);
        const Stretch& s = stretches[k];
        const float at = s.from + engine::Random::value() * (s.to - s.from);
        const TrafficLane& lane = network.lanes[static_cast<size_t>(s.lane)];
        const glm::vec3 p = lane.PointAt(at);
        const float d = flatDistance(p, c);
        if (d < minSpawnDistance || d > outerRadius) continue;
        bool crowded = false;
        // The spacing is measured in three dimensions, unlike the ring, so a car more than 15 m
        // above or below does not block the place.
        for (auto& h : cars_)
            if (TrafficCar* o = h.get();
                o && o->gameObject()->activeSelf() && glm::length(o->transform().position() - p) < 15.0f)
                crowded = true;
        if (crowded) continue;
        TrafficCar* car = freeCar();
        if (!car) return false;
        car->lane = s.lane;
        car->distance = at;
        // Chosen before place(), which looks onto the next lane when the car's front reaches past
        // the end of this one.
        car->nextLane = pickNext(s.lane);
        car->speedFactor = engine::Random::Range(0.85f, 1.1f);
        // Starts at half the speed it would like, converted from km/h to m/s: a limit of 50 with
        // factor 1 gives about 6.9 m/s.
        car->speed = 0.5f * lane.speedLimit / 3.6f * car->speedFactor;
        car->holding = TrafficCar::Holding::Free;
        checkPool();
        place(car);
        // Marks the distance as not measured, so a value from the car's last outing cannot decide
        // its head lights; Update() fills it in.
        car->centreDistance_ = -1.0f;
        car->gameObject()->SetActive(true);
        // Any old listing is dropped first, because enterLane() ignores a car that is still
        // listed.
        leaveLane(car);
        enterLane(car);
        return true;
    }
    return false;
}

// ---- every frame: the pool against the limits, spawning, lights -------------------------------

void TrafficController::Update() {
    if (builtLanes_ != network.lanes.size()) RebuildNetwork();
    const glm::vec3 c = centerPosition();
    // Each car's distance from the centre is worked out once a frame (cars do not move here).
    int active = 0;
    for (auto& h : cars_)
        if (TrafficCar* car = h.get(); car && car->gameObject()->activeSelf()) {
            car->centreDistance_ = flatDistance(car->transform().position(), c);
            if (car->centreDistance_ > activationRadius)
                Despawn(car);
            else
                ++active;
        }
    // Lowered limits: the farthest cars go first, then parked cars beyond the pool size.
    const int target = std::max(0, std::min(density, poolSize));
    // Each pass removes one car, using the distances measured above. If density falls from 10 to 7
    // with ten cars out, the three farthest go.
    for (; active > target; --active) {
        TrafficCar* farthest = nullptr;
        float best = -1.0f;
        for (auto& h : cars_)
            if (TrafficCar* car = h.get(); car && car->gameObject()->activeSelf()) {
                const float d = car->centreDistance_;
                if (d > best) {
                    best = d;
                    farthest = car;
                }
            }
        Despawn(farthest);
    }
    // Runs backwards so that erasing an entry does not shift those still to be visited. Cars on
    // the road are passed over, and entries whose car no longer exists are dropped as well.
    for (size_t i = cars_.size(); i-- > 0 && static_cast<int>(cars_.size()) > std::max(poolSize, 0);) {
        TrafficCar* car = cars_[i].get();
        if (car && car->gameObject()->activeSelf()) continue;
        if (car) engine::Destroy(car->gameObject());
        cars_.erase(cars_.begin() + static_cast<long>(i));
    }
    timer_ += engine::Time::deltaTime;
    // The timer restarts only after a success. It keeps growing while the road is full or no place
    // is found, so the next car comes as soon as there is room.
    if (timer_ >= spawnInterval && active < target && TrySpawn()) timer_ = 0.0f;
    for (auto& h : cars_) {
        TrafficCar* car = h.get();
        if (!car || !car->gameObject()->activeSelf() || !car->headlights) continue;
        if (car->centreDistance_ < 0.0f) car->centreDistance_ = flatDistance(car->transform().position(), c);  // new
        const bool on = headlightsWanted && car->centreDistance_ <= headlightCullDistance;
        if (car->headlights->activeSelf() != on) car->headlights->SetActive(on);
    }
}

// ---- every physics step: driving --------------------------------------------------------------

void TrafficController::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime;
    const glm::vec3 c = centerPosition();
    glm::vec3 busVel(0.0f);
    // A centre without a rigidbody gets its velocity from how far it moved since the last step:
    // 0.2 m in 0.02 s is 10 m/s. On the first step there is nothing to compare with, and it counts
    // as standing.
    if (GameObject* g = center.get(); g && g->GetComponent<engine::Rigidbody>())
        busVel = g->GetComponent<engine::Rigidbody>()->velocity;
    else if (hasLastCenter_)
        busVel = (c - lastCenter_) / dt;
    lastCenter_ = c;
    hasLastCenter_ = true;

    // Lanes may have been added since the lists were built, and drive() indexes the lists by lane
    // without checking.
    if (laneCars_.size() != network.lanes.size()) relistAll();
    checkPool();
    // The cars to drive are gathered first, so that listing and ordering are finished before the
    // first one moves.
    std::vector<TrafficCar*> active;
    busyLanes_.clear();
    for (auto& h : cars_)
        if (TrafficCar* car = h.get(); car && car->gameObject()->activeSelf()) {
            if (car->lane < 0 || car->lane >= network.laneCount()) {
                Despawn(car);
                continue;
            }
            if (car->listedLane_ != car->lane) {  // put on its lane by hand: list it now
                leaveLane(car);
                enterLane(car);
            }
            active.push_back(car);
            busyLanes_.push_back(car->lane);
        }
    orderLanes();
    // From here until it is cleared, Despawn() only notes the car in moved_, because drive() walks
    // these lists and relies on their slots.
    stepping_ = true;
    for (TrafficCar* car : active) drive(car, dt, c, busVel);
    stepping_ = false;
    settleLanes();
}

// Acceleration from speed v, wanted speed v0, gap and closing speed dv. At v = 10, v0 = 14 and dv
// = 0 the wanted gap is 2.5 + 14 = 16.5 m: a gap of 20 m gives about 0.09 m/s^2, one of 10 m about
// -3.
float TrafficController::idm(float v, float v0, float gap, float dv) const {
    const float free = 1.0f - std::pow(v / std::max(v0, 0.1f), 4.0f);
    float a = maxAcceleration * free;
    // drive() passes 1e9 for an open road; then only the speed limit counts and dv is ignored.
    if (gap < 1e8f) {
        const float want =
            minGap + std::max(0.0f, v * timeGap + v * dv / (2.0f * std::sqrt(maxAcceleration * comfortableBraking)));
        // A gap of zero or less, as when a car overlaps its leader or stands just over a line, is
        // taken as 1 cm, which brings full braking.
        const float ratio = want / std::max(gap, 0.01f);
        a = maxAcceleration * (free - ratio * ratio);
    }
    return std::clamp(a, -maxBraking, maxAcceleration);
}

void TrafficController::drive(TrafficCar* car, float dt, const glm::vec3& busPos, const glm::vec3& busVel) {
    const TrafficLane& lane = network.lanes[static_cast<size_t>(car->lane)];
    const float v = car->speed;
    const float v0 = lane.speedLimit / 3.6f * car->speedFactor;
    const float half = car->length * 0.5f;
    float gap = 1e9f, leadSpeed = v0;
    TrafficCar::Holding hold = TrafficCar::Holding::Free;
    // Keeps only the nearest obstacle together with its speed and reason; at equal gaps the one
    // reported first stays.
    auto obstacle = [&](float g, float speedAlong, TrafficCar::Holding why) {
        if (g < gap) {
            gap = g;
            leadSpeed = speedAlong;
            hold = why;
        }
    };

    // The car ahead in this lane, else the last one into the lane it goes on to.
    // The lists are in order as the step began; cars driven before this one read where they are now.
    bool found = false;
    const auto& ahead = laneCars_[static_cast<size_t>(car->lane)];
    for (size_t k = static_cast<size_t>(car->slot_) + 1; k < ahead.size(); ++k) {
        const TrafficCar* o = ahead[k];
        // A car driven earlier in this step may have gone on to its next lane while still in this
        // list. Its distance has then started again from zero, so the comparison normally passes
        // over it, as it does over cars that went.
        if (o->gameObject()->activeSelf() && o->distance > car->distance) {
            obstacle(o->distance - car->distance - (o->length + car->length) * 0.5f, o->speed,
                     TrafficCar::Holding::Car);
            found = true;
            break;
        }
    }
    if (!found && car->nextLane >= 0)
        for (TrafficCar* o : laneCars_[static_cast<size_t>(car->nextLane)]) {
            if (o == car || !o->gameObject()->activeSelf()) continue;
            // What is left of this lane plus the other's way into the next, bumper to bumper. With
            // 10 m left, the other at 12 m and both 4.5 m long, the gap is 17.5 m.
            const float g = lane.length - car->distance + o->distance - (o->length + car->length) * 0.5f;
            if (g < lookAhead) obstacle(g, o->speed, TrafficCar::Holding::Car);
            break;
        }

    // Red signals ahead that the car can still stop for.
    const float front = car->distance + half;
    auto signal = [&](float toLine, const engine::Handle<TrafficSignal>& s) {
        const TrafficSignal* sig = s.get();
        // A line up to half a metre behind the front still holds the car, so one that stopped
        // slightly over it keeps waiting for green.
        if (!sig || !sig->isRed || toLine < -0.5f || toLine > lookAhead) return;
        // The shortest stopping distance at full braking: at 14 m/s it is 196 / 14 = 14 m.
        if (toLine < v * v / (2.0f * maxBraking)) return;  // too close to stop: it goes through
        obstacle(toLine, 0.0f, TrafficCar::Holding::Signal);
    };
    for (const StopLine& s : lane.stops) signal(s.distance - front, s.signal);
    if (car->nextLane >= 0)
        for (const StopLine& s : network.lanes[static_cast<size_t>(car->nextLane)].stops)
            signal(lane.length - front + s.distance, s.signal);

    // The bus, when it stands or drives in this car's lane ahead of it.
    // Under a pool at the origin the car's own pose is its pose in the world (and exactly so).
    const engine::Transform& t = car->transform();
    const bool own = poolAtOrigin_ && t.parent() == &poolRoot_->transform;
    const glm::vec3 pos = own ? t.localPosition : t.position();
    glm::vec3 dir = own ? t.localRotation() * glm::vec3(0, 0, 1) : t.forward();
    dir.y = 0.0f;
    if (glm::length(dir) > 1e-4f) {
        dir = glm::normalize(dir);
        const glm::vec3 side(dir.z, 0.0f, -dir.x);
        const glm::vec3 rel = busPos - pos;
        const float along = glm::dot(rel, dir);
        const float lateral = std::abs(glm::dot(rel, side));
        // The bus counts as soon as its side reaches into the lane: 1.75 + 1.3 = 3.05 m between
        // the centre lines. Its velocity along the car's heading is negative when it is oncoming,
        // which raises the closing speed and brakes the car harder.
        if (along > 0.0f && along < lookAhead && lateral < laneHalfWidth + busHalfWidth)
            obstacle(along - half - busHalfLength, glm::dot(busVel, dir), TrafficCar::Holding::Bus);
    }

    const float a = idm(v, v0, gap, v - leadSpeed);
    // The speed stops at zero, so strong braking never makes a car reverse, and the distance is
    // advanced with the new speed.
    car->speed = std::max(0.0f, v + a * dt);
    car->distance += car->speed * dt;
    // A reason is shown only while the car is actually slowing for something within sight;
    // following at a gap that still lets it accelerate counts as Free.
    car->holding = gap < lookAhead && a < 0.0f ? hold : TrafficCar::Holding::Free;
    // A loop, because one step can cross more than one short lane. The overshoot carries over: at
    // 100.3 on a lane of 100 m the car continues at 0.3 on the next.
    while (car->distance > network.lanes[static_cast<size_t>(car->lane)].length) {
        const float len = network.lanes[static_cast<size_t>(car->lane)].length;
        if (car->nextLane < 0) {
            Despawn(car);
            return;
        }
        car->distance -= len;
        car->lane = car->nextLane;
        car->nextLane = pickNext(car->lane);
        // Cars are driven one after another, so an entry for this car can only be the last one;
        // checking that is enough to note it once.
        if (moved_.empty() || moved_.back() != car) moved_.push_back(car);
    }
    place(car);
}

void TrafficController::place(TrafficCar* car) {
    const TrafficLane& lane = network.lanes[static_cast<size_t>(car->lane)];
    const float half = car->length * 0.5f;
    auto along = [&](float s, size_t& hint) {
        if (s > lane.length && car->nextLane >= 0)
            return network.lanes[static_cast<size_t>(car->nextLane)].PointAt(s - lane.length, hint);
        return lane.PointAt(s, hint);
    };
    // Heading from rear axle to front axle, so a car swings through bends instead of snapping.
    glm::vec3 dir = along(car->distance + half, car->frontHint_) - along(car->distance - half, car->rearHint_);
    // Front and rear can fall on the same point, and normalizing a zero vector would give an
    // invalid heading; the lane's own direction serves instead.
    if (glm::length(dir) < 1e-4f) dir = lane.DirectionAt(car->distance);
    dir = glm::normalize(dir);
    // Yaw is 0 along +z and 90 along +x, kept within 0 to 360. Pitch is negative uphill: dir.y =
    // 0.1 gives about -5.7 degrees.
    float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    const float pitch = -glm::degrees(std::asin(std::clamp(dir.y, -1.0f, 1.0f)));
    if (yaw < 0.0f) yaw += 360.0f;
    engine::Transform& t = car->gameObject()->transform;
    const glm::vec3 at = lane.PointAt(car->distance, car->middleHint_);
    if (poolAtOrigin_ && t.parent() == &poolRoot_->transform) {
        // The pool stands at the origin unturned: the pose is the car's own, and its rotation is
        // worked out from the heading by half angles (yaw about y after pitch about x).
        const float flatLen = std::sqrt(dir.x * dir.x + dir.z * dir.z);
        auto half = [](float c, float s, float& ch, float& sh) {  // cos and sin of half the angle
            // The branch picks the larger of the two halves for the square root, so the division
            // is never by a value near zero. For a turn of 90 degrees, c = 0 and s = 1 give 0.707
            // for both; for 180 degrees they are 0 and 1.
            if (c >= 0.0f) {
                ch = std::sqrt(0.5f * (1.0f + c));
                sh = s / (2.0f * ch);
            } else {
                sh = std::copysign(std::sqrt(0.5f * (1.0f - c)), s);
                ch = s / (2.0f * sh);
            }
        };
        float cy = 1.0f, sy = 0.0f, cp = 1.0f, sp = 0.0f;
        // A heading straight up or down has no yaw, so the cosine of 1 and sine of 0 set above
        // stand.
        if (flatLen > 1e-6f) half(dir.z / flatLen, dir.x / flatLen, cy, sy);
        half(flatLen, -dir.y, cp, sp);
        // The angles and the quaternion are handed over together and must describe the same
        // rotation; a change to the sign or order of one needs the same change in the other.
        t.setLocalPose(at, {pitch < 0.0f ? pitch + 360.0f : pitch, yaw, 0.0f},
                       glm::quat(cy * cp, cy * sp, sy * cp, -sy * sp));
    } else {
        // With the pool moved, turned or scaled, or the car hung elsewhere, the world setters are
        // needed to take the parent into account.
        t.setPosition(at);
        t.setRotation(engine::eulerToQuat({pitch, yaw, 0.0f}));
    }
}

}  // namespace traffic
