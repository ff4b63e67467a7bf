// Lanes as polylines: lengths, positions along them, roads and joins, stop lines.
#include "traffic/TrafficLane.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace traffic {

using engine::Log;

// Fills cumulative with a running sum of segment lengths and puts the stop lines in order. Points
// (0,0,0), (0,0,10), (0,0,25) give {0, 10, 25} and a length of 25; no points give 0. PointAt,
// DirectionAt and Project read distances from here, so call this after changing points or stops.
void TrafficLane::Rebuild() {
    cumulative.assign(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        cumulative[i] = cumulative[i - 1] + glm::length(points[i] - points[i - 1]);
    length = cumulative.empty() ? 0.0f : cumulative.back();
    std::sort(stops.begin(), stops.end(), [](const StopLine& a, const StopLine& b) { return a.distance < b.distance; });
}

namespace {
// The segment that holds `distance`: its index and how far into it.
size_t segmentAt(const TrafficLane& lane, float distance, float& into) {
    const auto& c = lane.cumulative;
    // upper_bound finds the first point beyond the distance, so the segment starts one point
    // earlier. With {0, 10, 25} and distance 12 it finds index 2, giving segment 1 and 2 m into
    // it.
    const auto it = std::upper_bound(c.begin(), c.end(), distance);
    size_t i = it == c.begin() ? 0 : static_cast<size_t>(it - c.begin()) - 1;
    // At the very end of the lane the search yields the last point, which starts no segment, so
    // the index is held to the last segment. This needs at least two points; with fewer, size() -
    // 2 would wrap around. The callers check that first.
    i = std::min(i, c.size() - 2);
    into = distance - c[i];
    return i;
}
// The same segment as segmentAt, walked to from `hint`.
size_t segmentNear(const TrafficLane& lane, float distance, size_t hint, float& into) {
    const auto& c = lane.cumulative;
    // A hint left from a longer lane may lie past the end of this one, so it is cut to a valid
    // point before the walk.
    size_t i = std::min(hint, c.size() - 1);
    while (i + 1 < c.size() && c[i + 1] <= distance) ++i;
    while (i > 0 && c[i] > distance) --i;
    i = std::min(i, c.size() - 2);
    into = distance - c[i];
    return i;
}
}  // namespace

// Beyond either end the lane is extended in a straight line, so -3 gives the point 3 m before the
// start. The hint is left as it was in that case. A single point is returned as it is, and an
// empty lane gives the origin.
glm::vec3 TrafficLane::PointAt(float distance, size_t& hint) const {
    if (points.size() < 2 || cumulative.size() != points.size()) return points.empty() ? glm::vec3(0.0f) : points[0];
    if (distance <= 0.0f) return points.front() + DirectionAt(0.0f) * distance;
    if (distance >= length) return points.back() + DirectionAt(length) * (distance - length);
    float into = 0.0f;
    const size_t i = hint = segmentNear(*this, distance, hint, into);
    const float seg = cumulative[i + 1] - cumulative[i];
    // A zero-length segment has no fraction to take, and dividing by its length would give a value
    // that is not a number.
    return seg > 0.0f ? glm::mix(points[i], points[i + 1], into / seg) : points[i];
}

// Gives the same result as the version with a hint, finding the segment by binary search, for
// callers that keep no position from one call to the next.
glm::vec3 TrafficLane::PointAt(float distance) const {
    if (points.size() < 2 || cumulative.size() != points.size()) return points.empty() ? glm::vec3(0.0f) : points[0];
    if (distance <= 0.0f) return points.front() + DirectionAt(0.0f) * distance;
    if (distance >= length) return points.back() + DirectionAt(length) * (distance - length);
    float into = 0.0f;
    const size_t i = segmentAt(*this, distance, into);
    const float seg = cumulative[i + 1] - cumulative[i];
    return seg > 0.0f ? glm::mix(points[i], points[i + 1], into / seg) : points[i];
}

// The distance is clamped, so positions beyond the ends get the direction of the end segments.
// Exactly on an inner point, the segment that starts there decides. The fallback is +Z.
glm::vec3 TrafficLane::DirectionAt(float distance) const {
    if (points.size() < 2 || cumulative.size() != points.size()) return {0, 0, 1};
    float into = 0.0f;
    size_t i = segmentAt(*this, std::clamp(distance, 0.0f, length), into);
    // Segments too short to have a direction are passed over in favour of the next one with a
    // usable length.
    for (; i + 1 < points.size(); ++i) {
        const glm::vec3 d = points[i + 1] - points[i];
        if (glm::length(d) > 1e-6f) return glm::normalize(d);
    }
    return {0, 0, 1};
}

// Tries the segments one after another and keeps the nearest point. On a tie the earlier segment
// stays, because the test is strict. Without a segment it returns 0 and an offLane of 1e30, which
// AddStopLine then rejects as too far.
float TrafficLane::Project(const glm::vec3& p, float* offLane) const {
    float best = 1e30f, at = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec3 a = points[i], d = points[i + 1] - points[i];
        const float len2 = glm::dot(d, d);
        // The share of the segment at which the foot of the perpendicular falls, held to 0..1 so
        // that it stays between the two points. On a 10 m segment, a foot 4 m along gives 0.4.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
        const float dist = glm::length(a + d * t - p);
        if (dist < best) {
            best = dist;
            at = cumulative.size() == points.size() ? cumulative[i] + t * std::sqrt(len2) : 0.0f;
        }
    }
    if (offLane) *offLane = best;
    return at;
}

