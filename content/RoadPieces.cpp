// The road's pieces as the level scenes place them: named trigger volumes with the components
// that read them, and plain shapes so that the driver sees what each one is.
#include "content/RoadPieces.h"

#include "content/BusModels.h"

#include <fmt/format.h>

#include <array>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "game/level/Game_Manager.h"
#include "game/road/EtcDoorSet.h"
#include "game/road/PeopleAniCtr.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficLane.h"

namespace content {
namespace {

using engine::GameObject;

// Height of the trigger boxes built here, apart from the "Door" zone, which is 5 high to match its
// leaves.
constexpr float kZoneHeight = 4.0f;
constexpr float kApproachDepth = 8.0f;  // a red-light check's approach zone before the line
constexpr float kPastLineDepth = 3.0f;  // its child, between the line and the crossing
constexpr float kCheckDepth = 4.0f;     // turn, scenery and wrong-way zones along the road

const glm::vec4 kWhitePaint{0.92f, 0.92f, 0.9f, 1.0f};
const glm::vec4 kDarkGrey{0.18f, 0.18f, 0.2f, 1.0f};
const glm::vec4 kAsphalt{0.25f, 0.26f, 0.28f, 1.0f};
const glm::vec4 kLampRed{1.0f, 0.15f, 0.1f, 1.0f};
const glm::vec4 kLampYellow{1.0f, 0.8f, 0.1f, 1.0f};
const glm::vec4 kLampGreen{0.15f, 1.0f, 0.35f, 1.0f};

// Position and heading are in the parent's space, so nested pieces turn and move with the node
// they hang from. The heading becomes the rotation about y in degrees; the other two angles are
// set to 0.
GameObject* at(GameObject* parent, const std::string& name, glm::vec3 pos, float heading = 0.0f) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    g->transform.localEulerAngles = {0.0f, heading, 0.0f};
    return g;
}

GameObject* at(GameObject* parent, const std::string& name, RoadPose pose) {
    return at(parent, name, pose.position, pose.heading);
}

// A visible shape of its own (scaled on its own node, so it never scales anything below it).
engine::MeshRenderer* shape(GameObject* parent, const std::string& name, engine::MeshShape s, glm::vec3 pos,
                            glm::vec3 scale, glm::vec4 colour, const std::string& material, bool glow = false) {
    GameObject* g = at(parent, name, pos);
    g->transform.localScale = scale;
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(s);
    engine::MaterialPtr m = engine::MakeMaterial(material, colour);
    // The two flags go together: a glowing shape such as a lamp or the stop board casts no shadow,
    // since it stands for a source of light.
    m->emissive = glow;
    r->materials = {m};
    r->castShadows = !glow;
    return r;
}

// A trigger volume standing on the road: its box rises from the road surface.
GameObject* zone(GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 size) {
    GameObject* g = at(parent, name, pos);
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    // Raising the centre by half the height puts the bottom of the box at the node's own y. With
    // the usual height of 4 it spans 0 to 4, so callers place zones at road level and don't
    // correct for the height.
    box->center = {0.0f, size.y / 2.0f, 0.0f};
    return g;
}

// A negative copy leaves the name bare, so "RedA" with -1 stays "RedA" and with 2 becomes "RedA
// 2".
std::string numbered(const char* name, int copy) {
    return copy < 0 ? std::string(name) : fmt::format("{} {}", name, copy);
}

// One signal head beside the lane: a housing with its red, yellow and green lamps.
struct Head {
    GameObject* red;
    GameObject* yellow;
    GameObject* green;
};

Head signalHead(GameObject* parent, const std::string& road, int index, glm::vec3 pos) {
    GameObject* pole = at(parent, fmt::format("signal_{}_{}", road, index), pos);
    shape(pole, "pole", engine::MeshShape::Cylinder, {0.0f, 2.4f, 0.0f}, {0.2f, 4.8f, 0.2f}, kDarkGrey, "signal_pole");
    shape(pole, "housing", engine::MeshShape::Box, {0.0f, 4.4f, 0.0f}, {0.5f, 1.5f, 0.4f}, kDarkGrey, "signal_housing");
    auto lamp = [&](const char* colourName, float y, glm::vec4 colour) {
        // The named object is an unscaled holder and the sphere its child, so switching the holder
        // switches the lamp without touching its size. The housing is 0.4 deep, which puts its
        // face at -0.2; at -0.22 the sphere bulges out toward the approaching driver, who comes
        // from negative z.
        GameObject* g = at(pole, fmt::format("{}_{}Light_{}", road, colourName, index), {0.0f, y, -0.22f});
        shape(g, "lamp", engine::MeshShape::Sphere, glm::vec3(0.0f), glm::vec3(0.36f), colour, "signal_lamp", true);
        // Lamps start dark. Lighting them is left to the owner of the Head this function returns.
        g->SetActive(false);
        return g;
    };
    // A braced list is evaluated from left to right, so the lamps are created in the order red,
    // yellow, green, the same order as the fields of Head.
    return {lamp("Red", 4.85f, kLampRed), lamp("Yellow", 4.4f, kLampYellow), lamp("Green", 3.95f, kLampGreen)};
}

}  // namespace

