// The traffic's five kinds of car: their parts, the paint they come in, wheels that turn with
// the speed, brake lamps lit while slowing or held, and indicators blinking before a turn.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "content/TrafficCars.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "traffic/TrafficCarLook.h"
#include "traffic/TrafficController.h"

using namespace engine;
using namespace traffic;

namespace {

// Builds a small scene with one L-shaped route and at most one car on it, then checks how that car
// looks as it drives. The fixture registers and loads the scene, and two frames later the
// controller has put the car out; place() then moves that car to a known spot and speed, so a test
// does not depend on where it came on. From there the tests step the engine at a fixed sixtieth of
// a second and read the car's TrafficCarLook after each frame. The scene pointers are set only by
// build(), so it must run before place() or any use of the controller.
constexpr float kDt = 1.0f / 60.0f;

class TrafficCarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random choices, such as the paint, come out the same on every
        // run.
        Random::Seed(11);
        world = std::make_unique<PhysicsWorld>();
    }
    void TearDown() override {
        // The engine goes down before the world is reset, so the scene's objects are let go while
        // the physics world still exists.
        Engine::Shutdown();
        SceneManager::clearRegistry();
        world.reset();
    }
    // A road north along x = 0 that turns right (east) at z = 300, and cars of `kinds` only.
    void build(std::vector<int> kinds) {
        SceneManager::Register("cars", 96, [this, kinds](Scene& s) {
            bus = s.CreateObject("Bus");
            bus->transform.localPosition = {0, 0, -400};
            // The templates hang under an inactive object, so they serve only as models and never
            // take part in the scene as cars.
            GameObject* templates = s.CreateObject("Templates");
            templates->SetActive(false);
            controller = s.CreateObject("Traffic")->AddComponent<TrafficController>();
            controller->center = bus;
            // This lane is 1300 m long, so a distance of 1300 along it is the corner; place() and
            // the indicator test count back from that number.
            north = controller->network.AddLane({{0, 0, -1000}, {0, 0, 300}}, 50.0f, "north");
            east = controller->network.AddLane({{0, 0, 300}, {1000, 0, 300}}, 50.0f, "east");
            controller->network.Connect(north, east);
            controller->poolSize = controller->density = 1;
            // The first car comes on at once and the next would be due after a million seconds, so
            // a later spawn happens only when a test calls for it.
            controller->spawnInterval = 1e6f;
            // The radius has to cover the whole route, or the car would be taken away in mid-test:
            // the far end of the east lane is about 1220 m from the bus.
            controller->activationRadius = controller->spawnRadius = 5000.0f;
            controller->minSpawnDistance = 1.0f;
            for (int k : kinds) controller->carTemplates.emplace_back(content::BuildTrafficCar(templates, k, 0));
        });
        SceneManager::LoadScene("cars");
        Engine::Frame(kDt);
        Engine::Frame(kDt);
    }
    // The one car, put on the north lane `before` metres ahead of the turn at `kmh`.
    TrafficCar* place(float before, float kmh) {
        // Gives null when no car is out, so callers assert on the result before using it. Lane,
        // next lane, distance and speed are all overwritten, and the hold is cleared so that an
        // earlier stop does not carry over.
        TrafficCar* car = nullptr;
        for (auto& h : controller->cars())
            if (h && h->gameObject()->activeSelf()) car = h.get();
        if (!car) return nullptr;
        car->lane = north;
        car->nextLane = east;
        // For example, 25 m before the turn gives distance 1275, which is z = 275 on the north
        // lane.
        car->distance = 1300.0f - before;
        car->speed = kmh / 3.6f;
        car->holding = TrafficCar::Holding::Free;
        return car;
    }
    static bool lit(const std::vector<Handle<MeshRenderer>>& lamps) {
        // One glowing lamp is enough, and a handle whose lamp is gone counts as dark. Only the
        // first material of each lamp is looked at.
        bool any = false;
        for (auto& h : lamps) any = any || (h && h->materials[0]->emissive);
        return any;
    }
    std::unique_ptr<PhysicsWorld> world;
    GameObject* bus = nullptr;
    TrafficController* controller = nullptr;
    int north = -1, east = -1;
};

}  // namespace

