// Route guidance: the station set-up at the start of a run, and from boarding on the route line,
// the target point, the distance still to drive, the mini-map that follows the bus, and putting a
// stuck bus back on the route.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "game/level/Game_Manager.h"
#include "game/bus/PlayerCtr.h"

namespace {

// Gives null both without a player bus and when that bus has no car, so callers need just one
// check.
engine::GameObject* busNode() {
    PlayerCtr* bus = PlayerCtr::Instance.get();
    return bus && bus->car ? bus->car.get() : nullptr;
}

// A null on either side leaves the target where it was, which lets callers pass optional nodes
// unchecked.
void takePose(engine::GameObject* g, const engine::GameObject* from) {
    if (!g || !from) return;
    g->transform.setPosition(from->transform.position());
    g->transform.setRotation(from->transform.rotation());
}

// Longest segment calibration still cuts: 10,000 parts of 100 units.
constexpr float kLongestCutSegment = 1.0e6f;

// A missing point reads as the world origin instead of failing, so a caller that needs a real
// point must keep its index within the path's child count.
glm::vec3 pointAt(const engine::GameObject* path, int i) {
    const engine::GameObject* p = path ? path->child(i) : nullptr;
    return p ? p->transform.position() : glm::vec3(0.0f);
}

}  // namespace

// ---- station set-up -------------------------------------------------------------------------

void Game_Manager::BusLineShow(bool /*isStart*/) {
    // The children of the set-up node are told apart by position alone: 0 is the start pose, 1
    // holds the marker anchors, 2 is the bus pose and 3 holds the places for waiting people.
    // Reordering them in the scene breaks this method.
    engine::GameObject* setup = curPath.get();
    if (!setup) return;
    takePose(startCarPoint.get(), setup->child(0));
    if (engine::GameObject* bus = busNode()) {
        // The earlier state is put back afterwards, so a bus that was already held stays held.
        const bool wasKinematic = busKinematic();
        setBusKinematic(true);
        takePose(bus, setup->child(2));
        setBusKinematic(wasKinematic);
    }
    if (engine::GameObject* anchors = setup->child(1); anchors && busSjt)
        for (auto& anchor : anchors->children()) {
            engine::GameObject* marker = engine::Instantiate(busSjt.get(), anchor.get());
            if (!marker) continue;
            marker->transform.localPosition = glm::vec3(0.0f);
            marker->transform.localEulerAngles = glm::vec3(0.0f);
            marker->SetActive(true);  // shown even when the scene keeps its template switched off
        }
    if (engine::GameObject* spots = setup->child(3); spots && wait_people)
        for (int i = 0; i < wait_people->childCount(); ++i) takePose(wait_people->child(i), spots->child(i));
}

// ---- route line -----------------------------------------------------------------------------

void Game_Manager::Draw_line() {
    // Both routines stop before the indexes are reset. A calibration still running would otherwise
    // go on cutting from the reset index, and Path_Update, which calibration starts when it
    // finishes, would run beside the new one.
    StopCoroutine("Calibration_line");
    StopCoroutine("Path_Update");
    CameraSacle(false);
    start_Path_Index = 0;
    sIndex = 0;
    StartCoroutine(Calibration_line(), "Calibration_line");
}

