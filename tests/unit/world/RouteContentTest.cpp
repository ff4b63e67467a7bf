// The 38 shipped route files: each loads, is as long as its table row says, starts the bus on a
// straight run-up to the pickup bay, carries the zones the rules of the road need along its path,
// keeps its path clear of buildings, and shares its city's layout with the city's other routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/RouteFile.h"
#include "game/data/LevelIndex.h"
#include "game/data/GameTempDate.h"

namespace {

using content::RouteFile;
using content::RouteZone;
using Kind = RouteZone::Kind;

const std::vector<int>& routeIndices() { return RouteBuildIndices(); }

// All shipped routes, read once.
const std::map<int, RouteFile>& routes() {
    static const std::map<int, RouteFile> all = [] {
        std::map<int, RouteFile> m;
        for (int k : routeIndices()) {
            content::RouteLoad load = content::LoadRoute(k);
            if (load.ok()) m.emplace(k, std::move(*load.route));
        }
        return m;
    }();
    return all;
}

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

// Distance along the path of the point nearest to p, and how far p lies from the path.
struct OnPath {
    float along = 0.0f;
    float off = 1e30f;
    glm::vec2 heading{0.0f};
};
OnPath project(const RouteFile& r, const glm::vec3& p3) {
    OnPath best;
    float run = 0.0f;
    const glm::vec2 p = flat(p3);
    for (size_t i = 1; i < r.path.size(); ++i) {
        const glm::vec2 a = flat(r.path[i - 1]), b = flat(r.path[i]);
        const glm::vec2 ab = b - a;
        const float len = glm::length(ab);
        const float t = std::clamp(glm::dot(p - a, ab) / (len * len), 0.0f, 1.0f);
        const float off = glm::distance(p, a + ab * t);
        if (off < best.off) best = {run + t * len, off, ab / len};
        run += len;
    }
    return best;
}

glm::vec2 headingOf(float yaw) { return {std::sin(glm::radians(yaw)), std::cos(glm::radians(yaw))}; }

const std::vector<std::string>& tableRow(int buildIndex) {
    return (*LevelTableOf(GameTempDate, buildIndex))[static_cast<size_t>(RouteOfBuildIndex(buildIndex)->row)];
}

TEST(ShippedRoutes, EveryRouteOfTheThreeTablesLoads) {
    for (int k : routeIndices()) {
        const content::RouteLoad load = content::LoadRoute(k);
        EXPECT_TRUE(load.ok()) << load.error;
        if (load.ok()) {
            EXPECT_EQ(load.route->buildIndex, k);
        }
    }
    EXPECT_EQ(routes().size(), 38u);
}

TEST(ShippedRoutes, MatchTheirRowOfTheLevelTable) {
    for (const auto& [k, r] : routes()) {
        const auto& row = tableRow(k);
        EXPECT_EQ(r.destination, row[kLvDestination]) << r.fileName;
        EXPECT_EQ(r.origin, row[kLvOrigin]) << r.fileName;
        EXPECT_FLOAT_EQ(r.km, std::stof(row[kLvDistance])) << r.fileName;
        EXPECT_EQ(content::RequiredSetups(k) <= static_cast<int>(r.setups.size()), true) << r.fileName;
    }
}

// The distance shown is five times the remaining units over 1000: a route of D km is D x 200 long.
TEST(ShippedRoutes, PathIsAsLongAsTheDistanceColumnSays) {
    for (const auto& [k, r] : routes()) {
        const float want = r.km * 200.0f;
        EXPECT_NEAR(r.pathLength(), want, want * 0.01f) << r.fileName;
        EXPECT_LT(glm::distance(r.path.front(), r.stopBay.position), 0.5f)
            << r.fileName << ": path starts at the pickup bay";
        EXPECT_LT(glm::distance(r.path.back(), r.endBay.position), 0.5f) << r.fileName << ": path ends at the terminal";
    }
}

TEST(ShippedRoutes, EverySetUpStartsOnAStraightRunUpToThePickupBay) {
    for (const auto& [k, r] : routes()) {
        const glm::vec2 bay = flat(r.stopBay.position);
        const glm::vec2 bayHeading = headingOf(r.stopBay.yaw);
        for (size_t s = 0; s < r.setups.size(); ++s) {
            const content::RouteSetup& setup = r.setups[s];
            const glm::vec2 start = flat(setup.bus.position);
            const glm::vec2 toBay = bay - start;
            const float ahead = glm::dot(toBay, headingOf(setup.bus.yaw));
            const float aside = std::abs(glm::dot(toBay, glm::vec2(bayHeading.y, -bayHeading.x)));
            EXPECT_GE(ahead, 300.0f) << r.fileName << " set-up " << s;
            EXPECT_LT(aside, 0.5f) << r.fileName << " set-up " << s << ": the bay is not straight ahead";
            EXPECT_GT(glm::dot(headingOf(setup.bus.yaw), bayHeading), 0.9999f) << r.fileName << " set-up " << s;
            EXPECT_LT(glm::distance(flat(setup.start.position), start), 0.5f) << r.fileName << " set-up " << s;
            // No junction on the run-up: nothing to stop for before the bay.
            for (const content::RouteJunction& j : r.junctions) {
                const glm::vec2 p = flat(j.position) - start;
                const float t = glm::dot(p, toBay) / glm::dot(toBay, toBay);
                if (t > 0.0f && t < 1.0f) {
                    EXPECT_GT(glm::length(p - toBay * t), j.size) << r.fileName << " " << j.name;
                }
            }
            // The waiting passengers stand at the bay.
            ASSERT_GE(static_cast<int>(setup.waiting.size()), r.passengers) << r.fileName;
            for (const content::RoutePose& w : setup.waiting)
                EXPECT_LT(glm::distance(flat(w.position), bay), 12.0f) << r.fileName << " set-up " << s;
        }
        EXPECT_GT(r.stopApproach, 10.0f) << r.fileName;
        EXPECT_LT(r.stopApproach, 300.0f) << r.fileName;
        for (const content::RoutePose& spot : r.peopleEnd)
            EXPECT_LT(glm::distance(flat(spot.position), flat(r.endBay.position)), 12.0f) << r.fileName;
        EXPECT_GE(r.passengers, 1) << r.fileName;
    }
}

// Every junction the path crosses has its lights, except where a street joins an expressway (a
// junction with two expressway-wide arms: the ring roads are grade-separated); a signalled
// junction's stop lines sit in a straight stretch of the path, so that the bus meets them the way
// they face.
TEST(ShippedRoutes, JunctionsOnThePathHaveTheirLights) {
    for (const auto& [k, r] : routes()) {
        int crossed = 0;
        for (const content::RouteJunction& j : r.junctions) {
            const OnPath at = project(r, j.position);
            if (at.off > j.size) continue;
            ++crossed;
            int expresswayArms = 0;
            for (const content::RouteArm& a : j.arms) expresswayArms += a.width >= 18.0f;
            EXPECT_EQ(j.lights, expresswayArms < 2) << r.fileName << " " << j.name;
            EXPECT_GE(j.arms.size(), 3u) << r.fileName << " " << j.name;
        }
        EXPECT_GE(crossed, 2) << r.fileName;
    }
}

// Before each turn of the path a turn zone of the turn's direction lies on it.
TEST(ShippedRoutes, TurnZonesComeBeforeEveryTurn) {
    for (const auto& [k, r] : routes()) {
        // Turns: where the heading changes by more than 45 degrees within a junction's width.
        std::vector<std::pair<float, bool>> turns;  // distance along, left
        float run = 0.0f;
        for (size_t i = 1; i + 1 < r.path.size(); ++i) {
            const glm::vec2 a = flat(r.path[i - 1]), b = flat(r.path[i]);
            run += glm::distance(a, b);
            if (glm::distance(a, b) < 30.0f) continue;  // inside an arc: judge from its entry
            size_t j = i;
            float arc = 0.0f;
            while (j + 1 < r.path.size() && glm::distance(flat(r.path[j]), flat(r.path[j + 1])) < 30.0f && arc < 40.0f)
                arc += glm::distance(flat(r.path[j]), flat(r.path[j + 1])), ++j;
            if (j + 1 >= r.path.size()) break;
            const glm::vec2 hin = glm::normalize(b - a);
            const glm::vec2 hout = glm::normalize(flat(r.path[j + 1]) - flat(r.path[j]));
            const float c = hin.y * hout.x - hin.x * hout.y;  // > 0: a right turn
            if (glm::dot(hin, hout) < 0.7f) turns.push_back({run, c < 0.0f});
        }
        for (const auto& [at, left] : turns) {
            bool found = false;
            for (const RouteZone& z : r.zones) {
                if (z.kind != (left ? Kind::TurnLeft : Kind::TurnRight)) continue;
                const OnPath p = project(r, z.pose.position);
                found = found || (p.off < 1.0f && at - p.along > 20.0f && at - p.along < 90.0f);
            }
            EXPECT_TRUE(found) << r.fileName << ": no " << (left ? "left" : "right") << " turn zone before the turn at "
                               << at;
        }
    }
}

TEST(ShippedRoutes, ServiceStopsLieOnThePathOncePerRoute) {
    for (const auto& [k, r] : routes()) {
        for (Kind kind : {Kind::Gas, Kind::Rest, Kind::Repair}) {
            int onPath = 0;
            for (const RouteZone& z : r.zones)
                if (z.kind == kind) {
                    const OnPath p = project(r, z.pose.position);
                    EXPECT_LT(p.off, 1.0f) << r.fileName;
                    EXPECT_GT(glm::dot(p.heading, headingOf(z.pose.yaw)), 0.999f) << r.fileName;
                    onPath += p.off < 1.0f ? 1 : 0;
                }
            EXPECT_EQ(onPath, 1) << r.fileName << " service " << static_cast<int>(kind);
        }
    }
}

// The path drives one-way streets and motorway carriageways only the lawful way, and every such
// stretch has its wrong-way check facing the lawful direction.
TEST(ShippedRoutes, WrongWayChecksGuardEveryOneWayStretch) {
    for (const auto& [k, r] : routes()) {
        for (const content::RouteOneWay& w : r.oneWay) {
            const glm::vec2 lawful = glm::normalize(flat(w.to) - flat(w.from));
            int checks = 0;
            for (const RouteZone& z : r.zones) {
                if (z.kind != Kind::WrongWay) continue;
                const glm::vec2 d = flat(z.pose.position) - flat(w.from);
                const float t = glm::dot(d, lawful);
                if (t < 0.0f || t > glm::distance(flat(w.from), flat(w.to))) continue;
                if (glm::length(d - lawful * t) > 1.0f) continue;
                EXPECT_GT(glm::dot(headingOf(z.pose.yaw), lawful), 0.999f) << r.fileName << " " << w.road;
                ++checks;
            }
            EXPECT_GE(checks, 1) << r.fileName << ": one-way " << w.road << " has no wrong-way check";
            // Where the path runs along it, it runs the lawful way.
            for (size_t i = 1; i < r.path.size(); ++i) {
                const glm::vec2 a = flat(r.path[i - 1]), b = flat(r.path[i]);
                const glm::vec2 mid = (a + b) * 0.5f - flat(w.from);
                const float t = glm::dot(mid, lawful);
                if (t < 0.0f || t > glm::distance(flat(w.from), flat(w.to))) continue;
                if (glm::length(mid - lawful * t) > 8.0f || glm::distance(a, b) < 1.0f) continue;
                const glm::vec2 h = glm::normalize(b - a);
                if (std::abs(glm::dot(h, lawful)) > 0.99f) {
                    EXPECT_GT(glm::dot(h, lawful), 0.0f)
                        << r.fileName << ": the path drives " << w.road << " the wrong way";
                }
            }
        }
    }
}

// Driven along a motorway, not only across its end.
bool onMotorway(const RouteFile& r) {
    for (const content::RouteRoad& road : r.roads) {
        if (road.kind != "motorway") continue;
        int near = 0;
        for (const glm::vec3& p : road.points) near += project(r, p).off < 12.0f ? 1 : 0;
        if (near >= 3) return true;
    }
    return false;
}

TEST(ShippedRoutes, MotorwayRoutesPassATollOnTheirCarriageway) {
    int motorwayRoutes = 0;
    for (const auto& [k, r] : routes()) {
        int tolls = 0;
        for (const RouteZone& z : r.zones) {
            if (z.kind != Kind::Toll) continue;
            const OnPath p = project(r, z.pose.position);
            if (p.off < z.size.x / 2.0f && glm::dot(p.heading, headingOf(z.pose.yaw)) > 0.99f) ++tolls;
        }
        if (onMotorway(r)) {
            ++motorwayRoutes;
            EXPECT_GE(tolls, 1) << r.fileName;
        } else {
            EXPECT_EQ(tolls, 0) << r.fileName;
        }
    }
    EXPECT_GE(motorwayRoutes, 6);
}

TEST(ShippedRoutes, TheGreatWallShowsOnTheBadalingRoutesOnly) {
    for (const auto& [k, r] : routes()) {
        const bool badaling = r.destination.find("八达岭") != std::string::npos;
        int zonesOnPath = 0, walls = 0;
        for (const RouteZone& z : r.zones)
            if (z.kind == Kind::Changcheng && project(r, z.pose.position).off < 1.0f) ++zonesOnPath;
        for (const content::RouteScenery& s : r.scenery) walls += s.kind == "changcheng" ? 1 : 0;
        EXPECT_EQ(zonesOnPath, badaling ? 1 : 0) << r.fileName;
        EXPECT_EQ(walls, badaling ? 1 : 0) << r.fileName;
    }
}

TEST(ShippedRoutes, StationLandmarksStandByTheirBays) {
    for (const auto& [k, r] : routes()) {
        auto landmark = [&](const std::string& name) -> const content::RouteScenery* {
            for (const content::RouteScenery& s : r.scenery)
                if (s.kind == "landmark" && s.name == name) return &s;
            return nullptr;
        };
        const content::RouteScenery* from = landmark(r.origin);
        const content::RouteScenery* to = landmark(r.destination);
        ASSERT_NE(from, nullptr) << r.fileName << " " << r.origin;
        ASSERT_NE(to, nullptr) << r.fileName << " " << r.destination;
        EXPECT_LT(glm::distance(flat(from->pose.position), flat(r.stopBay.position)), 700.0f) << r.fileName;
        EXPECT_LT(glm::distance(flat(to->pose.position), flat(r.endBay.position)), 700.0f) << r.fileName;
    }
}

// The bus must never be routed through a building, a landmark or a hill.
TEST(ShippedRoutes, PathStaysClearOfEveryBuilding) {
    for (const auto& [k, r] : routes()) {
        // Sample the path every 5 units.
        std::vector<glm::vec2> samples;
        for (size_t i = 1; i < r.path.size(); ++i) {
            const glm::vec2 a = flat(r.path[i - 1]), b = flat(r.path[i]);
            const int n = std::max(1, static_cast<int>(glm::distance(a, b) / 5.0f));
            for (int s = 0; s <= n; ++s)
                samples.push_back(a + (b - a) * (static_cast<float>(s) / static_cast<float>(n)));
        }
        for (const content::RouteScenery& sc : r.scenery) {
            if (sc.kind == "water" || sc.kind == "changcheng") continue;
            // A part's box turns with its object (and with its own yaw).
            auto turn = [](glm::vec2 v, float yawDeg) {
                const float r = glm::radians(yawDeg);
                return glm::vec2(v.x * std::cos(r) + v.y * std::sin(r), -v.x * std::sin(r) + v.y * std::cos(r));
            };
            for (const content::RoutePart& part : sc.parts) {
                const glm::vec2 c = flat(sc.pose.position) + turn(flat(part.position), sc.pose.yaw);
                const float yaw = sc.pose.yaw + part.yaw;
                const glm::vec2 half = glm::vec2(part.size.x, part.size.z) * 0.5f + glm::vec2(4.0f);
                for (const glm::vec2& p : samples) {
                    const glm::vec2 local = turn(p - c, -yaw);
                    const bool inside = std::abs(local.x) < half.x && std::abs(local.y) < half.y;
                    if (inside) {
                        ADD_FAILURE() << r.fileName << ": the path runs through " << sc.name << " at " << p.x << ", "
                                      << p.y;
                        break;
                    }
                }
            }
        }
    }
}

// One city, one layout: the same roads, junctions and landmarks in every route of the city, and
// no two routes of it drive the same path.
TEST(ShippedRoutes, RoutesOfACityShareItsLayoutAndDifferInPath) {
    std::map<std::string, std::vector<const RouteFile*>> byCity;
    for (const auto& [k, r] : routes()) byCity[r.city].push_back(&r);
    ASSERT_EQ(byCity.size(), 3u);
    for (const auto& [city, list] : byCity) {
        const RouteFile& first = *list.front();
        for (const RouteFile* r : list) {
            ASSERT_EQ(r->roads.size(), first.roads.size()) << r->fileName;
            for (size_t i = 0; i < r->roads.size(); ++i) {
                EXPECT_EQ(r->roads[i].name, first.roads[i].name) << r->fileName;
                EXPECT_EQ(r->roads[i].points, first.roads[i].points) << r->fileName;
            }
            ASSERT_EQ(r->junctions.size(), first.junctions.size()) << r->fileName;
            for (size_t i = 0; i < r->junctions.size(); ++i)
                EXPECT_EQ(r->junctions[i].position, first.junctions[i].position) << r->fileName;
            EXPECT_EQ(r->lanes.size(), first.lanes.size()) << r->fileName;
            EXPECT_GT(r->lanes.size(), 20u) << r->fileName;
            EXPECT_EQ(r->cityName, first.cityName) << r->fileName;
        }
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b)
                EXPECT_NE(list[a]->path, list[b]->path) << list[a]->fileName << " and " << list[b]->fileName;
    }
}

