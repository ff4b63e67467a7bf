// Reading and checking route files. The reader walks the JSON tree with the place it is at, so
// that every complaint says where: "beijing_04.json: zones[12].size: expected three numbers".
#include "content/RouteFile.h"

#include "game/data/LevelIndex.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

namespace content {
namespace {

using nlohmann::json;

// 32 MiB, or 33554432 bytes. ReadRouteFile tests it before it allocates the buffer, and
// ReadRouteText tests it again for text that didn't come from a file.
constexpr size_t kMaxFileBytes = 32u << 20;  // the largest route file is a few hundred kilobytes
constexpr size_t kMaxItems = 200000;         // per list
// Default bound of number() and vec() in both directions. Near this size neighbouring floats lie
// 0.0625 apart, so larger coordinates would soon be too coarse to place a road.
constexpr float kMaxCoordinate = 1.0e6f;

// A failed check: the first one ends the read.
struct Fail {
    // ReadRouteText joins the two after the file name, as "file: where: what".
    std::string where, what;
};

// Keeps the first error and the path to the node being read.
class Reader {
public:
    // Empty while the read is good. Once it is set, the readers below return a neutral value at
    // once, so readRoute can run on without testing after each field; what it filled in by then is
    // thrown away.
    std::optional<Fail> fail;

    bool failed() const { return fail.has_value(); }
    void error(const std::string& where, std::string what) {
        // Later errors are dropped, because they are often just consequences of the first.
        if (!fail) fail = Fail{where, std::move(what)};
    }

    // Returns a pointer into the document, which must outlive it, or null. A missing required
    // field is recorded here, and the typed readers accept the null quietly, so calls can be
    // nested as r.text(r.member(...)) and the message still reads "missing field". A missing
    // optional field gives null without an error. Callers have already made sure that obj is an
    // object.
    const json* member(const json& obj, const std::string& where, const char* key, bool required = true) {
        if (failed()) return nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) error(where, fmt::format("missing field \"{}\"", key));
            return nullptr;
        }
        return &*it;
    }