int TrafficNetwork::AddLane(const std::vector<glm::vec3>& points, float speedLimitKmh, std::string name) {
    for (const glm::vec3& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            Log::Info("Traffic lane '{}' left out: a point is not a finite number", name);
            return -1;
        }
    // Repeated points would give segments without a direction.
    std::vector<glm::vec3> clean;
    // Points are compared with the last one kept, not with their neighbour in the input, so a run
    // of tiny steps is thinned out until it adds up to more than a millimetre.
    for (const glm::vec3& p : points)
        if (clean.empty() || glm::length(p - clean.back()) > 1e-3f) clean.push_back(p);
    if (clean.size() < 2) {
        Log::Info("Traffic lane '{}' left out: it needs at least two distinct points, it has {}", name, clean.size());
        return -1;
    }
    // Written as a negated comparison so that a value that is not a number fails as well; infinity
    // needs the second test.
    if (!(speedLimitKmh > 0.0f) || !std::isfinite(speedLimitKmh)) {
        Log::Info("Traffic lane '{}': speed limit {} is not a positive number, 50 km/h used", name, speedLimitKmh);
        speedLimitKmh = 50.0f;
    }
    TrafficLane lane;
    lane.name = std::move(name);
    lane.points = std::move(clean);
    lane.speedLimit = speedLimitKmh;
    // The lengths must exist before the lane is stored, since ConnectEnds and AddStopLine rely on
    // them.
    lane.Rebuild();
    lanes.push_back(std::move(lane));
    return static_cast<int>(lanes.size()) - 1;
}

// AddLane may turn a lane down, so the result can hold fewer indices than forward + backward. The
// lanes are not joined to anything here; that is left to Connect or ConnectEnds.
std::vector<int> TrafficNetwork::AddRoad(const std::vector<glm::vec3>& centre, int forward, int backward,
                                         float laneWidth, float speedLimitKmh, const std::string& name) {
    std::vector<int> made;
    if (centre.size() < 2) {
        Log::Info("Traffic road '{}' left out: its centre line needs at least two points", name);
        return made;
    }
    // The right-hand side of the centre line at each point (averaged at the bends).
    std::vector<glm::vec3> right(centre.size());
    for (size_t i = 0; i < centre.size(); ++i) {
        glm::vec3 d(0.0f);
        // The segments before and after are summed unnormalised, so at a bend the longer one
        // weighs more. The end points have just one.
        if (i + 1 < centre.size()) d += centre[i + 1] - centre[i];
        if (i > 0) d += centre[i] - centre[i - 1];
        d.y = 0.0f;
        // A quarter turn in the ground plane: heading +Z gives +X as the right-hand side.
        right[i] = glm::length(d) > 1e-6f ? glm::normalize(glm::vec3(d.z, 0.0f, -d.x)) : glm::vec3(1, 0, 0);
    }
    auto offset = [&](float by, bool reversed) {
        std::vector<glm::vec3> pts;
        for (size_t i = 0; i < centre.size(); ++i) pts.push_back(centre[i] + right[i] * by);
        if (reversed) std::reverse(pts.begin(), pts.end());
        return pts;
    };
    for (int k = 0; k < forward; ++k) {
        // The half puts the lane's middle, not its edge, at the offset: 3.5 m lanes lie 1.75 m and
        // 5.25 m from the centre line.
        const int id = AddLane(offset(laneWidth * (static_cast<float>(k) + 0.5f), false), speedLimitKmh,
                               name + ">" + std::to_string(k));
        if (id >= 0) made.push_back(id);
    }
    for (int k = 0; k < backward; ++k) {
        // The negative offset is to the left of the centre line, and the reversed point order
        // turns that into the right-hand side for traffic coming the other way.
        const int id = AddLane(offset(-laneWidth * (static_cast<float>(k) + 0.5f), true), speedLimitKmh,
                               name + "<" + std::to_string(k));
        if (id >= 0) made.push_back(id);
    }
    return made;
}

