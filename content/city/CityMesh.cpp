// Merged city meshes per cell and surface, the palette texture and the stable hash.
#include "content/city/CityMesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/RenderData.h"

namespace content::city {
namespace {

// Colours of the palette, in the order of Paint.
constexpr std::array<glm::vec3, static_cast<size_t>(Paint::Count)> kPalette{{
    {0.93f, 0.93f, 0.9f},   // White
    {0.96f, 0.76f, 0.1f},   // Yellow
    {0.7f, 0.7f, 0.68f},    // Kerb
    {0.5f, 0.5f, 0.5f},     // KerbDark
    {0.72f, 0.71f, 0.68f},  // Concrete
    {0.62f, 0.64f, 0.66f},  // Steel
    {0.2f, 0.21f, 0.23f},   // DarkSteel
    {0.06f, 0.06f, 0.07f},  // SignalBlack
    {0.25f, 0.05f, 0.04f},  // LampOffRed
    {0.25f, 0.19f, 0.03f},  // LampOffYellow
    {0.03f, 0.2f, 0.08f},   // LampOffGreen
    {0.36f, 0.25f, 0.16f},  // Bark
    {0.22f, 0.45f, 0.18f},  // Leaf
    {0.14f, 0.33f, 0.13f},  // LeafDark
    {0.38f, 0.58f, 0.22f},  // LeafLight
    {0.3f, 0.55f, 0.2f},    // PalmLeaf
    {0.55f, 0.36f, 0.2f},   // BenchWood
    {0.12f, 0.45f, 0.25f},  // BinGreen
    {0.85f, 0.45f, 0.1f},   // BinOrange
    {0.9f, 0.9f, 0.88f},    // FenceWhite
    {0.15f, 0.4f, 0.25f},   // FenceGreen
    {0.3f, 0.32f, 0.34f},   // RoofGreyTile
    {0.7f, 0.1f, 0.08f},    // DoorRed
    {0.85f, 0.65f, 0.2f},   // DoorGold
    {0.12f, 0.35f, 0.7f},   // ShelterBlue
    {0.55f, 0.7f, 0.78f},   // ShelterGlass
    {0.88f, 0.9f, 0.92f},   // ShelterWhite
    {0.24f, 0.24f, 0.26f},  // RoofDark
    {0.85f, 0.12f, 0.1f},   // GasRed
    {0.95f, 0.95f, 0.95f},  // GasWhite
    {0.15f, 0.55f, 0.3f},   // RestGreen
    {0.15f, 0.3f, 0.75f},   // RepairBlue
    {0.1f, 0.45f, 0.3f},    // TollGreen
    {0.92f, 0.92f, 0.9f},   // TollWhite
    {0.3f, 0.45f, 0.55f},   // Glass
    {0.95f, 0.8f, 0.1f},    // BarrierYellow
    {0.18f, 0.38f, 0.16f},  // Hedge
    {0.5f, 0.52f, 0.53f},   // WallGrey
    {0.75f, 0.15f, 0.12f},  // ShopAwning
    {0.15f, 0.4f, 0.7f},    // ShopAwning2
    {0.2f, 0.55f, 0.3f},    // ShopAwning3
    {0.9f, 0.85f, 0.72f},   // Cream
    {0.8f, 0.6f, 0.35f},    // Ochre
    {0.88f, 0.66f, 0.62f},  // Pink
}};

// PaletteUv divides both the column and the row by this, so the palette is addressed as a 16 by 16
// grid with room for 256 colours. Whatever paints the texture from the id has to lay the colours
// out on the same grid.
constexpr int kPaletteColumns = 16;

}  // namespace

// The id carries the colours themselves, six hex digits each and in the order of Paint, so a
// changed colour gives a changed id. DarkSteel (0.2, 0.21, 0.23) comes out as 33363b, since adding
// 0.5 before the cut to int rounds to the nearest step. It is built on the first call and kept, so
// the reference stays valid.
const std::string& PaletteTexture() {
    static const std::string id = [] {
        std::string s = "palette:";
        for (size_t i = 0; i < kPalette.size(); ++i) {
            const glm::vec3 c = kPalette[i];
            s += fmt::format("{}{:02x}{:02x}{:02x}", i ? "," : "", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                             int(c.b * 255 + 0.5f));
        }
        return s;
    }();
    return id;
}

// The half step aims at the middle of the colour's cell, away from the neighbouring colours at its
// edges. BenchWood is number 16, so column 0 and row 1: (0.5 / 16, 1.5 / 16) = (0.03125, 0.09375).
glm::vec2 PaletteUv(Paint p) {
    const int i = static_cast<int>(p);
    return {(static_cast<float>(i % kPaletteColumns) + 0.5f) / kPaletteColumns,
            (static_cast<float>(i / kPaletteColumns) + 0.5f) / kPaletteColumns};
}

// Four surfaces made once, picked by shadows first and solid second. Their names differ, so each
// gets its own bucket and material. None sets a reach, which leaves it to the Within scope in
// force when the geometry is added.
const Surface& PaletteSurface(bool shadows, bool solid) {
    static const Surface kinds[2][2] = {
        {{PaletteTexture(), glm::vec4(1.0f), false, false, "city_paint_flat"},
         {PaletteTexture(), glm::vec4(1.0f), false, false, "city_paint_flat_solid", 0.0f, true}},
        {{PaletteTexture(), glm::vec4(1.0f), true, false, "city_paint"},
         {PaletteTexture(), glm::vec4(1.0f), true, false, "city_paint_solid", 0.0f, true}}};
    return kinds[shadows ? 1 : 0][solid ? 1 : 0];
}

// Positions count in steps of a quarter unit: x = 10.1 and 10.2 both give 40 and so the same
// number, 10.3 gives 41. Several choices made at one spot therefore need different salts.
float Hash01(float x, float z, int salt) {
    // Through int32_t first: converting a negative float straight to an unsigned type is
    // undefined, while int32_t to uint32_t wraps in a defined way.
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(std::floor(x * 4.0f))) * 0x8da6b343u ^
                 static_cast<uint32_t>(static_cast<int32_t>(std::floor(z * 4.0f))) * 0xd8163841u ^
                 static_cast<uint32_t>(salt) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // 24 bits are what a float holds exactly, so the largest result is 16777215 / 16777216 and 1
    // is never reached; a caller may scale it to an index without running past the end.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

void Geometry::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc,
                    glm::vec2 td) {
    // One normal for the whole quad, taken from the edges at a; c is expected to lie in the same
    // plane. The corners are not shared with other quads, which keeps the edges between faces
    // sharp.
    glm::vec3 n = glm::cross(b - a, d - a);
    const float l = glm::length(n);
    // A quad without area at a has no direction, and dividing by its zero length would put NaN in
    // the normals; it gets an upward normal instead.
    n = l > 1e-8f ? n / l : glm::vec3(0, 1, 0);
    const auto base = static_cast<unsigned>(positions.size());
    positions.insert(positions.end(), {a, b, c, d});
    normals.insert(normals.end(), {n, n, n, n});
    uvs.insert(uvs.end(), {ta, tb, tc, td});
    // Split along the diagonal from a to c, both triangles keeping the order of the corners. The
    // indices count from `base` because the geometry already holds the pieces added before.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Geometry::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float l = glm::length(n);
    n = l > 1e-8f ? n / l : glm::vec3(0, 1, 0);
    const auto base = static_cast<unsigned>(positions.size());
    positions.insert(positions.end(), {a, b, c});
    normals.insert(normals.end(), {n, n, n});
    uvs.insert(uvs.end(), {ta, tb, tc});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

// The reference stays good while other surfaces and cells are added, as map entries do not move,
// but not past emit(), which clears the buckets.
Geometry& CityMesh::at(const Surface& s, glm::vec3 where) {
    // A reach set on the surface itself wins over the Within scope. The result is part of the key,
    // so one surface used at two reaches ends up in two buckets, and so in separate meshes with
    // their own draw distance.
    const float reach = s.reach > 0.0f ? s.reach : reach_;
    const std::string key = fmt::format("{}|{}|{:.3f},{:.3f},{:.3f},{:.3f}|{}{}{}|{:.0f}", s.name, s.texture, s.tint.r,
                                        s.tint.g, s.tint.b, s.tint.a, s.castShadows, s.emissive, s.solid, reach);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        Surface kept = s;
        kept.reach = reach;
        it = buckets_.emplace(key, Bucket{kept, {}}).first;
    }
    // floor, not a plain cast, which would round towards zero and put x = -10 and x = 10 in the
    // same cell. With cells of 1600 they go to -1 and 0. Only `where` decides: a piece that
    // reaches over the border stays whole in this cell.
    const std::pair<int, int> at{static_cast<int>(std::floor(where.x / cell_)),
                                 static_cast<int>(std::floor(where.z / cell_))};
    return it->second.cells[at];
}

