// The route file reader: a well-formed file reads back field by field, and every kind of broken
// file is refused with a message that names the file, the place and the fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/RouteFile.h"

namespace {

using content::ReadRouteText;
using content::RouteZone;
using nlohmann::json;

// Height is fixed at 0, so callers give only the ground position x, z and a yaw in degrees. A
// braced list whose entries are all pairs led by a string becomes a JSON object, while the three
// bare numbers under "pos" become an array.
json pose(float x, float z, float yaw) { return {{"pos", {x, 0.0, z}}, {"yaw", yaw}}; }

// The smallest route a level can play: level 2 (four set-ups), a straight path north.
json minimalRoute() {
    // One set-up is copied into all four slots below. Its two "waiting" places exactly match
    // "passengers": 2, which is why raising the count to 3 is enough to make the file refusable.
    json setup = {{"start", pose(5.25f, -320.0f, 0.0f)},
                  {"bus", pose(5.25f, -320.0f, 0.0f)},
                  {"marks", json::array({pose(7.6f, 0.0f, 0.0f)})},
                  {"waiting", json::array({pose(8.6f, -2.0f, 270.0f), pose(8.6f, 2.0f, 270.0f)})}};
    // The refusal cases address entries by index, such as zones[1] or junctions[0].arms[0], so
    // reordering a list here changes what they break. Lists are spelt json::array because braces
    // around a single value can be taken as that value itself instead of a list of one. The reader
    // does not hold "km" against the path: 32 km would be 6400 units by the rule for shipped
    // routes, yet this 1000-unit path must load.
    return {
        {"format", "citybus-route"},
        {"version", 1},
        {"buildIndex", 2},
        {"city", "beijing"},
        {"cityName", "北京"},
        {"row", 1},
        {"origin", "北京西"},
        {"destination", "奥体"},
        {"km", 32},
        {"passengers", 2},
        {"ground", {{"min", {-100, -500}}, {"max", {100, 1500}}, {"colour", {0.4, 0.5, 0.3}}}},
        {"stopBay", {{"pos", {5.25, 0, 0}}, {"yaw", 0}, {"approach", 28}}},
        {"endBay", {{"pos", {5.25, 0, 1000}}, {"yaw", 0}, {"peopleEnd", json::array({pose(9.6f, 1000.0f, 0.0f)})}}},
        {"setups", json::array({setup, setup, setup, setup})},
        {"path", json::array({json::array({5.25, 0, 0}), json::array({5.25, 0, 500}), json::array({5.25, 0, 1000})})},
        {"roads", json::array({{{"name", "长安街"},
                                {"kind", "street"},
                                {"width", 14},
                                {"points", json::array({json::array({0, 0, -400}), json::array({0, 0, 1400})})}}})},
        {"oneWay", json::array()},
        {"junctions",
         json::array({{{"name", "J_0_1"},
                       {"pos", {0, 0, 500}},
                       {"yaw", 0},
                       {"size", 14},
                       {"lights", true},
                       {"arms", json::array({{{"side", "+z"}, {"in", true}, {"out", true}, {"width", 14}},
                                             {{"side", "-z"}, {"in", true}, {"out", true}, {"width", 14}}})}}})},
        {"lanes",
         json::array({{{"name", "长安街>"},
                       {"speed", 60},
                       {"points", json::array({json::array({1.75, 0, -400}), json::array({1.75, 0, 1400})})}}})},
        {"zones", json::array({{{"kind", "gas"}, {"pos", {5.25, 0, 300}}, {"yaw", 0}, {"size", {6, 4, 6}}},
                               {{"kind", "turnLeft"}, {"pos", {5.25, 0, 450}}, {"yaw", 0}, {"size", {6, 4, 6}}}})},
        {"scenery", json::array({{{"kind", "landmark"},
                                  {"name", "奥体"},
                                  {"pos", {-70, 0, 1070}},
                                  {"yaw", 0},
                                  {"parts", json::array({{{"shape", "cylinder"},
                                                          {"pos", {0, 12, 0}},
                                                          {"size", {80, 24, 80}},
                                                          {"colour", {0.6, 0.6, 0.7}}}})}}})},
    };
}

// Goes through dumped text instead of handing over the json object, so parsing and field reading
// are both exercised. The expected values are those set in minimalRoute and have to change
// together with it.
TEST(RouteFileReader, ReadsAWellFormedRouteFieldByField) {
    const content::RouteLoad load = ReadRouteText(minimalRoute().dump(), "beijing_01.json");
    // Has to be an ASSERT: the next line dereferences load.route, which holds a route only when
    // the load succeeded.
    ASSERT_TRUE(load.ok()) << load.error;
    const content::RouteFile& r = *load.route;
    EXPECT_EQ(r.fileName, "beijing_01.json");
    EXPECT_EQ(r.buildIndex, 2);
    EXPECT_EQ(r.city, "beijing");
    EXPECT_EQ(r.origin, "北京西");
    EXPECT_EQ(r.destination, "奥体");
    EXPECT_FLOAT_EQ(r.km, 32.0f);
    EXPECT_EQ(r.passengers, 2);
    ASSERT_EQ(r.setups.size(), 4u);
    EXPECT_FLOAT_EQ(r.setups[0].start.position.z, -320.0f);
    EXPECT_EQ(r.setups[0].waiting.size(), 2u);
    ASSERT_EQ(r.path.size(), 3u);
    // The length is summed over the path's segments: z 0 to 500 and 500 to 1000 give 500 + 500 =
    // 1000.
    EXPECT_FLOAT_EQ(r.pathLength(), 1000.0f);
    EXPECT_FLOAT_EQ(r.stopApproach, 28.0f);
    EXPECT_EQ(r.peopleEnd.size(), 1u);
    ASSERT_EQ(r.junctions.size(), 1u);
    // Arms keep the order of the file: "+z" is written first and "-z" second.
    EXPECT_EQ(r.junctions[0].arms[1].side, "-z");
    EXPECT_EQ(r.count(RouteZone::Kind::Gas), 1);
    EXPECT_EQ(r.count(RouteZone::Kind::TurnLeft), 1);
    // An exact comparison is fine here, because 450 is a whole number that a float holds without
    // rounding.
    EXPECT_EQ(r.zones[1].pose.position.z, 450.0f);
    ASSERT_EQ(r.scenery.size(), 1u);
    EXPECT_EQ(r.scenery[0].parts[0].shape, content::RoutePart::Shape::Cylinder);
    EXPECT_FLOAT_EQ(r.lanes[0].speed, 60.0f);
}

// Pins the yaw convention: 0 degrees faces +z and the angle grows towards +x, so forward is (sin
// yaw, 0, cos yaw). For 90 degrees that is (1, 0, 0), for 180 degrees (0, 0, -1).
TEST(RouteFileReader, YawFacesAlongTheWorldAxes) {
    struct Case {
        float yaw;
        glm::vec3 forward;
    };
    for (const Case& c :
         {Case{0.0f, {0, 0, 1}}, Case{90.0f, {1, 0, 0}}, Case{180.0f, {0, 0, -1}}, Case{270.0f, {-1, 0, 0}}}) {
        content::RoutePose p;
        p.yaw = c.yaw;
        // Compares by distance with a small tolerance, since the sine and cosine of these angles
        // in radians do not come out as exact zeros in floating point.
        EXPECT_NEAR(glm::distance(p.forward(), c.forward), 0.0f, 1e-5f) << c.yaw;
    }
}

// Each case breaks one thing; the message must name the file, the place and the fault.
TEST(RouteFileReader, RefusesBrokenFilesWithTheirPlaceAndFault) {
    // "what" only labels a failure in the test output; "breakIt" alters a fresh copy of the good
    // route in place; "message" is the place and fault expected in the error, without the file
    // name, which the loop checks separately.
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* message;
    };
    // Where a field is tied to another one, a case changes both, so that the fault it is after is
    // the only one in the file. Places are written as a path from the root, with list indices
    // counted from 0; faults of the root object itself are reported under "file".
    const Case cases[] = {
        {"another format", [](json& j) { j["format"] = "citybus-save"; },
         "format: \"citybus-save\" is not a route file"},
        {"a newer version", [](json& j) { j["version"] = 2; }, "version: version 2 is not one this game reads"},
        {"a field missing", [](json& j) { j.erase("path"); }, "file: missing field \"path\""},
        {"a misspelt field", [](json& j) { j["junctons"] = json::array(); }, "file: unknown field \"junctons\""},
        {"not a route's build index", [](json& j) { j["buildIndex"] = 15; },
         "buildIndex: 15 is not the build index of a route"},
        {"the wrong city for the index", [](json& j) { j["city"] = "shanghai"; },
         "city: \"shanghai\" does not match build index 2 (beijing)"},
        {"the wrong row for the index", [](json& j) { j["row"] = 3; }, "row: 3 does not match build index 2 (row 1)"},
        {"a distance of nothing", [](json& j) { j["km"] = 0; }, "km: 0 is out of range"},
        {"a text for a number", [](json& j) { j["km"] = "26"; }, "km: expected a number"},
        {"a fraction for a count", [](json& j) { j["passengers"] = 2.5; }, "passengers: expected a whole number"},
        {"a one-point path",
         [](json& j) {
             j["path"] = json::array({json::array({0, 0, 0})});
         },
         "path: needs at least 2 entries, found 1"},
        {"a path point of two numbers",
         [](json& j) {
             j["path"][1] = json::array({5, 0});
         },
         "path[1]: expected three numbers"},
        {"a path point that repeats", [](json& j) { j["path"][1] = j["path"][0]; },
         "path[1]: lies on the point before it"},
        {"a coordinate beyond the world", [](json& j) { j["path"][2][2] = 1e9; },
         "path[2][2]: 1000000000 is out of range"},
        {"too few set-ups for the level", [](json& j) { j["setups"].erase(3); },
         "setups: level 2 needs at least 4 station set-ups, found 3"},
        {"level 9 with the set-ups of level 2",
         [](json& j) {
             // The row has to move along with the index, because a Beijing route's row is its
             // build index less 1: 9 goes with row 8. Left at row 1, the file would also have a
             // row mismatch. Level 9 needs 10 set-ups and the file still has 4.
             j["buildIndex"] = 9;
             j["row"] = 8;
         },
         "setups: level 9 needs at least 10 station set-ups, found 4"},
        {"fewer places than passengers", [](json& j) { j["passengers"] = 3; },
         "setups[0].waiting: has 2 places for 3 waiting passengers"},
        {"a set-up without its bus pose", [](json& j) { j["setups"][2].erase("bus"); },
         "setups[2]: missing field \"bus\""},
        {"a pose without a yaw", [](json& j) { j["setups"][1]["start"].erase("yaw"); },
         "setups[1].start: missing field \"yaw\""},
        {"a terminal nobody can stand at", [](json& j) { j["endBay"]["peopleEnd"] = json::array(); },
         "endBay.peopleEnd: needs at least 1 entry, found 0"},
        {"an unknown zone", [](json& j) { j["zones"][0]["kind"] = "carwash"; },
         "zones[0].kind: \"carwash\" is not a kind of zone"},
        {"a flat zone",
         [](json& j) {
             // Only the height is 0, which shows that one side is enough for a refusal and that 0
             // itself counts as too small.
             j["zones"][1]["size"] = {6, 0, 6};
         },
         "zones[1].size: every side must be above 0"},
        {"an arm off the compass", [](json& j) { j["junctions"][0]["arms"][0]["side"] = "north"; },
         "junctions[0].arms[0].side: \"north\" is not one of +x, -x, +z, -z"},
        {"an arm without traffic",
         [](json& j) {
             // Both flags must be cleared, since the fault is an arm that lets traffic neither in
             // nor out.
             j["junctions"][0]["arms"][0]["in"] = false;
             j["junctions"][0]["arms"][0]["out"] = false;
         },
         "junctions[0].arms[0]: carries no traffic either way"},
        {"a junction with a text for lights", [](json& j) { j["junctions"][0]["lights"] = "yes"; },
         "junctions[0].lights: expected true or false"},
        {"an unknown road kind", [](json& j) { j["roads"][0]["kind"] = "canal"; },
         "roads[0].kind: \"canal\" is not a kind of road"},
        {"a lane of one point", [](json& j) { j["lanes"][0]["points"].erase(1); },
         "lanes[0].points: needs at least 2 entries, found 1"},
        {"a scenery shape that is not one", [](json& j) { j["scenery"][0]["parts"][0]["shape"] = "torus"; },
         "scenery[0].parts[0].shape: \"torus\" is not box, cylinder or sphere"},
        {"a colour beyond white", [](json& j) { j["scenery"][0]["parts"][0]["colour"][1] = 2; },
         "scenery[0].parts[0].colour[1]: 2 is out of range"},
        {"the ground turned inside out",
         [](json& j) {
             // Only x is inverted: the new maximum of -200 lies below the minimum of -100, while z
             // still runs from -500 to 1500. One bad axis must be enough.
             j["ground"]["max"] = {-200, 1500};
         },
         "ground: max must lie beyond min"},
        {"a list where an object belongs", [](json& j) { j["stopBay"] = json::array(); },
         "stopBay: expected an object"},
        {"not an object at all",
         [](json& j) {
             // Replaces the whole document, so there is no field left to name and the place
             // reported is "file".
             j = json::array({1, 2});
         },
         "file: expected an object"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one case's damage never carries over into the next.
        json j = minimalRoute();
        c.breakIt(j);
        const content::RouteLoad load = ReadRouteText(j.dump(), "beijing_01.json");
        // EXPECT instead of ASSERT, so that one failing case does not keep the rest of the table
        // from running.
        EXPECT_FALSE(load.ok()) << c.what;
        // rfind with position 0 can match only at the start of the string, which makes it a
        // "begins with" test: the error must open with the file name, a colon and a space.
        EXPECT_EQ(load.error.rfind("beijing_01.json: ", 0), 0u) << c.what << ": " << load.error;
        EXPECT_NE(load.error.find(c.message), std::string::npos) << c.what << ": " << load.error;
    }
}

// The minimal route as a world any level plays: no level of its own, no ground, named pieces, a
// named toll barrier and the shelters on the left.
json anyLevelRoute() {
    // Starts from the one-level route, so whatever is not touched here, such as the path, the four
    // set-ups and the two zones, is the same in both kinds of file. A change to minimalRoute
    // therefore reaches the any-level tests too.
    json j = minimalRoute();
    // These four keys must go: a file for any level is refused if it names a build index, city or
    // row, and the missing ground is what makes hasGround false.
    for (const char* key : {"buildIndex", "city", "row", "ground"}) j.erase(key);
    j["anyLevel"] = true;
    // A negative offset puts the shelter on the left. The two bays get different values, -9 and
    // -9.5, so that a reader mixing them up would be noticed.
    j["stopBay"]["shelter"] = -9.0;
    j["endBay"]["shelter"] = -9.5;
    // Appended after the gas and turnLeft zones, so the toll is zones[2], the index that the tests
    // below rely on.
    j["zones"].push_back(
        {{"kind", "toll"}, {"pos", {5.25, 0, 800}}, {"yaw", 0}, {"size", {14, 4, 8}}, {"name", "TollBarrier"}});
    // The two pieces differ in shape, yaw, material and solidity, so a reader that gave both the
    // same value for one of these would fail on one of them.
    j["pieces"] = json::array({{{"name", "Road"},
                                {"shape", "box"},
                                {"pos", {0, -0.5, 500}},
                                {"yaw", 0},
                                {"size", {14, 1, 1300}},
                                {"colour", {0.25, 0.26, 0.28}},
                                {"material", "road"},
                                {"solid", true}},
                               {{"name", "Lamp"},
                                {"shape", "cylinder"},
                                {"pos", {9, 3, 500}},
                                {"yaw", 90},
                                {"size", {0.3, 6, 0.3}},
                                {"colour", {0.2, 0.2, 0.2}},
                                {"material", "pole"},
                                {"solid", false}}});
    return j;
}

// Reads both kinds of file, because the optional fields need checking twice: with the values
// given, and with what the reader fills in when they are absent.
TEST(RouteFileReader, ReadsAFileForAnyLevelWithItsPiecesAndNamedToll) {
    const content::RouteLoad load = ReadRouteText(anyLevelRoute().dump(), "test_road.json");
    ASSERT_TRUE(load.ok()) << load.error;
    const content::RouteFile& r = *load.route;
    EXPECT_TRUE(r.anyLevel);
    EXPECT_FALSE(r.hasGround);
    EXPECT_FLOAT_EQ(r.stopShelter, -9.0f);
    EXPECT_FLOAT_EQ(r.endShelter, -9.5f);
    // Two zones come from the minimal route and the third is the added toll.
    ASSERT_EQ(r.zones.size(), 3u);
    EXPECT_EQ(r.zones[2].kind, RouteZone::Kind::Toll);
    EXPECT_EQ(r.zones[2].name, "TollBarrier");
    EXPECT_EQ(r.zones[0].name, "") << "a zone without a name keeps the one its kind gives";
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_EQ(r.pieces[0].name, "Road");
    EXPECT_EQ(r.pieces[0].shape, content::RoutePart::Shape::Box);
    EXPECT_FLOAT_EQ(r.pieces[0].size.z, 1300.0f);
    EXPECT_EQ(r.pieces[0].material, "road");
    EXPECT_TRUE(r.pieces[0].solid);
    EXPECT_EQ(r.pieces[1].shape, content::RoutePart::Shape::Cylinder);
    EXPECT_FLOAT_EQ(r.pieces[1].pose.yaw, 90.0f);
    EXPECT_FALSE(r.pieces[1].solid);

    // A city route keeps its ground and the shelters on the right; its lists without pieces.
    const content::RouteLoad city = ReadRouteText(minimalRoute().dump(), "beijing_01.json");
    // The second file needs its own ASSERT before its route is dereferenced; the success of the
    // first load says nothing about this one.
    ASSERT_TRUE(city.ok()) << city.error;
    EXPECT_FALSE(city.route->anyLevel);
    EXPECT_TRUE(city.route->hasGround);
    EXPECT_FLOAT_EQ(city.route->stopShelter, content::RouteFile::kShelterOffset);
    EXPECT_TRUE(city.route->pieces.empty());
}

// A file for any level lays out as many set-ups as the level needs, its last one for the rest; a
// file of one level lays out its own.
TEST(RouteFileReader, AFileForAnyLevelServesEveryLevelsSetUps) {
    const content::RouteLoad any = ReadRouteText(anyLevelRoute().dump(), "test_road.json");
    const content::RouteLoad one = ReadRouteText(minimalRoute().dump(), "beijing_01.json");
    // Both loads are checked at once because both routes are dereferenced below. Printing the two
    // errors together is enough, as the file name at the front tells which one failed.
    ASSERT_TRUE(any.ok() && one.ok()) << any.error << one.error;
    // The two sizes are the set-ups expected from the any-level file and from the one-level file,
    // each of which holds 4.
    struct Case {
        int level;
        size_t anyLevel, oneLevel;
    };
    // The any-level size is the larger of the 4 set-ups in the file and what the level needs.
    // Level 1 needs only 1 and still gets 4; level 7 needs 8, so 4 are added; level 40 needs 41.
    // The one-level file gives its 4 whatever level is asked for.
    for (const Case& c : {Case{1, 4, 4}, Case{2, 4, 4}, Case{6, 4, 4}, Case{7, 8, 4}, Case{40, 41, 4}}) {
        EXPECT_EQ(any.route->setupsFor(c.level).size(), c.anyLevel) << c.level;
        EXPECT_EQ(one.route->setupsFor(c.level).size(), c.oneLevel) << c.level;
    }
    const std::vector<content::RouteSetup> forty = any.route->setupsFor(40);
    // Index 40 is the last of the 41 set-ups laid out, and index 3 is the last one in the file,
    // the one repeated to fill the rest.
    EXPECT_FLOAT_EQ(forty[40].start.position.z, forty[3].start.position.z);
}

// The new fields broken one at a time: the message names the file, the field and the fault.
TEST(RouteFileReader, RefusesBrokenAnyLevelFilesPiecesAndNamesWithTheirPlaceAndFault) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* message;
    };
    // These cases start from anyLevelRoute, so setting "buildIndex", "city" or "row" adds a
    // forbidden field instead of changing one. With "anyLevel" set to false the file counts as one
    // of a single level and lacks four fields at once; the expected message names "buildIndex", so
    // that case depends on which missing field the reader reports first.
    const Case cases[] = {
        {"any level as a text", [](json& j) { j["anyLevel"] = "yes"; }, "anyLevel: expected true or false"},
        {"any level with a build index", [](json& j) { j["buildIndex"] = 2; },
         "buildIndex: a file for any level names no level"},
        {"any level with a city", [](json& j) { j["city"] = "beijing"; }, "city: a file for any level names no level"},
        {"any level with a row", [](json& j) { j["row"] = 1; }, "row: a file for any level names no level"},
        {"any level with the set-ups of level 1", [](json& j) { j["setups"].erase(1); },
         "setups: a file for any level needs at least 4 station set-ups, found 3"},
        {"one level without its ground",
         [](json& j) {
             // Turns the file back into one of a single level by restoring the three identifying
             // fields, which leaves "ground" as the only required field still missing.
             j.erase("anyLevel");
             j["buildIndex"] = 2;
             j["city"] = "beijing";
             j["row"] = 1;
         },
         "file: missing field \"ground\""},
        {"one level without its build index", [](json& j) { j["anyLevel"] = false; },
         "file: missing field \"buildIndex\""},
        {"a name on a gas station", [](json& j) { j["zones"][0]["name"] = "Pump"; },
         "zones[0].name: only a toll barrier takes a name"},
        {"a toll without a name", [](json& j) { j["zones"][2]["name"] = ""; }, "zones[2].name: is empty"},
        {"a toll named by a number", [](json& j) { j["zones"][2]["name"] = 7; }, "zones[2].name: expected a text"},
        {"a shelter off the pavement", [](json& j) { j["stopBay"]["shelter"] = 200; },
         "stopBay.shelter: 200 is out of range"},
        {"a shelter as a text", [](json& j) { j["endBay"]["shelter"] = "left"; }, "endBay.shelter: expected a number"},
        {"pieces as an object", [](json& j) { j["pieces"] = json::object(); }, "pieces: expected a list"},
        {"a piece without a name", [](json& j) { j["pieces"][0]["name"] = ""; }, "pieces[0].name: is empty"},
        {"a piece without its material", [](json& j) { j["pieces"][1].erase("material"); },
         "pieces[1]: missing field \"material\""},
        {"a piece of no shape", [](json& j) { j["pieces"][0]["shape"] = "torus"; },
         "pieces[0].shape: \"torus\" is not box, cylinder or sphere"},
        {"a flat piece",
         [](json& j) {
             // As with zones, a single side of 0 is enough for the piece to be refused.
             j["pieces"][0]["size"] = {14, 0, 1300};
         },
         "pieces[0].size: every side must be above 0"},
        {"a piece solid as a text", [](json& j) { j["pieces"][1]["solid"] = "no"; },
         "pieces[1].solid: expected true or false"},
        {"a piece beyond white", [](json& j) { j["pieces"][0]["colour"][2] = 1.5; },
         "pieces[0].colour[2]: 1.5 is out of range"},
        {"a misspelt piece field", [](json& j) { j["pieces"][0]["colour2"] = 1; },
         "pieces[0]: unknown field \"colour2\""},
    };
    for (const Case& c : cases) {
        json j = anyLevelRoute();
        c.breakIt(j);
        const content::RouteLoad load = ReadRouteText(j.dump(), "test_road.json");
        EXPECT_FALSE(load.ok()) << c.what;
        EXPECT_EQ(load.error.rfind("test_road.json: ", 0), 0u) << c.what << ": " << load.error;
        EXPECT_NE(load.error.find(c.message), std::string::npos) << c.what << ": " << load.error;
    }
}

