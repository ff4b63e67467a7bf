// Every level is one frame and one world from a route file: a route scene holds its city and
// nothing of the flat test road, the test road (a file of its own) holds its road and nothing of a
// city, and each holds the frame's parts and the world's root once.
#include <map>
#include <string>
#include <vector>

#include "GuidanceScene.h"
#include "content/Content.h"
#include "content/RouteFile.h"
#include "engine/Scene.h"
#include "game/data/LevelIndex.h"

namespace guidancetest {
namespace {

// The test road's own pieces: in a route scene not one of them may stand, on or off.
const std::vector<std::string> kTestRoadPieces = {"Road",        "PavementLeft", "PavementRight",
                                                  "TollBarrier", "TrafficRoad",  "Pieces"};
// What only a city has.
const std::vector<std::string> kCityPieces = {"Ground", "Roads", "Junctions", "Scenery"};
// The world's root and its zones: every world has them, once.
const std::vector<std::string> kWorldPieces = {"City", "Zones"};
// The frame: exactly one of each in every level.
const std::vector<std::string> kFramePieces = {
    "LevelCtr",    "Game_Manager",     "Directional Light", "StopBay", "EndBay",     "ServiceSigns", "startCarPoint",
    "wait_people", "DrivingCameraRig", "LevelTemplates",    "Traffic", "StandInBus", "path",         "BusStationPaths"};

void countNames(engine::GameObject* g, std::map<std::string, int>& out, std::vector<std::string>& foreign) {
    ++out[g->name];
    if (g->name.rfind("testRoad:", 0) == 0 || g->name.rfind("LevelStandIn", 0) == 0) foreign.push_back(g->name);
    for (auto& c : g->children()) countNames(c.get(), out, foreign);
}

struct Census {
    std::map<std::string, int> names;
    std::vector<std::string> foreign;  // names that mark an object of another level
};

Census censusOf() {
    Census c;
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& r : s->roots()) countNames(r.get(), c.names, c.foreign);
    return c;
}

void expectFrameOnce(const Census& c) {
    for (const std::string& n : kFramePieces) {
        auto it = c.names.find(n);
        EXPECT_EQ(it == c.names.end() ? 0 : it->second, 1) << n;
    }
}

TEST_F(GuidanceTest, EveryRouteSceneHoldsItsCityAndNothingOfTheTestRoad) {
    for (int index : RouteBuildIndices()) {
        SCOPED_TRACE("build index " + std::to_string(index));
        GameTempDate.resetToInitialValues();
        content::RegisterAllScenes();
        ASSERT_TRUE(engine::SceneManager::LoadScene(index));
        runFrames(1);
        const content::RouteLoad file = content::LoadRoute(index);
        ASSERT_TRUE(file.ok()) << file.error;
        const Census c = censusOf();
        EXPECT_TRUE(c.foreign.empty()) << c.foreign.front();
        for (const std::string& n : kTestRoadPieces) EXPECT_EQ(c.names.count(n), 0u) << n;
        for (const std::string& n : kCityPieces) EXPECT_EQ(c.names.count(n), 1u) << n;
        for (const std::string& n : kWorldPieces) EXPECT_EQ(c.names.count(n), 1u) << n;
        expectFrameOnce(c);
        // The service zones are the route's own, one per zone of its file.
        const int gas = file.route->count(content::RouteZone::Kind::Gas);
        EXPECT_EQ(c.names.count("jiayouzhan") ? c.names.at("jiayouzhan") : 0, gas);
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

TEST_F(GuidanceTest, TheTestRoadHoldsItsRoadAndNothingOfACity) {
    for (int index : {1, 10, 40}) {
        SCOPED_TRACE("build index " + std::to_string(index));
        GameTempDate.resetToInitialValues();
        content::RegisterAllScenes(true);
        ASSERT_TRUE(engine::SceneManager::LoadScene(index));
        runFrames(1);
        ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Scenes/TestRoute" + std::to_string(index));
        const Census c = censusOf();
        EXPECT_TRUE(c.foreign.empty()) << c.foreign.front();
        for (const std::string& n : kTestRoadPieces) EXPECT_EQ(c.names.count(n), 1u) << n;
        for (const std::string& n : kCityPieces) EXPECT_EQ(c.names.count(n), 0u) << n;
        for (const std::string& n : kWorldPieces) EXPECT_EQ(c.names.count(n), 1u) << n;
        expectFrameOnce(c);
        EXPECT_EQ(c.names.at("jiayouzhan"), 1);
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

}  // namespace
}  // namespace guidancetest
