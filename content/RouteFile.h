// Route files (content/routes/*.json): everything one route scene is built from, read and checked
// before anything of the scene exists. A file that breaks a rule loads nothing: the reader names
// the file, the place in it and what is wrong, and the scene builder shows that instead of a road.
//
// The files are written by tools/make_routes.py. World axes: x east, z north, y up; a yaw of 0
// faces +z and 90 faces +x (degrees about the vertical); traffic keeps to the right.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct RoutePose {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    glm::vec3 forward() const;  // the horizontal unit vector the yaw faces
};

// A plain shape of a scenery object, placed relative to it.
struct RoutePart {
    enum class Shape { Box, Cylinder, Sphere };
    Shape shape = Shape::Box;
    glm::vec3 position{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 colour{0.8f};
    float yaw = 0.0f;
};

struct RouteScenery {
    std::string kind;  // "building", "landmark", "water", "hill", "changcheng"
    std::string name;  // a landmark carries the name of its station
    RoutePose pose;
    std::vector<RoutePart> parts;
};

// A named volume of the road (or a pair of them), placed by its centre and the lawful heading.
struct RouteZone {
    enum class Kind { TurnLeft, TurnRight, WrongWay, Toll, Stop, Gas, Rest, Repair, Door, Changcheng };
    Kind kind = Kind::TurnLeft;
    RoutePose pose;
    glm::vec3 size{1.0f};  // across, up, along
    std::string name;      // a toll barrier's own name; empty: "EtcDoor <n>", n its place in the list from 1
};

// A named plain shape of the world, standing on its own: a road slab, a pavement, a side road.
// A solid one is something the bus stands on or runs into.
struct RoutePiece {
    std::string name;
    RoutePart::Shape shape = RoutePart::Shape::Box;
    RoutePose pose;
    glm::vec3 size{1.0f};
    glm::vec3 colour{0.8f};
    std::string material;  // what the renderer dresses it as ("road", "pavement", ...)
    bool solid = false;
};

// An arm of a junction in the junction's own frame (yaw 0: "+x" east, "+z" north).
struct RouteArm {
    std::string side;  // "+x", "-x", "+z", "-z"
    bool in = true;    // traffic arrives along it (it has an approach)
    bool out = true;   // traffic leaves along it
    float width = 14.0f;
};

struct RouteJunction {
    std::string name;
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    float size = 14.0f;
    bool lights = true;
    std::vector<RouteArm> arms;
};

struct RouteRoad {
    std::string name;
    std::string kind;  // "street", "avenue", "ring", "motorway"
    float width = 14.0f;
    std::vector<glm::vec3> points;
};

// A lane of the AI traffic, points in its direction of travel.
struct RouteLane {
    std::string name;
    float speed = 50.0f;  // km/h
    std::vector<glm::vec3> points;
};

struct RouteOneWay {
    std::string road;
    glm::vec3 from{0.0f}, to{0.0f};  // the lawful direction runs from `from` to `to`
};

// One station set-up as the level controller lays it out: the start pose (also where the bus is
// put back before boarding), the station markers' anchors, the bus's start pose and one pose per
// waiting passenger.
struct RouteSetup {
    RoutePose start;
    RoutePose bus;
    std::vector<RoutePose> marks;
    std::vector<RoutePose> waiting;
};

struct RouteFile {
    std::string fileName;  // as given to the reader, for messages
    int version = 1;
    // A world any route level may play (the flat test road): it names no build index, city or row,
    // and a level that needs more station set-ups than it has plays its last one for the rest.
    bool anyLevel = false;
    int buildIndex = 0;
    std::string city;  // "beijing", "guangzhou", "shanghai"
    std::string cityName;
    int row = 0;  // the row of the city's level table
    std::string origin, destination;
    float km = 0.0f;
    int passengers = 0;  // waiting figures at the pickup bay

    bool hasGround = false;                      // a world of roads alone (the test road) has no ground under them
    glm::vec2 groundMin{0.0f}, groundMax{0.0f};  // x and z
    glm::vec3 groundColour{0.4f, 0.45f, 0.36f};

    RoutePose stopBay;
    float stopApproach = 28.0f;  // "FX_tc_tck_1" this far before the pickup bay
    RoutePose endBay;
    std::vector<RoutePose> peopleEnd;  // where alighting passengers stand
    // The bus shelters beside the bays, this far to the right of the bay's centre (left below 0).
    float stopShelter = kShelterOffset;
    float endShelter = kShelterOffset;
    static constexpr float kShelterOffset = 4.6f;

    std::vector<RouteSetup> setups;
    std::vector<glm::vec3> path;  // the driving path, pickup bay to terminal bay
    std::vector<RouteRoad> roads;
    std::vector<RouteOneWay> oneWay;
    std::vector<RouteJunction> junctions;
    std::vector<RouteLane> lanes;
    std::vector<RouteZone> zones;
    std::vector<RouteScenery> scenery;
    std::vector<RoutePiece> pieces;

    // The station set-ups a level of `buildIndex` lays out: the file's own, and for a file of any
    // level as many more copies of its last one as the level needs.
    std::vector<RouteSetup> setupsFor(int level) const;

    // The driving path's length in scene units (the distance shown is five times this over 1000).
    float pathLength() const;
    int count(RouteZone::Kind kind) const;
};

// The result of reading a route file: the route, or why there is none.
struct RouteLoad {
    std::optional<RouteFile> route;
    std::string error;  // "<file>: <where>: <what>"
    bool ok() const { return route.has_value(); }
};

// The station set-ups a level needs: the controller picks set-up 0 for level 1, one of 1 to 3
// for levels 2 to 6, and set-up k itself for a level k of 7 or more.
int RequiredSetups(int buildIndex);

// Reads a route from its text; `fileName` names it in messages.
RouteLoad ReadRouteText(std::string_view text, std::string_view fileName);
// Reads a route file from disk.
RouteLoad ReadRouteFile(const std::string& path);

// Where the route files are: $CITYBUS_ROUTES when set; else, for an installed game, the data
// folder beside the program's bin folder (../share/citybus/routes); else the source tree's
// content/routes.
std::string RoutesDirectory();
// The file of a route build index, "beijing_00.json" to "shanghai_11.json" (empty for others).
std::string RouteFileName(int buildIndex);
// Reads the route file of a build index from the routes directory (a file for any level is not one).
RouteLoad LoadRoute(int buildIndex);
// The flat test road every route level plays with `--test-road`: a file for any level.
constexpr const char* kTestRoadFile = "test_road.json";
// Reads the test road's file from the routes directory.
RouteLoad LoadTestRoad();

}  // namespace content
