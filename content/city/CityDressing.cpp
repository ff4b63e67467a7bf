// The route world's dressing: the plain stand-in shapes hidden (their colliders stay), the
// streets, signals, buildings, street furniture and stations built into merged meshes per cell.
#include "content/city/CityDressing.h"

#include <set>

#include "content/city/CityMesh.h"
#include "engine/Log.h"
#include "engine/render/RenderData.h"
#include "game/road/Traffic_LightCtr.h"

namespace content {
namespace {

// The stand-ins the dressing draws over, by their material: road slabs, the ground slab, the stop
// lines, the shelter boxes, and the boxes of the buildings and of the water.
void hideStandIns(engine::GameObject* city, const RouteFile& route) {
    static const std::set<std::string> kDrawnOver = {"road", "ground", "road_paint", "shelter"};
    std::set<std::string> sceneryDrawnOver;
    for (const RouteScenery& s : route.scenery)
        if (s.kind == "building" || s.kind == "water") sceneryDrawnOver.insert(s.name);
    for (engine::MeshRenderer* r : city->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (r->materials.empty() || !r->materials[0]) continue;
        const std::string& m = r->materials[0]->name;
        engine::GameObject* owner = r->gameObject();
        const bool scenery = m == "scenery" && owner->parent() && sceneryDrawnOver.count(owner->parent()->name);
        if (kDrawnOver.count(m) || scenery) r->setEnabled(false);
    }
}

engine::GameObject* view(engine::GameObject* views, const std::string& name, glm::vec2 at, glm::vec2 heading) {
    engine::GameObject* g = views->CreateChild(name);
    g->transform.setPosition(city::Lift(at, 0.05f));
    g->transform.setRotation(engine::eulerToQuat({0.0f, glm::degrees(std::atan2(heading.x, heading.y)), 0.0f}));
    return g;
}

// Empty poses the render checks put the bus on (the console's `teleport`): a stretch of the
// city's main street, a signalled junction's stop line (its far lenses named, so that a check can
// ask whether they are lit), the pickup bay, the gas station and a toll plaza.
void placeViews(engine::GameObject* city, engine::GameObject* dressing, const RouteFile& r) {
    using city::Flat;
    engine::GameObject* views = dressing->CreateChild("CityViews");
    // The street: the middle of the longest stretch between junctions of an avenue (else a street).
    glm::vec2 bestA{0.0f}, bestB{0.0f};
    float best = 0.0f;
    for (const char* kind : {"avenue", "street"}) {
        for (const city::StreetSide& s : city::StreetSides(r))
            if (s.roadKind == kind && glm::length(s.b - s.a) > best && glm::dot(s.outward, city::Right2(glm::normalize(s.b - s.a))) > 0.5f) {
                best = glm::length(s.b - s.a);
                bestA = s.a;
                bestB = s.b;
            }
        if (best > 0.0f) break;
    }
    if (best > 0.0f) {
        const glm::vec2 dir = glm::normalize(bestB - bestA), right = city::Right2(dir);
        view(views, "CityView_street", bestA + dir * (best * 0.5f) - right * 1.75f, dir);
    }
    // The junction: the signalled one farthest from where the level starts, approached from the south.
    const glm::vec2 start = r.setups.empty() ? Flat(r.stopBay.position) : Flat(r.setups[0].start.position);
    Traffic_LightCtr* chosen = nullptr;
    float far = -1.0f;
    for (Traffic_LightCtr* l : city->GetComponentsInChildren<Traffic_LightCtr>(true)) {
        bool south = false;
        for (const RouteJunction& j : r.junctions)
            if (j.name == l->gameObject()->name)
                for (const RouteArm& a : j.arms) south = south || (a.side == "-z" && a.in);
        const float d = glm::length(Flat(l->transform().position()) - start);
        if (south && d > far && !l->Z_RedLight.empty() && l->Z_RedLight[0]) {
            far = d;
            chosen = l;
        }
    }
    if (chosen) {
        engine::GameObject* line = chosen->Z_RedLight[0]->parent()->parent();
        const glm::vec3 f3 = line->transform.forward();
        const glm::vec2 heading = glm::normalize(glm::vec2(f3.x, f3.z));
        const glm::vec2 linePos = Flat(line->transform.position());
        view(views, "CityView_junction", linePos - heading * 8.5f, heading);
        for (auto [lamps, name] : {std::pair{&chosen->Z_RedLight, "CityView_lens_red"},
                                   std::pair{&chosen->Z_YellowLight, "CityView_lens_yellow"},
                                   std::pair{&chosen->Z_GreenLight, "CityView_lens_green"}})
            if (!lamps->empty() && (*lamps)[0])
                if (engine::GameObject* lens = (*lamps)[0]->FindDeep("lens_1")) lens->name = name;
    }
    {
        const glm::vec2 f = city::Forward2(r.stopBay.yaw);
        view(views, "CityView_bay", Flat(r.stopBay.position) - f * 30.0f, f);
    }
    for (const RouteZone& z : r.zones) {
        const glm::vec2 f = city::Forward2(z.pose.yaw);
        if (z.kind == RouteZone::Kind::Gas && !views->Find("CityView_gas"))
            view(views, "CityView_gas", Flat(z.pose.position) - f * 45.0f, f);
        if (z.kind == RouteZone::Kind::Toll && !views->Find("CityView_toll"))
            view(views, "CityView_toll", Flat(z.pose.position) - f * 55.0f, f);
    }
}

}  // namespace

void DressCity(engine::GameObject* city, const RouteFile& route) {
    if (!city) return;
    hideStandIns(city, route);
    engine::GameObject* dressing = city->CreateChild("CityDressing");
    dressing->transform.setPosition(glm::vec3(0.0f));
    dressing->transform.setRotation(glm::quat(1, 0, 0, 0));
    city::CityMesh mesh;
    city::BuildStreets(mesh, route);
    city::BuildSignals(city, mesh, route);
    city::BuildBuildings(mesh, route);
    city::BuildStreetFurniture(mesh, route);
    city::BuildStations(mesh, route);
    const size_t vertices = mesh.vertexCount();
    const int objects = mesh.emit(dressing, "city");
    placeViews(city, dressing, route);
    engine::Log::Info("City dressing of {}: {} meshes, {} vertices", route.fileName, objects, vertices);
}

}  // namespace content
