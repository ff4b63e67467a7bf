// Calibration of the driving path once boarding starts: segments of 200 units or more are cut
// into equal parts of 100 to 150 units, one segment per frame, and the guidance tick starts when
// the last point is reached.
#include "GuidanceScene.h"

#include <limits>

namespace guidancetest {
namespace {

std::vector<std::string> names(const engine::GameObject* path) {
    std::vector<std::string> out;
    for (auto& c : path->children()) out.push_back(c->name);
    return out;
}

class CalibrationTest : public GuidanceTest {
protected:
    void startGuidance() {
        gm->curPath = gm->Player_CarData.Paths;
        gm->Draw_line();
    }
};

TEST_F(CalibrationTest, LongSegmentsAreCutIntoEqualParts) {
    // A 3-4-5 direction keeps the lengths of 200, 350 and 450 exact in floats.
    const glm::vec3 a{10.0f, 0.0f, 20.0f};
    const glm::vec3 step{3.0f, 0.0f, 4.0f};
    const glm::vec3 dir = step / 5.0f;
    const struct {
        float length;
        std::vector<float> cuts;  // fractions of the segment where points are added
    } cases[] = {
        {199.0f, {}},
        {199.99f, {}},
        {200.0f, {0.5f}},
        {299.0f, {0.5f}},
        {350.0f, {1.0f / 3, 2.0f / 3}},
        {399.5f, {1.0f / 3, 2.0f / 3}},
        {450.0f, {0.25f, 0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        const glm::vec3 b = a + step * (c.length / 5.0f);
        load({{a, b}});
        ASSERT_NE(gm, nullptr);
        startGuidance();
        runFrames(4);
        engine::GameObject* p = path();
        const int added = static_cast<int>(c.cuts.size());
        ASSERT_EQ(p->childCount(), 2 + added) << c.length;
        EXPECT_EQ(p->child(0)->name, "KeyPoint") << c.length;
        EXPECT_EQ(p->child(1 + added)->name, "routePoint_1") << c.length;  // the end keeps its name
        for (int i = 0; i < added; ++i) {
            engine::GameObject* cut = p->child(1 + i);
            EXPECT_EQ(cut->name, "auxiliary_point" + std::to_string(1 + i)) << c.length;
            const glm::vec3 want = a + (b - a) * c.cuts[static_cast<size_t>(i)];
            EXPECT_LT(glm::distance(cut->transform.position(), want), 1e-3f) << c.length << " point " << i;
            EXPECT_GT(glm::dot(cut->transform.forward(), dir), 0.9999f) << c.length << " faces the end";
        }
        EXPECT_NEAR(gm->s_distance, c.length, 1e-3f) << c.length;
        EXPECT_TRUE(running("Path_Update")) << c.length;
        EXPECT_FALSE(running("Calibration_line")) << c.length;
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

// Segments of 450, 199, 200 and 350 units in one path: each cut lands right after its segment's
// start, and is named after the position it took.
TEST_F(CalibrationTest, MixedPathKeepsDrivingOrderAndNamesByPosition) {
    load({{{0, 0, 0}, {0, 0, 450}, {0, 0, 649}, {0, 0, 849}, {0, 0, 1199}}});
    startGuidance();
    runFrames(10);
    const std::vector<std::string> wantNames = {
        "KeyPoint",         "auxiliary_point1", "auxiliary_point2", "auxiliary_point3", "KeyPoint",    "KeyPoint",
        "auxiliary_point6", "KeyPoint",         "auxiliary_point8", "auxiliary_point9", "routePoint_4"};
    EXPECT_EQ(names(path()), wantNames);
    const std::vector<float> wantZ = {0,   112.5f, 225, 337.5f, 450, 649, 749, 849, 849 + 350.0f / 3, 849 + 700.0f / 3,
                                      1199};
    ASSERT_EQ(path()->childCount(), static_cast<int>(wantZ.size()));
    for (size_t i = 0; i < wantZ.size(); ++i) EXPECT_NEAR(point(static_cast<int>(i)).z, wantZ[i], 1e-3f) << i;
    EXPECT_NEAR(gm->s_distance, 1199.0f, 1e-2f);
}

// One step per frame, a cut segment taking two more frames: the points appear over successive
// frames, and the guidance tick starts only on the last point.
TEST_F(CalibrationTest, CutsSpreadOverFrames) {
    load({{{0, 0, 0}, {0, 0, 450}, {0, 0, 649}, {0, 0, 849}, {0, 0, 1199}}});
    startGuidance();
    std::vector<int> counts = {path()->childCount()};
    std::vector<bool> ticking = {running("Path_Update")};
    for (int f = 0; f < 8; ++f) {
        runFrames(1);
        counts.push_back(path()->childCount());
        ticking.push_back(running("Path_Update"));
    }
    EXPECT_EQ(counts, (std::vector<int>{8, 8, 8, 9, 9, 11, 11, 11, 11}));
    EXPECT_EQ(ticking, (std::vector<bool>{false, false, false, false, false, false, false, true, true}));
}

TEST_F(CalibrationTest, ASecondStartOnlyRenames) {
    load({{{0, 0, 0}, {0, 0, 450}, {0, 0, 550}}});
    startGuidance();
    runFrames(6);
    ASSERT_EQ(path()->childCount(), 6);
    std::vector<glm::vec3> before;
    for (int i = 0; i < 6; ++i) before.push_back(point(i));
    gm->sIndex = 4;
    startGuidance();
    EXPECT_EQ(gm->sIndex, 0);
    EXPECT_FALSE(running("Path_Update"));  // stopped, and started again at the end
    runFrames(8);
    ASSERT_EQ(path()->childCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(point(i), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(names(path()),
              (std::vector<std::string>{"KeyPoint", "KeyPoint", "KeyPoint", "KeyPoint", "KeyPoint", "routePoint_2"}));
    EXPECT_TRUE(running("Path_Update"));
}

TEST_F(CalibrationTest, PathsOfOnePointOrNoneNeverTick) {
    for (const std::vector<glm::vec3>& points : {std::vector<glm::vec3>{{0, 0, 40}}, std::vector<glm::vec3>{}}) {
        load({points});
        startGuidance();
        runSeconds(4);
        EXPECT_FALSE(running("Path_Update")) << points.size();
        EXPECT_TRUE(line(0)->positions.empty()) << points.size();
        EXPECT_TRUE(line(1)->positions.empty()) << points.size();
        EXPECT_EQ(distanceText(), "0.00Km") << points.size();
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

// A broken path with a point absurdly far away is not cut into millions of points.
TEST_F(CalibrationTest, AbsurdSegmentIsLeftWhole) {
    load({{{0, 0, 0}, {0, 0, 3.0e9f}, {0, 0, std::numeric_limits<float>::infinity()}}});
    startGuidance();
    runFrames(6);
    EXPECT_EQ(path()->childCount(), 3);
    EXPECT_TRUE(running("Path_Update"));
}

}  // namespace
}  // namespace guidancetest
