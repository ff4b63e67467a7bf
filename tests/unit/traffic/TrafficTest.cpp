// The traffic package: the lane graph, spawning and removal around the centre, the pool and the
// density, car following, red lights, the bus in the lane and the head lights.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "traffic/TrafficController.h"
#include "traffic/TrafficLane.h"

using namespace engine;
using namespace traffic;

namespace {

// Drives the traffic controller through whole scenes and checks its cars from outside, after a
// first part that tests the lane network alone. Each scene test hands build() a setup function
// that lays lanes and sets the limits before the first update; then frames of a sixtieth of a
// second are stepped and the cars still out are gathered with active(). The centre object decides
// where cars may come on and when they are taken away, so its position, set or moved by a test,
// steers much of what happens. Cars are judged by their distance along their lane, their speed and
// the reason they are holding.
constexpr float kDt = 1.0f / 60.0f;
void frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(kDt);
}
// Adding a half rounds to the nearest whole frame, so 1.5 seconds is 90 frames.
void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
// Height is left out: only x and z count towards the distance.
float flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed keeps random choices the same from run to run.
        Random::Seed(7);
        world = std::make_unique<PhysicsWorld>();
    }
    void TearDown() override {
        // The engine shuts down before the world is reset, so the scene's objects go while the
        // physics world is still there.
        Engine::Shutdown();
        SceneManager::clearRegistry();
        world.reset();
    }
    // A scene with the centre object "Bus" and the controller; `lanes` fills the network.
    void build(const std::function<void(TrafficController&)>& setup) {
        SceneManager::Register("traffic", 97, [&, setup](Scene& s) {
            bus = s.CreateObject("Bus");
            controller = s.CreateObject("Traffic")->AddComponent<TrafficController>();
            // The centre is assigned before the setup runs, because several setups move it through
            // t.center. The setup in turn runs before the first update, so the first spawn already
            // obeys its limits.
            controller->center = bus;
            setup(*controller);
        });
        SceneManager::LoadScene("traffic");
        Engine::Frame(kDt);  // loads the scene
        Engine::Frame(kDt);  // its first update
    }
    // Cars waiting in the pool stay as inactive objects and are skipped here. The result is a
    // snapshot: a car in it may go back to the pool on the next frame.
    std::vector<TrafficCar*> active() const {
        std::vector<TrafficCar*> out;
        for (auto& h : controller->cars())
            if (h && h->gameObject()->activeSelf()) out.push_back(h.get());
        return out;
    }
    // A straight two-way road along z through the origin.
    static void straightRoad(TrafficController& c, float from = -2000.0f, float to = 2000.0f) {
        c.network.AddRoad({{0, 0, from}, {0, 0, to}}, 1, 1);
    }

    std::unique_ptr<PhysicsWorld> world;
    GameObject* bus = nullptr;
    TrafficController* controller = nullptr;
};

}  // namespace

// ---- the lane graph ---------------------------------------------------------------------------

TEST(TrafficNetwork, BadLanesAreLeftOutWithAReason) {
    // A refused lane gives -1 and takes up no index, which is why the first good lane below gets
    // 0.
    TrafficNetwork n;
    EXPECT_EQ(n.AddLane({{0, 0, 0}}), -1);
    EXPECT_EQ(n.AddLane({{0, 0, 0}, {0, 0, 0}}), -1) << "no length";
    EXPECT_EQ(n.AddLane({{0, 0, 0}, {0, NAN, 5}}), -1);
    EXPECT_EQ(n.AddLane({{0, 0, 0}, {0, 0, 10}}), 0);
    EXPECT_FALSE(n.Connect(0, 3));
    EXPECT_FALSE(n.AddStopLine(5, 1.0f, nullptr));
    EXPECT_EQ(n.laneCount(), 1);
}

