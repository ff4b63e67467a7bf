// The streets' surfaces: asphalt cut at the junctions (each junction its own patch, so nothing
// overlaps and nothing flickers), the lane markings as the lanes run, stop lines and zebra
// crossings at the signalled junctions, turn arrows, the bus bays' yellow boxes, kerbs and raised
// pavements along city streets, guard rails and the central barrier on the expressways, and the
// ground and water around them.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "content/city/CityDressing.h"
#include "content/city/CityMesh.h"

namespace content::city {
namespace {

// The surface is built on the first call and shared by later ones, as in the functions below. Road
// pieces and junction patches both take this one, so they look alike where they meet.
const Surface& asphalt() {
    static const Surface s{"city/asphalt", glm::vec4(1.0f), false, false, "city_asphalt"};
    return s;
}
const Surface& paving() {
    static const Surface s{"city/paving", glm::vec4(1.0f), false, false, "city_paving"};
    return s;
}
const Surface& grass() {
    static const Surface s{"city/grass", glm::vec4(1.0f), false, false, "city_grass"};
    return s;
}
const Surface& water() {
    static const Surface s{"city/water", glm::vec4(1.0f), false, false, "city_water"};
    return s;
}
// The name carries style and text as in the station signs, but the flag that makes those light
// themselves is off: this is paint on the road.
const Surface& bayText() {
    // Slightly see-through, so the painted letters are blended over the asphalt.
    static const Surface s{"signs:road:公交车站", glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), false, false, "city_bay_text"};
    return s;
}

// Units of road per repeat of the texture; lengths and widths are divided by it to get texture
// coordinates.
constexpr float kAsphaltTile = 8.0f;
constexpr float kLine = 0.15f;  // the width of a painted line
// A dash and its gap make a period of 10, which paintLine counts along the whole road.
constexpr float kDash = 4.0f, kGap = 6.0f;

// Fast roads get a central barrier and guard rails, others kerbs and pavements. The street
// furniture and the service stops compare the same two kinds themselves, so a new fast kind has to
// be added there as well.
bool fastRoad(const std::string& kind) { return kind == "ring" || kind == "motorway"; }

// Half the junction's size or half its widest arm, whichever is larger: size 14 with an arm of 18
// gives 9. Road cuts, the asphalt patch, pavement corners and stop lines all start from this
// value, so they must keep sharing it to meet without gaps.
float junctionHalf(const RouteJunction& j) {
    float w = j.size;
    for (const RouteArm& a : j.arms) w = std::max(w, a.width);
    return w / 2.0f;
}

// The side is named in the junction's own frame and then turned by its yaw: at yaw 90 the side
// "+z" becomes (1, 0). The result points out from the centre, and a side that matches none of the
// first three counts as "-z".
glm::vec2 armVector(const RouteArm& a, float yaw) {
    glm::vec2 v{0.0f};
    if (a.side == "+x")
        v = {1, 0};
    else if (a.side == "-x")
        v = {-1, 0};
    else if (a.side == "+z")
        v = {0, 1};
    else
        v = {0, -1};
    const float r = glm::radians(yaw), c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// `dir` must have length 1. The 0.7 accepts an arm within about 45 degrees, so roads that don't
// meet at exact right angles still match.
bool hasArm(const RouteJunction& j, glm::vec2 dir) {
    for (const RouteArm& a : j.arms)
        if (glm::dot(armVector(a, j.yaw), dir) > 0.7f) return true;
    return false;
}

// A stretch along one segment, in units from the segment's start.
struct Span {
    float s0, s1;
};

// [0, len] without the given intervals.
std::vector<Span> subtract(float len, std::vector<Span> cuts) {
    // Sorted by start, the cuts can be taken in one sweep, with `s` as the end of what is already
    // dealt with. Length 100 with cuts -5 to 10, 40 to 60 and 55 to 70 leaves 10 to 40 and 70 to
    // 100. Cuts may overlap or stick out at either end.
    std::sort(cuts.begin(), cuts.end(), [](const Span& a, const Span& b) { return a.s0 < b.s0; });
    std::vector<Span> out;
    float s = 0.0f;
    for (const Span& c : cuts) {
        if (c.s1 <= s) continue;
        // A cut that starts beyond the end still closes the last free stretch at `len`; `s` then
        // passes `len`, so the line after the loop doesn't add that stretch again.
        if (c.s0 > s) out.push_back({s, std::min(c.s0, len)});
        s = std::max(s, c.s1);
        if (s >= len) break;
    }
    if (s < len) out.push_back({s, len});
    // Slivers of 0.05 or less are dropped, so callers don't build faces with next to no length.
    std::vector<Span> kept;
    for (const Span& p : out)
        if (p.s1 - p.s0 > 0.05f) kept.push_back(p);
    return kept;
}

// The junctions a segment runs through, as stretches of its length: `extra` beyond the junction's
// own square, and on one side only (`side` != 0: that side's normal must meet an arm).
std::vector<Span> junctionCuts(const RouteFile& r, glm::vec2 a, glm::vec2 b, float halfWidth, float extraLit,
                               float extraDark, glm::vec2 sideNormal = glm::vec2(0.0f)) {
    std::vector<Span> cuts;
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-3f) return cuts;
    const glm::vec2 dir = d / len;
    for (const RouteJunction& j : r.junctions) {
        const glm::vec2 c = Flat(j.position) - a;
        // `t` is how far along the segment the junction's centre lies, `off` how far to the side
        // of it.
        const float t = glm::dot(c, dir);
        const float off = std::fabs(dir.x * c.y - dir.y * c.x);
        const float h = junctionHalf(j);
        // The centre must lie on the road, give or take 1 unit. Junctions up to 20 units past
        // their own half size beyond an end are kept, because their cut may still reach into this
        // segment.
        if (off > halfWidth + 1.0f || t < -h - 20.0f || t > len + h + 20.0f) continue;
        // With a side given, a junction that has no arm there makes no cut, so the closed side of
        // a T junction keeps its pavement or guard rail unbroken.
        if (sideNormal != glm::vec2(0.0f) && !hasArm(j, sideNormal)) continue;
        // With a half size of 7 and the centre at 50, an extra of 3.6 cuts 39.4 to 60.6. The
        // result may lie partly outside the segment; subtract takes care of that.
        const float e = h + (j.lights ? extraLit : extraDark);
        cuts.push_back({t - e, t + e});
    }
    return cuts;
}

bool oneWayAt(const RouteFile& r, const RouteRoad& road, glm::vec2 p) {
    for (const RouteOneWay& o : r.oneWay) {
        if (o.road != road.name) continue;
        const glm::vec2 a = Flat(o.from), b = Flat(o.to), d = b - a;
        const float len2 = glm::dot(d, d);
        if (len2 < 1e-4f) continue;
        // `t` is the fraction of the way from `from` to `to`. The point must fall between the two
        // ends and within 2 units of the line, so another part of the same road isn't taken for
        // one-way.
        const float t = glm::dot(p - a, d) / len2;
        if (t < 0.0f || t > 1.0f) continue;
        if (glm::length(a + d * t - p) < 2.0f) return true;
    }
    return false;
}

// A painted line along a segment piece at lateral offset `off`, solid or dashed (the dashes keep
// their rhythm from `arc`, the distance along the road where the segment starts).
void paintLine(CityMesh& m, Paint paint, glm::vec2 a, glm::vec2 dir, float s0, float s1, float off, float arc,
               bool dashed, float width = kLine) {
    const glm::vec2 right = Right2(dir);
    // Positive offsets lie to the right of `dir`. Pieces under 0.05 are dropped, and so are
    // reversed ones, which the dash loop produces when a dash ends before the piece begins.
    auto put = [&](float from, float to) {
        if (to - from < 0.05f) return;
        const glm::vec2 c = a + dir * ((from + to) * 0.5f) + right * off;
        m.flatPaint(paint, Lift(c, kPaintY), dir, (to - from) * 0.5f, width * 0.5f);
    };
    if (!dashed) {
        put(s0, s1);
        return;
    }
    const float period = kDash + kGap;
    // The last dash start at or before s0, counted from the road's beginning. With arc 23 and s0 0
    // it is -3: that dash is trimmed to 0 to 1 and the next runs from 7 to 11, so the pattern
    // carries on across a bend.
    float start = std::floor((arc + s0) / period) * period - arc;
    for (float s = start; s < s1; s += period) put(std::max(s, s0), std::min(s + kDash, s1));
}

void buildRoad(CityMesh& m, const RouteFile& r, const RouteRoad& road) {
    const float hw = road.width / 2.0f;
    const bool fast = fastRoad(road.kind);
    const size_t n = road.points.size();
    // The directions below need a neighbour for every point, so a road of one point can't be
    // built.
    if (n < 2) return;
    std::vector<glm::vec2> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = Flat(road.points[i]);
    // The corners of the strip at each point: mitred where the road bends.
    std::vector<glm::vec2> miter(n);
    for (size_t i = 0; i < n; ++i) {
        // The first point has no segment before it and the last none after, so they take the
        // direction of the one they have.
        const glm::vec2 d0 = i > 0 ? glm::normalize(p[i] - p[i - 1]) : glm::normalize(p[1] - p[0]);
        const glm::vec2 d1 = i + 1 < n ? glm::normalize(p[i + 1] - p[i]) : d0;
        const glm::vec2 n0 = Right2(d0), n1 = Right2(d1);
        // The sum of both normals points along the bend's bisector; dividing by its dot product
        // with one normal lengthens it so the strip keeps its width. A right angle gives 1.41, a
        // straight road 1. The floor of 0.3 limits sharp bends to 3.3, and a full reversal, where
        // the sum vanishes, falls back to the next segment's normal.
        glm::vec2 mv = n0 + n1;
        const float l = glm::length(mv);
        mv = l > 1e-4f ? mv / l : n1;
        miter[i] = mv / std::max(0.3f, glm::dot(mv, n1));
    }
    // Distance from the road's start to the current segment. Texture and dashes are counted from
    // it, so they run on over the points.
    float arc = 0.0f;
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec2 a = p[i], b = p[i + 1];
        const float len = glm::length(b - a);
        if (len < 1e-3f) continue;
        const glm::vec2 dir = (b - a) / len, right = Right2(dir);
        // Asphalt.
        for (const Span& piece : subtract(len, junctionCuts(r, a, b, hw, 0.0f, 0.0f))) {
            // A mitred end is right only where the piece reaches a bend that another segment
            // shares: both then use the same two corners. Ends at junctions and at the road's own
            // ends stay square, to fit the junction's patch.
            const bool startJoint = piece.s0 < 1e-3f && i > 0, endJoint = piece.s1 > len - 1e-3f && i + 2 < n;
            const glm::vec2 c0 = a + dir * piece.s0, c1 = a + dir * piece.s1;
            const glm::vec2 o0 = (startJoint ? miter[i] : right) * hw, o1 = (endJoint ? miter[i + 1] : right) * hw;
            Geometry& g = m.at(asphalt(), Lift((c0 + c1) * 0.5f, 0.0f));
            // The texture runs lengthwise with the distance along the road, so it doesn't jump
            // between pieces. Across, a road 14 wide shows 1.75 tiles.
            const float v0 = (arc + piece.s0) / kAsphaltTile, v1 = (arc + piece.s1) / kAsphaltTile;
            const float u = road.width / kAsphaltTile;
            g.quad(Lift(c0 - o0, kAsphaltY), Lift(c0 + o0, kAsphaltY), Lift(c1 + o1, kAsphaltY),
                   Lift(c1 - o1, kAsphaltY), {0, v0}, {u, v0}, {u, v1}, {0, v1});
        }
        // Markings: they stop short of each junction, before the stop lines and crossings.
        const std::vector<Span> painted = subtract(len, junctionCuts(r, a, b, hw, 3.6f, 0.6f));
        for (const Span& piece : painted) {
            const CityMesh::Within markings(m, kMarkingReach);
            // The piece's middle decides for the whole piece, so the centre line can change its
            // kind at a junction but not between two.
            const bool oneWay = oneWayAt(r, road, a + dir * ((piece.s0 + piece.s1) * 0.5f));
            const float edge = hw - 0.35f;
            paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, edge, arc, false);
            paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, -edge, arc, false);
            if (fast) {
                // Two lanes each way either side of the central barrier.
                paintLine(m, Paint::Yellow, a, dir, piece.s0, piece.s1, 0.75f, arc, false);
                paintLine(m, Paint::Yellow, a, dir, piece.s0, piece.s1, -0.75f, arc, false);
                // Halfway between the yellow line at 0.75 and the road's edge: a road 24 wide has
                // its lane line at 6.375.
                const float lane = (hw + 0.75f) / 2.0f;
                paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, lane, arc, true);
                paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, -lane, arc, true);
            } else {
                // Traffic in both directions is parted by a double solid line, one-way traffic by
                // a dashed one that may be crossed. The quarter lines after this are the same for
                // both.
                if (oneWay) {
                    paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, 0.0f, arc, true);
                } else {
                    paintLine(m, Paint::Yellow, a, dir, piece.s0, piece.s1, 0.2f, arc, false);
                    paintLine(m, Paint::Yellow, a, dir, piece.s0, piece.s1, -0.2f, arc, false);
                }
                paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, hw / 2.0f, arc, true);
                paintLine(m, Paint::White, a, dir, piece.s0, piece.s1, -hw / 2.0f, arc, true);
            }
        }
        if (fast) {
            // The central barrier: a concrete wall with a yellow band, and guard rails on the edges.
            for (const Span& piece : subtract(len, junctionCuts(r, a, b, hw, 1.0f, 1.0f))) {
                const glm::vec2 c = a + dir * ((piece.s0 + piece.s1) * 0.5f);
                const float l = piece.s1 - piece.s0;
                m.box(Paint::Concrete, Lift(c, kAsphaltY), {0.5f, 0.85f, l}, glm::degrees(std::atan2(dir.x, dir.y)));
                // The band is 0.02 wider than the wall, so its faces stand just outside the
                // concrete and don't flicker against it.
                m.box(Paint::BarrierYellow, Lift(c, kAsphaltY + 0.55f), {0.52f, 0.12f, l},
                      glm::degrees(std::atan2(dir.x, dir.y)), false);
            }
            for (int side = -1; side <= 1; side += 2) {
                // The normal goes to junctionCuts as well, so the rail opens where a road joins on
                // this side and runs on along the other. The barrier above passes none and is cut
                // at all junctions on the road.
                const glm::vec2 normal = right * static_cast<float>(side);
                for (const Span& piece : subtract(len, junctionCuts(r, a, b, hw, 2.0f, 2.0f, normal))) {
                    const float l = piece.s1 - piece.s0;
                    const glm::vec2 c = a + dir * ((piece.s0 + piece.s1) * 0.5f) + normal * (hw + 0.6f);
                    const float yaw = glm::degrees(std::atan2(dir.x, dir.y));
                    m.box(Paint::Steel, Lift(c, 0.55f), {0.08f, 0.32f, l}, yaw);
                    // Posts every 8: two faces each, towards the road and away from it.
                    Geometry& g = m.at(WithReach(PaletteSurface(false), kSmallReach), Lift(c, 0.0f));
                    const glm::vec2 uv = PaletteUv(Paint::DarkSteel);
                    // The posts stand at 0.7 beyond the road's edge, just behind the rail at 0.6.
                    // The count restarts 1 unit into each piece.
                    for (float s = piece.s0 + 1.0f; s < piece.s1; s += 8.0f) {
                        const glm::vec2 p0 = a + dir * (s - 0.06f) + normal * (hw + 0.7f), p1 = p0 + dir * 0.12f;
                        g.quad(Lift(p0, 0.0f), Lift(p1, 0.0f), Lift(p1, 0.8f), Lift(p0, 0.8f), uv, uv, uv, uv);
                    }
                }
            }
        } else {
            // Kerbs and raised pavements, cut where a crossing street meets this side.
            for (int side = -1; side <= 1; side += 2) {
                const glm::vec2 normal = right * static_cast<float>(side);
                for (const Span& piece :
                     subtract(len, junctionCuts(r, a, b, hw, kPavementWidth, kPavementWidth, normal))) {
                    // The cuts reach one pavement width past the junction's square. The gap left
                    // there is the corner that buildJunction fills, so both must use the same
                    // width.
                    const glm::vec2 c0 = a + dir * piece.s0, c1 = a + dir * piece.s1;
                    const glm::vec2 in0 = c0 + normal * hw, in1 = c1 + normal * hw;
                    const glm::vec2 out0 = in0 + normal * kPavementWidth, out1 = in1 + normal * kPavementWidth;
                    Geometry& g = m.at(paving(), Lift((c0 + c1) * 0.5f, 0.0f));
                    const float v0 = (arc + piece.s0) / 4.0f, v1 = (arc + piece.s1) / 4.0f;
                    const float y = kPavementHeight;
                    // The paving starts 0.25 in from the road's edge, since the kerb's top takes
                    // that strip; 0.06 is about that width in tiles of 4 units.
                    g.quad(Lift(in0 + normal * 0.25f, y), Lift(out0, y), Lift(out1, y), Lift(in1 + normal * 0.25f, y),
                           {0.06f, v0}, {1.25f, v0}, {1.25f, v1}, {0.06f, v1});
                    const glm::vec2 kerb = PaletteUv(Paint::Kerb), face = PaletteUv(Paint::KerbDark);
                    // The kerb is two strips: its top, level with the paving, and its face down to
                    // the asphalt. It goes under the marking reach while the paving keeps the
                    // caller's.
                    Geometry& k = m.at(WithReach(PaletteSurface(false), kMarkingReach), Lift((c0 + c1) * 0.5f, 0.0f));
                    k.quad(Lift(in0, y), Lift(in0 + normal * 0.25f, y), Lift(in1 + normal * 0.25f, y), Lift(in1, y),
                           kerb, kerb, kerb, kerb);
                    k.quad(Lift(in0, kAsphaltY), Lift(in0, y), Lift(in1, y), Lift(in1, kAsphaltY), face, face, face,
                           face);
                }
            }
        }
        // Must follow all uses of `arc` above, in both branches, as they count from the start of
        // this segment.
        arc += len;
    }
}