TEST_F(TrafficCarsTest, FiveKindsEachWithWheelsWindowsAndLamps) {
    // No car templates are needed here, since the test builds each kind itself and only wants a
    // live scene to put them in.
    build({});
    GameObject* holder = SceneManager::GetActiveScene()->CreateObject("Holder");
    std::set<std::string> names;
    float saloonLength = 0.0f, lorryLength = 0.0f, busLength = 0.0f;
    for (int k = 0; k < content::kTrafficCarKinds; ++k) {
        SCOPED_TRACE(content::TrafficCarKindName(k));
        names.insert(content::TrafficCarKindName(k));
        GameObject* car = content::BuildTrafficCar(holder, k, 9);
        ASSERT_TRUE(car);
        EXPECT_EQ(car->layer, 9);
        auto* look = car->GetComponent<TrafficCarLook>();
        ASSERT_TRUE(look);
        EXPECT_EQ(look->wheels.size(), 4u);
        EXPECT_EQ(look->brakeLamps.size(), 2u);
        EXPECT_EQ(look->leftIndicators.size(), 2u) << "front and rear";
        EXPECT_EQ(look->rightIndicators.size(), 2u);
        EXPECT_GE(look->paints.size(), 3u) << "varied colours";
        EXPECT_TRUE(car->FindDeep("HeadLights"));
        int glass = 0, headLamps = 0;
        for (auto* r : car->GetComponentsInChildren<MeshRenderer>(true)) {
            // The comparison yields 0 or 1, so adding it counts the matching parts.
            glass += r->materials[0]->name == "traffic_glass";
            headLamps += r->materials[0]->name == "traffic_head_lamp" && r->materials[0]->emissive;
        }
        EXPECT_GE(glass, 1) << "windows";
        EXPECT_EQ(headLamps, 2);
        // The shadow is the body's and the tyres'; what sits on them casts none of its own.
        for (const char* part : {"lowerBody", "tyre"})
            EXPECT_TRUE(car->FindDeep(part)->GetComponent<MeshRenderer>()->castShadows) << part;
        for (const char* part : {"headLampL", "brakeLampR", "bumperFront", "rim"})
            EXPECT_FALSE(car->FindDeep(part)->GetComponent<MeshRenderer>()->castShadows) << part;
        const float length = car->GetComponent<BoxCollider>()->size.z;
        if (k == 0) saloonLength = length;
        if (k == 3) lorryLength = length;
        if (k == 4) busLength = length;
    }
    EXPECT_EQ(names, (std::set<std::string>{"saloon", "taxi", "suv", "lorry", "citybus"}));
    EXPECT_GT(lorryLength, saloonLength + 1.0f);
    EXPECT_GT(busLength, 10.0f);
    // The kinds run from 0 to 4, so 5 is the first number past the end and must give null.
    EXPECT_FALSE(content::BuildTrafficCar(holder, 5, 0));
    GameObject* taxi = content::BuildTrafficCar(holder, 1, 0);
    ASSERT_TRUE(taxi->FindDeep("roofSign"));
    EXPECT_TRUE(taxi->FindDeep("roofSign")->GetComponent<MeshRenderer>()->materials[0]->emissive);
    EXPECT_TRUE(taxi->FindDeep("upperBand")) << "two-tone";
}

TEST_F(TrafficCarsTest, EachCarComesInOneOfItsKindsColours) {
    build({0});
    std::set<int> paints;
    for (int i = 0; i < 20; ++i) {
        // The car is looked up afresh each round, because the one from the round before has been
        // sent back and brought on again.
        TrafficCar* car = place(800.0f, 40.0f);
        ASSERT_TRUE(car);
        auto* look = car->gameObject()->GetComponent<TrafficCarLook>();
        paints.insert(look->paintIndex);
        const glm::vec4 shown = look->paintParts[0]->materials[0]->color;
        EXPECT_EQ(shown, look->paints[static_cast<size_t>(look->paintIndex)]);
        controller->Despawn(car);
        // The spawn is asked for by hand, as the long interval would never bring one. The frame
        // after it lets the new car update before its colour is read.
        controller->TrySpawn();
        Engine::Frame(kDt);
    }
    EXPECT_GE(paints.size(), 3u);
}