// Walks the route one segment per pass, with start_Path_Index at the segment's start, and adds
// points to the path itself so that ResetPath() has closer targets. The path is fetched anew on
// each pass because it may have gone during a wait.
engine::Routine Game_Manager::Calibration_line() {
    for (;;) {
        engine::GameObject* path = curPath.get();
        if (!path) co_return;
        const int count = path->childCount();
        // This is also the normal end: the pass that reaches the last point starts Path_Update,
        // and the next pass leaves here.
        if (start_Path_Index >= count - 1) co_return;
        engine::GameObject* a = path->child(start_Path_Index);
        engine::GameObject* b = path->child(start_Path_Index + 1);
        const glm::vec3 pa = a->transform.position();
        const glm::vec3 pb = b->transform.position();
        const float d = glm::distance(pa, pb);
        a->name = "KeyPoint";
        s_distance += d;
        // A point absurdly far off (a broken route) is not worth tens of thousands of points:
        // that segment stays whole.
        const bool absurd = !std::isfinite(d) || d > kLongestCutSegment;
        if (absurd)
            engine::Log::Info("Calibration_line: segment {} of {} is {} units long; left whole", start_Path_Index,
                              path->name, d);
        // Below 200 units the division by 100 gives at most one part, so there is nothing to
        // insert and the walk just moves to the next point.
        if (d < 200.0f || absurd) {
            co_await engine::Wait(0.001);
            start_Path_Index += 1;
            if (curPath && start_Path_Index == curPath->childCount() - 1) StartCoroutine(Path_Update(), "Path_Update");
            continue;
        }
        // A long segment is cut into equal parts of 100 to 150 units, each new point facing the
        // segment's end and placed right after the points before it.
        const int parts = static_cast<int>(d) / 100;
        // For d = 350, parts is 3, so two points go in at one third and two thirds, about 116.7
        // units apart. The loop skips 0 and parts because those are the existing ends.
        for (int i = 1; i < parts; ++i) {
            engine::GameObject* point = engine::Instantiate(a, path);
            if (!point) continue;
            point->transform.setPosition(pa + (pb - pa) * (static_cast<float>(i) / static_cast<float>(parts)));
            point->transform.LookAt(pb);
            const int at = start_Path_Index + i;
            // Child order is route order for all index-based code here, so the new point is taken
            // out and adopted again at its exact index, not left where Instantiate put it.
            auto owned = path->detachChild(point);
            if (owned) path->adoptChild(std::move(owned), at);
            point->name = "auxiliary_point" + std::to_string(at);
        }
        co_await engine::Wait(0.001);
        // Together the two steps add parts, which skips the inserted points and lands on the
        // segment's old end: from 0 with three parts, to 2 and then 3.
        start_Path_Index += parts - 1;
        co_await engine::Wait(0.001);
        start_Path_Index += 1;
        if (curPath && start_Path_Index == curPath->childCount() - 1) StartCoroutine(Path_Update(), "Path_Update");
    }
}

// It has no exit of its own; Draw_line() ends it by name.
engine::Routine Game_Manager::Path_Update() {
    for (;;) {
        co_await engine::Wait(1.5);
        ResetPath();
    }
}

void Game_Manager::ResetPath() {
    engine::GameObject* path = curPath.get();
    engine::GameObject* bus = busNode();
    if (!path || !bus || path->childCount() == 0) return;
    const int count = path->childCount();
    const glm::vec3 b = bus->transform.position();
    // Keeps the index on an existing child if the path's point count has changed since the last
    // pass.
    sIndex = std::clamp(sIndex, 0, count - 1);

    paintPos.clear();
    mdis = glm::distance(b, pointAt(path, sIndex));
    bool search = false;
    if (mdis > 100.0f) {
        // Too far from the target, the bus may have left the route or passed the point, so the
        // nearest point is sought from five back. With sIndex 12 on a long route the search starts
        // at 7 and compares points 8 to 16.
        sIndex = std::max(sIndex - 5, 0);
        mdis = glm::distance(b, pointAt(path, sIndex));
        search = true;
    } else if (mdis < 50.0f && sIndex < count - 1) {
        // Within 50 units the point counts as reached, and the target moves on by one point per
        // call; the last point stays the target.
        sIndex += 1;
        mdis = glm::distance(b, pointAt(path, sIndex));
    }
    paintPos.push_back(b);
    if (sIndex < count - 1) {
        if (search) {
            const int last = std::min(sIndex + 10, count) - 1;
            for (int i = sIndex + 1; i <= last; ++i) {
                const float d = glm::distance(b, pointAt(path, i));
                if (d < mdis) {
                    sIndex = i;
                    mdis = d;
                }
            }
        }
        paintPos.push_back(pointAt(path, sIndex));
    } else {
        paintPos.push_back(pointAt(path, sIndex));
    }
    if (!pathline.empty() && pathline[0]) pathline[0]->positions = paintPos;
    // The rest of the route is measured again only when the target changes. This must come before
    // the label, which adds s_distance to mdis.
    if (sIndex != lastPathIndex) ResetRoaDPath();
    // With 900 units in s_distance and 100 in mdis, the label reads 5.00Km.
    if (Route_distance) Route_distance->text = fmt::format("{:.2f}Km", (s_distance + mdis) / 1000.0f * 5.0f);
}