// A junction's own asphalt, its corners of pavement, and at a signalled one the stop lines and
// zebra crossings of every arm.
void buildJunction(CityMesh& m, const RouteFile& r, const RouteJunction& j) {
    const float h = junctionHalf(j);
    const glm::vec2 c = Flat(j.position);
    const glm::vec2 along = Forward2(j.yaw);
    // The roads are cut at this same half size with nothing extra, so the patch meets them edge to
    // edge.
    m.flat(asphalt(), Lift(c, kAsphaltY), along, h, h, {0, 0}, {2 * h / kAsphaltTile, 2 * h / kAsphaltTile});
    std::string kind;
    // The nearest road at the centre decides whether the junction has pavements. Where roads cross
    // there and the distances are equal, the one listed first counts.
    DistanceToRoad(r, c, &kind);
    const bool city = !fastRoad(kind);
    const glm::vec2 ax = Right2(along), az = along;
    if (city) {
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                const glm::vec2 vx = ax * static_cast<float>(sx), vz = az * static_cast<float>(sz);
                // A corner is needed only between two arms. Where one is missing, the pavement
                // along the other road wasn't cut and already covers this place.
                if (!hasArm(j, vx) || !hasArm(j, vz)) continue;
                const glm::vec2 corner = c + (vx + vz) * (h + kPavementWidth * 0.5f);
                m.flat(paving(), Lift(corner, kPavementHeight), along, kPavementWidth * 0.5f, kPavementWidth * 0.5f,
                       {0, 0}, {1.25f, 1.25f});
            }
    }
    // Without lights the junction is finished here, with neither stop lines nor crossings.
    if (!j.lights) return;
    const CityMesh::Within markings(m, kMarkingReach);
    // As the junction builder lays the checks out: the stop line the road's half width plus 3
    // before the centre, over the lanes to the right of the approach.
    const float half = h;
    for (const RouteArm& arm : j.arms) {
        // `out` points from the centre along the arm, so a driver arriving on it heads the
        // opposite way, and `right` is that driver's right.
        const glm::vec2 out = armVector(arm, j.yaw);
        const glm::vec2 heading = -out, right = Right2(heading);
        const float armHalf = arm.width / 2.0f;
        if (arm.in) {
            // Centred a quarter of the arm's width to the right and as long as half of it, the
            // line covers the arriving half: 0 to 7 on an arm 14 wide. Arms that no traffic
            // arrives on get none.
            const glm::vec2 line = c + out * (half + 3.0f) + right * (armHalf / 2.0f);
            m.flatPaint(Paint::White, Lift(line, kPaintY), heading, 0.2f, armHalf / 2.0f);
        }
        // The zebra crossing between the stop line and the junction.
        for (float x = -armHalf + 0.6f; x < armHalf - 0.4f; x += 1.0f) {
            const glm::vec2 stripe = c + out * (half + 1.5f) + right * x;
            m.flatPaint(Paint::White, Lift(stripe, kPaintY), heading, 1.2f, 0.25f);
        }
    }
}