void CityMesh::box(Paint paint, glm::vec3 base, glm::vec3 size, float yaw, bool shadows) {
    Geometry& g = at(PaletteSurface(shadows, true), base);
    const glm::vec2 uv = PaletteUv(paint);
    const glm::vec2 f = Forward2(yaw), r = Right2(f);
    // The same box whatever the signs of its sizes, always wound the same way round.
    size.x = std::abs(size.x);
    size.z = std::abs(size.z);
    if (size.y < 0.0f) {
        // A box given downwards from its top: base 5 with height -2 becomes base 3 with height 2.
        // The test for the underside further down then sees the real bottom.
        base.y += size.y;
        size.y = -size.y;
    }
    const glm::vec3 ax = Lift(r * (size.x * 0.5f), 0.0f), az = Lift(f * (size.z * 0.5f), 0.0f);
    const glm::vec3 up(0.0f, size.y, 0.0f);
    // Clockwise seen from above, so each face below turns counter-clockwise to the outside.
    const glm::vec3 c[4] = {base - ax - az, base + ax - az, base + ax + az, base - ax + az};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = c[i], b = c[(i + 1) % 4];
        g.quad(b, a, a + up, b + up, uv, uv, uv, uv);
    }
    g.quad(c[3] + up, c[2] + up, c[1] + up, c[0] + up, uv, uv, uv, uv);
    if (base.y > 0.3f) g.quad(c[0], c[1], c[2], c[3], uv, uv, uv, uv);  // the underside of what floats
}

