// Route scenes as built from their files: the objects the level's code looks up, by name and
// nesting, at the places the file gives; nothing of the test road; a broken file loads nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "WorldTestSupport.h"
#include "content/RouteFile.h"
#include "content/RouteScenes.h"
#include "engine/physics/Collider.h"
#include "game/data/LevelIndex.h"
#include "game/road/EtcDoorSet.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficController.h"

namespace {

using worldtest::WorldTest;

// Objects whose name up to the first space is `firstWord`, switched on or not.
int countNamed(engine::GameObject* g, const std::string& firstWord) {
    int n = 0;
    const std::string name = g->name.substr(0, g->name.find(' '));
    if (name == firstWord) ++n;
    for (auto& c : g->children()) n += countNamed(c.get(), firstWord);
    return n;
}

engine::GameObject* levelRoot() {
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& r : s->roots())
            if (r->name == "LevelCtr") return r.get();
    return nullptr;
}

class RouteScene : public WorldTest {};

// Level 10 (长安街 to 八达岭): a motorway route with the Great Wall and eleven set-ups.
TEST_F(RouteScene, BuildsWhatTheLevelLooksUpFromTheFile) {
    const content::RouteLoad file = content::LoadRoute(10);
    ASSERT_TRUE(file.ok()) << file.error;
    const content::RouteFile& r = *file.route;
    Game_Manager* gm = load(10);
    ASSERT_NE(gm, nullptr);
    engine::GameObject* root = levelRoot();
    ASSERT_NE(root, nullptr);

    // The pickup bay: at the file's pose, its approach zone and marker, four checkpoints.
    engine::GameObject* stop = root->Find("StopBay");
    ASSERT_NE(stop, nullptr);
    EXPECT_LT(glm::distance(stop->transform.position(), r.stopBay.position), 0.01f);
    EXPECT_EQ(countNamed(stop, "StopCheckPoint"), 4);
    ASSERT_NE(stop->Find("FX_tc_tck_1"), nullptr);
    EXPECT_LT(
        std::abs(glm::distance(stop->Find("FX_tc_tck_1")->transform.position(), r.stopBay.position) - r.stopApproach),
        0.5f);
    // The terminal: its checkpoints and the standing spots where the file puts them.
    engine::GameObject* end = root->Find("EndBay");
    ASSERT_NE(end, nullptr);
    EXPECT_LT(glm::distance(end->transform.position(), r.endBay.position), 0.01f);
    EXPECT_EQ(countNamed(end, "EndCheckPoint"), 4);
    engine::GameObject* spots = end->Find("PeopleEndPos");
    ASSERT_NE(spots, nullptr);
    ASSERT_GE(spots->childCount(), static_cast<int>(r.peopleEnd.size()));
    EXPECT_LT(glm::distance(spots->child(0)->transform.position(), r.peopleEnd[0].position), 0.01f);

    // Station set-ups: the controller's BusStationPaths, one child per set-up of four children.
    ASSERT_TRUE(gm->BusStationPaths);
    EXPECT_EQ(gm->BusStationPaths->childCount(), static_cast<int>(r.setups.size()));
    engine::GameObject* setup10 = gm->BusStationPaths->child(10);
    ASSERT_NE(setup10, nullptr);
    ASSERT_EQ(setup10->childCount(), 4);
    EXPECT_EQ(setup10->child(3)->childCount(), static_cast<int>(r.setups[10].waiting.size()));
    // Level 10 takes set-up 10: the bus and the start marker stand on its pose.
    EXPECT_EQ(gm->curPath.get(), setup10);
    EXPECT_LT(glm::distance(busObject()->transform.position(), r.setups[10].bus.position), 0.6f);
    EXPECT_LT(glm::distance(gm->startCarPoint->transform.position(), r.setups[10].start.position), 0.01f);

    // The driving path beside the controller, the waiting passengers at their places.
    engine::GameObject* path = root->Find("path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->childCount(), static_cast<int>(r.path.size()));
    EXPECT_EQ(gm->Player_CarData.Paths.get(), path);
    ASSERT_EQ(gm->wait_people->childCount(), r.passengers);
    EXPECT_LT(glm::distance(gm->wait_people->child(2)->transform.position(), r.setups[10].waiting[2].position), 0.01f);

    // The road's pieces: a signalled junction for each of the file's, the turn zones, the
    // wrong-way pairs, the toll barriers, the three service stops, the crossings, the wall.
    std::vector<Traffic_LightCtr*> lights;
    root->GetComponentsInChildren<Traffic_LightCtr>(lights, true);
    size_t signalled = 0;
    for (const content::RouteJunction& j : r.junctions) signalled += j.lights ? 1 : 0;
    EXPECT_EQ(lights.size(), signalled);
    EXPECT_GE(signalled, 5u);
    EXPECT_EQ(countNamed(root, "RedA"), 4 * static_cast<int>(signalled));
    EXPECT_EQ(countNamed(root, "F_zuo"), r.count(content::RouteZone::Kind::TurnLeft));
    EXPECT_EQ(countNamed(root, "F_you"), r.count(content::RouteZone::Kind::TurnRight));
    EXPECT_EQ(countNamed(root, "F_nixing"), r.count(content::RouteZone::Kind::WrongWay));
    EXPECT_EQ(countNamed(root, "C"), r.count(content::RouteZone::Kind::WrongWay));
    std::vector<EtcDoorSet*> tolls;
    root->GetComponentsInChildren<EtcDoorSet>(tolls);
    EXPECT_EQ(tolls.size(), static_cast<size_t>(r.count(content::RouteZone::Kind::Toll)));
    EXPECT_EQ(countNamed(root, "jiayouzhan"), 1);
    EXPECT_EQ(countNamed(root, "xiuxiqu"), 1);
    EXPECT_EQ(countNamed(root, "weixiu"), 1);
    EXPECT_EQ(countNamed(root, "stop"), r.count(content::RouteZone::Kind::Stop));
    EXPECT_EQ(countNamed(root, "Changcheng"), 2);  // the zone, and the wall that waits hidden
    ASSERT_TRUE(gm->Changcheng);
    EXPECT_FALSE(gm->Changcheng->activeSelf());
    EXPECT_NE(gm->Changcheng->Find("ridgeWall"), nullptr);
    // Landmarks by the stations' names.
    EXPECT_NE(root->FindDeep("长安街"), nullptr);
    EXPECT_NE(root->FindDeep("八达岭"), nullptr);

    // The traffic drives the file's lanes.
    traffic::TrafficController* traffic = traffic::TrafficController::Instance.get();
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->network.laneCount(), static_cast<int>(r.lanes.size()));

    // Nothing of the test road is built, on or off.
    for (auto& c : root->children()) EXPECT_EQ(c->name.rfind("testRoad:", 0), std::string::npos) << c->name;
    EXPECT_EQ(root->Find("Road"), nullptr);
}