TEST(TrafficNetwork, RoadsKeepToTheRightAndJoinEndToStart) {
    TrafficNetwork n;
    // The first index is the lane that runs the way the points do, the second the lane that runs
    // back.
    const auto first = n.AddRoad({{0, 0, 0}, {0, 0, 100}}, 1, 1);
    const auto second = n.AddRoad({{0, 0, 100}, {100, 0, 100}}, 1, 1);
    ASSERT_EQ(first.size(), 2u);
    // These references are taken once both roads are in, so no further lane is added while they
    // are in use.
    const TrafficLane& north = n.lanes[static_cast<size_t>(first[0])];
    const TrafficLane& south = n.lanes[static_cast<size_t>(first[1])];
    EXPECT_NEAR(north.points.front().x, 1.75f, 1e-4f) << "heading +z, its right is +x";
    EXPECT_NEAR(south.points.front().x, -1.75f, 1e-4f);
    EXPECT_NEAR(south.points.front().z, 100.0f, 1e-4f) << "the other way runs back";
    EXPECT_NEAR(north.length, 100.0f, 1e-3f);
    EXPECT_NEAR(north.PointAt(25.0f).z, 25.0f, 1e-4f);
    float off = 0.0f;
    EXPECT_NEAR(north.Project({5, 0, 40}, &off), 40.0f, 1e-3f);
    // The lane lies at x = 1.75, so a point at x = 5 is 3.25 m off it.
    EXPECT_NEAR(off, 3.25f, 1e-3f);

    // The joined ends are about 2.5 m apart: north ends at (1.75, 100) and the eastbound lane
    // starts at (0, 98.25). North's end is also just 3.5 m from the start of south, so the count
    // of 2 shows that nearness alone does not join lanes into a U-turn.
    EXPECT_EQ(n.ConnectEnds(4.0f), 2) << "north turns east, west turns south";
    EXPECT_EQ(north.next, std::vector<int>{second[0]});
    EXPECT_EQ(n.lanes[static_cast<size_t>(second[1])].next, std::vector<int>{first[1]});

    // The null has the signal's type and stands for no signal at all; only where the line lands is
    // checked here.
    auto* red = static_cast<TrafficSignal*>(nullptr);
    EXPECT_EQ(n.AddStopLine({0, 0, 90}, {0, 0, 1}, red), 1) << "only the lane heading +z";
    EXPECT_NEAR(north.stops.at(0).distance, 90.0f, 1e-3f);
    EXPECT_TRUE(south.stops.empty());
}

// ---- spawning and the pool ----------------------------------------------------------------------

TEST_F(TrafficTest, CarsComeOnOnlyInTheRingAroundTheCentre) {
    struct Case {
        float minDistance, radius;
        // The narrow ring is 40 m deep and crosses two lanes on both sides of the bus, giving 160
        // m of road, or 20 m for each of its 8 cars.
        int atLeast;  // cars that fit the ring's stretch of road
    };
    for (const Case& c : {Case{40.0f, 400.0f, 25}, Case{120.0f, 160.0f, 8}}) {
        build([&](TrafficController& t) {
            straightRoad(t);
            t.poolSize = t.density = 25;
            // Without a wait between spawns, the ring and the pool are what limit the cars.
            t.spawnInterval = 0.0f;
            t.minSpawnDistance = c.minDistance;
            t.spawnRadius = c.radius;
            t.activationRadius = c.radius + 50.0f;
        });
        std::set<const TrafficCar*> seen;
        int spawned = 0;
        for (int f = 0; f < 300; ++f) {
            for (TrafficCar* car : active())
                if (seen.insert(car).second) {
                    ++spawned;
                    const float d = flat(car->transform().position(), bus->transform.position());
                    EXPECT_GE(d, c.minDistance) << "never inside the minimum distance";
                    EXPECT_LE(d, c.radius);
                }
            for (auto& h : controller->cars())
                if (h && !h->gameObject()->activeSelf()) seen.erase(h.get());
            EXPECT_LE(controller->activeCount(), 25);
            Engine::Frame(kDt);
            // At 0.3 m a frame the bus does 18 m/s, which carries the ring along the road.
            bus->transform.localPosition.z += 0.3f;  // the bus drives on
        }
        EXPECT_GE(spawned, c.atLeast);
        EXPECT_LE(controller->pooledCount(), 25);
        // The second case starts with a new engine and physics world, so cars of the first cannot
        // count in it.
        Engine::Shutdown();
        world = std::make_unique<PhysicsWorld>();
    }
}