// Unlike box(), this takes the sizes as they are: they must be positive, or the faces turn inside
// out. The tile sizes must not be zero. There is no underside at any height.
void CityMesh::texturedBox(const Surface& sides, glm::vec2 tile, glm::vec3 base, glm::vec3 size, float yaw,
                           const Surface* top, glm::vec2 topTile) {
    Geometry& g = at(sides, base);
    const glm::vec2 f = Forward2(yaw), r = Right2(f);
    const glm::vec3 ax = Lift(r * (size.x * 0.5f), 0.0f), az = Lift(f * (size.z * 0.5f), 0.0f);
    const glm::vec3 up(0.0f, size.y, 0.0f);
    const glm::vec3 c[4] = {base - ax - az, base + ax - az, base + ax + az, base - ax + az};
    // Measured from world height 0, not from the box's foot, so boxes stacked on one another carry
    // the pattern on without a jump. Base 3, height 12 and a tile of 6 give v from 0.5 to 2.5.
    const float v0 = base.y / tile.y, v1 = (base.y + size.y) / tile.y;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = c[i], b = c[(i + 1) % 4];
        // u starts again at 0 on each side: a side of 20 with a tile of 5 shows four repeats.
        const float u1 = glm::length(b - a) / tile.x;
        // Texture rows run top to bottom: v grows downwards on the wall. Outer faces counter-clockwise, as box().
        g.quad(b, a, a + up, b + up, {u1, -v0}, {0.0f, -v0}, {0.0f, -v1}, {u1, -v1});
    }
    if (top) {
        Geometry& t = at(*top, base);
        // Taken from world x and z, so the top's pattern does not turn with the box and runs on
        // across neighbouring boxes with the same tile.
        auto uv = [&](glm::vec3 p) { return glm::vec2(p.x / topTile.x, p.z / topTile.y); };
        t.quad(c[3] + up, c[2] + up, c[1] + up, c[0] + up, uv(c[3]), uv(c[2]), uv(c[1]), uv(c[0]));
    }
}

void CityMesh::flat(const Surface& s, glm::vec3 centre, glm::vec2 along, float halfLength, float halfWidth,
                    glm::vec2 uvFrom, glm::vec2 uvTo) {
    Geometry& g = at(s, centre);
    const glm::vec3 a = Lift(along * halfLength, 0.0f), w = Lift(Right2(along) * halfWidth, 0.0f);
    // u across (left to right), v along (near to far).
    g.quad(centre - w - a, centre + w - a, centre + w + a, centre - w + a, {uvFrom.x, uvFrom.y}, {uvTo.x, uvFrom.y},
           {uvTo.x, uvTo.y}, {uvFrom.x, uvTo.y});
}

// Both ends of the texture range are the same point, which gives one even colour. The surface
// casts no shadows and is not a closed solid.
void CityMesh::flatPaint(Paint paint, glm::vec3 centre, glm::vec2 along, float halfLength, float halfWidth) {
    const glm::vec2 uv = PaletteUv(paint);
    flat(PaletteSurface(false), centre, along, halfLength, halfWidth, uv, uv);
}

