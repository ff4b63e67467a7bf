// The lane graph the traffic drives on: polylines in their direction of travel, joined end to
// start, with the stop lines of the junctions and the signals that guard them.
//
// The route files supply the roads; a road's centre line becomes lanes on either side (traffic
// keeps to the right), or lanes are given one by one. A lane's end continues onto the lanes in
// its `next` list (ConnectEnds joins ends to starts that lie close and carry on the same way).
// A stop line sits at a distance along a lane; a car stops before it while its signal is red.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace traffic {

// The state of one junction approach, set by the game's traffic lights.
class TrafficSignal : public engine::Component {
    ENGINE_COMPONENT(TrafficSignal)
public:
    bool isRed = false;
};

struct StopLine {
    float distance = 0.0f;  // along the lane, metres
    engine::Handle<TrafficSignal> signal;
};

struct TrafficLane {
    std::string name;
    std::vector<glm::vec3> points;  // in the direction of travel
    float speedLimit = 50.0f;       // km/h
    std::vector<int> next;          // lanes a car may carry on along from this lane's end
    std::vector<StopLine> stops;    // in order along the lane

    // Derived by Rebuild: the distance along the lane at each point, and the whole length.
    std::vector<float> cumulative;
    float length = 0.0f;
    void Rebuild();

    glm::vec3 PointAt(float distance) const;
    // The same point, with the search for its segment started at `hint` (and `hint` left at the
    // segment found): a car asks near where it asked last.
    glm::vec3 PointAt(float distance, size_t& hint) const;
    glm::vec3 DirectionAt(float distance) const;
    // Distance along the lane of the point nearest to p, and how far p lies from the lane.
    float Project(const glm::vec3& p, float* offLane = nullptr) const;
};

class TrafficNetwork {
public:
    std::vector<TrafficLane> lanes;

    // A lane from its points; -1 (and a log line) when it has fewer than two distinct points or
    // a point that is not a finite number.
    int AddLane(const std::vector<glm::vec3>& points, float speedLimitKmh = 50.0f, std::string name = {});
    // Lanes either side of a centre line: `forward` lanes run along it, `backward` lanes the
    // other way; each keeps to the right of its direction. Returns the new lanes' indices.
    std::vector<int> AddRoad(const std::vector<glm::vec3>& centre, int forward, int backward, float laneWidth = 3.5f,
                             float speedLimitKmh = 50.0f, const std::string& name = {});
    bool Connect(int from, int to);
    // Joins every lane end to each lane start within `tolerance` metres that carries on in the
    // same general direction (a turn of less than 100 degrees); a lane that ends where it starts
    // is a loop and joins itself. Returns the joins made.
    int ConnectEnds(float tolerance = 2.0f);
    // A stop line across the approach at `position` facing `facing` (the direction of travel
    // that must stop): on every lane that passes within `halfWidth` of it in that direction.
    // Returns the number of lanes that got it.
    int AddStopLine(const glm::vec3& position, const glm::vec3& facing, TrafficSignal* signal, float halfWidth = 6.0f);
    bool AddStopLine(int lane, float distance, TrafficSignal* signal);
    int laneCount() const { return static_cast<int>(lanes.size()); }
    float totalLength() const;
};

}  // namespace traffic
