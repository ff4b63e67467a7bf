// The route scenes. Each one is the level frame (controller, driving interface, cameras and
// mini-map, templates, traffic controller, the level's own bus and the two bays) with the world of
// a route file: ground, roads, signalled junctions, traffic lanes, the zones of the road, named
// pieces, the station set-ups, the driving path, the waiting passengers and the scenery. The flat
// test road is such a file too, one that every level plays.
#include "content/RouteScenes.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "content/LevelParts.h"
#include "content/RoadPieces.h"
#include "content/city/CityDressing.h"
#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/level/Game_Manager.h"
#include "traffic/TrafficController.h"

namespace content {
namespace {

using engine::GameObject;

constexpr float kWrongWayLength = 40.0f;  // from the lawful driver's "C" to "F_nixing"

// The position and yaw are local to the parent. The group nodes in this file ("Roads", "Zones",
// "Pieces" and so on) are made at the origin without a turn, so that coordinates from the route
// file can be passed straight in for their children.
GameObject* at(GameObject* parent, const std::string& name, glm::vec3 pos, float yaw = 0.0f) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    g->transform.localEulerAngles = {0.0f, yaw, 0.0f};
    return g;
}

// Sets the world pose through the transform's setters, unlike at(), which writes the local fields.
// It suits objects whose parent has a pose of its own, such as the places below a bay, but the
// parent has to be in its final place first or it would carry them along when it moves.
void place(GameObject* g, const RoutePose& p) {
    g->transform.setPosition(p.position);
    g->transform.setRotation(engine::eulerToQuat({0.0f, p.yaw, 0.0f}));
}

engine::MeshRenderer* paint(GameObject* g, engine::MeshShape s, glm::vec3 colour, const std::string& material) {
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(s);
    r->materials = {engine::MakeMaterial(material, glm::vec4(colour, 1.0f))};
    return r;
}

RoadPose roadPose(const RoutePose& p) { return {p.position, p.yaw}; }

// ---- the city --------------------------------------------------------------------------------

void buildGround(GameObject* city, const RouteFile& r) {
    if (!r.hasGround) return;
    // The corners are glm::vec2, so their second component is the world z. Corners (-100, -50) and
    // (300, 150) give the centre (100, 50) and a slab of 400 by 200.
    const glm::vec2 centre = (r.groundMin + r.groundMax) * 0.5f;
    const glm::vec2 size = r.groundMax - r.groundMin;
    // A centre at y = -0.5 with a height of 1 puts the top face at y = 0, the level the bus drives
    // on.
    GameObject* ground = at(city, "Ground", {centre.x, -0.5f, centre.y});
    ground->transform.localScale = {size.x, 1.0f, size.y};
    paint(ground, engine::MeshShape::Box, r.groundColour, "ground");
    ground->AddComponent<engine::BoxCollider>();
}

// Lays one flat box for each pair of neighbouring points, so n points give n - 1 segments and a
// road of a single point gives only an empty object. The boxes get no collider: they are surface
// to look at, and the bus is carried by the ground or by solid pieces.
void buildRoads(GameObject* city, const RouteFile& r) {
    if (r.roads.empty()) return;
    GameObject* roads = at(city, "Roads", glm::vec3(0.0f));
    const glm::vec3 asphalt{0.25f, 0.26f, 0.28f};
    const glm::vec3 expressway{0.22f, 0.23f, 0.25f};
    for (const RouteRoad& road : r.roads) {
        GameObject* g = at(roads, road.name, glm::vec3(0.0f));
        const bool fast = road.kind == "ring" || road.kind == "motorway";
        for (size_t i = 1; i < road.points.size(); ++i) {
            const glm::vec3 a = road.points[i - 1], b = road.points[i];
            const glm::vec3 d = b - a;
            // Only x and z count towards the length, because the box is turned about the vertical
            // alone and lies level at the mean height of its two ends.
            const float len = glm::length(glm::vec2(d.x, d.z));
            // x goes first into atan2 because a yaw of 0 faces +z: a segment along (10, 0, 0)
            // gives 90 degrees. Raising the 0.01 thick box by half its thickness puts its top 0.01
            // above the points, clear of a ground face at the same height.
            GameObject* seg = at(g, fmt::format("surface_{}", i - 1), (a + b) * 0.5f + glm::vec3(0.0f, 0.005f, 0.0f),
                                 glm::degrees(std::atan2(d.x, d.z)));
            // A little longer than the segment, so that the bends have no gaps.
            seg->transform.localScale = {road.width, 0.01f, len + road.width * 0.5f};
            paint(seg, engine::MeshShape::Box, fast ? expressway : asphalt, "road");
        }
    }
}

}  // namespace

