// The city's static dressing as merged meshes: geometry is gathered per surface (a texture and a
// tint) and per square cell of the map, and each cell's surface becomes one mesh, so a block of
// streets, buildings and street furniture goes to the renderer in a handful of draws; each mesh
// keeps its triangles in square parts of the map, and a camera draws only the parts it sees.
// Flat-coloured things share one palette texture.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace content::city {

// The colours of the palette texture (one cell each).
enum class Paint : int {
    White,
    Yellow,
    Kerb,
    KerbDark,
    Concrete,
    Steel,
    DarkSteel,
    SignalBlack,
    LampOffRed,
    LampOffYellow,
    LampOffGreen,
    Bark,
    Leaf,
    LeafDark,
    LeafLight,
    PalmLeaf,
    BenchWood,
    BinGreen,
    BinOrange,
    FenceWhite,
    FenceGreen,
    RoofGreyTile,
    DoorRed,
    DoorGold,
    ShelterBlue,
    ShelterGlass,
    ShelterWhite,
    RoofDark,
    GasRed,
    GasWhite,
    RestGreen,
    RepairBlue,
    TollGreen,
    TollWhite,
    Glass,
    BarrierYellow,
    Hedge,
    WallGrey,
    ShopAwning,
    ShopAwning2,
    ShopAwning3,
    Cream,
    Ochre,
    Pink,
    Count
};

// The texture id of the palette, and the texture coordinate of a colour's cell.
const std::string& PaletteTexture();
glm::vec2 PaletteUv(Paint p);

// What a piece of geometry is drawn with.
struct Surface {
    std::string texture;  // texture id; the palette for flat colours
    glm::vec4 tint{1.0f};
    bool castShadows = true;
    bool emissive = false;
    std::string name;  // the material's name
    // How far from the camera it is drawn (0: as far as the camera sees). Small things (paint,
    // kerbs, benches) are a pixel or less beyond a few hundred units; leaving them out there
    // saves the rasterizer most of the city's triangles.
    float reach = 0.0f;
    // The geometry is the outside of closed solids, each face counter-clockwise seen from outside,
    // and no camera goes inside one: the renderer skips the faces turned away from the camera.
    bool solid = false;
};

// Triangles of one surface in one cell.
struct Geometry {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<unsigned> indices;
    // a, b, c, d counter-clockwise; each corner with its texture coordinate.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc,
              glm::vec2 td);
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc);
};

class CityMesh {
public:
    explicit CityMesh(float cellSize = 600.0f) : cell_(cellSize) {}

    // While one lives, what is added to the mesh without a reach of its own is drawn only within
    // `reach` of the camera (see Surface::reach): the parts of a cell's mesh (kPartSize) farther
    // than that drop out as the camera moves away. Scopes nest; the innermost holds.
    class Within {
    public:
        Within(CityMesh& m, float reach) : m_(m), before_(m.reach_) { m.reach_ = reach; }
        ~Within() { m_.reach_ = before_; }
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;

    private:
        CityMesh& m_;
        float before_;
    };

    // The geometry of `surface` in the cell that holds `where`.
    Geometry& at(const Surface& surface, glm::vec3 where);

    // A box of the palette colour, standing on `base` (its bottom centre), turned by `yaw` degrees: a
    // closed solid (its bottom left out where it stands on the ground).
    void box(Paint paint, glm::vec3 base, glm::vec3 size, float yaw = 0.0f, bool shadows = true);
    // A box whose sides carry a repeating texture: `tile` metres of side per texture repeat (u along
    // the side, v up); its top in the surface `top` (`topTile` metres a repeat) unless that is null.
    void texturedBox(const Surface& sides, glm::vec2 tile, glm::vec3 base, glm::vec3 size, float yaw,
                     const Surface* top, glm::vec2 topTile);
    // A flat quad lying on the ground at height y: centre, half extents along `along` (unit, xz)
    // and across it; texture coordinates from the given ranges.
    void flat(const Surface& s, glm::vec3 centre, glm::vec2 along, float halfLength, float halfWidth, glm::vec2 uvFrom,
              glm::vec2 uvTo);
    void flatPaint(Paint paint, glm::vec3 centre, glm::vec2 along, float halfLength, float halfWidth);
    // An upright quad facing `facing` (unit, xz): bottom centre, width and height.
    void upright(const Surface& s, glm::vec3 bottomCentre, glm::vec2 facing, float width, float height,
                 glm::vec2 uvFrom, glm::vec2 uvTo);
    // A low-poly crown (eight-sided double cone) of a tree.
    void crown(Paint paint, glm::vec3 centre, float radius, float height);

    // Makes one object per cell and surface under `parent`; returns how many.
    int emit(engine::GameObject* parent, const std::string& prefix);
    size_t vertexCount() const;
    std::string summary() const;  // vertices per surface, for the log

private:
    struct Bucket {
        Surface surface;
        std::map<std::pair<int, int>, Geometry> cells;
    };
    float cell_;
    float reach_ = 0.0f;
    std::map<std::string, Bucket> buckets_;
};

// The side of the square parts of the map that a cell's mesh keeps its triangles in, each part
// a run of the mesh's triangles (see engine::Mesh::parts): a camera that sees a corner of a cell
// draws about that corner's parts.
constexpr float kPartSize = 100.0f;

// Reaches of the dressing's small things (see CityMesh::Within).
constexpr float kMarkingReach = 240.0f;  // paint on the road, kerb edges
constexpr float kSmallReach = 180.0f;    // benches, bins, railings, posts of guard rails
constexpr float kTallReach = 520.0f;     // tree crowns, signal poles and heads
// Tall but thin: tree trunks, the second crown of a tree, street lamps; under a pixel beyond it.
constexpr float kThinReach = 260.0f;

// The palette surface (with or without shadows; for closed solids or any geometry).
const Surface& PaletteSurface(bool shadows = true, bool solid = false);
// `s` drawn only within `reach` of the camera.
inline Surface WithReach(Surface s, float reach) {
    s.reach = reach;
    return s;
}

// A stable pseudo-random number in [0, 1) from a position and a salt: the same city every load,
// without touching the game's random sequence.
float Hash01(float x, float z, int salt = 0);

// Horizontal helpers (yaw 0 faces +z, 90 faces +x; right of a heading is (fz, -fx)).
inline glm::vec2 Forward2(float yawDeg) {
    const float r = glm::radians(yawDeg);
    return {std::sin(r), std::cos(r)};
}
inline glm::vec2 Right2(glm::vec2 f) { return {f.y, -f.x}; }
inline glm::vec3 Lift(glm::vec2 p, float y) { return {p.x, y, p.y}; }
inline glm::vec2 Flat(glm::vec3 p) { return {p.x, p.z}; }

}  // namespace content::city