TEST_F(TrafficTest, AtMostOneSpawnPerInterval) {
    build([](TrafficController& t) {
        straightRoad(t);
        t.poolSize = t.density = 25;
        t.spawnInterval = 2.0f;
    });
    std::vector<long> spawnFrames;
    // build() has already run the first update, so the first car is out before the counting
    // starts.
    int last = controller->activeCount();
    EXPECT_EQ(last, 1) << "the first comes at once";
    // Eleven seconds end midway between the fifth later spawn at 10 and the next one at 12, so a
    // frame of drift cannot change the count.
    for (int f = 0; f < 60 * 11; ++f) {
        Engine::Frame(kDt);
        const int now = controller->activeCount();
        EXPECT_LE(now - last, 1);
        if (now > last) spawnFrames.push_back(f);
        last = now;
    }
    ASSERT_EQ(spawnFrames.size(), 5u);  // at 2, 4, 6, 8 and 10 seconds
    // Two seconds are 120 frames; one less is allowed because the summed time steps are rounded.
    for (size_t i = 1; i < spawnFrames.size(); ++i) EXPECT_GE(spawnFrames[i] - spawnFrames[i - 1], 119);
}

TEST_F(TrafficTest, ThePoolAndTheDensityCapTheCarsAndCanBeRead) {
    build([](TrafficController& t) {
        straightRoad(t);
        t.poolSize = 5;
        t.density = 8;
        t.spawnInterval = 0.0f;
    });
    seconds(2.0);
    EXPECT_EQ(controller->activeCount(), 5) << "no more than the pool";
    // The pooled count includes the cars that are out: all 5 are driving and it still reads 5.
    EXPECT_EQ(controller->pooledCount(), 5);
    controller->density = 3;
    // Lowering a limit must also take away cars already out, not just hold back new ones.
    frames(2);
    EXPECT_EQ(controller->activeCount(), 3) << "lowered density";
    controller->poolSize = 2;
    frames(2);
    EXPECT_EQ(controller->activeCount(), 2);
    EXPECT_EQ(controller->pooledCount(), 2);
    // The pool has to grow again after being cut to 2, and both limits rise because the lower one
    // rules.
    controller->poolSize = controller->density = 6;
    seconds(1.0);
    EXPECT_EQ(controller->activeCount(), 6);
}

TEST_F(TrafficTest, CarsBeyondTheActivationRadiusGoBackToThePool) {
    build([](TrafficController& t) {
        straightRoad(t);
        t.poolSize = t.density = 10;
        t.spawnInterval = 0.0f;
        t.activationRadius = 200.0f;
        // Cars come on a little inside the activation radius, so a new one is not taken away at
        // once for a small move.
        t.spawnRadius = 190.0f;
    });
    seconds(1.0);
    ASSERT_EQ(controller->activeCount(), 10);
    // The jump leaves every car more than 1000 m behind, and a single frame must clear them all.
    bus->transform.localPosition = {0, 0, 1500};
    frames(1);
    for (TrafficCar* car : active()) EXPECT_LE(flat(car->transform().position(), bus->transform.position()), 200.0f);
    seconds(1.0);
    EXPECT_EQ(controller->activeCount(), 10) << "refilled around the new place";
    EXPECT_EQ(controller->pooledCount(), 10) << "with the same cars";
}

// ---- driving ------------------------------------------------------------------------------------

