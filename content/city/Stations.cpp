// The places on the route that must look like what they are: the bus shelters of both bays with
// the station's name on the roof and on a totem, over the pavement where the passengers wait;
// the gas station, the rest area and the repair station beside their stops, with their names; and
// the toll plazas with their canopy across the road.
#include <fmt/format.h>

#include <cmath>

#include "content/city/CityDressing.h"
#include "content/city/CityMesh.h"

namespace content::city {
namespace {

Surface sign(const std::string& style, const std::string& text) {
    // Signs light themselves, as backlit boxes do: readable in the shade too.
    return {"signs:" + style + ":" + text, glm::vec4(1.0f), false, true, "city_sign_" + style};
}

// A sign board facing `facing`, bottom centre at `at`, `width` wide and a quarter of that high.
void board(CityMesh& m, const Surface& s, glm::vec3 at, glm::vec2 facing, float width) {
    m.upright(s, at, facing, width, width * 0.25f, {0, 0}, {1, 1});
    m.upright(s, at - Lift(facing * 0.02f, 0.0f), -facing, width, width * 0.25f, {0, 0}, {1, 1});
}

// The shelter of a bay: `bay` is where the bus stands, the shelter on the pavement to its right.
void shelter(CityMesh& m, const RoutePose& bay, const std::string& name) {
    const glm::vec2 f = Forward2(bay.yaw), r = Right2(f), c = Flat(bay.position);
    const float yaw = bay.yaw;
    constexpr float kLength = 10.0f, kFront = 2.9f, kBack = 6.4f, kRoof = 2.9f;
    const glm::vec2 back = c + r * kBack, front = c + r * kFront, mid = c + r * ((kFront + kBack) * 0.5f);
    const float y = kPavementHeight;
    // Posts, the roof with its fascia, the glass back and ends, the bench.
    for (int s = -1; s <= 1; s += 2) {
        const glm::vec2 end = f * (s * (kLength * 0.5f - 0.2f));
        m.box(Paint::DarkSteel, Lift(back + end, y), {0.15f, kRoof, 0.15f}, yaw);
        m.box(Paint::DarkSteel, Lift(front + r * 0.6f + end, y), {0.12f, kRoof - 0.1f, 0.12f}, yaw);
        m.box(Paint::ShelterGlass, Lift(mid + r * 0.6f + end, y + 0.3f), {kBack - kFront - 1.0f, 1.9f, 0.05f}, yaw,
              false);
    }
    m.box(Paint::ShelterWhite, Lift(mid, y + kRoof), {kBack - kFront + 0.4f, 0.18f, kLength}, yaw);
    m.box(Paint::ShelterBlue, Lift(front - r * 0.15f, y + kRoof - 0.1f), {0.1f, 0.55f, kLength}, yaw);
    m.box(Paint::ShelterGlass, Lift(back - r * 0.05f, y + 0.3f), {0.05f, 2.1f, kLength - 0.5f}, yaw, false);
    m.box(Paint::ShelterBlue, Lift(back - r * 0.1f, y + 0.6f), {0.06f, 1.5f, 2.0f}, yaw, false);  // the route map
    m.box(Paint::BenchWood, Lift(back - r * 0.45f, y + 0.45f), {0.45f, 0.06f, kLength * 0.6f}, yaw, false);
    // The station's name along the fascia, read from the road, and on the totem at the entry end.
    const Surface s = sign("station", name);
    m.upright(s, Lift(front - r * 0.22f, y + kRoof - 0.35f), -r,
              std::min(kLength - 1.0f, 1.4f * name.size() / 3 + 2.0f), 0.5f, {0.05f, 0.1f}, {0.95f, 0.9f});
    const glm::vec2 totem = c + r * (kFront + 0.3f) - f * (kLength * 0.5f + 1.5f);
    m.box(Paint::DarkSteel, Lift(totem, y), {0.15f, 3.6f, 0.15f}, yaw);
    board(m, s, Lift(totem, y + 3.2f), -f, 2.4f);
    m.box(Paint::ShelterBlue, Lift(totem, y + 2.2f), {0.3f, 0.9f, 0.9f}, yaw);
}

float roadHalfWidth(const RouteFile& r, glm::vec2 at, std::string* kind = nullptr) {
    float hw = 7.0f;
    DistanceToRoad(r, at, kind, &hw);
    return hw;
}

// The building of a service stop, beside the road to the right of its heading.
void serviceStop(CityMesh& m, const RouteFile& r, const RouteZone& z) {
    const glm::vec2 f = Forward2(z.pose.yaw), rt = Right2(f);
    const float yaw = z.pose.yaw;
    const ServiceStation station = ServiceStationAt(r, z);
    const glm::vec2 lot = station.lot;
    const glm::vec3 roadside = station.roadSign;
    const Surface concrete{"city/paving", glm::vec4(1.0f), false, false, "city_paving"};
    m.flat(concrete, Lift(lot, 0.06f), f, 24.0f, 12.0f, {0, 0}, {6, 12});
    switch (z.kind) {
        case RouteZone::Kind::Gas: {
            // The canopy over four pumps, the shop behind, the price pylon at the road.
            m.box(Paint::GasWhite, Lift(lot, 5.2f), {12.0f, 0.8f, 22.0f}, yaw);
            m.box(Paint::GasRed, Lift(lot - rt * 6.05f, 5.1f), {0.1f, 1.0f, 22.0f}, yaw, false);
            for (int i = 0; i < 4; ++i) {
                const glm::vec2 p = lot + f * (-7.5f + 5.0f * i);
                m.box(Paint::GasWhite, Lift(p, 0.0f), {0.6f, 5.2f, 0.6f}, yaw);
                m.box(Paint::GasRed, Lift(p + rt * 1.5f, 0.06f), {0.7f, 1.8f, 1.1f}, yaw);
                m.box(Paint::GasRed, Lift(p - rt * 1.5f, 0.06f), {0.7f, 1.8f, 1.1f}, yaw);
            }
            m.box(Paint::GasWhite, Lift(lot + rt * 12.0f, 0.0f), {6.0f, 4.5f, 18.0f}, yaw);
            board(m, sign("gas", "加油站"), station.frontSign, -rt, station.frontSignWidth);
            board(m, sign("shop", "便利店"), Lift(lot + rt * 8.9f, 3.2f), -rt, 5.0f);
            m.box(Paint::GasRed, Lift(Flat(roadside), 0.0f), {0.5f, roadside.y, 2.6f}, yaw);
            board(m, sign("gas", "加油站"), roadside, -f, kServiceSignWidth);
            break;
        }
        case RouteZone::Kind::Rest: {
            m.box(Paint::Cream, Lift(lot + rt * 9.0f, 0.0f), {8.0f, 5.0f, 26.0f}, yaw);
            m.box(Paint::RoofGreyTile, Lift(lot + rt * 9.0f, 5.0f), {9.5f, 0.6f, 27.5f}, yaw);
            board(m, sign("rest", "休息区"), station.frontSign, -rt, station.frontSignWidth);
            for (int i = 0; i < 6; ++i)  // parking bays
                m.flatPaint(Paint::White, Lift(lot + f * (-12.0f + 4.0f * i) - rt * 2.0f, 0.1f), rt, 2.5f, 0.07f);
            for (int i = 0; i < 4; ++i) {
                const glm::vec2 t = lot - rt * 8.0f + f * (-18.0f + 12.0f * i);
                m.box(Paint::Bark, Lift(t, 0.0f), {0.3f, 2.5f, 0.3f}, 0.0f);
                m.crown(Paint::Leaf, Lift(t, 3.6f), 2.0f, 3.0f);
            }
            m.box(Paint::RestGreen, Lift(Flat(roadside), 0.0f), {0.3f, roadside.y, 0.3f}, yaw);
            board(m, sign("rest", "休息区"), roadside, -f, kServiceSignWidth);
            break;
        }
        case RouteZone::Kind::Repair: {
            m.box(Paint::Concrete, Lift(lot + rt * 8.0f, 0.0f), {10.0f, 6.0f, 24.0f}, yaw);
            m.box(Paint::RepairBlue, Lift(lot + rt * 8.0f, 6.0f), {10.4f, 0.5f, 24.4f}, yaw);
            for (int i = 0; i < 3; ++i)  // roller doors
                m.box(Paint::KerbDark, Lift(lot + rt * 2.95f + f * (-7.0f + 7.0f * i), 0.0f), {0.1f, 4.2f, 5.0f}, yaw,
                      false);
            board(m, sign("repair", "维修站"), station.frontSign, -rt, station.frontSignWidth);
            m.box(Paint::RepairBlue, Lift(Flat(roadside), 0.0f), {0.3f, roadside.y, 0.3f}, yaw);
            board(m, sign("repair", "维修站"), roadside, -f, kServiceSignWidth);
            break;
        }
        default:
            break;
    }
}

// A toll plaza: the canopy across the whole road with its name facing the traffic, islands
// between the lanes and a light on each.
void tollPlaza(CityMesh& m, const RouteFile& r, const RouteZone& z) {
    const glm::vec2 f = Forward2(z.pose.yaw), rt = Right2(f), c = Flat(z.pose.position);
    std::string kind;
    float hw = 9.0f;
    DistanceToRoad(r, c, &kind, &hw);
    const float yaw = z.pose.yaw;
    // The zone lies in its own half of the road; the canopy covers that half and a little more.
    const glm::vec2 mid = c + rt * 1.0f;
    const float span = hw + 8.0f;
    m.box(Paint::TollWhite, Lift(mid, 7.0f), {span, 1.0f, 14.0f}, yaw);
    m.box(Paint::TollGreen, Lift(mid - f * 7.05f, 6.9f), {span, 1.2f, 0.1f}, yaw, false);
    for (int s = -1; s <= 1; s += 2)
        m.box(Paint::Concrete, Lift(mid + rt * (s * span * 0.5f - s * 0.4f), 0.0f), {0.8f, 7.0f, 0.8f}, yaw);
    board(m, sign("toll", "收费站"), Lift(mid - f * 7.15f, 6.4f), -f, 7.0f);
    for (float x : {-z.size.x * 0.5f - 0.8f, z.size.x * 0.5f + 0.8f}) {
        const glm::vec2 island = c + rt * x;
        m.box(Paint::BarrierYellow, Lift(island, 0.0f), {1.4f, 0.3f, 16.0f}, yaw);
        m.box(Paint::Steel, Lift(island + f * 7.0f, 0.3f), {0.15f, 5.5f, 0.15f}, yaw, false);
    }
}

}  // namespace

ServiceStation ServiceStationAt(const RouteFile& r, const RouteZone& z) {
    const glm::vec2 f = Forward2(z.pose.yaw), rt = Right2(f), c = Flat(z.pose.position);
    std::string kind;
    const float hw = roadHalfWidth(r, c, &kind);
    const bool fast = kind == "ring" || kind == "motorway";
    ServiceStation s;
    s.lot = c + rt * (hw + (fast ? 16.0f : 18.0f)) + f * 10.0f;
    // The gas station's name along its canopy's edge, the others' over their doors.
    switch (z.kind) {
        case RouteZone::Kind::Gas:
            s.frontSign = Lift(s.lot - rt * 6.2f, 5.0f);
            s.frontSignWidth = 8.0f;
            break;
        case RouteZone::Kind::Rest:
            s.frontSign = Lift(s.lot + rt * 4.9f, 3.4f);
            s.frontSignWidth = 7.0f;
            break;
        default:
            s.frontSign = Lift(s.lot + rt * 2.9f, 4.5f);
            s.frontSignWidth = 8.0f;
            break;
    }
    // Beside the road, 14 units before the stop: the gas station's pylon is taller than the posts.
    s.roadSign = Lift(c + rt * (hw + 3.0f) - f * 14.0f, z.kind == RouteZone::Kind::Gas ? 7.0f : 4.0f);
    return s;
}

void BuildStations(CityMesh& m, const RouteFile& r) {
    shelter(m, r.stopBay, r.origin.empty() ? std::string("公交站") : r.origin);
    shelter(m, r.endBay, r.destination.empty() ? std::string("公交站") : r.destination);
    for (const RouteZone& z : r.zones) {
        if (z.kind == RouteZone::Kind::Gas || z.kind == RouteZone::Kind::Rest || z.kind == RouteZone::Kind::Repair)
            serviceStop(m, r, z);
        else if (z.kind == RouteZone::Kind::Toll)
            tollPlaza(m, r, z);
    }
}

}  // namespace content::city