    // Rejects keys the format does not know, so that a misspelt field is not silently ignored.
    void onlyKeys(const json& obj, const std::string& where, std::initializer_list<const char*> keys) {
        if (failed()) return;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            // The lists of keys are written by hand at each call. A field added to the format must
            // be added there as well as read, or files that use it are refused.
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) return error(where, fmt::format("unknown field \"{}\"", it.key()));
        }
    }

    bool object(const json* v, const std::string& where) {
        // Null counts as "not there" rather than as an error, because member() has already
        // complained if the field was required. This lets an optional section such as "ground" be
        // skipped by the same test that checks its type.
        if (failed() || !v) return false;
        if (!v->is_object()) {
            error(where, "expected an object");
            return false;
        }
        return true;
    }

    // An empty list passes unless the caller asks for a minimum, so a list such as "roads" must be
    // present but may hold nothing.
    bool array(const json* v, const std::string& where, size_t minItems = 0) {
        if (failed() || !v) return false;
        if (!v->is_array()) {
            error(where, "expected a list");
            return false;
        }
        if (v->size() < minItems) {
            error(where,
                  fmt::format("needs at least {} entr{}, found {}", minItems, minItems == 1 ? "y" : "ies", v->size()));
            return false;
        }
        if (v->size() > kMaxItems) {
            error(where, fmt::format("has {} entries, more than {}", v->size(), kMaxItems));
            return false;
        }
        return true;
    }

    float number(const json* v, const std::string& where, float lo = -kMaxCoordinate, float hi = kMaxCoordinate) {
        if (failed() || !v) return 0.0f;
        if (!v->is_number()) {
            error(where, "expected a number");
            return 0.0f;
        }
        const double d = v->get<double>();
        // The test is made on the double, before the value is narrowed, so a number too large for
        // a float is reported instead of becoming infinite. Both bounds are included.
        if (!std::isfinite(d) || d < lo || d > hi) {
            error(where, fmt::format("{} is out of range ({} to {})", d, lo, hi));
            return 0.0f;
        }
        return static_cast<float>(d);
    }

    int integer(const json* v, const std::string& where, int lo, int hi) {
        if (failed() || !v) return 0;
        // A number written with a fraction or exponent is stored as floating point, so 3.0 is
        // refused here although its value is whole.
        if (!v->is_number_integer()) {
            error(where, "expected a whole number");
            return 0;
        }
        // The parser keeps non-negative whole numbers as unsigned. Capping at 2^62 before the cast
        // stops a huge value from turning negative: 18446744073709551615 becomes
        // 4611686018427387904 and then fails the upper bound like other large numbers.
        const long long n =
            v->is_number_unsigned()
                ? static_cast<long long>(std::min<unsigned long long>(v->get<unsigned long long>(), 1ull << 62))
                : v->get<long long>();
        if (n < lo || n > hi) {
            error(where, fmt::format("{} is out of range ({} to {})", n, lo, hi));
            return 0;
        }
        return static_cast<int>(n);
    }

    std::string text(const json* v, const std::string& where, bool allowEmpty = true) {
        if (failed() || !v) return {};
        if (!v->is_string()) {
            error(where, "expected a text");
            return {};
        }
        std::string s = v->get<std::string>();
        // The empty string is still returned after the error; the recorded failure is what stops
        // the read.
        if (!allowEmpty && s.empty()) error(where, "is empty");
        return s;
    }

    bool flag(const json* v, const std::string& where) {
        if (failed() || !v) return false;
        // Numbers and texts are not converted, so 1 and "true" are both refused.
        if (!v->is_boolean()) {
            error(where, "expected true or false");
            return false;
        }
        return v->get<bool>();
    }

    // N is 2 or 3 in the calls here, and the message below knows just those two words. On failure
    // the components not yet read stay 0.
    template <int N>
    glm::vec<N, float> vec(const json* v, const std::string& where, float lo = -kMaxCoordinate,
                           float hi = kMaxCoordinate) {
        glm::vec<N, float> out(0.0f);
        if (failed() || !v) return out;
        if (!v->is_array() || v->size() != static_cast<size_t>(N)) {
            error(where, fmt::format("expected {} numbers", N == 2 ? "two" : "three"));
            return out;
        }
        // Going through number() gives each component its range check and its own place, so an
        // error reads "ground.min[1]" and not merely "ground.min".
        for (int i = 0; i < N; ++i)
            out[i] = number(&(*v)[static_cast<size_t>(i)], fmt::format("{}[{}]", where, i), lo, hi);
        return out;
    }

    RoutePose pose(const json* v, const std::string& where) {
        RoutePose p;
        if (!object(v, where)) return p;
        // A pose holds exactly these two fields. Objects that carry a position and yaw next to
        // other fields, such as zones, read them one by one instead, since this check would refuse
        // the rest.
        onlyKeys(*v, where, {"pos", "yaw"});
        p.position = vec<3>(member(*v, where, "pos"), where + ".pos");
        // Two full turns either way are accepted, so angles don't have to be normalised in the
        // file.
        p.yaw = number(member(*v, where, "yaw"), where + ".yaw", -720.0f, 720.0f);
        return p;
    }

    std::vector<RoutePose> poses(const json* v, const std::string& where, size_t minItems = 0) {
        std::vector<RoutePose> out;
        if (!array(v, where, minItems)) return out;
        // The loop ends at the first bad entry. The short list that results does no harm, because
        // the recorded failure discards the whole route.
        for (size_t i = 0; i < v->size() && !failed(); ++i)
            out.push_back(pose(&(*v)[i], fmt::format("{}[{}]", where, i)));
        return out;
    }

    // Plain positions without a heading, for polylines. Callers ask for at least two points, since
    // one point makes no segment, and follow up with distinct().
    std::vector<glm::vec3> points(const json* v, const std::string& where, size_t minItems) {
        std::vector<glm::vec3> out;
        if (!array(v, where, minItems)) return out;
        for (size_t i = 0; i < v->size() && !failed(); ++i)
            out.push_back(vec<3>(&(*v)[i], fmt::format("{}[{}]", where, i)));
        return out;
    }

    // A polyline whose neighbouring points coincide has a segment without a direction.
    void distinct(const std::vector<glm::vec3>& pts, const std::string& where) {
        if (failed()) return;
        // Just neighbours are compared, so a closed loop whose last point equals its first is
        // accepted. The message names the later of the two points.
        for (size_t i = 1; i < pts.size(); ++i)
            if (glm::distance(pts[i - 1], pts[i]) < 0.01f)
                return error(fmt::format("{}[{}]", where, i), "lies on the point before it");
    }

    RoutePart::Shape shape(const json* v, const std::string& where) {
        const std::string name = text(v, where);
        if (name == "cylinder") return RoutePart::Shape::Cylinder;
        if (name == "sphere") return RoutePart::Shape::Sphere;
        // text() returns an empty name when it fails, so the failed() test keeps the first message
        // from being followed by a pointless one. Box doubles as the harmless return value after
        // an error.
        if (name != "box" && !failed()) error(where, fmt::format("\"{}\" is not box, cylinder or sphere", name));
        return RoutePart::Shape::Box;
    }

    glm::vec3 positiveSize(const json* v, const std::string& where) {
        // The range lets 0 through, so the strict test below has to turn it away. A negative side
        // is caught here already and reported with its index.
        glm::vec3 s = vec<3>(v, where, 0.0f, kMaxCoordinate);
        if (!failed() && (s.x <= 0.0f || s.y <= 0.0f || s.z <= 0.0f)) error(where, "every side must be above 0");
        return s;
    }
};