// ---- traffic rules --------------------------------------------------------------------------

GameObject* BuildRedLightPair(GameObject* parent, RoadPose pose, float laneWidth, int copy) {
    // In the line's own space z grows along the driving direction, with the stop line at 0, and x
    // runs from the road's centre line at 0 to the right edge of the lane at laneWidth. That is
    // why the zone and the paint are centred on half a lane.
    GameObject* line = at(parent, fmt::format("redLight_{}", copy), pose);
    // The zone is 8 deep and centred at z = -4, so it ends exactly at the stop line.
    GameObject* approach = zone(line, numbered("RedA", copy), {laneWidth / 2.0f, 0.0f, -kApproachDepth / 2.0f},
                                {laneWidth, kZoneHeight, kApproachDepth});
    // The offset counts from the approach zone, not from the line: (8 + 3) / 2 = 5.5 ahead of z =
    // -4 gives 1.5, so this box covers 0 to 3 past the line and touches the approach zone without
    // a gap. x is 0 because the parent already stands in the middle of the lane.
    zone(approach, numbered("redcheck", copy), {0.0f, 0.0f, (kApproachDepth + kPastLineDepth) / 2.0f},
         {laneWidth, kZoneHeight, kPastLineDepth});
    shape(line, "stopLine", engine::MeshShape::Box, {laneWidth / 2.0f, 0.01f, 0.0f}, {laneWidth, 0.02f, 0.4f},
          kWhitePaint, "road_paint");
    return line;
}

