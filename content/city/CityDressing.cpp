// The route world's dressing: the plain stand-in shapes hidden (their colliders stay), the
// streets, signals, buildings, street furniture and stations built into merged meshes per cell.
#include "content/city/CityDressing.h"

#include <chrono>
#include <cmath>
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
// ask whether they are lit), the pickup bay, the gas station, the rest area, the repair station, a
// toll plaza and the turn arrows before a turn.
void placeViews(engine::GameObject* city, engine::GameObject* dressing, const RouteFile& r) {
    using city::Flat;
    engine::GameObject* views = dressing->CreateChild("CityViews");
    // The street: just before the building that stands closest to a city street (an avenue in
    // Beijing, for its courtyard walls), away from water, with the building across the road.
    auto nearWater = [&](glm::vec2 p) {
        for (const RouteScenery& w : r.scenery)
            if (w.kind == "water")
                for (const RoutePart& part : w.parts) {
                    const glm::vec2 c = Flat(w.pose.position) + Flat(part.position), h = Flat(part.size) * 0.5f + 60.0f;
                    if (std::fabs(p.x - c.x) < h.x && std::fabs(p.y - c.y) < h.y) return true;
                }
        return false;
    };
    const std::string wanted = r.city == "beijing" ? "avenue" : "street";
    float best = 1e9f;
    glm::vec2 bestAt{0.0f}, bestDir{0.0f, 1.0f};
    for (const RouteScenery& b : r.scenery) {
        if (b.kind != "building" || b.parts.empty()) continue;
        const RoutePart& part = b.parts[0];
        const glm::vec2 c = Flat(b.pose.position) + Flat(part.position);
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 n = k == 0   ? glm::vec2(1, 0)
                                : k == 1 ? glm::vec2(-1, 0)
                                : k == 2 ? glm::vec2(0, 1)
                                         : glm::vec2(0, -1);
            const glm::vec2 side = c + n * (0.5f * (k < 2 ? part.size.x : part.size.z));
            std::string kind;
            const float d = city::DistanceToRoad(r, side, &kind);
            if (kind != wanted && kind != "avenue" && kind != "street") continue;
            const float score = d + (kind == wanted ? 0.0f : 25.0f);
            if (score >= best || d > 60.0f || city::DistanceToRoad(r, side + n * 10.0f) > d || nearWater(side))
                continue;
            best = score;
            bestAt = side + n * d;  // the road's centre line in front of it
            bestDir = glm::vec2(-n.y, n.x);
            // The building across the road, on the left: the near pavement's trees do not hide it.
            if (glm::dot(city::Right2(bestDir), side - bestAt) > 0.0f) bestDir = -bestDir;
        }
    }
    if (best < 1e8f) view(views, "CityView_street", bestAt + city::Right2(bestDir) * 1.75f - bestDir * 30.0f, bestDir);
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
        // From the other side of the street, coming towards the bay: the shelter and its queue in view.
        const glm::vec2 f = city::Forward2(r.stopBay.yaw);
        view(views, "CityView_bay", Flat(r.stopBay.position) + f * 12.0f - city::Right2(f) * 8.75f, -f);
    }
    // The gas station from its road, ahead on the right; the rest area and the repair station from
    // their lots, the bus parked facing the station's front (the middle of its name board marked,
    // so that a check can find it on the screen); a toll plaza.
    for (const RouteZone& z : r.zones) {
        const glm::vec2 f = city::Forward2(z.pose.yaw), rt = city::Right2(f);
        if (z.kind == RouteZone::Kind::Gas && !views->Find("CityView_gas"))
            view(views, "CityView_gas", Flat(z.pose.position) - f * 28.0f - rt * 3.5f, f);
        for (auto [kind, name] :
             {std::pair{RouteZone::Kind::Rest, "CityView_rest"}, std::pair{RouteZone::Kind::Repair, "CityView_repair"}})
            if (z.kind == kind && !views->Find(name)) {
                const city::ServiceStation station = city::ServiceStationAt(r, z);
                view(views, name, station.lot - rt * 9.0f, rt);
                views->CreateChild(std::string(name) + "_sign")
                    ->transform.setPosition(station.frontSign + glm::vec3(0.0f, station.frontSignWidth / 8, 0.0f));
            }
        if (z.kind == RouteZone::Kind::Toll && !views->Find("CityView_toll"))
            view(views, "CityView_toll", Flat(z.pose.position) - f * 55.0f, f);
    }
    // The turn arrows before a turn, from the driver's seat: the bus stands in the turn's lane with
    // the driver's eyes over the arrows' line, a few metres before the farther arrow (Streets paints
    // them 14 and 34 units before the turn), whose middle is marked. A left turn if there is one:
    // its arrow bends away from the instruments on the right of the view.
    const RouteZone* turn = nullptr;
    for (const RouteZone& z : r.zones)
        if ((z.kind == RouteZone::Kind::TurnLeft && (!turn || turn->kind != RouteZone::Kind::TurnLeft)) ||
            (z.kind == RouteZone::Kind::TurnRight && !turn))
            turn = &z;
    if (turn) {
        const glm::vec2 f = city::Forward2(turn->pose.yaw), at = Flat(turn->pose.position);
        constexpr float kArrowBack = 34.0f, kEyesToBusCentre = 0.6f;
        view(views, "CityView_arrow", at - f * (kArrowBack + 14.0f) + city::Right2(f) * kEyesToBusCentre, f);
        views->CreateChild("CityView_arrow_paint")
            ->transform.setPosition(city::Lift(at - f * kArrowBack, city::kPaintY));
    }
}

}  // namespace

void DressCity(engine::GameObject* city, const RouteFile& route) {
    if (!city) return;
    const auto started = std::chrono::steady_clock::now();
    hideStandIns(city, route);
    engine::GameObject* dressing = city->CreateChild("CityDressing");
    dressing->transform.setPosition(glm::vec3(0.0f));
    dressing->transform.setRotation(glm::quat(1, 0, 0, 0));
    // Every merged mesh is one renderer the engine keeps in its lists: the ground goes in cells of
    // 2000, the rest in cells of 1600 (a few draws for what a view takes in), each cell's mesh in
    // parts of kPartSize that a camera takes or leaves (see CityMesh::emit).
    city::CityMesh ground(2000.0f);
    city::BuildGround(ground, route);
    city::CityMesh mesh(1600.0f);
    city::BuildStreets(mesh, route);
    {
        const city::CityMesh::Within tall(mesh, city::kTallReach);
        city::BuildSignals(city, mesh, route);
    }
    city::BuildBuildings(mesh, route);
    city::BuildStreetFurniture(mesh, route);
    city::BuildStations(mesh, route);
    const size_t vertices = mesh.vertexCount() + ground.vertexCount();
    engine::Log::Info("City dressing of {}: vertices by surface: {}", route.fileName, mesh.summary());
    const int objects = mesh.emit(dressing, "city") + ground.emit(dressing, "ground");
    placeViews(city, dressing, route);
    engine::Log::Info("City dressing of {}: {} meshes, {} vertices in {:.0f} ms", route.fileName, objects, vertices,
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace content