void Game_Manager::ResetRoaDPath() {
    // Starting from zero also drops the sum that Calibration_line() built up.
    s_distance = 0.0f;
    lastPathIndex = sIndex;
    engine::GameObject* path = curPath.get();
    engine::LineRenderer* line = pathline.size() > 1 ? pathline[1].get() : nullptr;
    const int count = path ? path->childCount() : 0;
    // At the last point, or with no path (count 0), nothing lies ahead: s_distance stays 0 and the
    // line is hidden.
    if (sIndex >= count - 1) {
        if (line) line->setEnabled(false);
        return;
    }
    if (line) line->setEnabled(true);
    PathPos.clear();
    for (int i = sIndex; i < count; ++i) PathPos.push_back(pointAt(path, i));
    PathPos.push_back(pointAt(path, count - 1));
    for (int i = std::max(sIndex, 1); i < count; ++i)
        s_distance += glm::distance(pointAt(path, i), pointAt(path, i - 1));
    if (line) line->positions = PathPos;
}

// ---- mini-map -------------------------------------------------------------------------------

void Game_Manager::LateUpdate() {
    if (!isInit) return;
    engine::GameObject* rig = Player_CarData.miniMap.get();
    engine::GameObject* bus = busNode();
    if (!rig || !bus) return;
    const float yaw = bus->transform.localEulerAngles.y;
    engine::GameObject* icon = Player_CarData.miniMap_carPOS.get();
    if (Player_CarData.BigMiniMap && Player_CarData.BigMiniMap->activeSelf()) {
        // On the big map the rig keeps a fixed heading and the icon turns instead; a bus yaw of
        // 180 matches the rig and leaves the icon at 0.
        rig->transform.localEulerAngles = {carRos.x, 180.0f, carRos.z};
        if (icon) icon->transform.localEulerAngles = {0.0f, yaw - 180.0f, 0.0f};
    } else {
        const glm::vec3 p = bus->transform.position();
        // The small map follows and turns with the bus, so the icon stays still. Height is fixed
        // at 0, so hills do not move the rig.
        rig->transform.setPosition({p.x, 0.0f, p.z});
        rig->transform.localEulerAngles = {carRos.x, yaw, carRos.z};
        if (icon) icon->transform.localEulerAngles = glm::vec3(0.0f);
    }
}

// ---- putting the bus back -------------------------------------------------------------------

void Game_Manager::ResetCarPosition() {
    engine::GameObject* bus = busNode();
    // sIndex is the target that ResetPath() last chose, so the bus may be put down ahead of where
    // it got stuck.
    engine::GameObject* point = curPath ? curPath->child(sIndex) : nullptr;
    if (!bus || !point) return;
    // Held while it is moved, the bus is put down at rest: it does not carry on at its old speed.
    setBusKinematic(true);
    bus->transform.setPosition(point->transform.position() + glm::vec3(0.0f, 1.0f, 0.0f));
    bus->transform.setRotation(point->transform.rotation());
    // Speeds are cleared before the hold is released, so physics resumes from rest. Unlike
    // BusLineShow(), this ends with the bus released even if it was held before.
    vehicleStop();
    setBusKinematic(false);
}