// `uvFrom` is the top left of the picture and `uvTo` its bottom right, hence uvTo.y at the foot.
// Width and height are full sizes, where flat() takes halves.
void CityMesh::upright(const Surface& s, glm::vec3 bottomCentre, glm::vec2 facing, float width, float height,
                       glm::vec2 uvFrom, glm::vec2 uvTo) {
    Geometry& g = at(s, bottomCentre);
    // Seen from the side it faces, the right of the picture is the viewer's right.
    const glm::vec3 right = Lift(-Right2(facing) * (width * 0.5f), 0.0f);
    const glm::vec3 up(0.0f, height, 0.0f);
    g.quad(bottomCentre - right, bottomCentre + right, bottomCentre + right + up, bottomCentre - right + up,
           {uvFrom.x, uvTo.y}, {uvTo.x, uvTo.y}, {uvTo.x, uvFrom.y}, {uvFrom.x, uvFrom.y});
}

void CityMesh::crown(Paint paint, glm::vec3 centre, float radius, float height) {
    Geometry& g = at(PaletteSurface(true, true), centre);
    const glm::vec2 uv = PaletteUv(paint);
    constexpr int kSides = 8;
    // Ten shared corners with rounded normals: a soft crown for a third of the vertices.
    const auto base = static_cast<unsigned>(g.positions.size());
    // The order matters to the indices below: the top is `base`, the bottom `base` + 1, and the
    // ring starts at `base` + 2.
    g.positions.push_back(centre + glm::vec3(0, height * 0.5f, 0));
    g.normals.push_back({0, 1, 0});
    g.positions.push_back(centre - glm::vec3(0, height * 0.5f, 0));
    g.normals.push_back({0, -1, 0});
    for (int i = 0; i < kSides; ++i) {
        const float a = 6.2831853f * i / kSides;
        const glm::vec3 out{std::cos(a), 0.0f, std::sin(a)};
        g.positions.push_back(centre + out * radius);
        g.normals.push_back(glm::normalize(out + glm::vec3(0, 0.25f, 0)));
    }
    for (int i = 0; i < kSides + 2; ++i) g.uvs.push_back(uv);
    for (unsigned i = 0; i < kSides; ++i) {
        // The remainder closes the ring: for the last side, i = 7, b is corner 0 again. Each side
        // adds one triangle up to the top and one down to the bottom, 16 in all.
        const unsigned a = base + 2 + i, b = base + 2 + (i + 1) % kSides;
        g.indices.insert(g.indices.end(), {b, a, base, a, b, base + 1});  // counter-clockwise seen from outside
    }
}

