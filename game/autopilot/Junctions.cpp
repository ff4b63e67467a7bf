// The route driver's junction rules: what it has seen of each junction's lamps, where it stops for
// a red light or drives on through a changing one, and where it waits for a car in its way.
#include "game/autopilot/Autopilot.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/autopilot/DriverKit.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleController.h"

using namespace autopilot;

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
            const double steady =
                Traffic_LightCtr::kSteady + Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf;
            if (w.since >= 0.0)
                greenIn_ = static_cast<float>(steady - (now - w.since));
            else
                greenIn_ = -1.0f;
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
            left = Traffic_LightCtr::kSteady - (now - w.since) +
                   Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf;
        } else {
            left =
                Traffic_LightCtr::kBlinks * 2.0 * Traffic_LightCtr::kBlinkHalf;  // seen mid-phase: the least it can be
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
    for (size_t i = track_.firstPointFrom(hint - window);
         i < track_.points.size() && track_.cumulative[i - 1] <= hint + window; ++i) {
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
        const bool held =
            car->holding == traffic::TrafficCar::Holding::Signal || car->holding == traffic::TrafficCar::Holding::Bus;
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