namespace {
// One lane north from z 0 to 400, with a stop line at 200; the centre stands off the road.
void signalledLane(TrafficController& t, TrafficSignal* signal, int cars) {
    const int lane = t.network.AddLane({{0, 0, 0}, {0, 0, 400}}, 50.0f);
    t.network.AddStopLine(lane, 200.0f, signal);
    t.poolSize = t.density = cars;
    t.spawnInterval = 1.5f;
    // With the centre at (20, 100), 20 m off the road, the ring of 40 to 60 m meets the lane at
    // about z 43 to 65 and z 135 to 157. Both stretches lie before the stop line at 200, so every
    // car has to come up to it.
    t.minSpawnDistance = 40.0f;
    t.spawnRadius = 60.0f;
    // The wide radius keeps the cars in play for the whole drive.
    t.activationRadius = 1000.0f;
}
}  // namespace

TEST_F(TrafficTest, CarsStopAtARedLightAndGoOnGreen) {
    TrafficSignal* signal = nullptr;
    build([&](TrafficController& t) {
        // The signal is made inside the setup but stored in the test's own variable, so the test
        // can switch it later.
        signal = t.gameObject()->CreateChild("Signal")->AddComponent<TrafficSignal>();
        signal->isRed = true;
        signalledLane(t, signal, 2);
        t.center->transform.localPosition = {20, 0, 100};
    });
    seconds(40.0);
    auto cars = active();
    ASSERT_EQ(cars.size(), 2u);
    // The car furthest along comes first, so cars[0] is the one at the line.
    std::sort(cars.begin(), cars.end(), [](auto* a, auto* b) { return a->distance > b->distance; });
    const TrafficCar* first = cars[0];
    const TrafficCar* second = cars[1];
    // A car's distance is that of its middle, so half its length is added to get the nose.
    EXPECT_LT(first->distance + first->length / 2, 200.0f) << "before the stop line";
    EXPECT_GT(first->distance + first->length / 2, 195.0f) << "up to it";
    EXPECT_LT(first->speed, 0.05f);
    EXPECT_EQ(first->holding, TrafficCar::Holding::Signal);
    // Half of each length is taken off the distance between the middles. Two cars 4 m long and 7 m
    // apart by their middles have a gap of 3 m.
    const float gap = first->distance - second->distance - (first->length + second->length) / 2;
    EXPECT_GE(gap, controller->minGap * 0.9f) << "queued at a safe gap";
    EXPECT_LT(gap, controller->minGap * 2.0f);
    EXPECT_EQ(second->holding, TrafficCar::Holding::Car);

    signal->isRed = false;
    seconds(15.0);
    EXPECT_GT(first->distance, 210.0f) << "green: on it goes";
    EXPECT_GT(first->speed, 5.0f);
}

TEST_F(TrafficTest, ACarTooCloseToStopGoesThroughTheRed) {
    TrafficSignal* signal = nullptr;
    build([&](TrafficController& t) {
        signal = t.gameObject()->CreateChild("Signal")->AddComponent<TrafficSignal>();
        signalledLane(t, signal, 1);
        t.center->transform.localPosition = {20, 0, 100};
    });
    ASSERT_EQ(active().size(), 1u);
    TrafficCar* car = active()[0];
    // The car drives until its nose reaches 198.5; the limit of 30 seconds keeps the loop from
    // running on if it never does.
    for (int i = 0; i < 60 * 30 && car->distance + car->length / 2 < 198.5f; ++i) Engine::Frame(kDt);
    // Speed matters to the case: stopping from 8 m/s within 1.5 m would take over 21 m/s², so the
    // car cannot be expected to hold.
    ASSERT_GT(car->speed, 8.0f);
    signal->isRed = true;  // 1.5 m before the line at speed
    seconds(3.0);
    EXPECT_GT(car->distance, 205.0f);
}

