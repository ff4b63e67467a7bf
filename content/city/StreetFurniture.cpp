// Street life along the pavements, in rhythms a street has: trees every 16 units (plane trees in
// Shanghai, palms and banyans in Guangzhou, broad crowns in Beijing), lamps every 48 reaching over
// the road, benches with a bin beside them, and stretches of railing along the kerb.
#include <cmath>

#include "content/city/CityDressing.h"
#include "content/city/CityMesh.h"

namespace content::city {
namespace {

// The steps are measured from the start of each street side that StreetSides returns, so the
// rhythm begins again after a junction cut. A side 100 long gets trees at 8, 24 and on to 88,
// lamps at 12 and 60 and one railing from 20 to 56, but no bench, since the first would stand at
// 120.
constexpr float kTreeStep = 16.0f;
constexpr float kLampStep = 48.0f;
constexpr float kBenchStep = 240.0f;
constexpr float kRailingEvery = 320.0f, kRailingLength = 36.0f;

// x goes first into atan2, so yaw 0 looks along +z and 90 along +x. The long side of a box is its
// z size, which this yaw turns onto the given direction.
float yawOf(glm::vec2 f) { return glm::degrees(std::atan2(f.x, f.y)); }

// A trunk as four sides (nobody sees its ends).
// An upright four-sided post of the palette colour (nobody sees its ends).
void post(CityMesh& m, Paint paint, glm::vec2 at, float from, float height, float width, bool shadows = true) {
    Geometry& g = m.at(PaletteSurface(shadows), Lift(at, 0.0f));
    const glm::vec2 uv = PaletteUv(paint);
    const float h = width * 0.5f;
    // The corners go round in a ring, so neighbours share an edge and i = 3 wraps back to corner
    // 0. Reversing the ring would turn the faces inside out.
    const glm::vec2 c[4] = {at + glm::vec2(-h, -h), at + glm::vec2(h, -h), at + glm::vec2(h, h), at + glm::vec2(-h, h)};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = c[i], b = c[(i + 1) % 4];
        g.quad(Lift(a, from), Lift(b, from), Lift(b, from + height), Lift(a, from + height), uv, uv, uv, uv);
    }
}

void trunk(CityMesh& m, glm::vec2 at, float height, float width) { post(m, Paint::Bark, at, 0.0f, height, width); }

// Far off a tree is its crown: the trunk and the second crown go with the thin things.
void broadTree(CityMesh& m, glm::vec2 at, float size, Paint leaf) {
    // The crown must come before the guard below: it is added under the caller's reach, while what
    // follows falls under kThinReach until the function ends.
    m.crown(leaf, Lift(at, 3.8f * size), 2.2f * size, 3.4f * size);
    const CityMesh::Within near(m, kThinReach);
    trunk(m, at, 2.6f * size, 0.3f * size);
    // A second, smaller crown on every other tree breaks the row's sameness.
    if (Hash01(at.x, at.y, 9) < 0.5f)
        m.crown(leaf == Paint::LeafDark ? Paint::Leaf : Paint::LeafDark,
                Lift(at + glm::vec2(0.4f, -0.3f) * size, 5.0f * size), 1.5f * size, 2.4f * size);
}

void palm(CityMesh& m, glm::vec2 at, float size) {
    {
        // The inner block ends this guard before the fronds are built, so the leaves keep the
        // caller's reach and the trunk alone gets the thin one.
        const CityMesh::Within near(m, kThinReach);
        trunk(m, at, 7.0f * size, 0.35f);
    }
    Geometry& g = m.at(PaletteSurface(true), Lift(at, 0.0f));
    const glm::vec2 uv = PaletteUv(Paint::PalmLeaf);
    const glm::vec3 top = Lift(at, 7.0f * size);
    // Seven fronds, about 51 degrees apart. Two triangles make a frond: one widens from the
    // trunk's top to the middle, the other narrows to the tip. The middle rises 0.3 and the tip
    // drops 1.2 whatever the tree's size, which gives the bend.
    for (int i = 0; i < 7; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 7.0f;
        const glm::vec3 dir{std::cos(a), 0.0f, std::sin(a)}, side{-std::sin(a) * 0.5f, 0.0f, std::cos(a) * 0.5f};
        const glm::vec3 mid = top + dir * 1.6f * size + glm::vec3(0, 0.3f, 0),
                        tip = top + dir * 3.2f * size - glm::vec3(0, 1.2f, 0);
        g.triangle(top, mid + side, mid - side, uv, uv, uv);
        g.triangle(mid + side, tip, mid - side, uv, uv, uv);
    }
}

void tree(CityMesh& m, const std::string& city, glm::vec2 at, int index) {
    // The size comes from a hash of the position, so a tree on the same spot comes out the same on
    // a rebuild. A hash of 0.5 gives 1.0, which the city's factor then scales, to 1.25 for a
    // banyan.
    const float size = 0.85f + 0.3f * Hash01(at.x, at.y, 3);
    if (city == "guangzhou") {
        if (index % 2 == 0)
            palm(m, at, size);
        else
            broadTree(m, at, size * 1.25f, Paint::LeafDark);  // banyan
    } else if (city == "shanghai") {
        broadTree(m, at, size * 1.1f, Paint::LeafLight);  // plane trees
    } else {
        broadTree(m, at, size, Paint::Leaf);
    }
}

void lamp(CityMesh& m, glm::vec2 at, glm::vec2 towardRoad) {
    post(m, Paint::Steel, at, 0.0f, 8.0f, 0.18f);
    // The arm and the lamp at its end in one piece.
    m.box(Paint::Steel, Lift(at + towardRoad * 0.9f, 7.8f), {0.3f, 0.18f, 1.9f}, yawOf(towardRoad), false);
}

// The back rest lies behind the seat as seen along `facing`, so a sitter looks that way. The seat
// ends 0.9 from the middle and the bin begins at 1.25, which leaves a gap between them.
void bench(CityMesh& m, glm::vec2 at, glm::vec2 facing) {
    const float yaw = yawOf(facing);
    const glm::vec2 side = Right2(facing);
    m.box(Paint::BenchWood, Lift(at, 0.42f), {1.8f, 0.08f, 0.45f}, yaw, false);
    m.box(Paint::BenchWood, Lift(at - facing * 0.22f, 0.5f), {1.8f, 0.4f, 0.06f}, yaw, false);
    for (int s = -1; s <= 1; s += 2)
        m.box(Paint::DarkSteel, Lift(at + side * (0.8f * s), 0.0f), {0.06f, 0.42f, 0.4f}, yaw, false);
    const glm::vec2 bin = at + side * 1.5f;
    m.box(Hash01(at.x, at.y, 5) < 0.5f ? Paint::BinGreen : Paint::BinOrange, Lift(bin, 0.0f), {0.5f, 0.9f, 0.45f}, yaw);
}

// The ends must differ, because the direction is divided by their distance. Posts start at `a` and
// follow every 3 units under the two rails.
void railing(CityMesh& m, glm::vec2 a, glm::vec2 b, Paint paint) {
    const float len = glm::length(b - a);
    const glm::vec2 dir = (b - a) / len;
    const float yaw = yawOf(dir);
    m.box(paint, Lift((a + b) * 0.5f, 1.0f), {0.06f, 0.08f, len}, yaw);
    m.box(paint, Lift((a + b) * 0.5f, 0.35f), {0.04f, 0.06f, len}, yaw, false);
    for (float t = 0.0f; t <= len; t += 3.0f) post(m, paint, a + dir * t, 0.0f, 1.05f, 0.06f, false);
}

// Distances are straight lines to the stop's own position. Service stops and toll plazas get 20
// units more than the bus bays because their buildings spread wider; turn zones don't count.
bool nearBay(const RouteFile& r, glm::vec2 p, float within) {
    for (const RoutePose* bay : {&r.stopBay, &r.endBay})
        if (glm::length(Flat(bay->position) - p) < within) return true;
    for (const RouteZone& z : r.zones)
        if ((z.kind == RouteZone::Kind::Gas || z.kind == RouteZone::Kind::Rest || z.kind == RouteZone::Kind::Repair ||
             z.kind == RouteZone::Kind::Toll) &&
            glm::length(Flat(z.pose.position) - p) < within + 20.0f)
            return true;
    return false;
}

}  // namespace

