// The station set-up at the start of a run: start marker, bus, station markers and waiting figures
// take their poses from the chosen set-up; levels 7 and up take the set-up with their own index.
#include "GuidanceScene.h"

namespace guidancetest {
namespace {

// The level start stores the chosen set-up in curPath, and the tests compare the placed objects
// with that set-up's children: 0 is the start pose, 1 the marker anchors, 2 the bus pose and 3 the
// waiting poses. Positions are compared in world space, and set-ups lie 1000 units apart, so a
// pose from the wrong one fails. A failed ASSERT in this helper leaves only the helper, and the
// calling test goes on.
void expectPose(const engine::GameObject* g, const engine::GameObject* from, const std::string& what) {
    ASSERT_NE(g, nullptr) << what;
    ASSERT_NE(from, nullptr) << what;
    const glm::vec3 d = g->transform.position() - from->transform.position();
    EXPECT_LT(glm::length(d), 1e-3f) << what;
    EXPECT_GT(std::abs(glm::dot(g->transform.rotation(), from->transform.rotation())), 0.9999f) << what;
}

TEST_F(GuidanceTest, SetupPlacesStartMarkerBusMarkersAndWaitingFigures) {
    // Only the path is given, so the layout keeps its defaults of four set-ups and two waiting
    // figures.
    load({{{0, 0, 0}, {0, 0, 100}}}, 1);
    ASSERT_NE(gm, nullptr);
    engine::GameObject* setup = gm->curPath.get();
    ASSERT_EQ(setup, gm->BusStationPaths->child(0));

    expectPose(gm->startCarPoint.get(), setup->child(0), "start marker");
    expectPose(bus(), setup->child(2), "bus");
    engine::GameObject* anchors = setup->child(1);
    for (int i = 0; i < anchors->childCount(); ++i) {
        engine::GameObject* anchor = anchors->child(i);
        ASSERT_EQ(anchor->childCount(), 1) << "anchor " << i;
        engine::GameObject* marker = anchor->child(0);
        EXPECT_EQ(marker->name, "busSjt");
        // The template has its own offset of 5 and a turn of 10 degrees; zero here means the
        // marker takes its pose from the anchor alone.
        EXPECT_EQ(marker->transform.localPosition, glm::vec3(0.0f));
        EXPECT_EQ(marker->transform.localEulerAngles, glm::vec3(0.0f));
        // The template hangs under an inactive parent, so this also shows that the marker stands
        // in an active branch.
        EXPECT_TRUE(marker->activeInHierarchy()) << "anchor " << i;
    }
    for (int i = 0; i < gm->wait_people->childCount(); ++i)
        expectPose(gm->wait_people->child(i), setup->child(3)->child(i), "figure " + std::to_string(i));
    // The template itself stays where it is.
    EXPECT_EQ(gm->busSjt->transform.localPosition, glm::vec3(5.0f));
}

TEST_F(GuidanceTest, LevelsFromSevenTakeTheSetupWithTheirOwnIndex) {
    // Each count is the index plus one, the fewest that still hold a child with that index: level
    // 7 needs children 0 to 7.
    const struct {
        int sceneIndex;
        int setups;
    } cases[] = {{7, 8}, {9, 10}, {14, 15}, {28, 29}, {40, 41}};
    for (const auto& c : cases) {
        SceneLayout layout;
        layout.path = {{0, 0, 0}};
        layout.setups = c.setups;
        load(layout, c.sceneIndex);
        ASSERT_NE(gm, nullptr) << c.sceneIndex;
        engine::GameObject* chosen = gm->BusStationPaths->child(c.sceneIndex);
        EXPECT_EQ(gm->curPath.get(), chosen) << c.sceneIndex;
        expectPose(bus(), chosen->child(2), "bus of level " + std::to_string(c.sceneIndex));
        expectPose(gm->startCarPoint.get(), chosen->child(0), "start of level " + std::to_string(c.sceneIndex));
        EXPECT_EQ(chosen->child(1)->child(0)->childCount(), 1) << c.sceneIndex;
        // Every case registers the level under the same build index, so the scene and the registry
        // are cleared before the next.
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

TEST_F(GuidanceTest, LevelWithTooFewSetupsLaysOutNothingAndGoesOn) {
    SceneLayout layout;
    layout.path = {{0, 0, 0}, {0, 0, 100}};
    layout.setups = 9;  // level 9 needs ten
    load(layout, 9);
    ASSERT_NE(gm, nullptr);
    // Nine set-ups have indices 0 to 8, so there is no child 9 to choose.
    EXPECT_EQ(gm->curPath.get(), nullptr);
    EXPECT_EQ(bus()->transform.position(), glm::vec3(0.0f));
    for (int k = 0; k < layout.setups; ++k)
        EXPECT_EQ(gm->BusStationPaths->child(k)->child(1)->child(0)->childCount(), 0) << k;
    // Without a chosen set-up there is no pose to return to, and the bus must stay at the origin.
    gm->ResetCarPosition();
    EXPECT_EQ(bus()->transform.position(), glm::vec3(0.0f));
    runSeconds(2);
    EXPECT_EQ(gm->timer, 2);  // the level runs on
}

TEST_F(GuidanceTest, FiguresWithoutAWaitingPoseStayWhereTheyAre) {
    SceneLayout layout;
    layout.path = {{0, 0, 0}};
    load(layout, 1);
    // Added after the start because waitingFigures sets both the figures and the poses; this third
    // figure has index 2, while the set-up's poses end at 1.
    engine::GameObject* extra = gm->wait_people->CreateChild("wait_people_extra");
    extra->transform.localPosition = {3.0f, 0.0f, 3.0f};
    gm->BusLineShow(false);
    EXPECT_EQ(extra->transform.position(), glm::vec3(3.0f, 0.0f, 3.0f));
    expectPose(gm->wait_people->child(1), gm->curPath->child(3)->child(1), "figure 1");
}

}  // namespace
}  // namespace guidancetest