// An arrow painted in the lane: straight on, then bent to the turn's side.
void turnArrow(CityMesh& m, glm::vec2 at, glm::vec2 dir, bool left) {
    const glm::vec2 side = Right2(dir) * (left ? -1.0f : 1.0f);
    const glm::vec2 uv = PaletteUv(Paint::White);
    Geometry& g = m.at(PaletteSurface(false), Lift(at, 0.0f));
    // Takes half lengths: `hl` along the given direction, `hw` across it, so the same code draws
    // the shaft and the bend at right angles to it.
    auto quad = [&](glm::vec2 c, glm::vec2 along, float hl, float hw) {
        const glm::vec2 a = along * hl, w = Right2(along) * hw;
        g.quad(Lift(c - w - a, kPaintY), Lift(c + w - a, kPaintY), Lift(c + w + a, kPaintY), Lift(c - w + a, kPaintY),
               uv, uv, uv, uv);
    };
    quad(at, dir, 2.0f, 0.15f);                               // the shaft
    // The bend's middle lies 1.85 ahead, so with its half width of 0.15 its front edge is level
    // with the shaft's end at 2. It runs 1.2 sideways, where the head's base takes over.
    quad(at + dir * 1.85f + side * 0.6f, side, 0.6f, 0.15f);  // the bend
    const glm::vec2 tip = at + dir * 1.85f + side * 2.0f, base = at + dir * 1.85f + side * 1.2f;
    g.triangle(Lift(base + dir * 0.55f, kPaintY), Lift(base - dir * 0.55f, kPaintY), Lift(tip, kPaintY), uv, uv, uv);
}

