// One frame of the driving level's moving parts: the physics step, the player bus and the
// traffic at quality 5 (25 cars), headless. Target: under 1 ms median, 2,000 frames a second.
//
// The bus drives laps of a ring road (radius 250 m, two lanes each way) at about 50 km/h, steered
// by a small pursuit driver; the traffic fills the ring around it. Counters: median_us and p99_us
// per frame, fps = frames per second of wall time, cars = active traffic cars.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "traffic/TrafficController.h"
#include "vehicle/BusModel.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRingRadius = 250.0f;
constexpr float kBusLane = kRingRadius - 5.25f;  // the slow lane of the side the bus drives on

// Keeps the bus on its lane of the ring at a steady speed, braking for a car close ahead.
class RingDriver : public engine::Component {
    ENGINE_COMPONENT(RingDriver)
public:
    engine::Handle<vehicle::VehicleController> bus;
    engine::Handle<traffic::TrafficController> traffic;
    void FixedUpdate() override {
        vehicle::VehicleController* v = bus.get();
        if (!v) return;
        v->fuelTank = v->fuelTankCapacity;  // long runs would otherwise drain the tank
        const glm::vec3 p = v->transform().position();
        const glm::vec3 ahead = v->transform().forward();
        bool blocked = false;
        if (traffic::TrafficController* t = traffic.get())
            for (auto& car : t->cars())
                if (car && car->gameObject()->activeSelf()) {
                    const glm::vec3 rel = car->transform().position() - p;
                    const float along = glm::dot(rel, ahead);
                    if (along > 0.0f && along < 30.0f && glm::length(rel - ahead * along) < 2.5f) blocked = true;
                }
        const float angle = std::atan2(p.x, p.z) + 25.0f / kBusLane;  // a point 25 m ahead
        const glm::vec3 aim(std::sin(angle) * kBusLane, 0.0f, std::cos(angle) * kBusLane);
        const glm::vec3 local = glm::inverse(v->transform().rotation()) * (aim - p);
        const float steer = std::clamp(std::atan2(local.x, local.z) * 2.5f, -1.0f, 1.0f);
        const float throttle = !blocked && v->speed < 50.0f ? 0.6f : 0.0f;
        v->SetDriveInput(throttle, blocked ? 0.6f : 0.0f, steer);
    }
};

std::vector<glm::vec3> ring(float radius, int points) {
    std::vector<glm::vec3> out;
    for (int i = 0; i <= points; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        out.emplace_back(std::sin(a) * radius, 0.0f, std::cos(a) * radius);
    }
    return out;
}

struct Level {
    std::unique_ptr<engine::PhysicsWorld> world;
    vehicle::VehicleController* bus = nullptr;
    traffic::TrafficController* traffic = nullptr;

    explicit Level(int cars) {
        engine::Random::Seed(1);
        world = std::make_unique<engine::PhysicsWorld>();
        engine::SceneManager::Register("bench", 96, [this, cars](engine::Scene& s) {
            engine::GameObject* ground = s.CreateObject("Ground");
            ground->transform.localPosition = {0, -0.5f, 0};
            ground->AddComponent<engine::BoxCollider>()->size = {1400, 1, 1400};
            bus = vehicle::BuildBus(s, vehicle::BusModel{});
            bus->gameObject()->transform.localPosition = {-kBusLane, 0.47f, 0};  // heading +z along the ring
            bus->StartEngine();
            auto* driver = s.CreateObject("Driver")->AddComponent<RingDriver>();
            driver->bus = bus;
            s.CreateObject("VehicleCamera")->AddComponent<vehicle::VehicleCamera>();
            engine::GameObject* t = s.CreateObject("Traffic");
            traffic = t->AddComponent<traffic::TrafficController>();
            driver->traffic = traffic;
            traffic->center = bus->gameObject();
            traffic->network.AddRoad(ring(kRingRadius, 180), 2, 2, 3.5f, 50.0f, "ring");
            traffic->network.ConnectEnds(1.0f);
            // Quality 5.
            traffic->poolSize = traffic->density = cars;
            traffic->spawnInterval = 0.0f;  // filled at once here, 2 s in the game
            traffic->minSpawnDistance = 40.0f;
            traffic->headlightCullDistance = 100.0f;
            traffic->activationRadius = 200.0f;
            traffic->spawnRadius = 400.0f;
        });
        engine::SceneManager::LoadScene("bench");
        engine::Engine::Frame(kDt);
        for (int i = 0; i < 60 * 20; ++i) engine::Engine::Frame(kDt);  // up to speed, traffic out
        traffic->spawnInterval = 2.0f;
    }
    ~Level() {
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
        world.reset();
    }
};

void runFrames(benchmark::State& state, int cars) {
    Level level(cars);
    std::vector<double> times;
    times.reserve(1 << 16);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::Engine::Frame(kDt);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_us"] = times[times.size() / 2];
        state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        state.counters["fps"] = static_cast<double>(times.size()) / wall;
    }
    state.counters["cars"] = level.traffic->activeCount();
    state.counters["bus_kmh"] = level.bus->speed;
}

void BM_FrameBusAndTraffic25(benchmark::State& state) { runFrames(state, 25); }
void BM_FrameBusAlone(benchmark::State& state) { runFrames(state, 0); }

}  // namespace

BENCHMARK(BM_FrameBusAndTraffic25)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_FrameBusAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
