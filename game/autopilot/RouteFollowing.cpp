// The route driver's following of its track: the speeds the road and its bends allow, and the
// steering, throttle and brake that keep the bus on the track and stop it where asked.
#include "game/autopilot/Autopilot.h"

#include "engine/Time.h"
#include "game/autopilot/DriverKit.h"
#include "game/level/Game_Manager.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleController.h"

using namespace autopilot;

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
    for (size_t i = track_.firstPointFrom(from - length_); i + 1 < track_.points.size() && track_.cumulative[i] <= to;
         ++i)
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
        if (greenIn_ > 0.5f && red - front > 5.0f) target = std::min(target, std::max((red - front) / greenIn_, 3.0f));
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
