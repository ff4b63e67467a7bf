// Every route scene of the game gives the route guidance what it reads: a station set-up for the
// level (levels 7 and up need one more set-up than their index), set-ups with their four parts, a
// driving path "path" beside the controller whose points face along the road, as long as the
// route's distance and ending at the terminal, the two route lines, the distance text and the
// mini-map.
#include "GuidanceScene.h"

#include <cstdlib>

#include "content/Content.h"
#include "content/RouteScenes.h"
#include "engine/Scene.h"
#include "game/data/LevelIndex.h"

namespace guidancetest {
namespace {

TEST_F(GuidanceTest, EveryRouteSceneHoldsWhatGuidanceReads) {
    for (int index : RouteBuildIndices()) {
        SCOPED_TRACE("build index " + std::to_string(index));
        GameTempDate.resetToInitialValues();
        GameTempDate.SceneIndex = index;
        content::RegisterAllScenes();
        content::RegisterRouteScenes();  // the routes built from their files, over the test road
        ASSERT_TRUE(engine::SceneManager::LoadScene(index));
        runFrames(2);
        Game_Manager* level = Game_Manager::Instance.get();
        ASSERT_NE(level, nullptr);

        ASSERT_NE(level->BusStationPaths.get(), nullptr);
        const int setups = level->BusStationPaths->childCount();
        // Level 1 takes set-up 0, levels 2 to 6 one of 1 to 3, a level of 7 or more its own index.
        EXPECT_GE(setups, index >= 7 ? index + 1 : index == 1 ? 1 : 4);
        engine::GameObject* setup = level->curPath.get();
        ASSERT_NE(setup, nullptr);
        ASSERT_GE(setup->childCount(), 4);
        EXPECT_GE(setup->child(1)->childCount(), 1) << "station marker anchors";
        ASSERT_NE(level->wait_people.get(), nullptr);
        EXPECT_GE(setup->child(3)->childCount(), level->wait_people->childCount()) << "a pose per waiting figure";
        EXPECT_NE(level->startCarPoint.get(), nullptr);
        EXPECT_NE(level->busSjt.get(), nullptr);

        engine::GameObject* path = level->Player_CarData.Paths.get();
        ASSERT_NE(path, nullptr) << "no \"path\" beside the controller";
        ASSERT_GE(path->childCount(), 2);
        for (int i = 1; i < path->childCount(); ++i) {
            const float d =
                glm::distance(path->child(i)->transform.position(), path->child(i - 1)->transform.position());
            EXPECT_GT(d, 0.0f) << "points " << i - 1 << " and " << i << " coincide";
            EXPECT_LT(d, 100000.0f) << "segment " << i;
            // The reset button turns the bus the way its point faces: along the road.
            const glm::vec3 ahead = path->child(i)->transform.position() - path->child(i - 1)->transform.position();
            const glm::vec3 flat{ahead.x, 0.0f, ahead.z};
            if (glm::length(flat) > 1e-3f) {
                EXPECT_GT(glm::dot(path->child(i - 1)->transform.forward(), glm::normalize(flat)), 0.5f)
                    << "point " << i - 1 << " does not face the next one";
            }
        }
        // Shown as five times the units over 1000, the whole path is the route's distance.
        float length = 0.0f;
        for (int i = 1; i < path->childCount(); ++i)
            length += glm::distance(path->child(i)->transform.position(), path->child(i - 1)->transform.position());
        EXPECT_NEAR(length * 5.0f / 1000.0f, static_cast<float>(Game_Manager::RowInt(2)), 0.5f) << "km of the route";
        if (engine::GameObject* end = engine::FindObject("EndBay")) {
            const glm::vec3 last = path->child(path->childCount() - 1)->transform.position();
            EXPECT_LT(glm::distance(last, end->transform.position()), 50.0f) << "the path ends at the terminal";
        }

        ASSERT_EQ(level->pathline.size(), 2u);
        EXPECT_TRUE(level->pathline[0] && level->pathline[1]);
        EXPECT_NE(level->Route_distance.get(), nullptr);
        EXPECT_NE(level->Player_CarData.miniMap.get(), nullptr);
        EXPECT_NE(level->Player_CarData.miniMap_carPOS.get(), nullptr);
        EXPECT_NE(level->Player_CarData.BigMiniMap.get(), nullptr);

        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

// The polyline of the points, walked `s` units from its start.
glm::vec3 along(const std::vector<glm::vec3>& pts, float s) {
    for (size_t i = 1; i < pts.size(); ++i) {
        const float d = glm::distance(pts[i - 1], pts[i]);
        if (s <= d) return pts[i - 1] + (pts[i] - pts[i - 1]) * (d > 0.0f ? s / d : 0.0f);
        s -= d;
    }
    return pts.back();
}

// The first route of the game from boarding to the terminal: the bus driven along its path at
// 50 km/h, the guidance keeping up with it all the way to the terminal.
TEST_F(GuidanceTest, GuidanceFollowsABusAlongTheFirstRoute) {
    GameTempDate.SceneIndex = 1;
    content::RegisterAllScenes();
    content::RegisterRouteScenes();
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    runFrames(2);
    gm = Game_Manager::Instance.get();
    ASSERT_NE(gm, nullptr);
    engine::GameObject* route = gm->Player_CarData.Paths.get();
    ASSERT_NE(route, nullptr);
    std::vector<glm::vec3> pts;
    int calibrated = 1;
    float length = 0.0f;
    for (int i = 0; i < route->childCount(); ++i) {
        pts.push_back(route->child(i)->transform.position());
        if (i == 0) continue;
        const float d = glm::distance(pts[i - 1], pts[i]);
        length += d;
        calibrated += d >= 200.0f ? static_cast<int>(d) / 100 : 1;
    }

    gm->SetEngineState(false);  // held in the bay, moved by hand from here on
    putBus(pts[0]);
    gm->GameState = 1;
    gm->PeoPleToCar();
    runFrames(2 * route->childCount());
    EXPECT_EQ(route->childCount(), calibrated);
    EXPECT_TRUE(running("Path_Update"));

    // 1.5 seconds on: the target is the point after the bay, the whole route is ahead.
    runSeconds(1.5);
    EXPECT_EQ(gm->sIndex, 1);
    EXPECT_EQ(distanceText(),
              fmt::format("{:.2f}Km",
                          (length + glm::distance(pts[0], route->child(1)->transform.position())) / 1000.0f * 5.0f));

    // From here one tick per 1.5 seconds of driving, without running the level's frames.
    const float step = 50.0f / 3.6f * 1.5f;
    float travelled = 0.0f, shown = std::strtof(distanceText().c_str(), nullptr), worstRise = 0.0f;
    while (travelled < length) {
        travelled = std::min(length, travelled + step);
        putBus(along(pts, travelled));
        gm->ResetPath();
        const float now = std::strtof(distanceText().c_str(), nullptr);
        worstRise = std::max(worstRise, now - shown);
        shown = now;
    }
    // Stepping back at the bends may show a little more for a tick, never a kilometre more.
    EXPECT_LT(worstRise, 1.0f);
    gm->ResetPath();
    gm->ResetPath();
    EXPECT_EQ(gm->sIndex, route->childCount() - 1);
    EXPECT_FALSE(line(1)->enabled());
    EXPECT_EQ(distanceText(), "0.00Km");
}

}  // namespace
}  // namespace guidancetest
