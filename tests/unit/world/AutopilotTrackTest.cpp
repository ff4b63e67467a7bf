// The route driver's track lookups: near a hint and over the whole track (through the segment
// grid) they answer exactly what a scan of every segment in the window answers, on a track that
// crosses itself, over a table of points on and off it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/autopilot/Autopilot.h"

namespace {

// A figure of eight of 120 units across, walked twice, with a straight run-out: the track meets
// itself at the crossing and lies over itself on the second lap.
Autopilot::Track figureOfEight() {
    std::vector<glm::vec3> pts;
    for (int lap = 0; lap < 2; ++lap)
        for (int i = 0; i < 160; ++i) {
            const float a = static_cast<float>(i) / 160.0f * 6.2831853f;
            pts.push_back({60.0f * std::sin(a), 0.0f, 30.0f * std::sin(2.0f * a)});
        }
    for (int i = 0; i < 40; ++i) pts.push_back({0.0f, 0.0f, -3.0f * static_cast<float>(i)});
    pts.push_back({0.0f, 0.0f, -117.0f});  // a point on top of the last: dropped
    Autopilot::Track t;
    t.set(pts);
    return t;
}

TEST(AutopilotTrack, LookupsNearAHintAnswerWhatTheScanAnswers) {
    const Autopilot::Track t = figureOfEight();
    ASSERT_GT(t.length(), 500.0f);
    struct Window {
        float hint, window;
    };
    const Window windows[] = {
        {0.0f, 80.0f},
        {200.0f, 60.0f},
        {t.length() / 2.0f, 25.0f},
        {t.length() - 5.0f, 40.0f},
        {t.length() + 30.0f, 20.0f},  // beyond the end: only the last segments
        {-50.0f, 10.0f},              // before the start: nothing in reach, the hint comes back
        {t.length() / 2.0f, t.length()},
        {t.length(), t.length()},
        {0.0f, 3.0f * t.length()},  // the whole track
    };
    int checked = 0;
    for (const Window& w : windows)
        for (float x = -90.0f; x <= 90.0f; x += 3.7f)
            for (float z = -140.0f; z <= 50.0f; z += 4.3f) {
                const glm::vec3 p(x, 5.0f, z);
                ASSERT_EQ(t.locate(p, w.hint, w.window), t.locateByScan(p, w.hint, w.window))
                    << "at (" << x << ", " << z << ") around " << w.hint << " +- " << w.window;
                ++checked;
            }
    EXPECT_GT(checked, 10000);
}

// Points exactly on the track, on its vertices and far outside the grid (where the lookup falls
// back to the scan) are found as the scan finds them.
TEST(AutopilotTrack, WholeTrackLookupsOfTrackPointsAndFarPoints) {
    const Autopilot::Track t = figureOfEight();
    std::vector<glm::vec3> probes;
    for (size_t i = 0; i < t.points.size(); i += 7) probes.push_back(t.points[i]);
    for (float s = 0.0f; s < t.length(); s += 11.3f) probes.push_back(t.at(s));
    probes.push_back({0.0f, 0.0f, 0.0f});      // the crossing
    probes.push_back({5000.0f, 0.0f, 10.0f});  // far away
    probes.push_back({-61.0f, 0.0f, -2000.0f});
    for (const glm::vec3& p : probes)
        EXPECT_EQ(t.locate(p, t.length() / 2.0f, t.length()), t.locateByScan(p, t.length() / 2.0f, t.length()))
            << "at (" << p.x << ", " << p.z << ")";
}

// A track spread over a country gets coarser cells, not millions of them, and answers the same.
TEST(AutopilotTrack, AHugeTrackAnswersAsTheScanDoes) {
    Autopilot::Track t;
    std::vector<glm::vec3> pts;
    for (int i = 0; i <= 200; ++i)
        pts.push_back({1000.0f * static_cast<float>(i), 0.0f, 300.0f * std::sin(0.1f * static_cast<float>(i))});
    t.set(pts);
    for (float x = -500.0f; x <= 200500.0f; x += 1234.5f) {
        const glm::vec3 p(x, 0.0f, 250.0f);
        ASSERT_EQ(t.locate(p, 0.0f, 1e7f), t.locateByScan(p, 0.0f, 1e7f)) << "at " << x;
    }
}

TEST(AutopilotTrack, ShortTracksAnswerWithoutSegments) {
    Autopilot::Track t;
    EXPECT_EQ(t.locate({1.0f, 0.0f, 1.0f}, 0.0f, 10.0f), 0.0f);
    t.set({{0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(t.locate({1.0f, 0.0f, 1.0f}, 0.0f, 10.0f), 0.0f);
    t.set({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}});
    EXPECT_FLOAT_EQ(t.locate({3.0f, 0.0f, 4.0f}, 0.0f, 100.0f), 4.0f);
    EXPECT_EQ(t.firstPointFrom(-1.0f), 1u);
    EXPECT_EQ(t.firstPointFrom(11.0f), 2u);
}

}  // namespace