struct ZoneName {
    const char* name;
    RouteZone::Kind kind;
};
// The words a route file uses for its zones. A kind that has no row here can't be written in a
// file: readRoute looks the word up in this table and reports it as unknown.
constexpr ZoneName kZoneKinds[] = {
    {"turnLeft", RouteZone::Kind::TurnLeft}, {"turnRight", RouteZone::Kind::TurnRight},
    {"wrongWay", RouteZone::Kind::WrongWay}, {"toll", RouteZone::Kind::Toll},
    {"stop", RouteZone::Kind::Stop},         {"gas", RouteZone::Kind::Gas},
    {"rest", RouteZone::Kind::Rest},         {"repair", RouteZone::Kind::Repair},
    {"door", RouteZone::Kind::Door},         {"changcheng", RouteZone::Kind::Changcheng},
};

// Where the parser gave up, as a line and column (the byte offset is useless to a person).
std::string textPosition(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

// Finds the first syntax error without exceptions: a SAX pass that only records it.
struct SyntaxCheck : nlohmann::json_sax<json> {
    size_t position = 0;
    std::string token;
    bool bad = false;
    // Returning true tells the parser to carry on. The values are ignored here, because the tree
    // is built by a second parse once the syntax is known to be good.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string& last, const nlohmann::detail::exception&) override {
        bad = true;
        position = pos;
        token = last;
        // False ends the parse, so position and token keep describing the first error.
        return false;
    }
};