// The bay's yellow box with "公交车站" painted in it, read by the driver coming in.
void busBay(CityMesh& m, const RoutePose& bay) {
    // The box is 18 long and 3.2 wide, centred on where the bus stands and turned with it.
    const glm::vec2 f = Forward2(bay.yaw), r = Right2(f), c = Flat(bay.position);
    constexpr float kHalfLength = 9.0f, kHalfWidth = 1.6f;
    for (int s = -1; s <= 1; s += 2) {
        m.flatPaint(Paint::Yellow, Lift(c + r * (s * kHalfWidth), kPaintY), f, kHalfLength, 0.1f);
        m.flatPaint(Paint::Yellow, Lift(c + f * (s * kHalfLength), kPaintY), r, kHalfWidth, 0.1f);
    }
    // Five strokes at 45 degrees, at -8, -6.5, -5, -3.5 and -2. They stop before the middle
    // because the letters fill 0.5 to 5.5 ahead of it.
    for (float t = -kHalfLength + 1.0f; t < -kHalfLength * 0.2f; t += 1.5f)  // hatching at the entry
        m.flatPaint(Paint::Yellow, Lift(c + f * t, kPaintY), glm::normalize(f + r), 1.0f, 0.08f);
    // The letters across the lane, their tops away from the driver coming in.
    m.flat(bayText(), Lift(c + f * 3.0f, kPaintY + 0.005f), f, 2.5f, kHalfWidth - 0.2f, {0.0f, 1.0f}, {1.0f, 0.0f});
}

}  // namespace

