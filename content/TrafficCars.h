// The kinds of car in the road traffic, built from shapes: a saloon, a taxi, an SUV, a small lorry
// and a city bus of another company, each with turning wheels, windows, head and tail lamps,
// brake lamps and indicators.
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"

namespace content {

inline constexpr int kTrafficCarKinds = 5;

// What kind `kind` (0 to 4) is called: "saloon", "taxi", "suv", "lorry", "citybus".
const char* TrafficCarKindName(int kind);

// Builds the template of kind `kind` as "carTemplates_<kind>" under `parent` on `layer`: its box
// collider, the shapes under "Body", the "HeadLights" light, the number plates and the lamps and
// wheels a TrafficCarLook drives. Null for a kind outside 0 to 4.
engine::GameObject* BuildTrafficCar(engine::GameObject* parent, int kind, int layer);

}  // namespace content
