// The road traffic around a centre object (the player's bus): AI cars on the lane graph.
//
// Every `spawnInterval` seconds of game time at most one car comes on, at a random place on a
// lane between `minSpawnDistance` and `spawnRadius` from the centre (and never beyond the
// activation radius, where it would go again at once), while fewer than min(density, poolSize)
// are out; a car further than `activationRadius` goes back to the pool.
// Cars keep to their lane's line, follow the car ahead (and the bus when it is in their lane)
// at a safe gap, stop before the stop line of a red signal unless they are too close to stop,
// and carry on onto a following lane at a lane's end (or leave when there is none). Their head
// lights are on only within `headlightCullDistance` of the centre.
// The game's quality settings write the fields; the density panel reads poolSize, density and
// activeCount().
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "traffic/TrafficLane.h"

namespace traffic {

// One AI car; the controller drives it, the fields say where it is and why it waits.
class TrafficCar : public engine::Component {
    ENGINE_COMPONENT(TrafficCar)
public:
    enum class Holding { Free, Car, Bus, Signal };
    int lane = -1;
    int nextLane = -1;
    float distance = 0.0f;     // of the car's centre along its lane, metres
    float speed = 0.0f;        // m/s
    float speedFactor = 1.0f;  // its own liking for the speed limit
    float length = 4.5f;
    float width = 1.8f;
    Holding holding = Holding::Free;
    engine::Handle<engine::GameObject> headlights;  // "HeadLights"

private:
    friend class TrafficController;
    int listedLane_ = -1;  // the lane whose ordered list holds it, and its place there
    int slot_ = -1;
    size_t rearHint_ = 0, middleHint_ = 0, frontHint_ = 0;  // the lane segments it was placed on
    float centreDistance_ = -1.0f;                          // from the centre this frame (-1: not yet)
};

class TrafficController : public engine::Component {
    ENGINE_COMPONENT(TrafficController)
public:
    static inline engine::Handle<TrafficController> Instance;

    engine::Handle<engine::GameObject> center;  // null: the controller's own object
    TrafficNetwork network;
    std::vector<engine::Handle<engine::GameObject>> carTemplates;  // cloned into the pool; none: plain cars

    int poolSize = 10;  // cars it can have
    int density = 10;   // cars it keeps out
    float spawnInterval = 4.0f;
    float minSpawnDistance = 40.0f;
    float headlightCullDistance = 100.0f;
    float activationRadius = 180.0f;
    float spawnRadius = 300.0f;
    bool headlightsWanted = true;  // night: lights on near the centre

    // Following: the gap kept at a standstill, the time gap at speed, and the car's limits.
    float minGap = 2.5f;
    float timeGap = 1.4f;
    float maxAcceleration = 1.5f;
    float comfortableBraking = 2.5f;
    float maxBraking = 7.0f;
    float laneHalfWidth = 1.75f;
    float busHalfLength = 6.5f;  // the centre object as an obstacle in a lane
    float busHalfWidth = 1.3f;
    float lookAhead = 120.0f;  // metres a car looks along its path
    int carLayer = 0;

    int activeCount() const;
    int pooledCount() const { return static_cast<int>(cars_.size()); }
    const std::vector<engine::Handle<TrafficCar>>& cars() const { return cars_; }
    glm::vec3 centerPosition() const;
    // The cars on a lane, by distance along it (empty for a lane that does not exist).
    const std::vector<TrafficCar*>& carsInLane(int lane) const;

    // One spawn attempt now, whatever the timer says; true when a car came on.
    bool TrySpawn();
    void Despawn(TrafficCar* car);
    // After lanes were added or changed: lengths and the spawn candidates again.
    void RebuildNetwork();

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    struct Segment {
        int lane;
        size_t index;
        float from, to;  // distance along the lane
    };
    TrafficCar* freeCar();
    TrafficCar* makeCar();
    void place(TrafficCar* car);
    void drive(TrafficCar* car, float dt, const glm::vec3& busPos, const glm::vec3& busVel);
    // The lanes' ordered lists: a car enters its lane's list when it comes on or moves on to the
    // next lane and leaves it when it goes; during a step the lists stay as the step found them
    // (cars that changed lanes are moved after it), and are put back in order as the next begins.
    void enterLane(TrafficCar* car);
    void leaveLane(TrafficCar* car);
    void settleLanes();
    void orderLanes();
    void relistAll();
    // Whether the pool the cars hang under stands at the origin unturned and unscaled.
    void checkPool();
    bool poolAtOrigin_ = false;
    float idm(float v, float v0, float gap, float dv) const;
    int pickNext(int lane) const;

    std::vector<engine::Handle<TrafficCar>> cars_;
    std::vector<Segment> segments_;
    std::vector<std::vector<TrafficCar*>> laneCars_;  // per lane, by distance along it
    std::vector<TrafficCar*> moved_;                  // changed lanes or went during this step
    std::vector<int> busyLanes_;                      // lanes with cars this step
    bool stepping_ = false;
    size_t builtLanes_ = static_cast<size_t>(-1);
    float timer_ = 0.0f;
    glm::vec3 lastCenter_{0.0f};
    bool hasLastCenter_ = false;
    engine::Handle<engine::GameObject> poolRoot_;
};

}  // namespace traffic
