// What makes a route's world look like its city: painted asphalt, kerbs and pavements, guard
// rails, readable traffic lights, buildings with facades and shop signs, bus shelters, trees,
// lamps and the service stations. Purely visual: nothing here has a collider, a trigger or a name
// the game looks up, and the plain shapes it replaces keep their colliders.
#pragma once

#include "content/RouteFile.h"
#include "engine/Object.h"

namespace content {

// Dresses the route world under `city` (the parent of the route's roads, junctions, zones and
// scenery), after those are built: adds the object "CityDressing" and hides the plain stand-in
// shapes it draws over (road slabs, the ground slab, building boxes, shelter boxes).
void DressCity(engine::GameObject* city, const RouteFile& route);

namespace city {

class CityMesh;

// The parts, each adding to the merged meshes (see CityMesh.h) or, for lamps that switch, to the
// scene tree under `dressing`.
// The grass and the water, in cells of their own: large, flat and cheap, they go in few pieces.
void BuildGround(CityMesh& mesh, const RouteFile& route);
void BuildStreets(CityMesh& mesh, const RouteFile& route);
void BuildSignals(engine::GameObject* city, CityMesh& mesh, const RouteFile& route);
void BuildBuildings(CityMesh& mesh, const RouteFile& route);
void BuildStreetFurniture(CityMesh& mesh, const RouteFile& route);
void BuildStations(CityMesh& mesh, const RouteFile& route);

// Where the streets run, for the parts that stand beside them.
struct StreetSide {
    glm::vec2 a, b;        // a stretch of kerb line, between junctions
    glm::vec2 outward;     // from the road towards the pavement
    std::string roadKind;  // "street", "avenue", "ring", "motorway"
    float roadHalfWidth = 7.0f;
};
std::vector<StreetSide> StreetSides(const RouteFile& route);
// The distance from a point to the nearest road's centre line, and that road's kind and half width.
float DistanceToRoad(const RouteFile& route, glm::vec2 p, std::string* kind = nullptr, float* halfWidth = nullptr);

// Where a service stop's station stands, beside the road to the right of the stop's heading: the
// middle of its paved lot; the name board over the station's front, which faces the road (its
// bottom centre and width); and the sign on the roadside post (the gas station's pylon) before
// the stop, which faces the traffic coming (its bottom centre; kServiceSignWidth wide). Each board
// is a quarter as high as it is wide.
struct ServiceStation {
    glm::vec2 lot;
    glm::vec3 frontSign;
    float frontSignWidth;
    glm::vec3 roadSign;
};
ServiceStation ServiceStationAt(const RouteFile& route, const RouteZone& zone);
constexpr float kServiceSignWidth = 3.2f;

constexpr float kPavementWidth = 5.0f;
constexpr float kPavementHeight = 0.15f;
constexpr float kAsphaltY = 0.05f;
constexpr float kPaintY = 0.085f;

}  // namespace city
}  // namespace content
