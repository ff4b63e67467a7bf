// A small level scene for the route guidance: the level controller, a bare bus with a rigid body,
// the two route lines, the distance text, the mini-map rig with its bus icon and the big map, the
// station set-ups and the driving path "path" beside the controller. The level start runs as in
// any level (the bus is handed over, a set-up is chosen and laid out); the scene is left and the
// record reset after every test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/bus/PlayerCtr.h"

namespace guidancetest {

using namespace testsupport;

constexpr int kSceneBuildIndex = 1;

// What the small level holds.
struct SceneLayout {
    std::vector<glm::vec3> path;  // the driving path's points, in driving order
    int setups = 4;               // station set-ups under BusStationPaths
    int waitingFigures = 2;
    glm::vec3 miniMapEuler{20.0f, 0.0f, 8.0f};  // the rig's own angles, taken at level start
};

class GuidanceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Random::Seed(5);
    }

    // Builds and loads the small level as level `sceneIndex` and runs the level start.
    Game_Manager* load(const SceneLayout& layout, int sceneIndex = 1) {
        GameTempDate.SceneIndex = sceneIndex;
        engine::SceneManager::Register("Scenes/GuidanceTest", kSceneBuildIndex,
                                       [layout](engine::Scene& s) { build(s, layout); });
        engine::SceneManager::LoadScene(kSceneBuildIndex);
        runFrames(2);
        gm = Game_Manager::Instance.get();
        return gm;
    }

    // Guidance on the driving path without starting its routines, as the target rules are
    // checked one tick at a time.
    void followPath(int target) {
        gm->curPath = gm->Player_CarData.Paths;
        gm->sIndex = target;
    }

    engine::GameObject* path() const { return gm->Player_CarData.Paths.get(); }
    engine::GameObject* bus() const { return PlayerCtr::Instance ? PlayerCtr::Instance->car.get() : nullptr; }
    engine::Rigidbody* body() const { return bus() ? bus()->GetComponent<engine::Rigidbody>() : nullptr; }
    void putBus(glm::vec3 p) { bus()->transform.setPosition(p); }
    glm::vec3 point(int i) const { return path()->child(i)->transform.position(); }
    std::string distanceText() const { return gm->Route_distance ? gm->Route_distance->text : "<no text>"; }
    engine::LineRenderer* line(int i) const { return gm->pathline[static_cast<size_t>(i)].get(); }
    bool running(const char* routine) const { return engine::routines::isRunning(gm, routine); }

    Game_Manager* gm = nullptr;

private:
    static engine::GameObject* at(engine::GameObject* parent, const std::string& name, glm::vec3 pos,
                                  glm::vec3 euler = glm::vec3(0.0f)) {
        engine::GameObject* g = parent->CreateChild(name);
        g->transform.localPosition = pos;
        g->transform.localEulerAngles = euler;
        return g;
    }

    static void build(engine::Scene& scene, const SceneLayout& layout) {
        engine::GameObject* root = scene.CreateObject("Level");
        auto* gm = at(root, "Game_Manager", glm::vec3(0.0f))->AddComponent<Game_Manager>();

        engine::GameObject* path = at(root, "path", glm::vec3(0.0f));
        for (size_t i = 0; i < layout.path.size(); ++i) at(path, fmt::format("routePoint_{}", i), layout.path[i]);

        // Set-up k sits 1000 units along x per index, so each one's poses are its own.
        engine::GameObject* setups = at(root, "BusStationPaths", glm::vec3(0.0f));
        gm->BusStationPaths = setups;
        for (int k = 0; k < layout.setups; ++k) {
            engine::GameObject* s = at(setups, fmt::format("BusStationPath_{}", k), {1000.0f * k, 0.0f, 0.0f});
            at(s, "startPos", {2.0f, 0.0f, -10.0f}, {0.0f, 30.0f, 0.0f});
            engine::GameObject* anchors = at(s, "stationMarks", glm::vec3(0.0f));
            at(anchors, "stationMark_0", {-7.0f, 0.0f, 300.0f}, {0.0f, 90.0f, 0.0f});
            at(anchors, "stationMark_1", {-7.0f, 0.0f, 320.0f});
            at(s, "busStart", {1.0f, 0.5f, -5.0f}, {0.0f, 45.0f, 0.0f});
            engine::GameObject* waits = at(s, "waitPos", glm::vec3(0.0f));
            for (int i = 0; i < layout.waitingFigures; ++i)
                at(waits, fmt::format("waitPos_{}", i), {-8.0f, 0.0f, 296.0f + 3.0f * i}, {0.0f, 90.0f + i, 0.0f});
        }

        gm->startCarPoint = at(root, "startCarPoint", glm::vec3(0.0f));
        engine::GameObject* waiting = at(root, "wait_people", glm::vec3(0.0f));
        for (int i = 0; i < layout.waitingFigures; ++i) at(waiting, fmt::format("wait_people_{}", i), glm::vec3(0.0f));
        gm->wait_people = waiting;

        engine::GameObject* templates = at(root, "templates", glm::vec3(0.0f));
        templates->SetActive(false);
        gm->busSjt = at(templates, "busSjt", {5.0f, 5.0f, 5.0f}, {0.0f, 10.0f, 0.0f});

        for (int i = 0; i < 2; ++i)
            gm->pathline.emplace_back(
                at(root, fmt::format("pathline_{}", i), glm::vec3(0.0f))->AddComponent<engine::LineRenderer>());
        gm->Route_distance = at(root, "Route_distance", glm::vec3(0.0f))->AddComponent<engine::Text>();
        gm->Route_distance->text = "0.00Km";

        engine::GameObject* rig = at(root, "miniMap", glm::vec3(0.0f), layout.miniMapEuler);
        gm->Player_CarData.miniMap = rig;
        gm->Player_CarData.miniMap_carPOS = at(rig, "miniMap_carPOS", {0.0f, 150.0f, 0.0f});
        engine::GameObject* big = at(root, "BigMiniMap", glm::vec3(0.0f));
        big->SetActive(false);
        gm->Player_CarData.BigMiniMap = big;

        engine::GameObject* car = at(root, "bus", glm::vec3(0.0f));
        car->AddComponent<engine::BoxCollider>()->size = {2.5f, 3.0f, 10.0f};
        car->AddComponent<engine::Rigidbody>()->mass = 10000.0f;
        car->AddComponent<PlayerCtr>();
    }
};

}  // namespace guidancetest
