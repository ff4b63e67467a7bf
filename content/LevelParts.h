// Builders of the driving levels: the driving interface and the test route.
#pragma once

#include "engine/Object.h"
#include "engine/Scene.h"

class PlayerCtr;

namespace content {

// Fills `playUi` (an inactive node, the interface template the levels copy) with the driving HUD,
// the pre-drive panel, the item shop, the video reward panel and the pop-up layer.
void BuildPlayUI(engine::GameObject* playUi);

// The key help overlay "keyHelp" under `ui`, hidden: every key and controller button of a level.
engine::GameObject* BuildKeyHelp(engine::GameObject* ui);

// The test route of build index `buildIndex`: a straight road with the pickup bay "StopBay", the
// terminal bay "EndBay", a gas station, a rest area and a repair station, waiting passengers and
// the level controller, with a driving interface and a bus of its own for a level loaded without
// a main menu before it.
void BuildTestRoute(engine::Scene& scene, int buildIndex);

// The parts a bus needs for driving that its showroom model lacks: seat groups, the co-driver's
// seat, the boarding path, luggage, the dashboard toggles' animators, the wiper icon and the audio
// node of the vehicle. `length` is the bus's length, `floorHeight` the height of its floor.
void AddDrivingParts(engine::GameObject* bus, PlayerCtr* ctr, float length, float floorHeight);

}  // namespace content