namespace {

// The interleaved bits of a part's column and row: parts near one another on the map mostly come
// one after another, so that what a camera sees of a cell is a few runs of its triangles.
uint32_t morton(uint32_t x, uint32_t z) {
    // Moves the low 16 bits to the even places, leaving a gap after each for the other number's
    // bits. For column 3 and row 1 that is 5 and 1, and 5 | (1 << 1) = 7.
    auto spread = [](uint32_t v) {
        v &= 0xffffu;
        v = (v | (v << 8)) & 0x00ff00ffu;
        v = (v | (v << 4)) & 0x0f0f0f0fu;
        v = (v | (v << 2)) & 0x33333333u;
        v = (v | (v << 1)) & 0x55555555u;
        return v;
    };
    return spread(x) | (spread(z) << 1);
}

// The triangles of one cell put in order of the square part of the map each lies in (by its
// centre; in their order within a part), and the runs of indices of the parts.
std::vector<engine::Mesh::Part> inParts(Geometry& g, float partSize) {
    const size_t triangles = g.indices.size() / 3;
    if (triangles == 0) return {};
    glm::vec2 lo(1e30f);
    // Counted from the lowest corner of the geometry, not from the cell's border, so that columns
    // and rows start at 0 and the unsigned numbers suffice even where the map's coordinates are
    // negative.
    for (const glm::vec3& p : g.positions) lo = glm::min(lo, Flat(p));
    std::vector<std::pair<uint32_t, uint32_t>> keyed(triangles);  // part, triangle
    for (size_t t = 0; t < triangles; ++t) {
        glm::vec2 c(0.0f);
        for (int k = 0; k < 3; ++k) c += Flat(g.positions[g.indices[t * 3 + k]]) / 3.0f;
        // In range whatever the rounding of the centre (or a coordinate that is not a number).
        auto column = [&](float v) {
            const float k = std::floor(v / partSize);
            // A NaN fails the comparison and goes to column 0. The cap at 65535 matches the 16
            // bits that morton() keeps.
            return k >= 0.0f ? static_cast<uint32_t>(std::min(k, 65535.0f)) : 0u;
        };
        // With parts of 100, a centre 250 and 130 from the low corner lies in column 2, row 1,
        // which is part 6.
        keyed[t] = {morton(column(c.x - lo.x), column(c.y - lo.y)), static_cast<uint32_t>(t)};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<unsigned> sorted;
    sorted.reserve(g.indices.size());
    std::vector<engine::Mesh::Part> parts;
    for (size_t i = 0; i < keyed.size(); ++i) {
        // A part opens where the number changes, so squares without triangles get none. Start and
        // count are in indices, not triangles: parts 0, 0, 6 give the runs (0, 6) and (6, 3).
        if (i == 0 || keyed[i].first != keyed[i - 1].first) parts.push_back({static_cast<unsigned>(sorted.size()), 0u});
        for (int k = 0; k < 3; ++k) sorted.push_back(g.indices[keyed[i].second * 3 + k]);
        parts.back().count += 3;
    }
    // Only the order of the triangles changes; the vertices stay where they are, so the indices
    // still point at the right ones.
    g.indices = std::move(sorted);
    // A single run would cover the whole mesh, so the list is left empty, as it is for a mesh
    // without triangles.
    if (parts.size() < 2) parts.clear();
    return parts;
}

}  // namespace

// Empties the mesh as it goes: the geometry is moved into the engine's meshes, so vertexCount()
// and summary() have to be asked before. The cells of one bucket share one material.
int CityMesh::emit(engine::GameObject* parent, const std::string& prefix) {
    int made = 0;
    for (auto& [key, bucket] : buckets_) {
        const engine::MaterialPtr material =
            engine::MakeMaterial(bucket.surface.name, bucket.surface.tint, bucket.surface.texture);
        material->emissive = bucket.surface.emissive;
        for (auto& [cell, geo] : bucket.cells) {
            // at() makes a cell's entry as soon as it is asked for, even if nothing is then added
            // to it.
            if (geo.indices.empty()) continue;
            // The reach goes into the name to tell apart the objects of one surface drawn at
            // different distances, as in city_city_paint_within520_0_-1.
            engine::GameObject* g = parent->CreateChild(
                bucket.surface.reach > 0.0f
                    ? fmt::format("{}_{}_within{:.0f}_{}_{}", prefix, bucket.surface.name, bucket.surface.reach,
                                  cell.first, cell.second)
                    : fmt::format("{}_{}_{}_{}", prefix, bucket.surface.name, cell.first, cell.second));
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->shape = engine::MeshShape::Custom;
            // Has to come before the moves below: it reads the positions and puts the indices in
            // their new order.
            mesh->parts = inParts(geo, kPartSize);
            mesh->positions = std::move(geo.positions);
            mesh->normals = std::move(geo.normals);
            mesh->uvs = std::move(geo.uvs);
            mesh->indices = std::move(geo.indices);
            mesh->closed = bucket.surface.solid;
            auto* r = g->AddComponent<engine::MeshRenderer>();
            r->mesh = mesh;
            r->materials = {material};
            r->castShadows = bucket.surface.castShadows;
            r->drawDistance = bucket.surface.reach;
            r->isStatic = true;  // merged once, never moved
            ++made;
        }
    }
    // The moved-out geometries are of no more use; a second emit() without new pieces makes
    // nothing and returns 0.
    buckets_.clear();
    return made;
}

std::string CityMesh::summary() const {
    // Summed by the surface's name alone, so buckets that differ only in reach or tint show as one
    // figure, and the map lists the names in alphabetical order.
    std::map<std::string, size_t> bySurface;
    for (auto& [key, b] : buckets_)
        for (auto& [cell, g] : b.cells) bySurface[b.surface.name] += g.positions.size();
    std::string out;
    for (auto& [name, n] : bySurface) out += fmt::format("{}{} {}", out.empty() ? "" : ", ", name, n);
    return out;
}

// Counts stored vertices, not triangles: a box standing on the ground adds 20 for its five faces,
// a crown 10.
size_t CityMesh::vertexCount() const {
    size_t n = 0;
    for (auto& [key, b] : buckets_)
        for (auto& [cell, g] : b.cells) n += g.positions.size();
    return n;
}

}  // namespace content::city
