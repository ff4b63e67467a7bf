// The dressed city of a route scene: purely visual (nothing under it collides or triggers, and the
// stand-ins it draws over keep their colliders), every road arriving at a signalled junction has
// lit lenses under each of its lamps that face the traffic, so they show what the junction shows,
// and the poses the render checks use are there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WorldTestSupport.h"
#include "content/RouteFile.h"
#include "content/city/CityMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "game/road/Traffic_LightCtr.h"

namespace {

using worldtest::WorldTest;

engine::GameObject* findInScenes(const std::string& name) {
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& r : s->roots())
            if (engine::GameObject* g = r->name == name ? r.get() : r->FindDeep(name)) return g;
    return nullptr;
}

class CityDressing : public WorldTest {};

TEST_F(CityDressing, AddsNothingThatCollidesAndKeepsTheStandInsColliders) {
    for (int level : {1, 17, 29}) {
        SCOPED_TRACE(level);
        ASSERT_NE(load(level), nullptr);
        engine::GameObject* dressing = findInScenes("CityDressing");
        ASSERT_NE(dressing, nullptr);
        EXPECT_TRUE(dressing->GetComponentsInChildren<engine::Collider>(true).empty());
        EXPECT_GT(dressing->childCount(), 20) << "merged meshes per cell and surface";
        // The lenses under the junctions' lamps have no colliders either.
        for (Traffic_LightCtr* l : findInScenes("City")->GetComponentsInChildren<Traffic_LightCtr>(true))
            for (auto& lamp : l->Z_RedLight) {
                if (!lamp) continue;
                for (auto& c : lamp->children())
                    EXPECT_TRUE(c->GetComponentsInChildren<engine::Collider>(true).empty());
            }
        // Each building box it draws over is hidden but still stops the bus.
        const content::RouteLoad file = content::LoadRoute(level);
        ASSERT_TRUE(file.ok());
        int buildings = 0;
        for (const content::RouteScenery& s : file.route->scenery) {
            if (s.kind != "building") continue;
            engine::GameObject* b = findInScenes(s.name);
            ASSERT_NE(b, nullptr) << s.name;
            ASSERT_GT(b->childCount(), 0);
            engine::GameObject* box = b->child(0);
            EXPECT_NE(box->GetComponent<engine::MeshCollider>(), nullptr) << s.name;
            ASSERT_NE(box->GetComponent<engine::MeshRenderer>(), nullptr);
            EXPECT_FALSE(box->GetComponent<engine::MeshRenderer>()->enabled()) << s.name;
            ++buildings;
        }
        EXPECT_GT(buildings, 100);
        engine::Engine::Shutdown();
    }
}

TEST_F(CityDressing, EveryArrivingRoadOfASignalledJunctionSeesLitLensesFacingIt) {
    ASSERT_NE(load(1), nullptr);
    const content::RouteLoad file = content::LoadRoute(1);
    ASSERT_TRUE(file.ok());
    int junctions = 0;
    for (Traffic_LightCtr* l : findInScenes("City")->GetComponentsInChildren<Traffic_LightCtr>(true)) {
        const content::RouteJunction* j = nullptr;
        for (const auto& rj : file.route->junctions)
            if (rj.name == l->gameObject()->name) j = &rj;
        ASSERT_NE(j, nullptr);
        ++junctions;
        int arriving = 0;
        for (const auto& a : j->arms) arriving += a.in ? 1 : 0;
        int approachesWithLenses = 0;
        for (const Traffic_LightCtr::Lamps* list :
             {&l->Z_RedLight, &l->X_RedLight, &l->Z_GreenLight, &l->X_GreenLight, &l->Z_YellowLight, &l->X_YellowLight})
            for (auto& lamp : *list) {
                ASSERT_TRUE(lamp);
                std::vector<engine::GameObject*> lenses;
                for (auto& c : lamp->children())
                    if (c->name.rfind("lens_", 0) == 0 || c->name.rfind("CityView_lens", 0) == 0)
                        lenses.push_back(c.get());
                if (lenses.empty()) continue;
                EXPECT_EQ(lenses.size(), 2u) << "one head at the stop line, one across the junction";
                if (list == &l->Z_RedLight || list == &l->X_RedLight) ++approachesWithLenses;
                // The stop line's object faces the way its traffic drives; the lenses face back at it.
                engine::GameObject* line = lamp->parent()->parent();
                const glm::vec3 heading = line->transform.forward();
                for (engine::GameObject* lens : lenses) {
                    EXPECT_GT(glm::dot(lens->transform.forward(), -heading), 0.99f) << lens->name;
                    EXPECT_GT(lens->transform.position().y, 4.5f) << "above the traffic";
                    EXPECT_NE(lens->GetComponent<engine::MeshRenderer>(), nullptr);
                    // Switched with its lamp: dark while the lamp is off.
                    lamp->SetActive(false);
                    EXPECT_FALSE(lens->activeInHierarchy());
                    lamp->SetActive(true);
                    EXPECT_TRUE(lens->activeInHierarchy());
                }
            }
        EXPECT_EQ(approachesWithLenses, arriving) << j->name;
    }
    EXPECT_GT(junctions, 5);
}