GameObject* BuildJunction(GameObject* parent, const std::string& name, glm::vec3 centre, float roadWidth) {
    GameObject* j = at(parent, name, centre);
    const float half = roadWidth / 2.0f;

    // The crossing road's stubs either side of the road the junction is put on.
    for (int side = -1; side <= 1; side += 2) {
        // With a road 14 wide, half is 7 and the stub's centre lies 37 out, so its 60 units run
        // from 7 to 67 and begin at the edge of the crossing. Sinking the 1-high slab by 0.5
        // brings its top level with the junction.
        GameObject* stub = at(j, side < 0 ? "crossRoadWest" : "crossRoadEast", {side * (half + 30.0f), -0.5f, 0.0f});
        shape(stub, "surface", engine::MeshShape::Box, glm::vec3(0.0f), {60.0f, 1.0f, roadWidth}, kAsphalt, "road");
        // The collider sits on the unscaled stub rather than on the scaled surface, so the size is
        // written out a second time. Change both together, or the bus drives on something other
        // than what is drawn.
        stub->AddComponent<engine::BoxCollider>()->size = {60.0f, 1.0f, roadWidth};
    }

    auto* lights = j->AddComponent<Traffic_LightCtr>();
    // Approaches in the order of the checks: the Z road's two, then the X road's two.
    struct Approach {
        float heading;
        bool xRoad;
        int head;
    };
    // The order is a contract: the loop index becomes the copy number of the red-light pair and
    // the place in stopChecks. The head number counts within one road, which gives lamp names such
    // as "X_RedLight_1".
    const std::array<Approach, 4> approaches{
        {{0.0f, false, 0}, {180.0f, false, 1}, {90.0f, true, 0}, {270.0f, true, 1}}};
    for (int k = 0; k < 4; ++k) {
        const Approach& a = approaches[static_cast<size_t>(k)];
        // The stop line lies before the crossing, as the approaching traffic sees it.
        const glm::quat turn = engine::eulerToQuat({0.0f, a.heading, 0.0f});
        // The line stands the depth of the past-line zone before the crossing, 10 from the centre
        // on a road 14 wide. For heading 90 the turn carries (0, 0, -10) to (-10, 0, 0), so
        // traffic driving toward +x stops on the west side.
        const glm::vec3 linePos = turn * glm::vec3(0.0f, 0.0f, -(half + kPastLineDepth));
        GameObject* line = BuildRedLightPair(j, {linePos, a.heading}, half, k);
        // This relies on BuildRedLightPair creating the "RedA" zone as the line's first child.
        // Creating the paint before the zone there, or adding something to the line ahead of it,
        // would put the wrong object in stopChecks.
        lights->stopChecks.emplace_back(line->child(0));

        GameObject* signalObj = at(line, fmt::format("trafficSignal_{}", k), {half / 2.0f, 0.0f, 0.0f});
        auto* signal = signalObj->AddComponent<traffic::TrafficSignal>();
        (a.xRoad ? lights->xSignals : lights->zSignals).emplace_back(signal);

        // The lane is half the road wide, so the head stands 1.2 beyond its right edge. The lamp
        // lists below grow in step, so the same index in the red, yellow and green list of a road
        // means the same head.
        const Head head = signalHead(line, a.xRoad ? "X" : "Z", a.head, {half + 1.2f, 0.0f, 0.0f});
        Traffic_LightCtr& l = *lights;
        (a.xRoad ? l.X_RedLight : l.Z_RedLight).emplace_back(head.red);
        (a.xRoad ? l.X_YellowLight : l.Z_YellowLight).emplace_back(head.yellow);
        (a.xRoad ? l.X_GreenLight : l.Z_GreenLight).emplace_back(head.green);
    }
    // Half a lane plus a margin of 0.5, measured from the middle of the lane where the traffic
    // signal stands: 4 for a road 14 wide.
    lights->stopLineHalfWidth = half / 2.0f + 0.5f;
    return j;
}

GameObject* BuildWrongWayPair(GameObject* parent, RoadPose pose, float width, float length, int copy) {
    GameObject* check = at(parent, fmt::format("wrongWay_{}", copy), pose);
    // The far zone is the parent and "C" its child, although the lawful driver meets "C" first.
    // With a length of 20 the far zone lies at z = 20 and the child's offset of -20 brings it back
    // to the pose, so both offsets must use the same length.
    GameObject* far = zone(check, numbered("F_nixing", copy), {0.0f, 0.0f, length}, {width, kZoneHeight, kCheckDepth});
    zone(far, numbered("C", copy), {0.0f, 0.0f, -length}, {width, kZoneHeight, kCheckDepth});
    // The one-way sign the lawful driver passes.
    GameObject* sign = at(check, "oneWaySign", {width / 2.0f + 1.0f, 0.0f, 0.0f});
    shape(sign, "pole", engine::MeshShape::Cylinder, {0.0f, 1.3f, 0.0f}, {0.1f, 2.6f, 0.1f}, kDarkGrey, "sign_pole");
    shape(sign, "board", engine::MeshShape::Box, {0.0f, 2.7f, 0.0f}, {0.9f, 0.6f, 0.05f}, {0.1f, 0.3f, 0.8f, 1.0f},
          "sign_oneway");
    return check;
}

GameObject* BuildTurnZone(GameObject* parent, bool left, RoadPose pose, float roadWidth, int copy) {
    GameObject* z =
        zone(parent, numbered(left ? "F_zuo" : "F_you", copy), pose.position, {roadWidth, kZoneHeight, kCheckDepth});
    // zone() takes a position but no heading, so the turn is set afterwards. The box belongs to
    // this node and turns with it, which keeps it square across the road.
    z->transform.localEulerAngles = {0.0f, pose.heading, 0.0f};
    return z;
}

// ---- barriers, stops and scenery ------------------------------------------------------------