void BuildStreetFurniture(CityMesh& m, const RouteFile& r) {
    for (const StreetSide& s : StreetSides(r)) {
        if (s.roadKind == "ring" || s.roadKind == "motorway") continue;
        const float len = glm::length(s.b - s.a);
        // Besides skipping stubs too short to furnish, this keeps the division below away from
        // zero.
        if (len < 4.0f) continue;
        const glm::vec2 dir = (s.b - s.a) / len;
        // The index also advances over places that nearBay rejects, so in Guangzhou palm and
        // banyan keep alternating by place and not by trees planted.
        int index = 0;
        const CityMesh::Within tall(m, kTallReach);
        for (float t = kTreeStep * 0.5f; t < len - 2.0f; t += kTreeStep, ++index) {
            // Offsets are from the road's edge outwards: railing 0.35, lamp 0.5, tree 1.3, bench
            // 4.2. Changing one can push its row into the next.
            const glm::vec2 p = s.a + dir * t + s.outward * 1.3f;
            if (nearBay(r, p, 12.0f)) continue;
            tree(m, r.city, p, index);
        }
        {
            const CityMesh::Within thin(m, kThinReach);
            for (float t = kLampStep * 0.25f; t < len - 2.0f; t += kLampStep)
                lamp(m, s.a + dir * t + s.outward * 0.5f, -s.outward);
        }
        const CityMesh::Within small(m, kSmallReach);
        for (float t = kBenchStep * 0.5f; t < len - 4.0f; t += kBenchStep) {
            const glm::vec2 p = s.a + dir * t + s.outward * 4.2f;
            if (!nearBay(r, p, 20.0f)) bench(m, p, -s.outward);
        }
        const Paint fence = r.city == "beijing"     ? Paint::FenceWhite
                            : r.city == "guangzhou" ? Paint::FenceGreen
                                                    : Paint::Steel;
        // A railing must fit whole with 20 units free at both ends, so a side needs more than 76.
        // nearBay tests its middle with 30; as half the railing is 18, its ends stay at least 12
        // from a bus bay.
        for (float t = 20.0f; t + kRailingLength < len - 20.0f; t += kRailingEvery) {
            const glm::vec2 a = s.a + dir * t + s.outward * 0.35f, b = a + dir * kRailingLength;
            if (!nearBay(r, (a + b) * 0.5f, 30.0f)) railing(m, a, b, fence);
        }
    }
}

}  // namespace content::city