// Fills the route from top to bottom, with the checks on each section right after it. The order
// matters: anyLevel decides which fields are required, and both passengers and buildIndex are used
// to judge the set-ups further down. After a failure the rest runs through without effect.
void readRoute(Reader& r, const json& doc, RouteFile& route) {
    const std::string top = "file";
    if (!r.object(&doc, top)) return;
    r.onlyKeys(doc, top,
               {"format",      "version", "anyLevel",   "buildIndex", "city",    "cityName", "row",    "origin",
                "destination", "km",      "passengers", "ground",     "stopBay", "endBay",   "setups", "path",
                "roads",       "oneWay",  "junctions",  "lanes",      "zones",   "scenery",  "pieces"});
    const std::string format = r.text(r.member(doc, top, "format"), "format");
    if (!r.failed() && format != "citybus-route") r.error("format", fmt::format("\"{}\" is not a route file", format));
    // The wide range lets a higher version number pass integer(), so that the check below can say
    // which version the game reads instead of "out of range".
    route.version = r.integer(r.member(doc, top, "version"), "version", 1, 1000000);
    if (!r.failed() && route.version != 1)
        r.error("version", fmt::format("version {} is not one this game reads (it reads version 1)", route.version));

    if (const json* any = r.member(doc, top, "anyLevel", false)) route.anyLevel = r.flag(any, "anyLevel");
    if (route.anyLevel) {
        // A world of every level belongs to none of the level tables.
        for (const char* key : {"buildIndex", "city", "row"})
            if (!r.failed() && doc.contains(key)) r.error(key, "a file for any level names no level");
    } else {
        // These three are required for an ordinary route, which is why they are read in this
        // branch and not with the common fields.
        route.buildIndex = r.integer(r.member(doc, top, "buildIndex"), "buildIndex", 0, 1000);
        route.city = r.text(r.member(doc, top, "city"), "city", false);
        route.row = r.integer(r.member(doc, top, "row"), "row", 0, 1000);
    }
    if (!r.failed() && !route.anyLevel) {
        // The build index leads: the level tables say which city and row belong to it, and the
        // file must agree with both. A file whose number was changed without its city or row is
        // caught here.
        const auto slot = ::RouteOfBuildIndex(route.buildIndex);
        if (!slot)
            r.error("buildIndex", fmt::format("{} is not the build index of a route", route.buildIndex));
        else if (slot->city != route.city)
            r.error("city",
                    fmt::format("\"{}\" does not match build index {} ({})", route.city, route.buildIndex, slot->city));
        else if (slot->row != route.row)
            r.error("row",
                    fmt::format("{} does not match build index {} (row {})", route.row, route.buildIndex, slot->row));
    }
    route.cityName = r.text(r.member(doc, top, "cityName"), "cityName");
    route.origin = r.text(r.member(doc, top, "origin"), "origin", false);
    route.destination = r.text(r.member(doc, top, "destination"), "destination", false);
    route.km = r.number(r.member(doc, top, "km"), "km", 0.001f, 10000.0f);
    route.passengers = r.integer(r.member(doc, top, "passengers"), "passengers", 0, 64);

    // An ordinary route must have a ground, while a file for any level may leave it out. When it
    // is missing there, object() is false and hasGround isn't set.
    if (const json* g = r.member(doc, top, "ground", !route.anyLevel); r.object(g, "ground")) {
        route.hasGround = true;
        r.onlyKeys(*g, "ground", {"min", "max", "colour"});
        route.groundMin = r.vec<2>(r.member(*g, "ground", "min"), "ground.min");
        route.groundMax = r.vec<2>(r.member(*g, "ground", "max"), "ground.max");
        route.groundColour = r.vec<3>(r.member(*g, "ground", "colour"), "ground.colour", 0.0f, 1.0f);
        // Equal edges are refused too, since they would make a ground without area.
        if (!r.failed() && (route.groundMax.x <= route.groundMin.x || route.groundMax.y <= route.groundMin.y))
            r.error("ground", "max must lie beyond min");
    }

    if (const json* b = r.member(doc, top, "stopBay"); r.object(b, "stopBay")) {
        r.onlyKeys(*b, "stopBay", {"pos", "yaw", "approach", "shelter"});
        route.stopBay.position = r.vec<3>(r.member(*b, "stopBay", "pos"), "stopBay.pos");
        route.stopBay.yaw = r.number(r.member(*b, "stopBay", "yaw"), "stopBay.yaw", -720.0f, 720.0f);
        route.stopApproach = r.number(r.member(*b, "stopBay", "approach"), "stopBay.approach", 1.0f, 1000.0f);
        // Shelters are optional at both bays. When the field is missing, the member keeps the
        // value RouteFile gives it.
        if (const json* sh = r.member(*b, "stopBay", "shelter", false))
            route.stopShelter = r.number(sh, "stopBay.shelter", -100.0f, 100.0f);
    }
    if (const json* b = r.member(doc, top, "endBay"); r.object(b, "endBay")) {
        r.onlyKeys(*b, "endBay", {"pos", "yaw", "peopleEnd", "shelter"});
        route.endBay.position = r.vec<3>(r.member(*b, "endBay", "pos"), "endBay.pos");
        route.endBay.yaw = r.number(r.member(*b, "endBay", "yaw"), "endBay.yaw", -720.0f, 720.0f);
        // The alighting walk reads the standing spots: a terminal without one is broken.
        route.peopleEnd = r.poses(r.member(*b, "endBay", "peopleEnd"), "endBay.peopleEnd", 1);
        if (const json* sh = r.member(*b, "endBay", "shelter", false))
            route.endShelter = r.number(sh, "endBay.shelter", -100.0f, 100.0f);
    }

    // At least one set-up is needed in any case; how many more depends on the level and is checked
    // after the loop, when the list is complete.
    if (const json* s = r.member(doc, top, "setups"); r.array(s, "setups", 1)) {
        for (size_t i = 0; i < s->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("setups[{}]", i);
            const json& e = (*s)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"start", "bus", "marks", "waiting"});
            RouteSetup setup;
            setup.start = r.pose(r.member(e, where, "start"), where + ".start");
            setup.bus = r.pose(r.member(e, where, "bus"), where + ".bus");
            setup.marks = r.poses(r.member(e, where, "marks"), where + ".marks");
            setup.waiting = r.poses(r.member(e, where, "waiting"), where + ".waiting");
            // Spare places are fine, too few are not: each waiting passenger needs a spot in
            // whichever set-up is used. Hence passengers must be read before this section.
            if (!r.failed() && static_cast<int>(setup.waiting.size()) < route.passengers)
                r.error(where + ".waiting",
                        fmt::format("has {} places for {} waiting passengers", setup.waiting.size(), route.passengers));
            route.setups.push_back(std::move(setup));
        }
        // A file for any level serves levels 2 to 6 too, which pick among set-ups 1 to 3.
        const int need = route.anyLevel ? RequiredSetups(2) : RequiredSetups(route.buildIndex);
        // RequiredSetups gives 4 for a file for any level. Levels from 7 on ask for more, but such
        // a file needn't list them, because setupsFor() repeats its last set-up as often as
        // needed.
        if (!r.failed() && static_cast<int>(route.setups.size()) < need) {
            if (route.anyLevel)
                r.error("setups", fmt::format("a file for any level needs at least {} station set-ups, found {}", need,
                                              route.setups.size()));
            else
                r.error("setups", fmt::format("level {} needs at least {} station set-ups, found {}", route.buildIndex,
                                              need, route.setups.size()));
        }
    }

    // The main path is held to the same rules as roads and lanes: two points or more, and no
    // neighbours on the same spot.
    route.path = r.points(r.member(doc, top, "path"), "path", 2);
    r.distinct(route.path, "path");

    // From here to the scenery the sections share one pattern: the field must be present but may
    // be an empty list, and each entry is checked for its type and keys, read into a local and
    // moved into the route. The prefix in where, such as "roads[3]", leads an error back to its
    // entry.
    if (const json* roads = r.member(doc, top, "roads"); r.array(roads, "roads")) {
        for (size_t i = 0; i < roads->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("roads[{}]", i);
            const json& e = (*roads)[i];
            // The failure is already recorded; breaking out keeps the lines below from treating
            // something else as an object.
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"name", "kind", "width", "points"});
            RouteRoad road;
            road.name = r.text(r.member(e, where, "name"), where + ".name");
            road.kind = r.text(r.member(e, where, "kind"), where + ".kind");
            if (!r.failed() && road.kind != "street" && road.kind != "avenue" && road.kind != "ring" &&
                road.kind != "motorway")
                r.error(where + ".kind", fmt::format("\"{}\" is not a kind of road", road.kind));
            road.width = r.number(r.member(e, where, "width"), where + ".width", 1.0f, 200.0f);
            road.points = r.points(r.member(e, where, "points"), where + ".points", 2);
            r.distinct(road.points, where + ".points");
            route.roads.push_back(std::move(road));
        }
    }

    if (const json* ow = r.member(doc, top, "oneWay"); r.array(ow, "oneWay")) {
        for (size_t i = 0; i < ow->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("oneWay[{}]", i);
            const json& e = (*ow)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"road", "from", "to"});
            RouteOneWay w;
            w.road = r.text(r.member(e, where, "road"), where + ".road");
            w.from = r.vec<3>(r.member(e, where, "from"), where + ".from");
            w.to = r.vec<3>(r.member(e, where, "to"), where + ".to");
            // The limit is 1, far wider than the 0.01 of distinct(), because these two points span
            // a stretch of road that needs a clear direction.
            if (!r.failed() && glm::distance(w.from, w.to) < 1.0f) r.error(where, "runs nowhere: from and to coincide");
            route.oneWay.push_back(std::move(w));
        }
    }

    if (const json* js = r.member(doc, top, "junctions"); r.array(js, "junctions")) {
        for (size_t i = 0; i < js->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("junctions[{}]", i);
            const json& e = (*js)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"name", "pos", "yaw", "size", "lights", "arms"});
            RouteJunction j;
            j.name = r.text(r.member(e, where, "name"), where + ".name", false);
            j.position = r.vec<3>(r.member(e, where, "pos"), where + ".pos");
            j.yaw = r.number(r.member(e, where, "yaw"), where + ".yaw", -720.0f, 720.0f);
            j.size = r.number(r.member(e, where, "size"), where + ".size", 1.0f, 200.0f);
            j.lights = r.flag(r.member(e, where, "lights"), where + ".lights");
            // A junction needs at least one arm. The inner loop builds its own prefix, so an error
            // reads "junctions[2].arms[0].side".
            if (const json* arms = r.member(e, where, "arms"); r.array(arms, where + ".arms", 1)) {
                for (size_t a = 0; a < arms->size() && !r.failed(); ++a) {
                    const std::string aw = fmt::format("{}.arms[{}]", where, a);
                    const json& ae = (*arms)[a];
                    if (!r.object(&ae, aw)) break;
                    r.onlyKeys(ae, aw, {"side", "in", "out", "width"});
                    RouteArm arm;
                    arm.side = r.text(r.member(ae, aw, "side"), aw + ".side");
                    // The four sides are matched as exact texts, sign included; "x" without its
                    // sign is refused.
                    if (!r.failed() && arm.side != "+x" && arm.side != "-x" && arm.side != "+z" && arm.side != "-z")
                        r.error(aw + ".side", fmt::format("\"{}\" is not one of +x, -x, +z, -z", arm.side));
                    arm.in = r.flag(r.member(ae, aw, "in"), aw + ".in");
                    arm.out = r.flag(r.member(ae, aw, "out"), aw + ".out");
                    arm.width = r.number(r.member(ae, aw, "width"), aw + ".width", 1.0f, 200.0f);
                    // An arm may carry traffic in, out or both ways. One with both flags false
                    // would be a road that nothing uses.
                    if (!r.failed() && !arm.in && !arm.out) r.error(aw, "carries no traffic either way");
                    j.arms.push_back(std::move(arm));
                }
            }
            route.junctions.push_back(std::move(j));
        }
    }

    if (const json* ls = r.member(doc, top, "lanes"); r.array(ls, "lanes")) {
        for (size_t i = 0; i < ls->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("lanes[{}]", i);
            const json& e = (*ls)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"name", "speed", "points"});
            RouteLane lane;
            lane.name = r.text(r.member(e, where, "name"), where + ".name");
            // A lane must have a speed of at least 1, so a file can't describe one on which
            // traffic stands still.
            lane.speed = r.number(r.member(e, where, "speed"), where + ".speed", 1.0f, 300.0f);
            lane.points = r.points(r.member(e, where, "points"), where + ".points", 2);
            r.distinct(lane.points, where + ".points");
            route.lanes.push_back(std::move(lane));
        }
    }

    if (const json* zs = r.member(doc, top, "zones"); r.array(zs, "zones")) {
        for (size_t i = 0; i < zs->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("zones[{}]", i);
            const json& e = (*zs)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"kind", "pos", "yaw", "size", "name"});
            RouteZone z;
            const std::string kind = r.text(r.member(e, where, "kind"), where + ".kind");
            bool known = false;
            // The kind is settled before the name is read, since the rule about names below
            // depends on it. An unknown word leaves z.kind at its default, which does not matter
            // because the error on the next step ends the read.
            for (const ZoneName& k : kZoneKinds)
                if (kind == k.name) {
                    z.kind = k.kind;
                    known = true;
                }
            if (!r.failed() && !known) r.error(where + ".kind", fmt::format("\"{}\" is not a kind of zone", kind));
            z.pose.position = r.vec<3>(r.member(e, where, "pos"), where + ".pos");
            z.pose.yaw = r.number(r.member(e, where, "yaw"), where + ".yaw", -720.0f, 720.0f);
            z.size = r.positiveSize(r.member(e, where, "size"), where + ".size");
            // The name is optional even for a toll barrier, but an empty one is refused.
            if (const json* n = r.member(e, where, "name", false)) {
                z.name = r.text(n, where + ".name", false);
                // The other zones carry the names their handlers match.
                if (!r.failed() && z.kind != RouteZone::Kind::Toll)
                    r.error(where + ".name", "only a toll barrier takes a name");
            }
            route.zones.push_back(std::move(z));
        }
    }

    if (const json* ss = r.member(doc, top, "scenery"); r.array(ss, "scenery")) {
        for (size_t i = 0; i < ss->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("scenery[{}]", i);
            const json& e = (*ss)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"kind", "name", "pos", "yaw", "parts"});
            RouteScenery sc;
            sc.kind = r.text(r.member(e, where, "kind"), where + ".kind", false);
            sc.name = r.text(r.member(e, where, "name"), where + ".name", false);
            sc.pose.position = r.vec<3>(r.member(e, where, "pos"), where + ".pos");
            sc.pose.yaw = r.number(r.member(e, where, "yaw"), where + ".yaw", -720.0f, 720.0f);
            // Scenery is made up of parts, and one without parts would show nothing, so the list
            // needs at least one.
            if (const json* parts = r.member(e, where, "parts"); r.array(parts, where + ".parts", 1)) {
                for (size_t p = 0; p < parts->size() && !r.failed(); ++p) {
                    const std::string pw = fmt::format("{}.parts[{}]", where, p);
                    const json& pe = (*parts)[p];
                    if (!r.object(&pe, pw)) break;
                    r.onlyKeys(pe, pw, {"shape", "pos", "size", "colour", "yaw"});
                    RoutePart part;
                    part.shape = r.shape(r.member(pe, pw, "shape"), pw + ".shape");
                    part.position = r.vec<3>(r.member(pe, pw, "pos"), pw + ".pos");
                    part.size = r.positiveSize(r.member(pe, pw, "size"), pw + ".size");
                    part.colour = r.vec<3>(r.member(pe, pw, "colour"), pw + ".colour", 0.0f, 1.0f);
                    // A part may leave out its yaw and keep the default. The scenery itself, like
                    // zones and pieces, must state one.
                    if (const json* y = r.member(pe, pw, "yaw", false))
                        part.yaw = r.number(y, pw + ".yaw", -720.0f, 720.0f);
                    sc.parts.push_back(part);
                }
            }
            route.scenery.push_back(std::move(sc));
        }
    }

    // The one list at the top level that may be missing altogether. member() then gives null
    // without an error and array() skips the block.
    if (const json* ps = r.member(doc, top, "pieces", false); r.array(ps, "pieces")) {
        for (size_t i = 0; i < ps->size() && !r.failed(); ++i) {
            const std::string where = fmt::format("pieces[{}]", i);
            const json& e = (*ps)[i];
            if (!r.object(&e, where)) break;
            r.onlyKeys(e, where, {"name", "shape", "pos", "yaw", "size", "colour", "material", "solid"});
            RoutePiece piece;
            piece.name = r.text(r.member(e, where, "name"), where + ".name", false);
            piece.shape = r.shape(r.member(e, where, "shape"), where + ".shape");
            piece.pose.position = r.vec<3>(r.member(e, where, "pos"), where + ".pos");
            piece.pose.yaw = r.number(r.member(e, where, "yaw"), where + ".yaw", -720.0f, 720.0f);
            piece.size = r.positiveSize(r.member(e, where, "size"), where + ".size");
            piece.colour = r.vec<3>(r.member(e, where, "colour"), where + ".colour", 0.0f, 1.0f);
            piece.material = r.text(r.member(e, where, "material"), where + ".material", false);
            piece.solid = r.flag(r.member(e, where, "solid"), where + ".solid");
            route.pieces.push_back(std::move(piece));
        }
    }
}

}  // namespace