GameObject* BuildTollBarrier(GameObject* parent, const std::string& name, RoadPose pose, float roadWidth) {
    const float half = roadWidth / 2.0f;
    // The volume is 10 deep and centred on the arm, so it reaches 5 before and 5 behind it.
    GameObject* gate = zone(parent, name, pose.position, {roadWidth, kZoneHeight, 10.0f});
    gate->transform.localEulerAngles = {0.0f, pose.heading, 0.0f};
    gate->AddComponent<EtcDoorSet>();
    auto* anim = gate->AddComponent<engine::Animator>();

    // The pivot stands at the left edge of the road and the arm hangs half a road to its right.
    // The arm thus spans the full width from the pivot, and turning the pivot lifts it by its far
    // end instead of spinning it about its middle.
    GameObject* pivot = at(gate, "gatePivot", {-half, 1.1f, 0.0f});
    auto* swing = pivot->AddComponent<GateSwing>();
    swing->source = anim;
    swing->openEuler = {0.0f, 0.0f, 80.0f};
    shape(pivot, "gateArm", engine::MeshShape::Box, {half, 0.0f, 0.0f}, {roadWidth, 0.15f, 0.15f},
          {0.9f, 0.2f, 0.2f, 1.0f}, "toll_arm");
    // The booth is 2.5 wide and centred 2 outside the left edge, which leaves 0.75 between it and
    // the road.
    shape(gate, "booth", engine::MeshShape::Box, {-half - 2.0f, 1.5f, 0.0f}, {2.5f, 3.0f, 3.0f},
          {0.85f, 0.85f, 0.8f, 1.0f}, "toll_booth");
    shape(gate, "canopy", engine::MeshShape::Box, {0.0f, 6.0f, 0.0f}, {roadWidth + 6.0f, 0.4f, 8.0f},
          {0.2f, 0.45f, 0.3f, 1.0f}, "toll_canopy");
    return gate;
}

GameObject* BuildServiceStop(GameObject* parent, int panel, RoadPose pose, float roadWidth) {
    struct Kind {
        const char* station;
        const char* zoneName;
        glm::vec4 colour;
    };
    // The panel number indexes this table directly, so the order of the rows is part of the
    // interface.
    static const Kind kinds[] = {{"GasStation", "jiayouzhan", {0.9f, 0.3f, 0.2f, 1.0f}},
                                 {"RestArea", "xiuxiqu", {0.3f, 0.7f, 0.4f, 1.0f}},
                                 {"RepairStation", "weixiu", {0.3f, 0.4f, 0.9f, 1.0f}}};
    // Other panel numbers give null before a node is created, so a caller with an unchecked number
    // has to test the result.
    if (panel < 0 || panel > 2) return nullptr;
    const Kind& k = kinds[panel];
    GameObject* station = at(parent, k.station, pose);
    zone(station, k.zoneName, glm::vec3(0.0f), {roadWidth, kZoneHeight, 6.0f});
    shape(station, "sign", engine::MeshShape::Box, {roadWidth / 2.0f + 2.0f, 3.0f, 0.0f}, {0.4f, 6.0f, 3.0f}, k.colour,
          "service_sign");
    return station;
}

GameObject* BuildScenery(GameObject* parent, Game_Manager* gm, RoadPose zonePose, glm::vec3 wallAt, float roadWidth) {
    GameObject* wallRoot = at(parent, "GreatWall", wallAt);
    GameObject* wall = at(wallRoot, "Changcheng", glm::vec3(0.0f));
    const glm::vec4 stone{0.62f, 0.56f, 0.46f, 1.0f};
    for (int i = 0; i < 12; ++i) {
        // The twelve sections are centred from -330 to 330 in steps of their own length, 60, and
        // so join into one wall from -360 to 360.
        const float z = -330.0f + 60.0f * i;
        shape(wall, fmt::format("wall_{}", i), engine::MeshShape::Box, {0.0f, 6.0f + 8.0f * (i % 3), z},
              {8.0f, 12.0f, 60.0f}, stone, "great_wall");
        // Section centres step through 6, 14 and 22 and start again. Each tower sits 6 above its
        // section's centre and half a section further along, which covers the joint where the
        // height changes.
        shape(wall, fmt::format("tower_{}", i), engine::MeshShape::Box, {0.0f, 12.0f + 8.0f * (i % 3), z + 30.0f},
              {12.0f, 14.0f, 12.0f}, stone, "great_wall");
    }
    // Just the wall's own node is switched off; its parent "GreatWall" stays active, so making
    // this one node active is enough to show it.
    wall->SetActive(false);
    // Without a manager the wall is still built, but it stays hidden because nothing here keeps a
    // pointer to it.
    if (gm) gm->Changcheng = wall;

    GameObject* gate = at(parent, "ChangchengGate", zonePose);
    zone(gate, "Changcheng", glm::vec3(0.0f), {roadWidth, kZoneHeight, kCheckDepth});
    return gate;
}