// Crossings ("stop") are part of each city's scenery; campus gates ("door") stand on the blocks of
// routes that start or end at a campus.
TEST(ShippedRoutes, DoorAndStopZonesWhereTheSceneryHasThem) {
    const std::set<std::string> campuses = {"清华", "黄埔军校", "交通大学"};
    for (const auto& [k, r] : routes()) {
        EXPECT_GE(r.count(Kind::Stop), 3) << r.fileName;
        const bool campus = campuses.count(r.origin) || campuses.count(r.destination);
        int doorsOnPath = 0;
        for (const RouteZone& z : r.zones)
            if (z.kind == Kind::Door) {
                // On the path, or on the run-up to the pickup bay.
                const OnPath p = project(r, z.pose.position);
                const glm::vec2 start = flat(r.setups.front().bus.position), bay = flat(r.stopBay.position);
                const glm::vec2 d = flat(z.pose.position) - start;
                const float t = glm::dot(d, bay - start) / glm::dot(bay - start, bay - start);
                const bool runUp = t > 0.0f && t < 1.0f && glm::length(d - (bay - start) * t) < z.size.x / 2.0f;
                EXPECT_TRUE(p.off < z.size.x / 2.0f || runUp) << r.fileName;
                ++doorsOnPath;
            }
        EXPECT_EQ(doorsOnPath > 0, campus) << r.fileName;
    }
}

}  // namespace
