// What the parts of the route driver share: unit conversions, the margins it keeps at stop
// lines, and small searches of the loaded scenes.
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Scene.h"

namespace autopilot {

inline constexpr float kMs = 1.0f / 3.6f;  // km/h to m/s
inline constexpr double kPressGap = 0.35;  // seconds between two presses, as fingers go
// The bus stops this far short of a stop line: its volumes count a touch, and a bus that stood a
// hair over the line when the light turned red would be fined.
inline constexpr float kLineMargin = 3.0f;
inline constexpr float kCheckDepth = 3.0f;  // the red-light check beyond the stop line

inline glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

inline float stoppingSpeed(float distance, float decel) {
    return distance <= 0.0f ? 0.0f : std::sqrt(2.0f * decel * distance);
}

// Every object of the loaded scenes with this exact name.
inline void findAll(engine::GameObject* g, std::string_view name, std::vector<engine::GameObject*>& out) {
    if (g->name == name) out.push_back(g);
    for (auto& c : g->children()) findAll(c.get(), name, out);
}

template <class T>
inline void componentsOf(std::vector<T*>& out) {
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& root : s->roots()) root->GetComponentsInChildren<T>(out, true);
}

// Seconds the bus needs to cover `distance` from `speed`, picking up to a turning pace at a gentle
// acceleration (a bus takes a junction slowly).
inline float timeToCover(float distance, float speed) {
    constexpr float kAccel = 1.2f, kPace = 5.0f;
    distance = std::max(distance, 0.0f);
    if (speed >= kPace) return distance / speed;
    const float rampDistance = (kPace * kPace - speed * speed) / (2.0f * kAccel);
    if (distance <= rampDistance) return (std::sqrt(speed * speed + 2.0f * kAccel * distance) - speed) / kAccel;
    return (kPace - speed) / kAccel + (distance - rampDistance) / kPace;
}

}  // namespace autopilot
