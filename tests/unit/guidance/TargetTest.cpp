// The guidance tick: the target point follows the bus (one point at a time on course, a step back
// and a search when the bus is lost), the line to the target, the line over the rest of the route
// and the distance still to drive.
#include "GuidanceScene.h"

namespace guidancetest {
namespace {

std::vector<glm::vec3> alongZ(std::initializer_list<float> zs) {
    std::vector<glm::vec3> out;
    for (float z : zs) out.push_back({0.0f, 0.0f, z});
    return out;
}

std::vector<glm::vec3> everyTwenty(int count) {
    std::vector<glm::vec3> out;
    for (int i = 0; i < count; ++i) out.push_back({0.0f, 0.0f, 20.0f * i});
    return out;
}

// Exactly 100 units from the target is not lost, exactly 50 does not advance; the last point
// never advances.
TEST_F(GuidanceTest, TargetRulesAtTheirBorders) {
    load({alongZ({0, 150, 300, 450, 600})});
    const struct {
        int target;
        float busZ;
        int newTarget;
        float mdis;
    } cases[] = {
        {2, 200.0f, 2, 100.0f},  // exactly 100: on course, too far to advance
        {2, 199.5f, 1, 49.5f},   // just over 100: lost, back to 0, and point 1 is the nearest
        {2, 250.0f, 2, 50.0f},   // exactly 50: stays
        {2, 250.5f, 3, 199.5f},  // under 50: the next point, and only that one
        {4, 600.0f, 4, 0.0f},    // on the last point
        {4, 560.0f, 4, 40.0f},
    };
    for (const auto& c : cases) {
        followPath(c.target);
        putBus({0.0f, 0.0f, c.busZ});
        gm->ResetPath();
        EXPECT_EQ(gm->sIndex, c.newTarget) << "bus at " << c.busZ;
        EXPECT_FLOAT_EQ(gm->mdis, c.mdis) << "bus at " << c.busZ;
    }
}

TEST_F(GuidanceTest, OnCourseTheTargetAdvancesOnePointPerTick) {
    load({alongZ({0, 10, 20, 30, 40})});
    followPath(0);
    putBus({0.0f, 0.0f, 40.0f});
    std::vector<int> targets;
    for (int i = 0; i < 6; ++i) {
        gm->ResetPath();
        targets.push_back(gm->sIndex);
    }
    EXPECT_EQ(targets, (std::vector<int>{1, 2, 3, 4, 4, 4}));
}

// A bus more than 100 units from its target steps back five points and takes the nearest among
// that point and the nine after it.
TEST_F(GuidanceTest, LostBusStepsBackAndSearchesTheNextNine) {
    load({everyTwenty(30)});
    const struct {
        const char* what;
        int target;
        glm::vec3 bus;
        int newTarget;
    } cases[] = {
        {"nearest inside the window", 12, {150, 0, 300}, 15},
        {"the tenth point after the step back is not looked at", 12, {150, 0, 360}, 16},
        {"back to 0, the search starts at point 1", 3, {110, 0, 20}, 1},
        {"near the end the window stops at the last point", 29, {150, 0, 580}, 29},
        {"none nearer: the step back stays", 12, {0, 0, -300}, 7},
    };
    for (const auto& c : cases) {
        followPath(c.target);
        putBus(c.bus);
        gm->ResetPath();
        EXPECT_EQ(gm->sIndex, c.newTarget) << c.what;
        EXPECT_FLOAT_EQ(gm->mdis, glm::distance(c.bus, point(c.newTarget))) << c.what;
        ASSERT_EQ(line(0)->positions.size(), 2u) << c.what;
        EXPECT_EQ(line(0)->positions[1], point(c.newTarget)) << c.what;
    }
}

TEST_F(GuidanceTest, FarOffTheRouteEachTickStepsBackAgain) {
    load({everyTwenty(30)});
    followPath(12);
    putBus({0.0f, 0.0f, -300.0f});
    std::vector<int> targets;
    for (int i = 0; i < 4; ++i) {
        gm->ResetPath();
        targets.push_back(gm->sIndex);
    }
    EXPECT_EQ(targets, (std::vector<int>{7, 2, 0, 0}));
}

TEST_F(GuidanceTest, LinesShowTheTargetAndTheRestOfTheRoute) {
    const std::vector<glm::vec3> pts = {{0, 0, 0}, {0, 0, 100}, {60, 0, 180}, {60, 0, 300}};
    load({pts});
    followPath(0);
    const glm::vec3 b{0.0f, 0.0f, 10.0f};
    putBus(b);
    gm->ResetPath();
    EXPECT_EQ(gm->sIndex, 1);
    EXPECT_EQ(line(0)->positions, (std::vector<glm::vec3>{b, pts[1]}));
    EXPECT_TRUE(line(1)->enabled());
    // From the target on, the last point twice; the length counts the segment ending at the target.
    EXPECT_EQ(line(1)->positions, (std::vector<glm::vec3>{pts[1], pts[2], pts[3], pts[3]}));
    EXPECT_FLOAT_EQ(gm->s_distance, 320.0f);
    EXPECT_EQ(gm->lastPathIndex, 1);
    EXPECT_EQ(distanceText(), "2.05Km");  // (320 + 90) x 5 / 1000

    // On the last point the rest-of-route line goes and only the way to the point counts.
    followPath(3);
    putBus({60.0f, 0.0f, 260.0f});
    gm->ResetPath();
    EXPECT_FALSE(line(1)->enabled());
    EXPECT_EQ(gm->s_distance, 0.0f);
    EXPECT_EQ(line(0)->positions, (std::vector<glm::vec3>{{60, 0, 260}, pts[3]}));
    EXPECT_EQ(distanceText(), "0.20Km");
}

TEST_F(GuidanceTest, RestOfRouteIsRebuiltOnlyWhenTheTargetMoves) {
    load({alongZ({0, 100, 200, 300})});
    followPath(0);
    putBus({0.0f, 0.0f, 0.0f});
    gm->ResetPath();  // target 1
    ASSERT_EQ(gm->sIndex, 1);
    const std::vector<glm::vec3> before = line(1)->positions;
    path()->child(3)->transform.localPosition = {0.0f, 0.0f, 900.0f};
    putBus({0.0f, 0.0f, 40.0f});  // 60 from the target: it stays
    gm->ResetPath();
    EXPECT_EQ(gm->sIndex, 1);
    EXPECT_EQ(line(1)->positions, before);
    EXPECT_FLOAT_EQ(gm->s_distance, 300.0f);
    EXPECT_EQ(distanceText(), "1.80Km");  // (300 + 60) x 5 / 1000
    putBus({0.0f, 0.0f, 70.0f});
    gm->ResetPath();  // target 2: rebuilt with the moved end
    EXPECT_EQ(gm->sIndex, 2);
    EXPECT_EQ(line(1)->positions.back(), glm::vec3(0.0f, 0.0f, 900.0f));
    EXPECT_FLOAT_EQ(gm->s_distance, 800.0f);
}

TEST_F(GuidanceTest, DistanceTextIsFiveTimesTheRemainingUnitsOverAThousand) {
    const struct {
        std::vector<glm::vec3> path;
        int target;
        float busZ;
        const char* text;
    } cases[] = {
        {alongZ({0, 100, 200}), 0, 0.0f, "1.50Km"},          // 200 of route ahead + 100 to the target
        {alongZ({0, 150, 300}), 2, 0.0f, "1.50Km"},          // lost: back at the start, 300 ahead
        {alongZ({0, 100, 200, 1234}), 2, 150.0f, "5.92Km"},  // 100 + 1034 + 50
        {alongZ({0, 100}), 1, 100.0f, "0.00Km"},             // arrived
    };
    for (const auto& c : cases) {
        load({c.path});
        followPath(c.target);
        putBus({0.0f, 0.0f, c.busZ});
        gm->ResetPath();
        EXPECT_EQ(distanceText(), c.text) << c.text;
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

// Through the running routines: nothing before the first tick 1.5 seconds after calibration
// ends, then a tick every 1.5 seconds.
TEST_F(GuidanceTest, TicksEveryOneAndAHalfSecondsOnceCalibrated) {
    load({alongZ({0, 100, 200})});
    putBus({0.0f, 0.0f, 0.0f});
    gm->curPath = gm->Player_CarData.Paths;
    gm->Draw_line();
    runFrames(2);  // calibration reaches the last point
    runSeconds(1.45);
    EXPECT_EQ(distanceText(), "0.00Km");
    EXPECT_TRUE(line(0)->positions.empty());
    runSeconds(0.1);
    EXPECT_EQ(distanceText(), "1.50Km");
    EXPECT_EQ(gm->sIndex, 1);
    putBus({0.0f, 0.0f, 100.0f});
    runSeconds(1.4);
    EXPECT_EQ(gm->sIndex, 1);
    runSeconds(0.1);
    EXPECT_EQ(gm->sIndex, 2);
    EXPECT_FALSE(line(1)->enabled());
    EXPECT_EQ(distanceText(), "0.50Km");
}

}  // namespace
}  // namespace guidancetest