// The test road's file is one for any level, and a route's file is one of its own level: either
// one in the other's place is refused, naming the file.
TEST(RouteFileReader, TheTestRoadAndTheRoutesEachReadOnlyTheirKindOfFile) {
    // Loaded before the environment variable is set below, so this is the regular test road and
    // not the swapped file.
    const content::RouteLoad road = content::LoadTestRoad();
    ASSERT_TRUE(road.ok()) << road.error;
    EXPECT_TRUE(road.route->anyLevel);

    // The swapped files get a directory of their own, so that they can carry the real file names
    // without replacing the real files.
    const std::string dir = ::testing::TempDir() + "/swapped_routes";
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary that is destroyed at the end of the statement, which flushes
        // and closes the file before anything reads it. The contents are crossed on purpose: a
        // one-level route under the test road's name, and an any-level one under a route's name.
        std::ofstream(dir + "/test_road.json") << minimalRoute().dump();
        std::ofstream(dir + "/beijing_01.json") << anyLevelRoute().dump();
    }
    // Points both loaders at the swapped directory. The environment belongs to the whole process,
    // so the variable stays set only for the two loads; left in place, it would make later tests
    // in the same run read the swapped files.
    setenv("CITYBUS_ROUTES", dir.c_str(), 1);
    const content::RouteLoad notAny = content::LoadTestRoad();
    // Build index 2 is read from beijing_01.json, the name used for the swapped file above.
    const content::RouteLoad notOwn = content::LoadRoute(2);
    unsetenv("CITYBUS_ROUTES");
    EXPECT_FALSE(notAny.ok());
    // Only the file and the field are pinned; the wording of the fault after "anyLevel: " is left
    // open.
    EXPECT_EQ(notAny.error.rfind("test_road.json: anyLevel: ", 0), 0u) << notAny.error;
    EXPECT_FALSE(notOwn.ok());
    EXPECT_EQ(notOwn.error.rfind("beijing_01.json: anyLevel: ", 0), 0u) << notOwn.error;
    // Comes after both loads, which need the files. The checks on them are EXPECTs, so a failing
    // one still lets the clean-up run.
    std::filesystem::remove_all(dir);
}