GameObject* BuildDoorZone(GameObject* parent, RoadPose pose, float roadWidth) {
    const float half = roadWidth / 2.0f;
    GameObject* gateway = at(parent, "Gateway", pose);
    for (int side = -1; side <= 1; side += 2)
        shape(gateway, side < 0 ? "pillarLeft" : "pillarRight", engine::MeshShape::Box,
              {side * (half + 0.6f), 3.0f, 0.0f}, {1.2f, 6.0f, 1.2f}, {0.55f, 0.2f, 0.15f, 1.0f}, "gate_pillar");
    // Deep enough that the leaves are open before the bus reaches them.
    GameObject* door = zone(gateway, "Door", glm::vec3(0.0f), {roadWidth, 5.0f, 24.0f});
    // Both hinges take this one animator as their source, so the leaves move together.
    auto* anim = door->AddComponent<engine::Animator>();
    for (int side = -1; side <= 1; side += 2) {
        GameObject* hinge = at(door, side < 0 ? "doorLeaf_0" : "doorLeaf_1", {side * half, 0.0f, 0.0f});
        auto* swing = hinge->AddComponent<GateSwing>();
        swing->source = anim;
        // The opposite signs mirror the leaves: each hangs from its own edge toward the middle,
        // and both swing toward +z, away from the lawful driver, a little past a right angle.
        swing->openEuler = {0.0f, side * 100.0f, 0.0f};
        // A leaf is half a road wide and centred half its width in from the hinge. On a road 14
        // wide it runs from 7 to 0, so the two meet in the middle when closed.
        shape(hinge, "leaf", engine::MeshShape::Box, {-side * half / 2.0f, 2.5f, 0.0f}, {half, 5.0f, 0.2f},
              {0.45f, 0.3f, 0.15f, 1.0f}, "gate_leaf");
    }
    return gateway;
}

GameObject* BuildStopZone(GameObject* parent, RoadPose pose, float roadWidth) {
    GameObject* z = zone(parent, "stop", pose.position, {roadWidth, kZoneHeight, 8.0f});
    z->transform.localEulerAngles = {0.0f, pose.heading, 0.0f};
    // The board has to stay the zone's first child, because that is how it is found when the bus
    // drives in. New children belong after it.
    GameObject* board = at(z, "stopSign", {roadWidth / 2.0f + 1.5f, 0.0f, 0.0f});
    shape(board, "pole", engine::MeshShape::Cylinder, {0.0f, 1.2f, 0.0f}, {0.12f, 2.4f, 0.12f}, kDarkGrey, "sign_pole");
    shape(board, "board", engine::MeshShape::Box, {0.0f, 2.8f, 0.0f}, {1.2f, 1.2f, 0.08f}, kLampRed, "sign_stop", true);
    // Hiding the board hides its pole and plate with it, while the zone itself stays active and
    // can still be entered.
    board->SetActive(false);
    return z;
}

// ---- passengers and the bus -----------------------------------------------------------------

GameObject* BuildWaitingPassenger(GameObject* waitPeople, int index, glm::vec4 coat) {
    if (!waitPeople) return nullptr;
    GameObject* g = BuildPassengerFigure(waitPeople, fmt::format("wait_people_{}", index), coat, "Idle");
    // Called for each passenger rather than once for a level, so the installer must bear being
    // repeated.
    PeopleAniCtr::InstallWalkerHooks();
    return g;
}

}  // namespace content
