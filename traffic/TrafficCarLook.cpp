// Traffic cars' wheels, brake lamps, indicators and paint, from what the traffic makes them do.
#include "traffic/TrafficCarLook.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "traffic/TrafficController.h"

namespace traffic {

namespace {
// The paints are dealt from a sequence of their own, so that the traffic's colours leave the
// game's random draws as they are.
unsigned paintTurn = 0;
const bool paintTurnReset = engine::OnRestart([] { paintTurn = 0; });

float headingOf(const glm::vec3& d) { return std::atan2(d.x, d.z); }
float wrapPi(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}
void show(std::vector<engine::Handle<engine::MeshRenderer>>& lamps, const engine::MaterialPtr& m) {
    if (!m) return;
    for (auto& h : lamps)
        if (engine::MeshRenderer* r = h.get(); r && (r->materials.empty() || r->materials[0] != m)) {
            if (r->materials.empty())
                r->materials.push_back(m);
            else
                r->materials[0] = m;
        }
}
}  // namespace

void TrafficCarLook::OnEnable() {
    lastSpeed_ = -1.0f;
    slowing_ = 0.0f;
    if (paints.empty()) return;
    const unsigned mixed = (paintTurn++ * 2654435761u) >> 16;
    paintIndex = static_cast<int>(mixed % static_cast<unsigned>(paints.size()));
    for (auto& h : paintParts)
        if (engine::MeshRenderer* r = h.get(); r && !r->materials.empty()) {
            // The car's own copy, so that one car's paint is not every car's.
            auto m = std::make_shared<engine::Material>(*r->materials[0]);
            m->color = paints[static_cast<size_t>(paintIndex)];
            r->materials[0] = m;
        }
}

int TrafficCarLook::TurnAhead(const TrafficController& traffic, const TrafficCar& car, float ahead, float degrees) {
    const auto& lanes = traffic.network.lanes;
    if (car.lane < 0 || car.lane >= static_cast<int>(lanes.size())) return 0;
    const TrafficLane& lane = lanes[static_cast<size_t>(car.lane)];
    const float now = headingOf(lane.DirectionAt(car.distance));
    // The heading `ahead` metres on: along this lane, then the next one it has chosen.
    glm::vec3 later;
    const float left = lane.length - car.distance;
    if (ahead <= left || car.nextLane < 0 || car.nextLane >= static_cast<int>(lanes.size()))
        later = lane.DirectionAt(std::min(car.distance + ahead, lane.length));
    else
        later = lanes[static_cast<size_t>(car.nextLane)].DirectionAt(ahead - left);
    const float turn = wrapPi(headingOf(later) - now);
    if (std::abs(turn) < glm::radians(degrees)) return 0;
    return turn > 0.0f ? 1 : -1;  // heading grows turning right (+x from +z)
}

void TrafficCarLook::LateUpdate() {
    const float dt = engine::Time::deltaTime;
    const TrafficCar* car = gameObject()->GetComponent<TrafficCar>();
    const float speed = car ? car->speed : 0.0f;
    // Slowing, smoothed over a few frames so that the lamps do not flicker.
    if (lastSpeed_ >= 0.0f && dt > 0.0f) slowing_ += ((lastSpeed_ - speed) / dt - slowing_) * std::min(1.0f, dt / 0.2f);
    lastSpeed_ = speed;
    braking = slowing_ > brakingDecel || (speed < 0.3f && car && car->holding != TrafficCar::Holding::Free);
    show(brakeLamps, braking ? brakeOn : brakeOff);

    const TrafficController* traffic = TrafficController::Instance.get();
    signal = car && traffic ? TurnAhead(*traffic, *car, signalAhead, turnDegrees) : 0;
    const bool lit =
        std::fmod(engine::Time::time, static_cast<double>(std::max(blinkPeriod, 0.1f))) < blinkPeriod * 0.5f;
    show(leftIndicators, signal < 0 && lit ? indicatorOn : indicatorOff);
    show(rightIndicators, signal > 0 && lit ? indicatorOn : indicatorOff);

    if (wheelRadius > 0.0f) spinDegrees = std::fmod(spinDegrees + glm::degrees(speed / wheelRadius) * dt, 360.0f);
    for (auto& h : wheels)
        if (engine::GameObject* w = h.get()) w->transform.localEulerAngles.x = spinDegrees;
}

}  // namespace traffic
