// The 15 bus models, built from simple shapes with the material names the paint expects.
#pragma once

#include "engine/Object.h"

namespace content {

// Builds bus `bus` (0 to 14) as an inactive child "Cars_<bus>" of `parent`, with its PlayerCtr.
engine::GameObject* BuildBusModel(int bus, engine::GameObject* parent);

}  // namespace content