// Small and thin things are drawn only within their reach of the camera; what has no reach is
// drawn as far as the camera sees.
TEST_F(CityDressing, SmallThingsHaveTheReachTheirNameSays) {
    ASSERT_NE(load(1), nullptr);
    engine::GameObject* dressing = findInScenes("CityDressing");
    ASSERT_NE(dressing, nullptr);
    std::set<int> reaches;
    for (auto& child : dressing->children()) {
        auto* r = child->GetComponent<engine::MeshRenderer>();
        if (!r || !r->mesh) continue;
        const std::string& name = child->name;
        const size_t at = name.find("_within");
        if (at == std::string::npos) {
            EXPECT_EQ(r->drawDistance, 0.0f) << name;
            continue;
        }
        const float reach = std::stof(name.substr(at + 7));
        reaches.insert(static_cast<int>(reach));
        EXPECT_EQ(r->drawDistance, reach) << name;
    }
    EXPECT_EQ(reaches, (std::set<int>{180, 240, 260, 520})) << "small things, paint, thin things, crowns and signals";
}

// Each merged mesh keeps its triangles in square parts of the map, one run of indices each: the
// runs cover every triangle once, in order, and a run's triangles lie in one part (by their centres).
TEST_F(CityDressing, MeshesKeepTheirTrianglesInPartsThatCoverThemOnce) {
    ASSERT_NE(load(1), nullptr);
    engine::GameObject* dressing = findInScenes("CityDressing");
    ASSERT_NE(dressing, nullptr);
    int inParts = 0;
    for (auto& child : dressing->children()) {
        auto* r = child->GetComponent<engine::MeshRenderer>();
        if (!r || !r->mesh || r->mesh->parts.empty()) continue;
        const engine::Mesh& m = *r->mesh;
        ++inParts;
        unsigned next = 0;
        for (const engine::Mesh::Part& part : m.parts) {
            ASSERT_EQ(part.first, next) << child->name << ": the runs follow one another";
            ASSERT_GT(part.count, 0u);
            ASSERT_EQ(part.count % 3, 0u) << child->name << ": whole triangles";
            glm::vec2 lo(1e30f), hi(-1e30f);
            for (unsigned i = part.first; i < part.first + part.count; i += 3) {
                glm::vec2 c(0.0f);
                for (unsigned k = 0; k < 3; ++k)
                    c += glm::vec2(m.positions[m.indices[i + k]].x, m.positions[m.indices[i + k]].z) / 3.0f;
                lo = glm::min(lo, c);
                hi = glm::max(hi, c);
            }
            EXPECT_LE(hi.x - lo.x, content::city::kPartSize + 0.01f) << child->name;
            EXPECT_LE(hi.y - lo.y, content::city::kPartSize + 0.01f) << child->name;
            next += part.count;
        }
        EXPECT_EQ(next, m.indices.size()) << child->name << ": every triangle is in a part";
    }
    EXPECT_GT(inParts, 50) << "the city's meshes are drawn by parts";
}

TEST_F(CityDressing, LeavesThePosesTheRenderChecksUse) {
    ASSERT_NE(load(1), nullptr);
    for (const char* name : {"CityView_street", "CityView_junction", "CityView_bay", "CityView_gas", "CityView_toll",
                             "CityView_lens_red", "CityView_lens_yellow", "CityView_lens_green"})
        EXPECT_NE(findInScenes(name), nullptr) << name;
}

}  // namespace