TEST_F(RouteScene, ABrokenFileLoadsNothingButItsMessage) {
    const std::string dir = ::testing::TempDir() + "/broken_routes";
    std::system(("mkdir -p " + dir).c_str());
    {
        std::ofstream out(dir + "/beijing_06.json");
        out << "{\"format\": \"citybus-route\", \"version\": 1, \"buildIndex\": 7,";
    }
    setenv("CITYBUS_ROUTES", dir.c_str(), 1);
    load(7);
    unsetenv("CITYBUS_ROUTES");
    EXPECT_EQ(Game_Manager::Instance.get(), nullptr);
    EXPECT_EQ(levelRoot(), nullptr);
    engine::GameObject* msg = find("routeError");
    ASSERT_NE(msg, nullptr);
    const std::string text = msg->GetComponent<engine::Text>()->text;
    EXPECT_NE(text.find("beijing_06.json: not valid JSON at line 1"), std::string::npos) << text;
    // The way back to the menu is there.
    EXPECT_NE(find("backToMenu"), nullptr);
    // A missing file the same.
    setenv("CITYBUS_ROUTES", (dir + "/none").c_str(), 1);
    engine::SceneManager::LoadScene(8);
    worldtest::runFrames(2);
    unsetenv("CITYBUS_ROUTES");
    msg = find("routeError");
    ASSERT_NE(msg, nullptr);
    EXPECT_NE(msg->GetComponent<engine::Text>()->text.find("beijing_07.json: cannot be read"), std::string::npos);
}