TEST_F(TrafficCarsTest, WheelsTurnWithTheSpeedAndBrakeLampsLightWhileSlowing) {
    build({0});
    TrafficCar* car = place(900.0f, 36.0f);
    ASSERT_TRUE(car);
    auto* look = car->gameObject()->GetComponent<TrafficCarLook>();
    for (int i = 0; i < 30; ++i) Engine::Frame(kDt);
    // Cruising at about 10 m/s on 0.32 m wheels: some 1800 degrees a second.
    const float before = look->spinDegrees;
    Engine::Frame(kDt);
    float turned = look->spinDegrees - before;
    // The spin angle wraps at a full circle. Going from 350 to 20 degrees gives -330, and adding
    // 360 gives the true 30.
    if (turned < 0.0f) turned += 360.0f;
    // At 10 m/s the wheel turns about 29.8 degrees a frame, so 3 degrees of tolerance is roughly a
    // tenth of a step.
    EXPECT_NEAR(turned, glm::degrees(car->speed / look->wheelRadius) * kDt, 3.0f);
    EXPECT_FALSE(look->braking);
    EXPECT_FALSE(lit(look->brakeLamps));
    // A red light ahead: it slows down and stands, lamps lit all the while.
    auto* signal = SceneManager::GetActiveScene()->CreateObject("Signal")->AddComponent<TrafficSignal>();
    signal->isRed = true;
    // The line's place is measured along the lane, like the car's own distance, so it lies 40 m
    // beyond the car's middle.
    ASSERT_TRUE(controller->network.AddStopLine(north, car->distance + 40.0f, signal));
    int slowingFrames = 0, litFrames = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        const float v = car->speed;
        Engine::Frame(kDt);
        // Only a drop of more than 0.01 m/s in a frame, about 0.6 m/s² of braking, counts as
        // slowing; smaller changes are ignored.
        if (car->speed < v - 0.01f) {
            ++slowingFrames;
            litFrames += lit(look->brakeLamps);
        }
    }
    ASSERT_GT(slowingFrames, 30);
    // A fifth of the slowing frames may be dark, which leaves room for the lamps to come on a
    // little late.
    EXPECT_GT(litFrames, slowingFrames * 8 / 10);
    EXPECT_LT(car->speed, 0.3f) << "all but standing at the line";
    EXPECT_TRUE(lit(look->brakeLamps)) << "held at the light";
    signal->isRed = false;
    for (int i = 0; i < 60 * 3; ++i) Engine::Frame(kDt);
    EXPECT_GT(car->speed, 3.0f);
    EXPECT_FALSE(lit(look->brakeLamps)) << "off again pulling away";
}

TEST_F(TrafficCarsTest, IndicatorsBlinkOnTheSideOfTheTurnAhead) {
    struct Case {
        const char* what;
        float before;  // metres before the corner
        // The expected signal is 0 for none, 1 for right and -1 for left.
        int signal;
    };
    const Case cases[] = {
        {"far from the corner", 300.0f, 0},
        {"close to a right turn", 25.0f, 1},
    };
    build({0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficCar* car = place(c.before, 18.0f);
        ASSERT_TRUE(car);
        auto* look = car->gameObject()->GetComponent<TrafficCarLook>();
        int on = 0, off = 0, leftOn = 0;
        for (int i = 0; i < 40; ++i) {
            // Without this the car would roll into the corner during the 40 frames and the
            // expected signal would change.
            car->distance = 1300.0f - c.before;  // held where it is
            Engine::Frame(kDt);
            EXPECT_EQ(look->signal, c.signal);
            (lit(look->rightIndicators) ? on : off)++;
            leftOn += lit(look->leftIndicators);
        }
        EXPECT_EQ(leftOn, 0);
        if (c.signal == 0) {
            EXPECT_EQ(on, 0);
        } else {
            // Forty frames are two thirds of a second, and both the lit and the dark phase must
            // show in them. Lamps that stay lit would fail on the second check.
            EXPECT_GT(on, 5) << "blinks";
            EXPECT_GT(off, 5);
        }
    }
    // Headings the other way round (+z is north, +x east).
    const int west = controller->network.AddLane({{1000, 0, 310}, {0, 0, 310}}, 50.0f, "west");
    const int northFromWest = controller->network.AddLane({{0, 0, 310}, {0, 0, 1300}}, 50.0f, "north2");
    // This call only fetches the car; its lane, next lane and distance are replaced below. No
    // frame runs from here on, so TurnAhead sees exactly the values set.
    TrafficCar* car = place(0.0f, 10.0f);
    car->lane = west;
    car->nextLane = northFromWest;
    // The lane is 1000 m long, so the corner is 20 m ahead.
    car->distance = 980.0f;
    EXPECT_EQ(TrafficCarLook::TurnAhead(*controller, *car, 40.0f, 25.0f), 1) << "west then north is a right turn";
    car->lane = east;
    // With no next lane and a straight lane under the car there is no turn to signal.
    car->nextLane = -1;
    car->distance = 10.0f;
    EXPECT_EQ(TrafficCarLook::TurnAhead(*controller, *car, 40.0f, 25.0f), 0) << "straight on";
    const int northAgain = controller->network.AddLane({{1000, 0, 300}, {1000, 0, 1300}}, 50.0f, "up");
    car->lane = east;
    car->nextLane = northAgain;
    car->distance = 990.0f;
    EXPECT_EQ(TrafficCarLook::TurnAhead(*controller, *car, 40.0f, 25.0f), -1) << "east then north is a left turn";
}