TEST_F(TrafficTest, CarsStopBehindTheBusInTheirLane) {
    build([&](TrafficController& t) {
        t.network.AddLane({{0, 0, 0}, {0, 0, 160}}, 50.0f);  // the ring ahead of the bus is off the lane
        t.poolSize = t.density = 1;
        // With the bus at z 150 the ring behind it covers about z 90 to 110, while ahead it starts
        // at 190, past the lane's end at 160. The one car therefore comes on behind the bus.
        t.minSpawnDistance = 40.0f;
        t.spawnRadius = 60.0f;
        t.activationRadius = 1000.0f;
        t.center->transform.localPosition = {0.5f, 0, 150};  // standing in the lane
    });
    seconds(30.0);
    const auto cars = active();
    ASSERT_EQ(cars.size(), 1u);
    const TrafficCar* car = cars[0];
    const float front = car->distance + car->length / 2;
    const float busRear = 150.0f - controller->busHalfLength;
    EXPECT_LT(front, busRear) << "no nose in the bus";
    // The car must also close up, so stopping far back would fail as well.
    EXPECT_GT(front, busRear - 2.0f * controller->minGap);
    EXPECT_LT(car->speed, 0.05f);
    EXPECT_EQ(car->holding, TrafficCar::Holding::Bus);
}

TEST_F(TrafficTest, CarsKeepTheirLaneRoundABendAndLeaveAtADeadEnd) {
    build([&](TrafficController& t) {
        const int a = t.network.AddLane({{0, 0, 0}, {0, 0, 100}});
        const int b = t.network.AddLane({{0, 0, 100}, {100, 0, 100}, {100, 0, 160}});
        t.network.Connect(a, b);
        t.poolSize = t.density = 1;
        t.minSpawnDistance = 40.0f;
        t.spawnRadius = 60.0f;
        t.activationRadius = 1000.0f;
        // No second spawn falls within the test, so the car stays inactive once it has left and
        // the last check can see it.
        t.spawnInterval = 1000.0f;
        // From 50 m to the side, the ring reaches only the first 33 m or so of the first lane, so
        // the car has to drive across the join.
        t.center->transform.localPosition = {-50, 0, 0};
    });
    ASSERT_EQ(controller->activeCount(), 1);
    TrafficCar* car = active()[0];
    std::set<int> lanes;
    for (int i = 0; i < 60 * 60 && car->gameObject()->activeSelf(); ++i) {
        Engine::Frame(kDt);
        // The car may have left during this frame, and then its lane must not be used as an index.
        if (!car->gameObject()->activeSelf()) break;
        lanes.insert(car->lane);
        const TrafficLane& lane = controller->network.lanes[static_cast<size_t>(car->lane)];
        float off = 0.0f;
        lane.Project(car->transform().position(), &off);
        // The middle of the car has to stay on the line of the lane, through the join and the bend
        // too.
        EXPECT_LT(off, 1e-3f) << "on the lane's line";
        // The first stretch of this lane is 100 m long. Between 30 and 70 the car is well clear of
        // the join and of the bend, so its heading should be plainly east.
        if (car->lane == 1 && car->distance > 30 && car->distance < 70) {
            EXPECT_GT(car->transform().forward().x, 0.99f) << "heading east along the second lane";
        }
    }
    EXPECT_EQ(lanes.count(1), 1u) << "carried on onto the joined lane";
    EXPECT_FALSE(car->gameObject()->activeSelf()) << "left at the end of the last lane";
}

TEST_F(TrafficTest, HeadLightsAreOffBeyondTheCullDistance) {
    build([](TrafficController& t) {
        straightRoad(t);
        t.poolSize = t.density = 20;
        t.spawnInterval = 0.0f;
        t.headlightCullDistance = 100.0f;
    });
    seconds(1.0);
    int near = 0, far = 0;
    for (TrafficCar* car : active()) {
        ASSERT_TRUE(car->headlights);
        // The same flat distance and limit are worked out here on their own, and each car's lights
        // must agree with them.
        const bool inside = flat(car->transform().position(), bus->transform.position()) <= 100.0f;
        EXPECT_EQ(car->headlights->activeSelf(), inside);
        (inside ? near : far) += 1;
    }
    // There must be cars on both sides of the limit, or the loop would have proved only half the
    // rule.
    EXPECT_GT(near, 0);
    EXPECT_GT(far, 0);
}