// Joins in one direction. A join that already exists also returns true and is not stored twice.
bool TrafficNetwork::Connect(int from, int to) {
    if (from < 0 || to < 0 || from >= laneCount() || to >= laneCount()) {
        Log::Info("Traffic lanes {} -> {} not joined: there are {} lanes", from, to, laneCount());
        return false;
    }
    auto& next = lanes[static_cast<size_t>(from)].next;
    if (std::find(next.begin(), next.end(), to) == next.end()) next.push_back(to);
    return true;
}

// Compares every lane end with every lane start. Joins that were there before are not counted, so
// a second call with the same tolerance returns 0.
int TrafficNetwork::ConnectEnds(float tolerance) {
    int joins = 0;
    for (int a = 0; a < laneCount(); ++a) {
        const TrafficLane& from = lanes[static_cast<size_t>(a)];
        const glm::vec3 end = from.points.back();
        const glm::vec3 outDir = from.DirectionAt(from.length);
        for (int b = 0; b < laneCount(); ++b) {
            const TrafficLane& to = lanes[static_cast<size_t>(b)];
            // A lane shorter than twice the tolerance has its ends close together without being a
            // loop; at 2 m that covers lanes up to 4 m.
            if (a == b && from.length <= 2.0f * tolerance) continue;  // only a real loop joins itself
            if (glm::length(to.points.front() - end) > tolerance) continue;
            // The cosine of 100 degrees is about -0.17, so a square turn (dot product 0) is
            // accepted and a U-turn (-1) is not.
            if (glm::dot(outDir, to.DirectionAt(0.0f)) < std::cos(glm::radians(100.0f))) continue;
            const auto& next = from.next;
            if (std::find(next.begin(), next.end(), b) != next.end()) continue;
            Connect(a, b);
            ++joins;
        }
    }
    return joins;
}

// Returns 0 for a facing that is vertical or zero, as it has no heading on the ground to compare
// with.
int TrafficNetwork::AddStopLine(const glm::vec3& position, const glm::vec3& facing, TrafficSignal* signal,
                                float halfWidth) {
    glm::vec3 f = facing;
    f.y = 0.0f;
    if (glm::length(f) < 1e-6f) return 0;
    f = glm::normalize(f);
    int n = 0;
    for (int i = 0; i < laneCount(); ++i) {
        TrafficLane& lane = lanes[static_cast<size_t>(i)];
        float off = 0.0f;
        const float at = lane.Project(position, &off);
        if (off > halfWidth) continue;
        glm::vec3 dir = lane.DirectionAt(at);
        dir.y = 0.0f;
        // 0.7 is the cosine of about 45 degrees, which keeps the line off crossing and oncoming
        // lanes that pass just as near.
        if (glm::length(dir) < 1e-6f || glm::dot(glm::normalize(dir), f) < 0.7f) continue;
        AddStopLine(i, at, signal);
        ++n;
    }
    return n;
}

bool TrafficNetwork::AddStopLine(int lane, float distance, TrafficSignal* signal) {
    if (lane < 0 || lane >= laneCount() || !std::isfinite(distance)) {
        Log::Info("Traffic stop line on lane {} at {} left out: no such lane", lane, distance);
        return false;
    }
    TrafficLane& l = lanes[static_cast<size_t>(lane)];
    l.stops.push_back({std::clamp(distance, 0.0f, l.length), engine::Handle<TrafficSignal>(signal)});
    // Rebuild puts the new line into its place in the distance order.
    l.Rebuild();
    return true;
}

float TrafficNetwork::totalLength() const {
    float total = 0.0f;
    for (const TrafficLane& l : lanes) total += l.length;
    return total;
}

}  // namespace traffic