// Both outputs are optional and are left as they were when the route has no road segment, so a
// caller should set a fallback first; the distance is then 1e9. When distances are equal the
// earlier road is kept.
float DistanceToRoad(const RouteFile& route, glm::vec2 p, std::string* kind, float* halfWidth) {
    float best = 1e9f;
    for (const RouteRoad& road : route.roads)
        for (size_t i = 0; i + 1 < road.points.size(); ++i) {
            const glm::vec2 a = Flat(road.points[i]), b = Flat(road.points[i + 1]), d = b - a;
            const float len2 = glm::dot(d, d);
            // Clamping measures to the nearer end when the point lies beyond the segment. A
            // segment without length counts as its first point, which avoids dividing by zero.
            const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
            const float dist = glm::length(a + d * t - p);
            if (dist < best) {
                best = dist;
                if (kind) *kind = road.kind;
                if (halfWidth) *halfWidth = road.width / 2.0f;
            }
        }
    return best;
}

// Gives the road's edge on both sides, segment by segment, cut at junctions that have an arm on
// that side. `a` to `b` follows the road's direction on either side, and the normal points away
// from the road.
std::vector<StreetSide> StreetSides(const RouteFile& route) {
    std::vector<StreetSide> out;
    for (const RouteRoad& road : route.roads) {
        const float hw = road.width / 2.0f;
        for (size_t i = 0; i + 1 < road.points.size(); ++i) {
            const glm::vec2 a = Flat(road.points[i]), b = Flat(road.points[i + 1]);
            const float len = glm::length(b - a);
            if (len < 1.0f) continue;
            const glm::vec2 dir = (b - a) / len;
            for (int side = -1; side <= 1; side += 2) {
                const glm::vec2 normal = Right2(dir) * static_cast<float>(side);
                // On city streets this is 2 units more than the pavement's own cut, so what is
                // placed along these sides starts past the corner patch.
                const float extra = fastRoad(road.kind) ? 3.0f : kPavementWidth + 2.0f;
                for (const Span& piece : subtract(len, junctionCuts(route, a, b, hw, extra, extra, normal)))
                    out.push_back(
                        {a + dir * piece.s0 + normal * hw, a + dir * piece.s1 + normal * hw, normal, road.kind, hw});
            }
        }
    }
    return out;
}