// The lanes' lists of cars: after every frame a lane lists exactly the cars out on it, by distance,
// while cars come on, move on to the next lane, leave at a dead end, go beyond the activation
// radius, are sent off, or the density drops.
TEST_F(TrafficTest, EachLaneListsItsCarsInOrderAsTheyComeAndGo) {
    build([&](TrafficController& t) {
        // A loop of four short lanes one way, a dead-end spur off it, and a two-way road.
        const int a = t.network.AddLane({{0, 0, 0}, {0, 0, 120}});
        const int b = t.network.AddLane({{0, 0, 120}, {120, 0, 120}});
        const int c = t.network.AddLane({{120, 0, 120}, {120, 0, 0}});
        const int d = t.network.AddLane({{120, 0, 0}, {0, 0, 0}});
        const int spur = t.network.AddLane({{120, 0, 120}, {200, 0, 200}});
        t.network.Connect(a, b);
        t.network.Connect(b, c);
        // The second lane leads on to two others, so cars have to pick one, and lists of different
        // lanes grow from the same source.
        t.network.Connect(b, spur);
        t.network.Connect(c, d);
        t.network.Connect(d, a);
        t.network.AddRoad({{-60, 0, -300}, {-60, 0, 300}}, 1, 1);
        t.poolSize = t.density = 24;
        t.minSpawnDistance = 5.0f;
        // Every corner of the loop is about 85 m from the centre, so cars circling it stay inside
        // the radius. Of the two-way road only about z -60 to 180 is within reach, so cars there
        // drive out of it and are taken away.
        t.spawnRadius = t.activationRadius = 170.0f;
        t.spawnInterval = 0.3f;
        t.center->transform.localPosition = {60, 0, 60};
    });
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // The expected lists are built afresh from the cars themselves, without using the
        // controller's own lists.
        std::map<int, std::vector<TrafficCar*>> want;
        for (TrafficCar* car : active()) want[car->lane].push_back(car);
        for (auto& [lane, cars] : want)
            std::stable_sort(cars.begin(), cars.end(), [](auto* x, auto* y) { return x->distance < y->distance; });
        int listed = 0;
        for (int l = 0; l < controller->network.laneCount(); ++l) {
            const auto& got = controller->carsInLane(l);
            listed += static_cast<int>(got.size());
            // Asking the map for a lane without cars makes an empty list, so an empty lane must
            // list nothing. The order is compared too, lowest distance first.
            ASSERT_EQ(got, want[l]) << "lane " << l;
        }
        // The total would differ if a car that is out stood on no valid lane.
        EXPECT_EQ(listed, controller->activeCount());
        for (TrafficCar* car : active()) {  // the rotation placed with the pose is that of its angles
            const glm::quat q = car->transform().localRotation(), e = eulerToQuat(car->transform().localEulerAngles);
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped; 1 means the two agree.
            ASSERT_GT(std::abs(glm::dot(q, e)), 1.0f - 1e-6f) << "car at " << car->distance;
        }
        // A lane number out of range gives an empty list.
        EXPECT_TRUE(controller->carsInLane(-1).empty());
        EXPECT_TRUE(controller->carsInLane(99).empty());
    };
    std::set<int> lanesSeen;
    int most = 0;
    for (int i = 0; i < 60 * 40; ++i) {
        Engine::Frame(kDt);
        for (TrafficCar* car : active()) lanesSeen.insert(car->lane);
        most = std::max(most, controller->activeCount());
        if (i % 7 == 0) check("driving");
        if (i == 600 && !active().empty()) {
            // The check follows with no frame in between, so Despawn itself must take the car off
            // its lane's list.
            controller->Despawn(active().front());
            check("one sent off");
        }
        if (i == 900) bus->transform.localPosition = {-60, 0, 250};  // most cars are now too far
        // This comes at 25 seconds and leaves 15 for the lists to be checked with few cars.
        if (i == 1500) controller->density = 5;
    }
    check("at the end");
    EXPECT_GE(lanesSeen.size(), 5u) << "cars moved round the loop";
    // There are seven lanes, so with 12 cars out at once at least one lane held two or more and
    // the order was truly tested.
    EXPECT_GE(most, 12) << "lanes held several cars at once";
    EXPECT_LE(controller->activeCount(), 5);
}
