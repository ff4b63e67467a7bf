// The route world's dressing: the plain stand-in shapes hidden (their colliders stay), the
// streets, signals, buildings, street furniture and stations built into merged meshes per cell.
#include "content/city/CityDressing.h"

#include <set>

#include "content/city/CityMesh.h"
#include "engine/Log.h"
#include "engine/render/RenderData.h"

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
    engine::Log::Info("City dressing of {}: {} meshes, {} vertices", route.fileName, objects, vertices);
}

}  // namespace content