// The flat test road: its file built through the same world builder at any level, with the
// pieces, the named toll barrier, the side road's traffic and as many set-ups as the level needs.
class TestRoadScene : public WorldTest {
protected:
    void loadTestRoad(int buildIndex) {
        auto& g = GameTempDate;
        g.SceneIndex = buildIndex;
        g.curUseLvinfo = LevelTableOf(g, buildIndex);
        g.curUseLvIndex = RouteOfBuildIndex(buildIndex)->row;
        content::RegisterTestRoutes();
        engine::SceneManager::LoadScene(buildIndex);
        worldtest::runFrames(2);
    }
};

TEST_F(TestRoadScene, IsBuiltFromItsFileAsTheLevelItIsLoadedFor) {
    loadTestRoad(40);
    ASSERT_NE(Game_Manager::Instance.get(), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Scenes/TestRoute40");
    // Level 40 plays set-up 40: the file's last one serves from set-up 3 on.
    engine::GameObject* setups = findAny("BusStationPaths");
    ASSERT_NE(setups, nullptr);
    EXPECT_EQ(setups->childCount(), 41);
    struct Piece {
        const char* name;
        glm::vec3 position;
        bool solid;
    };
    for (const Piece& p :
         {Piece{"Road", {0, -0.5f, 600}, true}, Piece{"PavementLeft", {-10, -0.35f, 600}, true},
          Piece{"PavementRight", {10, -0.35f, 600}, true}, Piece{"TrafficRoad", {40, -0.5f, 600}, false}}) {
        engine::GameObject* g = findAny(p.name);
        ASSERT_NE(g, nullptr) << p.name;
        EXPECT_LT(glm::distance(g->transform.position(), p.position), 0.01f) << p.name;
        EXPECT_EQ(g->GetComponent<engine::BoxCollider>() != nullptr, p.solid) << p.name;
    }
    engine::GameObject* toll = findAny("TollBarrier");
    ASSERT_NE(toll, nullptr);
    EXPECT_NE(toll->GetComponent<EtcDoorSet>(), nullptr);
    EXPECT_EQ(countNamed(levelRoot(), "EtcDoor"), 0);
    EXPECT_EQ(traffic::TrafficController::Instance->network.laneCount(), 4);
    // The passengers wait on the left pavement, and so do the shelters.
    EXPECT_LT(findAny("StopShelter")->transform.position().x, -8.0f);
    EXPECT_LT(findAny("EndShelter")->transform.position().x, -8.0f);
}

TEST_F(TestRoadScene, WithoutItsFileEveryLevelLoadsTheMessageNamingIt) {
    setenv("CITYBUS_ROUTES", (::testing::TempDir() + "/no_routes_here").c_str(), 1);
    loadTestRoad(3);
    unsetenv("CITYBUS_ROUTES");
    EXPECT_EQ(Game_Manager::Instance.get(), nullptr);
    engine::GameObject* msg = find("routeError");
    ASSERT_NE(msg, nullptr);
    EXPECT_NE(msg->GetComponent<engine::Text>()->text.find("test_road.json: cannot be read"), std::string::npos)
        << msg->GetComponent<engine::Text>()->text;
}

}  // namespace