// Builds only the junctions with lights; the others get no object here. It stands outside the
// unnamed namespace so that other files can call it too.
void BuildRouteJunctions(GameObject* city, const RouteFile& r) {
    if (r.junctions.empty()) return;
    GameObject* junctions = at(city, "Junctions", glm::vec3(0.0f));
    for (const RouteJunction& j : r.junctions) {
        if (!j.lights) continue;
        // The junction is as wide as its widest arm but never narrower than its own size: arms of
        // 14 and 21 with a size of 14 give 21, and a junction without arms falls back to its size.
        float width = 0.0f;
        for (const RouteArm& a : j.arms) width = std::max(width, a.width);
        BuildJunction(junctions, j.name, j.position, std::max(width, j.size));
    }
}

namespace {

// Starts from an empty network, which drops the lanes the controller held before. ConnectEnds and
// RebuildNetwork come after the loop, in that order, so that they work on the complete set of
// lanes.
void buildTraffic(traffic::TrafficController* traffic, const RouteFile& r) {
    if (!traffic) return;
    traffic->network = traffic::TrafficNetwork();
    for (const RouteLane& lane : r.lanes) traffic->network.AddLane(lane.points, lane.speed, lane.name);
    traffic->network.ConnectEnds();
    traffic->RebuildNetwork();
}

void buildZones(GameObject* city, Game_Manager* gm, const RouteFile& r) {
    GameObject* zones = at(city, "Zones", glm::vec3(0.0f));
    int copy = 0;
    const RouteScenery* wall = nullptr;
    // The loop does not stop at the first match, so with several such entries the last one gives
    // the wall's position. The pointer refers into the route's own list and is used only during
    // this call.
    for (const RouteScenery& s : r.scenery)
        if (s.kind == "changcheng") wall = &s;
    for (const RouteZone& z : r.zones) {
        // Counts zones of every kind, from 1, before the switch, so it is the zone's place in the
        // file's list. An unnamed toll barrier in third place becomes "EtcDoor 3" even if the two
        // before it are turns; reordering the list therefore renames such barriers.
        ++copy;
        const float width = z.size.x;
        switch (z.kind) {
            case RouteZone::Kind::TurnLeft:
            case RouteZone::Kind::TurnRight:
                BuildTurnZone(zones, z.kind == RouteZone::Kind::TurnLeft, roadPose(z.pose), width, copy);
                break;
            case RouteZone::Kind::WrongWay: {
                // The pair straddles the zone's centre: "C" first for the lawful driver.
                RoadPose p = roadPose(z.pose);
                // The builder is given the near end of the pair, so the pose moves back by half
                // the length. A zone centred at z = 100 with yaw 0 starts at z = 80 and its far
                // end lies at z = 120.
                p.position -= z.pose.forward() * (kWrongWayLength / 2.0f);
                BuildWrongWayPair(zones, p, width, kWrongWayLength, copy);
                break;
            }
            case RouteZone::Kind::Toll:
                BuildTollBarrier(zones, z.name.empty() ? fmt::format("EtcDoor {}", copy) : z.name, roadPose(z.pose),
                                 width);
                break;
            case RouteZone::Kind::Stop:
                BuildStopZone(zones, roadPose(z.pose), width);
                break;
            case RouteZone::Kind::Gas:
            case RouteZone::Kind::Rest:
            case RouteZone::Kind::Repair: {
                // One builder serves the three kinds of stop, and this number is how it tells them
                // apart.
                const int panel = z.kind == RouteZone::Kind::Gas ? 0 : z.kind == RouteZone::Kind::Rest ? 1 : 2;
                BuildServiceStop(zones, panel, roadPose(z.pose), width);
                break;
            }
            case RouteZone::Kind::Door:
                BuildDoorZone(zones, roadPose(z.pose), width);
                break;
            case RouteZone::Kind::Changcheng: {
                // Without a wall in the scenery list, the wall is taken to be 900 units ahead of
                // the zone along its heading: for a zone at the origin with yaw 90 that is (900,
                // 0, 0).
                const glm::vec3 wallAt = wall ? wall->pose.position : z.pose.position + z.pose.forward() * 900.0f;
                // This is the zone's builder from outside this file; buildScenery below, with a
                // small first letter, is a different function that puts up the route's scenery
                // list.
                BuildScenery(zones, gm, roadPose(z.pose), wallAt, width);
                break;
            }
        }
    }
}

// Sphere is the fallthrough, so a shape added to the enum without a case here would be drawn as a
// sphere.
engine::MeshShape meshOf(RoutePart::Shape s) {
    return s == RoutePart::Shape::Box        ? engine::MeshShape::Box
           : s == RoutePart::Shape::Cylinder ? engine::MeshShape::Cylinder
                                             : engine::MeshShape::Sphere;
}

// The part's position and yaw are relative to the parent, and its size becomes the local scale.
// The parent must stay unscaled, or its scale would stretch the part and its offset as well. The
// index only serves the name.
void buildPart(GameObject* parent, const RoutePart& part, int index, bool solid) {
    GameObject* g = at(parent, fmt::format("part_{}", index), part.position, part.yaw);
    g->transform.localScale = part.size;
    paint(g, meshOf(part.shape), part.colour, "scenery");
    if (solid) g->AddComponent<engine::MeshCollider>();
}

// The named shapes: a solid box is a box collider, so that the bus drives on a slab as on the ground.
void buildPieces(GameObject* city, const RouteFile& r) {
    if (r.pieces.empty()) return;
    GameObject* pieces = at(city, "Pieces", glm::vec3(0.0f));
    for (const RoutePiece& p : r.pieces) {
        GameObject* g = at(pieces, p.name, p.pose.position, p.pose.yaw);
        g->transform.localScale = p.size;
        paint(g, meshOf(p.shape), p.colour, p.material);
        if (!p.solid) continue;
        if (p.shape == RoutePart::Shape::Box)
            g->AddComponent<engine::BoxCollider>();
        else
            g->AddComponent<engine::MeshCollider>();
    }
}

// Each object carries the pose and its parts hang below it, so moving or turning the object takes
// the whole shape along.
void buildScenery(GameObject* city, Game_Manager* gm, const RouteFile& r) {
    if (r.scenery.empty()) return;
    GameObject* scenery = at(city, "Scenery", glm::vec3(0.0f));
    for (const RouteScenery& s : r.scenery) {
        if (s.kind == "changcheng") {
            // The wall on the ridges joins the wall the scenery zone shows.
            GameObject* wall = gm && gm->Changcheng ? gm->Changcheng.get() : nullptr;
            // Without a game manager or its wall, the ridge parts are left out altogether; they do
            // not fall back to the "Scenery" group.
            if (!wall) continue;
            GameObject* ridge = wall->CreateChild("ridgeWall");
            ridge->transform.setPosition(s.pose.position);
            // The ridge parts get no colliders and are there only to be seen.
            for (size_t i = 0; i < s.parts.size(); ++i) buildPart(ridge, s.parts[i], static_cast<int>(i), false);
            continue;
        }
        GameObject* g = at(scenery, s.name, s.pose.position, s.pose.yaw);
        // Other kinds, such as "water", are drawn without colliders, so a new kind that should
        // stop the bus has to be added here.
        const bool solid = s.kind == "building" || s.kind == "landmark" || s.kind == "hill";
        for (size_t i = 0; i < s.parts.size(); ++i) buildPart(g, s.parts[i], static_cast<int>(i), solid);
    }
}

// ---- the route on it -------------------------------------------------------------------------

void placeBays(const LevelFrame& frame, GameObject* city, const RouteFile& r) {
    if (GameObject* stop = frame.stopBay) {
        place(stop, r.stopBay);
        // The marker is a child of the bay, so a negative local z lies behind it against its
        // heading. With the bay at z = 100, yaw 0 and the default 28, the marker stands at z = 72.
        if (GameObject* approach = stop->Find("FX_tc_tck_1")) approach->transform.localPosition.z = -r.stopApproach;
    }
    if (GameObject* end = frame.endBay) {
        place(end, r.endBay);
        GameObject* spots = end->Find("PeopleEndPos");
        if (!spots) spots = at(end, "PeopleEndPos", glm::vec3(0.0f));
        for (size_t i = 0; i < r.peopleEnd.size(); ++i) {
            // Places the frame already has are reused in order, and new ones are added only once
            // those run out. If the frame has more places than the route lists, the rest stay as
            // they are.
            GameObject* spot = i < static_cast<size_t>(spots->childCount())
                                   ? spots->child(static_cast<int>(i))
                                   : spots->CreateChild(fmt::format("PeopleEndPos_{}", i));
            // These are world poses, which is why the bay itself is placed first.
            place(spot, r.peopleEnd[i]);
        }
    }
    // Shelters on the pavement beside both bays.
    const glm::vec3 blue{0.3f, 0.5f, 0.8f};
    struct Shelter {
        const char* name;
        const RoutePose* bay;
        float offset;
    };
    for (const Shelter& s :
         {Shelter{"StopShelter", &r.stopBay, r.stopShelter}, Shelter{"EndShelter", &r.endBay, r.endShelter}}) {
        const RoutePose* pose = s.bay;
        // Turns the heading a quarter to the right: yaw 0 gives forward (0, 0, 1) and right (1, 0,
        // 0), so an offset of 4.6 lies 4.6 to the east and a negative one to the west.
        const glm::vec3 right{pose->forward().z, 0.0f, -pose->forward().x};
        GameObject* shelter =
            at(city, s.name, pose->position + right * s.offset + glm::vec3(0.0f, 1.5f, 0.0f), pose->yaw);
        // The height of 3 matches the lift of 1.5 above, so the shelter's foot is level with the
        // bay.
        shelter->transform.localScale = {1.2f, 3.0f, 8.0f};
        paint(shelter, engine::MeshShape::Box, blue, "shelter");
    }
}

void buildPath(GameObject* root, const RouteFile& r) {
    GameObject* path = at(root, "path", glm::vec3(0.0f));
    for (size_t i = 0; i < r.path.size(); ++i) {
        const glm::vec3 a = r.path[i];
        // The last point has no next one, so the step before it is continued: after (0, 0, 0) and
        // (0, 0, 10) it faces (0, 0, 20). This reads the point before it, so a path that is not
        // empty needs at least two points.
        const glm::vec3 b = i + 1 < r.path.size() ? r.path[i + 1] : a + (a - r.path[i - 1]);
        // Each point faces the next one: putting the bus back on the route uses its rotation.
        at(path, fmt::format("pathPoint_{}", i), a, glm::degrees(std::atan2(b.x - a.x, b.z - a.z)));
    }
}

void buildStationSetups(GameObject* root, Game_Manager* gm, const RouteFile& r) {
    GameObject* setups = at(root, "BusStationPaths", glm::vec3(0.0f));
    if (gm) gm->BusStationPaths = setups;
    // The count depends on the build index, so a route for any level must have been given its
    // index before this runs.
    const std::vector<RouteSetup> all = r.setupsFor(r.buildIndex);
    for (size_t k = 0; k < all.size(); ++k) {
        const RouteSetup& s = all[k];
        // The number follows the order of the list. The controller chooses a set-up by its number,
        // so the order must be kept.
        GameObject* setup = at(setups, fmt::format("BusStationPath_{}", k), glm::vec3(0.0f));
        place(at(setup, "startPos", glm::vec3(0.0f)), s.start);
        GameObject* marks = at(setup, "stationMarks", glm::vec3(0.0f));
        for (size_t m = 0; m < s.marks.size(); ++m)
            place(at(marks, fmt::format("stationMark_{}", m), glm::vec3(0.0f)), s.marks[m]);
        place(at(setup, "busStart", glm::vec3(0.0f)), s.bus);
        GameObject* waits = at(setup, "waitPos", glm::vec3(0.0f));
        for (size_t w = 0; w < s.waiting.size(); ++w)
            place(at(waits, fmt::format("waitPos_{}", w), glm::vec3(0.0f)), s.waiting[w]);
    }
}

void buildWaitingPassengers(GameObject* root, GameObject* waiting, const RouteFile& r) {
    if (!waiting) return;
    static const glm::vec4 kCoats[] = {{0.9f, 0.6f, 0.2f, 1.0f}, {0.5f, 0.3f, 0.7f, 1.0f}, {0.2f, 0.6f, 0.6f, 1.0f},
                                       {0.7f, 0.7f, 0.2f, 1.0f}, {0.8f, 0.3f, 0.3f, 1.0f}, {0.3f, 0.5f, 0.8f, 1.0f},
                                       {0.4f, 0.7f, 0.3f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}};
    // Begins at the number of figures already there: with 5 present and 8 wanted, it adds numbers
    // 5, 6 and 7. The coats repeat after the eighth, so figure 9 wears the second colour.
    for (int i = waiting->childCount(); i < r.passengers; ++i)
        BuildWaitingPassenger(waiting, i, kCoats[static_cast<size_t>(i) % std::size(kCoats)]);
    // More figures than the route has places for wait off stage.
    if (waiting->childCount() > r.passengers) {
        // The figures are moved under an inactive parent, not destroyed. The loop takes them from
        // the end, so those that remain keep their numbers, and it ends because each move shortens
        // the list.
        GameObject* spare = at(root, "sparePassengers", glm::vec3(0.0f));
        spare->SetActive(false);
        while (waiting->childCount() > r.passengers) waiting->child(waiting->childCount() - 1)->SetParent(spare);
    }
}

}  // namespace