// A unit vector in the horizontal plane, following the road's convention for headings: yaw 0 gives
// (0, 0, 1) and yaw 90 gives (1, 0, 0).
glm::vec3 RoutePose::forward() const {
    const float r = glm::radians(yaw);
    return {std::sin(r), 0.0f, std::cos(r)};
}

float RouteFile::pathLength() const {
    // Adds up the straight segments: points at (0, 0, 0), (3, 0, 4) and (3, 0, 10) give 5 + 6 =
    // 11. A path with fewer than two points has length 0.
    float total = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
    return total;
}

int RouteFile::count(RouteZone::Kind kind) const {
    int n = 0;
    for (const RouteZone& z : zones) n += z.kind == kind ? 1 : 0;
    return n;
}

std::vector<RouteSetup> RouteFile::setupsFor(int level) const {
    // Works on a copy, so the route keeps the set-ups as the file lists them and can be asked
    // again for another level.
    std::vector<RouteSetup> out = setups;
    // Just a file for any level is filled up. With four set-ups and level 9, which needs ten, the
    // last one is added six more times. The test for an empty list is needed because back() on an
    // empty vector is undefined.
    if (anyLevel && !out.empty())
        while (static_cast<int>(out.size()) < RequiredSetups(level)) out.push_back(setups.back());
    return out;
}

