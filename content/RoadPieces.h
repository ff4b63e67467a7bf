// Builders of the road's pieces for the level scenes: signalled junctions with their red-light
// checks, wrong-way checks, turn announcements, toll barriers, service stops, distant scenery,
// "Door" and "stop" zones, waiting passengers, and the driving interface's settings panel.
//
// Every zone is a trigger volume named as the bus's trigger handler matches it. Pieces stand on
// a road pose: a point on the road's centre line and the heading of the lawful driving direction
// (degrees about the vertical; 0 drives along +z, 90 along +x). Traffic keeps to the right, so a
// direction's lane is the half of the road to the right of its heading.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/Object.h"

class Game_Manager;

namespace content {

struct RoadPose {
    glm::vec3 position{0.0f};
    float heading = 0.0f;
};

// A crossing of two roads of `roadWidth` at `centre`: the Z road along z (the road it is put on),
// the X road along x, with short stubs of the X road. Four signal heads, four red-light pairs
// ("RedA <k>" before each stop line with its child "redcheck <k>" just past it) as the cycle's
// stopChecks (0 and 1 the Z road's approaches, 2 and 3 the X road's), a traffic signal on each
// stop line, and the Traffic_LightCtr on the junction object `name`.
engine::GameObject* BuildJunction(engine::GameObject* parent, const std::string& name, glm::vec3 centre,
                                  float roadWidth = 14.0f);

// A red-light pair on its own: "RedA <copy>" over the lane before the line at `pose` (the line
// itself), its child "redcheck <copy>" just past it.
engine::GameObject* BuildRedLightPair(engine::GameObject* parent, RoadPose pose, float laneWidth, int copy);

// A wrong-way check over `width` (centred on the pose): the lawful driver meets "C <copy>" at the
// pose first and switches the pair off; one driving against the heading meets "F_nixing <copy>",
// `length` further on, first and is fined at "C".
engine::GameObject* BuildWrongWayPair(engine::GameObject* parent, RoadPose pose, float width, float length, int copy);

// A turn announcement across the road: "F_zuo <copy>" (left) or "F_you <copy>" (right).
engine::GameObject* BuildTurnZone(engine::GameObject* parent, bool left, RoadPose pose, float roadWidth, int copy);

// A toll barrier across the road: the volume `name` with its EtcDoorSet, the gate's animator and
// an arm that swings up while it is open, and the toll booth beside it.
engine::GameObject* BuildTollBarrier(engine::GameObject* parent, const std::string& name, RoadPose pose,
                                     float roadWidth = 14.0f);

// A service stop across the road, serving once: panel 0 gas station "jiayouzhan", 1 rest area
// "xiuxiqu", 2 repair station "weixiu"; the zone's parent is the station with its sign.
engine::GameObject* BuildServiceStop(engine::GameObject* parent, int panel, RoadPose pose, float roadWidth = 14.0f);

// Distant scenery: the wall "Changcheng" (hidden, the level's Changcheng) far off at `wallAt`,
// and the zone "Changcheng" across the road at `zone` that shows it.
engine::GameObject* BuildScenery(engine::GameObject* parent, Game_Manager* gm, RoadPose zone, glm::vec3 wallAt,
                                 float roadWidth = 14.0f);

// A gateway whose two leaves open while the bus is in its "Door" zone.
engine::GameObject* BuildDoorZone(engine::GameObject* parent, RoadPose pose, float roadWidth = 14.0f);

// A "stop" zone whose first child, a warning board, shows while the bus is inside.
engine::GameObject* BuildStopZone(engine::GameObject* parent, RoadPose pose, float roadWidth = 14.0f);

// A waiting passenger "wait_people_<index>" under `waitPeople`, standing idle.
engine::GameObject* BuildWaitingPassenger(engine::GameObject* waitPeople, int index, glm::vec4 coat);

// The settings panel under `canvas`: its root "SetPanel" carries the SettingPanelCrt, its first
// child "setBody" (hidden) the pages, and the button "SettingPanel" that opens it. Returns the
// root.
engine::GameObject* BuildSettingPanel(engine::GameObject* canvas);

}  // namespace content