// Syntax errors are reported by line and column, both counted from 1, because no field can be
// named before the text parses.
TEST(RouteFileReader, NamesWhereTheTextStopsBeingJson) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"", "line 1, column 1"},
        {"{\n  \"format\": \"citybus-route\",\n  \"version\": 1,,\n}", "line 3, column 16"},
        {"{\"path\": [1, 2", "line 1, column 15"},
        {"{\"name\": \"\xff\xfe\"}", "line 1, column"},  // not UTF-8
    };
    for (const Case& c : cases) {
        const content::RouteLoad load = ReadRouteText(c.text, "guangzhou_03.json");
        EXPECT_FALSE(load.ok());
        EXPECT_NE(load.error.find("guangzhou_03.json: not valid JSON at " + std::string(c.where)), std::string::npos)
            << load.error;
    }
}

// A file that cannot be opened must come back as a failed load with an error text. That error
// begins with the bare file name, without the directories of the path.
TEST(RouteFileReader, AMissingFileIsNamedAndLoadsNothing) {
    const content::RouteLoad load = content::ReadRouteFile("/nonexistent/dir/shanghai_05.json");
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.error.rfind("shanghai_05.json: cannot be read", 0), 0u) << load.error;
}

// Covers what reading from text leaves out: opening the file and taking fileName from the last
// part of the path. The indented dump also shows that line breaks and spaces do not matter.
TEST(RouteFileReader, ReadsFromDiskWhatItReadsFromText) {
    const std::string path = ::testing::TempDir() + "/beijing_01.json";
    {
        // The stream lives in its own block so that it is flushed and closed before ReadRouteFile
        // opens the same path.
        std::ofstream out(path, std::ios::binary);
        out << minimalRoute().dump(2);
    }
    const content::RouteLoad load = content::ReadRouteFile(path);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(load.route->fileName, "beijing_01.json");
    EXPECT_EQ(load.route->setups.size(), 4u);
    std::remove(path.c_str());
}