// From level 7 on the count grows with the build index, so level 7 needs 8 and level 12 needs 13.
// Levels 2 to 6 need 4, because they pick among set-ups 1 to 3 and counting starts at 0. Lower
// indices need a single one.
int RequiredSetups(int buildIndex) {
    if (buildIndex >= 7) return buildIndex + 1;
    if (buildIndex >= 2) return 4;
    return 1;
}

// Takes the text through four stages: size, syntax, tree and meaning. The first that fails fills
// error and returns; route is set just at the end, so a result never carries a half-read route.
// The file name is used for the messages and stored in the route, not opened.
RouteLoad ReadRouteText(std::string_view text, std::string_view fileName) {
    RouteLoad out;
    const std::string file(fileName);
    if (text.size() > kMaxFileBytes) {
        out.error = fmt::format("{}: the file is {} bytes, more than a route file can be ({})", file, text.size(),
                                kMaxFileBytes);
        return out;
    }
    SyntaxCheck check;
    // This pass exists for its error position, which the parse further down doesn't give. The last
    // two arguments make it strict, so that text after the end of the document is an error, and
    // turn comments off.
    json::sax_parse(text.begin(), text.end(), &check, nlohmann::detail::input_format_t::json, true, false);
    if (check.bad) {
        // The parser counts the offending character as read.
        const size_t at = check.position > 0 ? check.position - 1 : 0;
        // The token is cut to 40 bytes, because an unclosed text could otherwise put a large part
        // of the file into the message.
        out.error = fmt::format("{}: not valid JSON at {} (near \"{}\")", file, textPosition(text, at),
                                check.token.substr(0, 40));
        return out;
    }
    // With exceptions turned off a failed parse returns a discarded value, which the next test
    // picks up.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        out.error = fmt::format("{}: not valid JSON", file);
        return out;
    }
    RouteFile route;
    route.fileName = file;
    Reader r;
    readRoute(r, doc, route);
    // The partly filled route is a local and goes away with this return.
    if (r.fail) {
        out.error = fmt::format("{}: {}: {}", file, r.fail->where, r.fail->what);
        return out;
    }
    out.route = std::move(route);
    return out;
}

