// What the traffic costs per car as the number of cars grows, beside what Bullet alone costs per
// body for the same number of moving bodies, measured in the same run. Headless, no bus: the
// centre of the traffic stands at the middle of a ring road (radius 900 m, two lanes each way),
// so every car stays out and the count holds. For 10, 25, 50, 100 and 200 cars it prints
//   us_per_car  = (median frame with the cars - median frame of the same level without) / cars
//   bullet_us   = median step of a bare Bullet world with as many kinematic boxes driven round
//                 the same ring (and the same ground) / bodies
// (medians of the quickest of several rounds taken in turns, so that both see the same machine)
//   ratio       = us_per_car / bullet_us
// Targets: us_per_car within 1.5x from 10 to 200 cars, ratio at most 2 at 100 cars.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "traffic/TrafficController.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRingRadius = 900.0f;

std::vector<glm::vec3> ring(float radius, int points) {
    std::vector<glm::vec3> out;
    for (int i = 0; i <= points; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        out.emplace_back(std::sin(a) * radius, 0.0f, std::cos(a) * radius);
    }
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double medianMicros(int n, F&& step) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    return median(std::move(times));
}

// The level: the ring, its ground and the traffic filled to `cars` at once.
struct Level {
    std::unique_ptr<engine::PhysicsWorld> world;
    traffic::TrafficController* traffic = nullptr;

    explicit Level(int cars) {
        engine::Log::SetEcho(false);
        engine::Random::Seed(1);
        world = std::make_unique<engine::PhysicsWorld>();
        engine::SceneManager::Register("bench", 95, [this, cars](engine::Scene& s) {
            engine::GameObject* ground = s.CreateObject("Ground");
            ground->transform.localPosition = {0, -0.5f, 0};
            ground->AddComponent<engine::BoxCollider>()->size = {2000, 1, 2000};
            engine::GameObject* centre = s.CreateObject("Centre");
            traffic = s.CreateObject("Traffic")->AddComponent<traffic::TrafficController>();
            traffic->center = centre;
            traffic->network.AddRoad(ring(kRingRadius, 600), 2, 2, 3.5f, 50.0f, "ring");
            traffic->network.ConnectEnds(1.0f);
            traffic->poolSize = traffic->density = cars;
            traffic->spawnInterval = 1e9f;  // filled by hand below
            traffic->minSpawnDistance = 0.0f;
            traffic->activationRadius = traffic->spawnRadius = 1000.0f;
        });
        engine::SceneManager::LoadScene("bench");
        engine::Engine::Frame(kDt);
        for (int attempt = 0; attempt < 100000 && traffic->activeCount() < cars; ++attempt) traffic->TrySpawn();
        for (int i = 0; i < 60 * 3; ++i) engine::Engine::Frame(kDt);  // up to speed
    }
    ~Level() {
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
        world.reset();
    }
};

// Bullet alone: the ground and `bodies` kinematic boxes of a car's size, driven round the ring.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(1000, 0.5f, 1000)};
    btBoxShape carShape{btVector3(0.9f, 0.75f, 2.25f)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> cars;
    double t = 0.0;

    explicit BareWorld(int bodies) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&ground, 4, 1 | 8);
        for (int i = 0; i < bodies; ++i) {
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.75f, 0)), &carShape);
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, compound.get());
            auto body = std::make_unique<btRigidBody>(info);
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get(), 2, 1 | 8 | 16);
            shapes.push_back(std::move(compound));
            cars.push_back(std::move(body));
        }
        for (int i = 0; i < 120; ++i) step();
    }
    ~BareWorld() {
        for (auto& b : cars) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    void step() {
        t += kDt;
        const size_t n = cars.size();
        for (size_t i = 0; i < n; ++i) {
            const float lane = kRingRadius + (static_cast<float>(i % 4) - 1.5f) * 3.5f;
            const float a =
                static_cast<float>(i) * 6.2831853f / static_cast<float>(n) + static_cast<float>(t) * 12.0f / lane;
            const btTransform pose(btQuaternion(btVector3(0, 1, 0), a + 1.5707963f),
                                   btVector3(std::sin(a) * lane, 0.0f, std::cos(a) * lane));
            cars[i]->setWorldTransform(pose);
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

// The two are measured in turns, in rounds, and each keeps its quickest round's median: a busy
// machine slows both alike, and a burst of other work spoils a round, not the figure.
void BM_TrafficPerCar(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    constexpr int kRounds = 12, kPerRound = 400;
    double empty = 1e30, full = 1e30, bullet = 1e30;
    int out = 0;
    for (auto _ : state) {
        {
            Level level(0);
            for (int r = 0; r < 3; ++r)
                empty = std::min(empty, medianMicros(kPerRound, [] { engine::Engine::Frame(kDt); }));
        }
        Level level(cars);
        BareWorld bare(cars);
        for (int r = 0; r < kRounds; ++r) {
            full = std::min(full, medianMicros(kPerRound, [] { engine::Engine::Frame(kDt); }));
            bullet = std::min(bullet, medianMicros(kPerRound, [&] { bare.step(); }));
        }
        out = level.traffic->activeCount();
    }
    const double perCar = (full - empty) / std::max(out, 1);
    const double perBody = bullet / std::max(cars, 1);
    state.counters["cars"] = out;
    state.counters["frame_us"] = full;
    state.counters["empty_frame_us"] = empty;
    state.counters["us_per_car"] = perCar;
    state.counters["bullet_us"] = perBody;
    state.counters["ratio"] = perBody > 0.0 ? perCar / perBody : 0.0;
}

}  // namespace

BENCHMARK(BM_TrafficPerCar)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
