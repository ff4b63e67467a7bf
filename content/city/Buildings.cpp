// The buildings of the route's blocks, drawn over their plain boxes (which keep their colliders):
// facades with window grids and roofs from the city's own textures, each city with its kinds —
// Beijing's grey-brick courtyard walls with red gates along the avenues and towers behind them,
// Guangzhou's arcaded shophouses, Shanghai's glass and concrete towers beside brick lane houses —
// heights varied along the street, shopfronts with their Chinese signs at street level, and the
// stations' landmarks carrying their names.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "content/city/CityDressing.h"
#include "content/city/CityMesh.h"

namespace content::city {
namespace {

constexpr std::array<const char*, 16> kShops = {"便利店", "银行",   "药店",   "饭店",   "超市",   "面馆",
                                                "茶馆",   "书店",   "花店",   "水果店", "理发店", "五金店",
                                                "服装店", "咖啡馆", "眼镜店", "手机店"};

const std::string& shopSigns() {
    static const std::string id = [] {
        std::string s = "signs:shop:";
        for (size_t i = 0; i < kShops.size(); ++i) s += std::string(i ? "|" : "") + kShops[i];
        return s;
    }();
    return id;
}

// A texture of the city's; `solid` for the sides and tops of closed boxes only (see Surface::solid).
Surface surface(const std::string& texture, bool solid = false) {
    Surface s{"city/" + texture, glm::vec4(1.0f), true, false, "city_" + texture};
    if (solid) {
        s.name += "_solid";
        s.solid = true;
    }
    return s;
}

// One kind of building: its facade texture and how much of a repeat a metre is.
struct Facade {
    std::string texture;
    glm::vec2 tile;            // metres of wall per repeat: 4 bays and 4 storeys
    float minScale, maxScale;  // drawn height over the box's height
    bool shops;                // shopfronts at street level on the sides facing a street
    bool arcade;               // the upper storeys reach over the pavement on columns
};

const Facade kBjTower{"bj_tower", {16.0f, 14.0f}, 1.4f, 2.6f, true, false};
const Facade kBjOffice{"bj_office", {16.0f, 14.0f}, 1.0f, 1.8f, true, false};
const Facade kBjLow{"bj_lowrise", {16.0f, 14.0f}, 0.5f, 0.8f, true, false};
const Facade kGzShophouse{"gz_shophouse", {16.0f, 14.0f}, 0.8f, 1.1f, false, true};
const Facade kGzTower{"gz_tower", {16.0f, 14.0f}, 1.3f, 2.4f, true, false};
const Facade kShGlass{"sh_glass", {12.0f, 14.4f}, 2.2f, 5.0f, true, false};
const Facade kShConcrete{"sh_concrete", {16.0f, 14.0f}, 1.4f, 3.0f, true, false};
const Facade kShBrick{"sh_brick", {16.0f, 14.0f}, 0.5f, 0.75f, true, false};

const Facade& pick(const std::string& city, float h, bool onAvenue) {
    if (city == "guangzhou") return h < 0.65f ? kGzShophouse : h < 0.9f ? kGzTower : kGzShophouse;
    if (city == "shanghai") return h < 0.45f ? kShGlass : h < 0.8f ? kShConcrete : kShBrick;
    if (onAvenue) return h < 0.6f ? kBjTower : kBjOffice;
    return h < 0.4f ? kBjTower : h < 0.7f ? kBjLow : kBjOffice;
}

// A side of a building box: its two ends (counter-clockwise seen from above) and outward normal.
struct Side {
    glm::vec2 a, b, normal;
    float width() const { return glm::length(b - a); }
    glm::vec2 centre() const { return (a + b) * 0.5f; }
};

std::array<Side, 4> sidesOf(glm::vec2 centre, glm::vec2 size, float yaw) {
    const glm::vec2 f = Forward2(yaw), r = Right2(f);
    const glm::vec2 ax = r * (size.x * 0.5f), az = f * (size.y * 0.5f);
    const glm::vec2 c[4] = {centre - ax - az, centre + ax - az, centre + ax + az, centre - ax + az};
    std::array<Side, 4> s;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = c[i], b = c[(i + 1) % 4], mid = (a + b) * 0.5f;
        s[static_cast<size_t>(i)] = {a, b, glm::normalize(mid - centre)};
    }
    return s;
}

// How far the side stands from the street it faces (a large number when it faces none).
float streetDistance(const RouteFile& r, const Side& s, std::string* kind = nullptr, float* hw = nullptr) {
    const float here = DistanceToRoad(r, s.centre(), kind, hw);
    const float ahead = DistanceToRoad(r, s.centre() + s.normal * 10.0f);
    return ahead < here - 5.0f && here < 70.0f ? here : 1e9f;
}

// Shopfronts along a side: glass at street level, an awning and a sign above each shop.
void shopfronts(CityMesh& m, const Side& s, float seed) {
    const float w = s.width();
    const int shops = std::max(1, static_cast<int>(w / 11.0f));
    const float each = w / static_cast<float>(shops);
    const glm::vec2 along = (s.b - s.a) / w;
    const Surface front = surface("shopfront");
    const Surface signs{shopSigns(), glm::vec4(1.0f), false, true, "city_shop_signs"};
    const Paint awnings[3] = {Paint::ShopAwning, Paint::ShopAwning2, Paint::ShopAwning3};
    for (int i = 0; i < shops; ++i) {
        const glm::vec2 mid = s.a + along * (each * (static_cast<float>(i) + 0.5f)) + s.normal * 0.06f;
        const float h = Hash01(mid.x, mid.y, static_cast<int>(seed * 100));
        m.upright(front, Lift(mid, 0.0f), s.normal, each - 0.4f, 4.0f, {0.0f, 0.0f}, {(each - 0.4f) / 6.0f, 1.0f});
        const int k = static_cast<int>(h * kShops.size()) % static_cast<int>(kShops.size());
        const float v0 = static_cast<float>(k) / kShops.size(), v1 = static_cast<float>(k + 1) / kShops.size();
        const float signW = std::min(each - 1.0f, 6.0f);
        m.upright(signs, Lift(mid + s.normal * 0.3f, 4.2f), s.normal, signW, signW * 0.25f, {0.0f, v0}, {1.0f, v1});
        m.box(awnings[static_cast<int>(h * 7.0f) % 3], Lift(mid + s.normal * 0.8f, 3.4f), {each - 0.6f, 0.15f, 1.5f},
              glm::degrees(std::atan2(s.normal.x, s.normal.y)), true);
    }
}

// Beijing: the grey-brick wall of the courtyards in front of the towers, with red gates.
void courtyardWall(CityMesh& m, const Side& s, float offset) {
    const glm::vec2 along = glm::normalize(s.b - s.a);
    const glm::vec2 a = s.a + s.normal * offset, b = s.b + s.normal * offset;
    const float len = glm::length(b - a), yaw = glm::degrees(std::atan2(along.x, along.y));
    const Surface brick = surface("bj_brick", true);  // closed at the top by its roof tiles
    m.texturedBox(brick, {4.0f, 3.0f}, Lift((a + b) * 0.5f, 0.0f), {0.6f, 3.0f, len}, yaw, nullptr, {1, 1});
    m.box(Paint::RoofGreyTile, Lift((a + b) * 0.5f, 3.0f), {1.1f, 0.3f, len + 0.4f}, yaw);
    for (float t = 8.0f; t < len - 4.0f; t += 18.0f) {
        const glm::vec2 door = a + along * t;
        m.box(Paint::DoorRed, Lift(door, 0.0f), {0.9f, 2.6f, 2.4f}, yaw);
        m.box(Paint::DoorGold, Lift(door + s.normal * 0.46f, 1.3f), {0.04f, 0.12f, 0.8f}, yaw, false);
        m.box(Paint::RoofGreyTile, Lift(door + s.normal * 0.2f, 2.8f), {1.8f, 0.35f, 3.4f}, yaw);
        m.box(Paint::DoorGold, Lift(door + s.normal * 0.9f, 2.2f), {0.08f, 0.4f, 0.25f}, yaw, false);
    }
}

void building(CityMesh& m, const RouteFile& r, glm::vec3 base, glm::vec3 size, float yaw, float seed) {
    const glm::vec2 c = Flat(base);
    const auto sides = sidesOf(c, Flat(size), yaw);
    bool onAvenue = false;
    for (const Side& s : sides) {
        std::string kind;
        if (streetDistance(r, s, &kind) < 1e8f && kind == "avenue") onAvenue = true;
    }
    const float h = Hash01(c.x, c.y, 7);
    const Facade& f = pick(r.city, h, onAvenue);
    const float scale = f.minScale + (f.maxScale - f.minScale) * Hash01(c.x, c.y, 11);
    // Never lower than the box that stops the bus.
    const float height = std::max(size.y, std::round(size.y * scale / 3.5f) * 3.5f);
    // The storeys, on the ground or on the shopfronts' floor, are closed boxes with their roofs.
    const Surface wall = surface(f.texture, true), roof = surface("roof", true);
    const bool shopsHere = f.shops || f.arcade;
    const float ground = shopsHere ? 4.0f : 0.0f;
    // The upper storeys; the street level is the shopfronts' where there are any.
    if (ground > 0.0f)
        m.texturedBox(surface("groundfloor", true), {8.0f, 4.0f}, Lift(c, 0.0f), {size.x, ground, size.z}, yaw, nullptr,
                      {1, 1});
    m.texturedBox(wall, f.tile, Lift(c, ground), {size.x, height - ground, size.z}, yaw, &roof, {8.0f, 8.0f});
    // A plant room on the taller roofs.
    if (height > 40.0f) m.box(Paint::Concrete, Lift(c, height), {size.x * 0.3f, 4.0f, size.z * 0.3f}, yaw);
    for (const Side& s : sides) {
        std::string kind;
        float hw = 7.0f;
        const float d = streetDistance(r, s, &kind, &hw);
        if (d > 1e8f || kind == "motorway" || kind == "ring") continue;
        // The forecourt between the building and the pavement is paved.
        const float gap = d - hw - kPavementWidth;
        if (gap > 0.5f) {
            const glm::vec2 along = glm::normalize(s.b - s.a);
            m.flat(Surface{"city/paving", glm::vec4(1.0f), false, false, "city_paving"},
                   Lift(s.centre() + s.normal * (gap * 0.5f), 0.02f), along, s.width() * 0.5f + 6.0f, gap * 0.5f,
                   {0, 0}, {gap / 4.0f, (s.width() + 12.0f) / 4.0f});
        }
        if (f.arcade) {
            // 骑楼: the storeys above reach out to the pavement on a row of columns, the
            // shopfronts in the shade of the walkway under them.
            const float reach = std::min(16.0f, gap - 0.5f);
            if (reach > 1.5f) {
                const glm::vec2 along = glm::normalize(s.b - s.a);
                const float syaw = glm::degrees(std::atan2(along.x, along.y));
                const glm::vec2 mid = s.centre() + s.normal * (reach * 0.5f);
                // Open underneath: seen from the walkway, its insides show.
                const Surface open = surface(f.texture), openRoof = surface("roof");
                m.texturedBox(open, f.tile, Lift(mid, 4.5f), {reach, height - 4.5f, s.width()}, syaw, &openRoof,
                              {8.0f, 8.0f});
                for (float t = 0.0f; t <= s.width() + 0.01f; t += 4.0f)
                    m.box(Paint::Cream, Lift(s.a + along * t + s.normal * (reach - 0.3f), 0.0f), {0.6f, 4.5f, 0.6f},
                          syaw);
            }
        }
        if (shopsHere) shopfronts(m, s, seed);
        if (r.city == "beijing" && kind == "avenue") {
            const float offset = d - hw - kPavementWidth - 1.0f;
            if (offset > 3.0f) courtyardWall(m, s, offset);
        }
    }
    // The plot around the building is paved.
    const Surface paved{"city/paving", glm::vec4(1.0f), false, false, "city_paving"};
    m.flat(paved, Lift(c, 0.02f), Forward2(yaw), size.z * 0.5f + 6.0f, size.x * 0.5f + 6.0f, {0, 0},
           {(size.x + 12.0f) / 4.0f, (size.z + 12.0f) / 4.0f});
}

// A landmark keeps its own colours; it carries the station's name facing the nearest street.
void landmarkSign(CityMesh& m, const RouteFile& r, const RouteScenery& s) {
    if (s.name.empty() || s.parts.empty()) return;
    float top = 0.0f;
    glm::vec2 half{0.0f};
    for (const RoutePart& p : s.parts) {
        top = std::max(top, p.position.y + p.size.y * 0.5f);
        half = glm::max(half, glm::abs(Flat(p.position)) + Flat(p.size) * 0.5f);
    }
    const glm::vec2 c = Flat(s.pose.position);
    const auto sides = sidesOf(c, half * 2.0f, s.pose.yaw);
    const Side* best = &sides[0];
    float bestD = 1e9f;
    for (const Side& side : sides) {
        const float d = DistanceToRoad(r, side.centre() + side.normal * 10.0f);
        if (d < bestD) {
            bestD = d;
            best = &side;
        }
    }
    const Surface sign{"signs:landmark:" + s.name, glm::vec4(1.0f), false, true, "city_landmark_sign"};
    const float w = std::min(best->width() * 0.8f, 6.0f * static_cast<float>(s.name.size() / 3 + 1));
    m.upright(sign, Lift(best->centre() + best->normal * 0.5f, top + 0.5f), best->normal, w, w * 0.25f, {0, 0}, {1, 1});
    m.box(Paint::DarkSteel, Lift(best->centre() + best->normal * 0.4f, top), {w, 0.5f, 0.3f},
          glm::degrees(std::atan2(best->normal.x, best->normal.y)));
}

}  // namespace

void BuildBuildings(CityMesh& m, const RouteFile& r) {
    for (const RouteScenery& s : r.scenery) {
        if (s.kind == "landmark") {
            landmarkSign(m, r, s);
            continue;
        }
        if (s.kind != "building") continue;
        for (const RoutePart& p : s.parts) {
            if (p.shape != RoutePart::Shape::Box) continue;
            const glm::vec2 off = Flat(p.position);
            const glm::vec2 f = Forward2(s.pose.yaw), rt = Right2(f);
            const glm::vec2 c = Flat(s.pose.position) + rt * off.x + f * off.y;
            const float bottom = s.pose.position.y + p.position.y - p.size.y * 0.5f;
            building(m, r, {c.x, std::max(0.0f, bottom), c.y}, p.size, s.pose.yaw + p.yaw, p.size.x + p.size.z);
        }
    }
}

}  // namespace content::city