// The frame comes first because the later steps hang their objects on its root, bays and
// controllers. The route's build index selects the level frame and also decides how many station
// set-ups are laid out.
void BuildRouteScene(engine::Scene& scene, const RouteFile& route) {
    const LevelFrame frame = BuildLevelFrame(scene, route.buildIndex);
    GameObject* root = frame.root;
    Game_Manager* gm = frame.gm;
    GameObject* city = at(root, "City", glm::vec3(0.0f));
    buildGround(city, route);
    buildRoads(city, route);
    BuildRouteJunctions(city, route);
    // Zones go before scenery: buildScenery looks for the wall in gm->Changcheng, the one the
    // scenery zone shows, and skips the ridge parts if it is not there.
    buildZones(city, gm, route);
    buildScenery(city, gm, route);
    buildPieces(city, route);
    placeBays(frame, city, route);
    buildPath(root, route);
    buildStationSetups(root, gm, route);
    buildWaitingPassengers(root, frame.waitPeople, route);
    buildTraffic(frame.traffic, route);
    DressCity(city, route);
}

// Makes a plain full-screen page with no level frame, so nothing of the game runs on it. It shows
// the reader's message, and the button leads back to the main menu.
void BuildBrokenRouteScene(engine::Scene& scene, int buildIndex, const std::string& error) {
    GameObject* root = scene.CreateObject("BrokenRoute");
    root->rect = {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::Image>()->color = {0.2f, 0.22f, 0.26f, 1.0f};
    GameObject* info = root->CreateChild("routeError");
    info->rect = {80, 220, engine::Canvas::kReferenceWidth - 160, 160};
    auto* label = info->AddComponent<engine::Text>();
    label->text = fmt::format("线路 {} 无法载入：{}", buildIndex, error);
    label->fontSize = 24;
    label->color = {1, 1, 1, 1};
    GameObject* back = root->CreateChild("backToMenu");
    back->rect = {540, 460, 200, 64};
    back->AddComponent<engine::Image>()->color = {0.22f, 0.52f, 0.86f, 1.0f};
    // The handler captures nothing, so it does not depend on this function's locals, which are
    // gone by the time the button is pressed.
    back->AddComponent<engine::Button>()->onClick.AddListener(
        [] { engine::SceneManager::LoadSceneAsync("Scenes/MainUIScene"); });
    GameObject* text = back->CreateChild("label");
    text->rect = {0, 0, 200, 64};
    auto* t = text->AddComponent<engine::Text>();
    t->text = "返回主菜单";
    t->color = {1, 1, 1, 1};
}

// A file for any level names no build index, so the index is written into the loaded copy before
// the scene is built. The file is read again on each call, so one level's index does not carry
// over to another.
void BuildTestRoute(engine::Scene& scene, int buildIndex) {
    RouteLoad load = LoadTestRoad();
    if (!load.ok()) {
        engine::Log::Info("Test road scene {} not built: {}", buildIndex, load.error);
        BuildBrokenRouteScene(scene, buildIndex, load.error);
        return;
    }
    load.route->buildIndex = buildIndex;  // the one world, played as the level it is loaded for
    BuildRouteScene(scene, *load.route);
}

void RegisterTestRoutes() {
    // The index is captured by value because the callback runs long after the loop variable is
    // gone.
    for (int index : RouteBuildIndices())
        engine::SceneManager::Register(fmt::format("Scenes/TestRoute{}", index), index,
                                       [index](engine::Scene& scene) { BuildTestRoute(scene, index); });
}

// Registers the same build indices as RegisterTestRoutes, but under names taken from the route
// files and with each index reading its own file.
void RegisterRouteScenes() {
    auto reg = [](int index) {
        const std::string file = RouteFileName(index);
        // Cuts the file name at its first dot: "beijing_00.json" becomes
        // "Scenes/Route_beijing_00".
        const std::string name = "Scenes/Route_" + file.substr(0, file.find('.'));
        engine::SceneManager::Register(name, index, [index](engine::Scene& scene) {
            // Read at every load, so that a route edited on disk is what the next load plays.
            RouteLoad load = LoadRoute(index);
            if (!load.ok()) {
                engine::Log::Info("Route scene {} not built: {}", index, load.error);
                BuildBrokenRouteScene(scene, index, load.error);
                return;
            }
            // The route belongs to this callback and is destroyed when it returns, so whatever the
            // scene keeps from it has to be a copy.
            BuildRouteScene(scene, *load.route);
        });
    };
    for (int index : RouteBuildIndices()) reg(index);
}

}  // namespace content
