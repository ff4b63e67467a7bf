// The city's merged meshes in the real window: the closed solids among them (boxes, walls with
// their roofs, tree crowns) are drawn without the faces turned away from the camera, and each
// mesh by the parts a camera sees; both must leave the pictures as they were with all faces and
// all parts drawn: in each city's streets, up close, from above, from down at the kerb and on
// the map seen straight down.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "content/RouteFile.h"
#include "content/RouteScenes.h"
#include "content/city/CityDressing.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "frontend/Window.h"
#include "tests/render/RenderWindow.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

class CityLooks : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        content::RouteLoad load = content::LoadRoute(GetParam());
        ASSERT_TRUE(load.ok()) << load.error;
        route = *load.route;
        SceneManager::Register("City", 93, [this](Scene& s) {
            GameObject* cam = s.CreateObject("Main Camera");
            cam->tag = "MainCamera";
            camera = cam->AddComponent<Camera>();
            camera->farClipPlane = 1000.0f;
            GameObject* sun = s.CreateObject("Sun");
            sun->AddComponent<Light>();
            sun->transform.localEulerAngles = {50, 30, 0};
            city = s.CreateObject("City");
            content::BuildRouteJunctions(city, route);
            content::DressCity(city, route);
        });
        SceneManager::LoadScene("City");
        Engine::Frame(1.0f / 60.0f);
        QualitySettings::SetQualityLevel(2);
        std::string error;
        ASSERT_TRUE(render_check::OpenWindow(window, kW, kH, error)) << error;
    }
    void TearDown() override {
        render_check::CloseAll(window);
        QualitySettings::reset();
    }
    // The dressing's meshes of closed solids, and the flag that says so switched as asked. The
    // dressing is switched off and on again, so that the window reads its static meshes anew.
    int markSolids(bool closed) {
        GameObject* dressing = city->FindDeep("CityDressing");
        int solids = 0;
        for (auto& child : dressing->children())
            if (auto* r = child->GetComponent<MeshRenderer>();
                r && r->mesh && child->name.find("_solid") != std::string::npos) {
                r->mesh->closed = closed;
                ++solids;
            }
        dressing->SetActive(false);
        dressing->SetActive(true);
        return solids;
    }
    std::vector<unsigned char> draw() {
        for (int i = 0; i < 3; ++i) {
            Engine::Frame(1.0f / 60.0f);
            window.draw();
        }
        std::vector<unsigned char> px;
        int w = 0, h = 0;
        EXPECT_TRUE(window.readPixels(px, w, h));
        return px;
    }
    // Pixels that differ by more than a few steps of a colour.
    static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        if (a.size() != b.size()) return kW * kH;
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
                    ++n;
                    break;
                }
        return n;
    }

    struct View {
        glm::vec3 eye, target;
        bool map;  // orthographic, straight down, as the mini-map
        const char* name;
    };
    void lookFrom(const View& v) {
        GameObject* cam = camera->gameObject();
        camera->orthographic = v.map;
        camera->orthographicSize = 60.0f;
        cam->transform.localPosition = v.eye;
        if (v.map)
            cam->transform.localEulerAngles = {90, 0, 0};
        else
            cam->transform.LookAt(v.target);
    }
    // Along the main street: behind the bus as the chase camera, from above, and the map.
    std::vector<View> streetViews() {
        GameObject* street = city->FindDeep("CityView_street");
        EXPECT_TRUE(street);
        if (!street) return {};
        const glm::vec3 at = street->transform.position();
        const glm::vec3 ahead = street->transform.rotation() * glm::vec3(0, 0, 1);
        return {{at + glm::vec3(0, 5.5f, 0) - ahead * 14.0f, at + ahead * 20.0f, false, "street"},
                {at + glm::vec3(0, 45.0f, 0) - ahead * 30.0f, at + ahead * 60.0f, false, "from above"},
                {at + glm::vec3(0, 150.0f, 0), at, true, "the map, straight down"}};
    }

    content::RouteFile route;
    GameObject* city = nullptr;
    Camera* camera = nullptr;
    frontend::Window window;
};