void BuildGround(CityMesh& m, const RouteFile& r) {
    // Grass all round, one tile of texture every 10 units, in the mesh's cells.
    constexpr float kGroundCell = 400.0f;
    // groundMin and groundMax hold z in their y. The last piece is trimmed to the edge: a ground
    // 1000 wide is cut into 400, 400 and 200. Texture coordinates come from world positions, so
    // the pieces join without a seam.
    for (float x = r.groundMin.x; x < r.groundMax.x; x += kGroundCell)
        for (float z = r.groundMin.y; z < r.groundMax.y; z += kGroundCell) {
            const float x1 = std::min(x + kGroundCell, r.groundMax.x), z1 = std::min(z + kGroundCell, r.groundMax.y);
            Geometry& g = m.at(grass(), {(x + x1) * 0.5f, 0.0f, (z + z1) * 0.5f});
            g.quad({x, 0.0f, z}, {x1, 0.0f, z}, {x1, 0.0f, z1}, {x, 0.0f, z1}, {x / 10, z / 10}, {x1 / 10, z / 10},
                   {x1 / 10, z1 / 10}, {x / 10, z1 / 10});
        }
    // Water where the route has it, in pieces no larger than a cell.
    for (const RouteScenery& s : r.scenery) {
        if (s.kind != "water") continue;
        for (const RoutePart& part : s.parts) {
            // The part's offset and size are taken along the world axes, with its position as the
            // middle of the rectangle.
            const glm::vec2 centre = Flat(s.pose.position) + Flat(part.position);
            const glm::vec2 lo = centre - Flat(part.size) * 0.5f, hi = centre + Flat(part.size) * 0.5f;
            for (float x = lo.x; x < hi.x; x += kGroundCell)
                for (float z = lo.y; z < hi.y; z += kGroundCell) {
                    const float x1 = std::min(x + kGroundCell, hi.x), z1 = std::min(z + kGroundCell, hi.y);
                    Geometry& g = m.at(water(), {(x + x1) * 0.5f, 0.0f, (z + z1) * 0.5f});
                    // Just above the grass, which runs on underneath at 0: at the same height the
                    // two would flicker.
                    const float y = 0.025f;
                    g.quad({x, y, z}, {x1, y, z}, {x1, y, z1}, {x, y, z1}, {x / 30, z / 30}, {x1 / 30, z / 30},
                           {x1 / 30, z1 / 30}, {x / 30, z1 / 30});
                }
        }
    }
}

void BuildStreets(CityMesh& m, const RouteFile& r) {
    for (const RouteRoad& road : r.roads) buildRoad(m, r, road);
    for (const RouteJunction& j : r.junctions) buildJunction(m, r, j);
    // Set after the roads and junctions so that their asphalt and paving aren't limited to the
    // marking reach; those functions set it for their own paint. From here to the end it covers
    // the arrows and the bays.
    const CityMesh::Within markings(m, kMarkingReach);
    for (const RouteZone& z : r.zones) {
        if (z.kind != RouteZone::Kind::TurnLeft && z.kind != RouteZone::Kind::TurnRight) continue;
        const glm::vec2 f = Forward2(z.pose.yaw);
        // Two arrows for a turn, 34 and 14 units before the zone, so the driver meets one early
        // and one close to the turn.
        for (float back : {14.0f, 34.0f})
            turnArrow(m, Flat(z.pose.position) - f * back, f, z.kind == RouteZone::Kind::TurnLeft);
    }
    busBay(m, r.stopBay);
    busBay(m, r.endBay);
}

}  // namespace content::city
