// The route driver's track: the polyline it follows, distances along it, and where the bus and
// the road's volumes lie on it.
#include "game/autopilot/Autopilot.h"

#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "game/autopilot/DriverKit.h"

using namespace autopilot;

// ---- the track -------------------------------------------------------------------------------

void Autopilot::Track::set(const std::vector<glm::vec3>& pts) {
    // A point within 5 cm of the last one kept, measured on the ground, is dropped, even if its
    // height differs. This keeps segments long enough to have a usable direction.
    points.clear();
    for (const glm::vec3& p : pts)
        if (points.empty() || glm::distance(flat(points.back()), flat(p)) > 0.05f) points.push_back(p);
    // Ground distance from the start to each point, index for index with points. The values never
    // decrease, which the binary searches below rely on: legs of 30 m and 40 m give 0, 30, 70.
    cumulative.assign(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        cumulative[i] = cumulative[i - 1] + glm::distance(flat(points[i - 1]), flat(points[i]));

    // The grid of segments for lookups without a hint.
    gridW_ = gridH_ = 0;
    // Emptied before the early return, so a track too short for segments keeps no grid from the
    // one before.
    cellStart_.clear();
    cellSegments_.clear();
    seen_.assign(points.size(), 0);
    lookup_ = 0;
    if (points.size() < 2) return;
    glm::vec2 lo = flat(points[0]), hi = lo;
    for (const glm::vec3& p : points) {
        lo = glm::min(lo, flat(p));
        hi = glm::max(hi, flat(p));
    }
    gridMin_ = lo;
    // 16 m cells, coarser for a track spread over more than 8 km (at most 512 cells a side).
    cell_ = std::max(16.0f, std::max(hi.x - lo.x, hi.y - lo.y) / 512.0f);
    // The extra cell takes the far edge: 100 m at 16 m a cell is 6.25, so 7 cells.
    gridW_ = static_cast<int>((hi.x - lo.x) / cell_) + 1;
    gridH_ = static_cast<int>((hi.y - lo.y) / cell_) + 1;
    // Visits the cells of the segment's bounding box, which may include some that a diagonal never
    // touches. That costs a little time but misses nothing. Segment i runs from point i - 1 to
    // point i.
    auto cellsOf = [&](size_t i, auto&& visit) {
        const glm::vec2 a = flat(points[i - 1]), b = flat(points[i]);
        const glm::vec2 from = (glm::min(a, b) - gridMin_) / cell_, to = (glm::max(a, b) - gridMin_) / cell_;
        for (int z = std::max(0, static_cast<int>(from.y)); z <= std::min(gridH_ - 1, static_cast<int>(to.y)); ++z)
            for (int x = std::max(0, static_cast<int>(from.x)); x <= std::min(gridW_ - 1, static_cast<int>(to.x)); ++x)
                visit(static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x));
    };
    // Counts go one slot late, so the running sum turns them into start offsets: counts 2, 0, 3
    // become 0, 2, 2, 5. Cell c then owns the entries from cellStart_[c] up to, not including,
    // cellStart_[c + 1].
    cellStart_.assign(static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_) + 1, 0);
    for (size_t i = 1; i < points.size(); ++i) cellsOf(i, [&](size_t c) { ++cellStart_[c + 1]; });
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellSegments_.resize(cellStart_.back());
    // A moving write position per cell, copied so that the start offsets stay intact. This pass
    // must visit the same cells as the counting pass.
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 1; i < points.size(); ++i)
        cellsOf(i, [&](size_t c) { cellSegments_[fill[c]++] = static_cast<uint32_t>(i); });
}

glm::vec3 Autopilot::Track::at(float s) const {
    if (points.empty()) return glm::vec3(0.0f);
    if (points.size() == 1 || s <= 0.0f) return points.front();
    if (s >= length()) {
        // Beyond the end: carry on along the last segment.
        const glm::vec3 d = headingAt(length());
        // Keeps the steering's aim point ahead of the bus near the end of the track. The heading
        // is level, so the height stays that of the last point.
        return points.back() + d * (s - length());
    }
    // The first point strictly beyond s. The checks above keep i between 1 and the last index.
    // With distances 0, 30, 70, s = 40 gives i = 2 and t = 0.25.
    const size_t i =
        static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), s) - cumulative.begin());
    const float seg = cumulative[i] - cumulative[i - 1];
    const float t = seg > 0.0f ? (s - cumulative[i - 1]) / seg : 0.0f;
    return glm::mix(points[i - 1], points[i], t);
}

// Level unit direction of the segment at s; exactly on a point, that of the segment after it. The
// clamp gives the first segment before the start and the last one at or past the end, which at()
// needs when it asks for length().
glm::vec3 Autopilot::Track::headingAt(float s) const {
    if (points.size() < 2) return {0.0f, 0.0f, 1.0f};
    size_t i = static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), s) - cumulative.begin());
    i = std::clamp<size_t>(i, 1, points.size() - 1);
    glm::vec3 d = points[i] - points[i - 1];
    d.y = 0.0f;
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Nearest spot of segment i to p on the ground: off is the distance to it, along its distance on
// the track. For a segment from 30 to 70 m and a p 10 m in and 3 m aside, along is 40 and off 3.
// On false neither output is written.
bool Autopilot::Track::segmentOffset(size_t i, const glm::vec2& p, float& off, float& along) const {
    const glm::vec2 a = flat(points[i - 1]), b = flat(points[i]);
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 0.0f) return false;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    off = glm::distance(p, a + ab * t);
    along = cumulative[i - 1] + t * std::sqrt(len2);
    return true;
}