RouteLoad ReadRouteFile(const std::string& path) {
    // Messages carry the bare file name, which is what follows the last slash; a path without a
    // slash is used whole.
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Binary mode keeps line ends as they are, so the number of bytes read matches the size
    // measured below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RouteLoad out;
        out.error = fmt::format("{}: cannot be read ({})", name, path);
        return out;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg() gives -1 when it fails. That has to be tested before the cast, which would turn it
    // into a huge unsigned number.
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxFileBytes) {
        RouteLoad out;
        out.error = fmt::format("{}: the file is {} bytes, more than a route file can be ({})", name,
                                static_cast<long long>(size), kMaxFileBytes);
        return out;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    // A read that comes up short, for instance because the file shrank after it was measured, sets
    // the stream's fail state and is reported instead of being parsed in part. An empty file
    // passes here and is then refused as invalid JSON.
    if (!in) {
        RouteLoad out;
        out.error = fmt::format("{}: cannot be read ({})", name, path);
        return out;
    }
    return ReadRouteText(text, name);
}

std::string RoutesDirectory() {
    namespace fs = std::filesystem;
    // The environment variable wins over the other places, and an empty value counts as unset. The
    // folder isn't checked here, so a wrong one shows up later as a file that cannot be read.
    if (const char* env = std::getenv("CITYBUS_ROUTES"); env && *env) return env;
    // Passing an error code makes the filesystem calls report failure through it instead of
    // throwing, so a place that can't be examined is simply passed over.
    std::error_code ec;
#ifdef CITYBUS_INSTALLED_ROUTES
    // An installed game: the routes lie in the data folder beside its bin folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The link /proc/self/exe names the running program, so the search doesn't depend on the
    // folder the game was started from.
    if (!ec) {
        const fs::path installed = exe.parent_path() / CITYBUS_INSTALLED_ROUTES;
        // Normalising folds steps such as "bin/.." out of the path, which keeps it readable in
        // error messages. If the folder is not there, the search goes on to the next place.
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
#endif
#ifdef CITYBUS_ROUTES_DIR
    // A game run from its build folder reads them from the source tree.
    if (fs::is_directory(CITYBUS_ROUTES_DIR, ec)) return CITYBUS_ROUTES_DIR;
#endif
    // The last resort is relative to the working directory, so it works when the game is started
    // from the top of the source tree.
    return "content/routes";
}

// Builds the name from the level tables, with the row padded to two digits: city "beijing" and row
// 4 give "beijing_04.json". A build index that isn't a route gives an empty string, which
// LoadRoute turns into an error.
std::string RouteFileName(int buildIndex) {
    const auto slot = ::RouteOfBuildIndex(buildIndex);
    if (!slot) return {};
    return fmt::format("{}_{:02d}.json", slot->city, slot->row);
}

RouteLoad LoadRoute(int buildIndex) {
    const std::string name = RouteFileName(buildIndex);
    if (name.empty()) {
        RouteLoad out;
        out.error = fmt::format("build index {} has no route file", buildIndex);
        return out;
    }
    RouteLoad load = ReadRouteFile(RoutesDirectory() + "/" + name);
    // readRoute skips the checks against the level tables for a file that claims every level, so
    // such a file has to be refused here or it could stand in for a real route. The route is
    // dropped along with setting the error, so the caller doesn't get both.
    if (load.ok() && load.route->anyLevel) {
        load.error =
            fmt::format("{}: anyLevel: a file for any level is not the route of build index {}", name, buildIndex);
        load.route.reset();
    }
    return load;
}

RouteLoad LoadTestRoad() {
    RouteLoad load = ReadRouteFile(RoutesDirectory() + "/" + kTestRoadFile);
    // The reverse of the check in LoadRoute: a file tied to one level would lack the promise that
    // its set-ups can be stretched to other levels, since setupsFor() fills up just files marked
    // anyLevel.
    if (load.ok() && !load.route->anyLevel) {
        load.error =
            fmt::format("{}: anyLevel: the test road is played at every level, so it must be true", kTestRoadFile);
        load.route.reset();
    }
    return load;
}

}  // namespace content