TEST_P(CityLooks, SolidsDrawnWithoutTheirHiddenFacesLookAsWithAllFaces) {
    std::vector<View> views = streetViews();
    ASSERT_FALSE(views.empty());
    // Down at the kerb, looking up at the fronts (under the arcades in Guangzhou).
    GameObject* street = city->FindDeep("CityView_street");
    const glm::vec3 at = street->transform.position();
    const glm::vec3 ahead = street->transform.rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 side = glm::normalize(glm::cross(ahead, glm::vec3(0, 1, 0)));
    views.push_back({at + glm::vec3(0, 0.6f, 0) + side * 9.0f,
                     at + glm::vec3(0, 6.0f, 0) + side * 14.0f + ahead * 12.0f, false, "down at the kerb"});
    for (const char* pose : {"CityView_junction", "CityView_bay", "CityView_gas", "CityView_toll"})
        if (GameObject* g = city->FindDeep(pose)) {
            const glm::vec3 p = g->transform.position(), f = g->transform.rotation() * glm::vec3(0, 0, 1);
            views.push_back({p + glm::vec3(0, 2.6f, 0), p + f * 30.0f + glm::vec3(0, 2.0f, 0), false, pose});
        }
    for (const View& v : views) {
        lookFrom(v);
        EXPECT_GT(markSolids(false), 10) << "the dressing has its solids apart";
        const auto allFaces = draw();
        markSolids(true);
        const auto outerFaces = draw();
        // Edge pixels of a solid may fall to either of its faces, and where solids' faces meet, to
        // whichever is drawn first (solids go near to far only as solids); a face missing, or
        // the insides of an open box, show in well over a thousand.
        EXPECT_LT(differing(allFaces, outerFaces), kW * kH / 1000) << route.fileName << ", " << v.name;
    }
    std::string error;
    EXPECT_TRUE(window.screenshot(render_check::OutDir() + fmt::format("/city_solids_{}.png", GetParam()), error))
        << error;
}

TEST_P(CityLooks, PartsOutOfViewAreLeftOutWithoutChangingThePicture) {
    // Each merged mesh drawn whole, as one run, against the same drawn by the parts each pass
    // sees: the same pictures from fewer triangles. The small things' reaches are taken off for
    // this: drawn whole, a cell's mesh shows what lies beyond its reach in a cell within it.
    GameObject* dressing = city->FindDeep("CityDressing");
    std::vector<std::pair<MeshPtr, std::vector<Mesh::Part>>> kept;
    for (auto& child : dressing->children())
        if (auto* r = child->GetComponent<MeshRenderer>(); r && r->mesh && !r->mesh->parts.empty()) {
            kept.push_back({r->mesh, r->mesh->parts});
            r->drawDistance = 0.0f;
        }
    ASSERT_GT(kept.size(), 50u);
    auto byParts = [&](bool on) {
        for (auto& [mesh, parts] : kept) {
            mesh->parts = on ? parts : std::vector<Mesh::Part>{};
            ++mesh->version;
        }
        // Static meshes are read anew once the scene's objects change.
        dressing->SetActive(false);
        dressing->SetActive(true);
    };
    for (const View& v : streetViews()) {
        lookFrom(v);
        byParts(false);
        const auto whole = draw();
        const long all = window.lastTriangles();
        byParts(true);
        const auto parts = draw();
        EXPECT_LT(differing(whole, parts), kW * kH / 1000) << route.fileName << ", " << v.name;
        EXPECT_LT(window.lastTriangles(), all) << route.fileName << ", " << v.name << ": nothing was left out";
    }
}

// A route in each city: Beijing, Guangzhou (its arcades, open underneath), Shanghai.
INSTANTIATE_TEST_SUITE_P(ThreeCities, CityLooks, ::testing::Values(1, 17, 29));

}  // namespace