// Never 0 on a usable track, so the result is also the end point of the first segment reaching s.
// Past the end it is the point count, which stops the callers' loops.
size_t Autopilot::Track::firstPointFrom(float s) const {
    if (cumulative.size() < 2) return cumulative.size();
    return static_cast<size_t>(std::lower_bound(cumulative.begin() + 1, cumulative.end(), s) - cumulative.begin());
}

float Autopilot::Track::locateByScan(const glm::vec3& p3, float hint, float window) const {
    if (points.size() < 2) return 0.0f;
    const glm::vec2 p = flat(p3);
    float best = hint, bestOff = 1e30f;
    for (size_t i = 1; i < points.size(); ++i) {
        if (cumulative[i] < hint - window || cumulative[i - 1] > hint + window) continue;
        float off, along;
        if (segmentOffset(i, p, off, along) && off < bestOff) {
            bestOff = off;
            best = along;
        }
    }
    return best;
}

// The window keeps the bus from jumping to another stretch where the track crosses or nears
// itself: hint 200 with window 60 tries only segments touching 140 to 260 m. The hint itself comes
// back when no segment qualifies.
float Autopilot::Track::locate(const glm::vec3& p3, float hint, float window) const {
    if (points.size() < 2) return 0.0f;
    if (hint - window <= 0.0f && hint + window >= length()) return locateAnywhere(p3, hint);
    // The segments that reach into [hint - window, hint + window], in order along the track.
    const glm::vec2 p = flat(p3);
    float best = hint, bestOff = 1e30f;
    for (size_t i = firstPointFrom(hint - window); i < points.size() && cumulative[i - 1] <= hint + window; ++i) {
        float off, along;
        if (segmentOffset(i, p, off, along) && off < bestOff) {
            bestOff = off;
            best = along;
        }
    }
    return best;
}

// The nearest point of the whole track: rings of grid cells around p until no segment outside
// them can be nearer. Ties go to the earlier segment, as in a scan along the track.
float Autopilot::Track::locateAnywhere(const glm::vec3& p3, float hint) const {
    const glm::vec2 p = flat(p3);
    const glm::vec2 g = (p - gridMin_) / cell_;
    // Far outside the grid the rings would mostly be empty: scan instead.
    if (g.x < -4.0f || g.y < -4.0f || g.x > static_cast<float>(gridW_) + 4.0f ||
        g.y > static_cast<float>(gridH_) + 4.0f)
        return locateByScan(p3, hint, std::abs(hint) + length() + 1.0f);
    const int cx = static_cast<int>(std::floor(g.x)), cz = static_cast<int>(std::floor(g.y));
    // A new stamp makes all earlier marks stale without clearing them; only when the counter wraps
    // to 0 are they wiped. Lookups share this state, so two must not run on one track at once.
    if (++lookup_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        lookup_ = 1;
    }
    float best = hint, bestOff = 1e30f;
    size_t bestSeg = 0;
    auto visit = [&](int x, int z) {
        if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) return;
        const size_t c = static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x);
        for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
            const uint32_t i = cellSegments_[k];
            if (seen_[i] == lookup_) continue;
            seen_[i] = lookup_;
            float off, along;
            if (!segmentOffset(i, p, off, along)) continue;
            // Rings do not meet segments in track order, so a tie has to compare indices.
            if (off < bestOff || (off == bestOff && i < bestSeg)) {
                bestOff = off;
                best = along;
                bestSeg = i;
            }
        }
    };
    const int rings = std::max({cx, cz, gridW_ - 1 - cx, gridH_ - 1 - cz});
    // With 16 m cells and a best of 10 m, ring 1 is still searched, as something nearer may lie
    // just over the cell border; then the loop ends.
    for (int r = 0; r <= rings; ++r) {
        if (r == 0) {
            visit(cx, cz);
        } else {
            for (int x = cx - r; x <= cx + r; ++x) {
                visit(x, cz - r);
                visit(x, cz + r);
            }
            // The rows above already took the corners, so the side columns leave them out.
            for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
                visit(cx - r, z);
                visit(cx + r, z);
            }
        }
        // Every segment not met yet lies wholly outside these rings, at least r cells from p.
        if (bestOff + 0.05f < static_cast<float>(r) * cell_) break;
    }
    return best;
}

// Distance at which the track first enters the zone's box, widened sideways by margin, or -1 when
// it does not or there is no box. Height is ignored.
float Autopilot::Track::entry(const engine::GameObject* zone, float margin) const {
    const auto* box = zone ? zone->GetComponent<engine::BoxCollider>() : nullptr;
    if (!box || points.size() < 2) return -1.0f;
    const glm::vec3 centre = zone->transform.TransformPoint(box->center);
    // Only volumes the track passes close by.
    const float near = locate(centre, length() / 2.0f, length());
    if (glm::distance(flat(at(near)), flat(centre)) > 30.0f) return -1.0f;
    const glm::vec3 scale = zone->transform.lossyScale();
    // Half the size in world metres, matching local below, which is only rotated back and not
    // unscaled. The absolute value keeps a mirrored zone from getting negative extents.
    const glm::vec3 half = box->size * glm::abs(scale) * 0.5f;
    const glm::quat inv = glm::inverse(zone->transform.rotation());
    for (float s = std::max(0.0f, near - 40.0f); s <= std::min(length(), near + 40.0f); s += 0.25f) {
        const glm::vec3 local = inv * (at(s) - centre);
        if (std::abs(local.x) < half.x + margin && std::abs(local.z) < half.z) return s;
    }
    return -1.0f;
}