// Level 1 needs one set-up, levels 2 and 6 need 4, and from level 7 on the listed levels need one
// more than their number: 7 gives 8 and 40 gives 41. The cases at 6 and 7 sit on either side of
// that step.
TEST(RouteFileReader, SetUpsNeededByLevel) {
    struct Case {
        int level, setups;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 4}, Case{6, 4}, Case{7, 8}, Case{14, 15}, Case{17, 18}, Case{40, 41}})
        EXPECT_EQ(content::RequiredSetups(c.level), c.setups) << c.level;
}

// The number in a file name counts from 0 within its city: the index less 1 for Beijing, less 17
// for Guangzhou and less 29 for Shanghai, so 28 gives guangzhou_11.json. Indices 15 and 16 belong
// to no route and, like 0 and 41 beyond the ends, give an empty name. The ranges hold 14 + 12 + 12
// = 38 routes.
TEST(RouteFileReader, BuildIndicesMapToTheCitiesFiles) {
    struct Case {
        int index;
        const char* file;
    };
    // Takes the first and last index of each city and the indices just outside them, where a
    // boundary that is off by one would show.
    for (const Case& c : {Case{1, "beijing_00.json"}, Case{14, "beijing_13.json"}, Case{15, ""}, Case{16, ""},
                          Case{17, "guangzhou_00.json"}, Case{28, "guangzhou_11.json"}, Case{29, "shanghai_00.json"},
                          Case{40, "shanghai_11.json"}, Case{0, ""}, Case{41, ""}})
        EXPECT_EQ(content::RouteFileName(c.index), c.file) << c.index;
}

}  // namespace
