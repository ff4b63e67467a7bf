// The road pieces as the builders place them, driven through by the bus: a junction's checks
// follow its lights and its signals hold the traffic, a barrier charges once, the one-way check
// fines only against the heading, and the gateway and scenery work.
#include <string>

#include "RoadTestSupport.h"
#include "game/road/BusCheck.h"
#include "content/RoadPieces.h"
#include "game/road/EtcDoorSet.h"
#include "game/road/Traffic_LightCtr.h"
#include "traffic/TrafficController.h"

namespace roadtest {
namespace {

// The road pieces one test lays out along a straight road (the route files place them in a
// real level).
// Where the road pieces stand along a straight road that runs along +z at x = `x`; a negative
// z leaves that piece out.
struct RoadFeatures {
    float x = 0.0f;
    float roadWidth = 14.0f;
    float turnLeftZ = -1.0f;
    float turnRightZ = -1.0f;
    float junctionZ = -1.0f;
    float wrongWayZ = -1.0f;  // the check runs 40 units on from here
    float tollZ = -1.0f;
    float doorZ = -1.0f;
    float stopZoneZ = -1.0f;
    float sceneryZ = -1.0f;  // the wall stands 600 units off to the side
};

void buildRoadFeatures(engine::GameObject* root, Game_Manager* gm, const RoadFeatures& f) {
    engine::GameObject* group = root->CreateChild("RoadFeatures");
    auto pose = [&f](float z) { return content::RoadPose{{f.x, 0.0f, z}, 0.0f}; };
    if (f.turnLeftZ >= 0.0f) content::BuildTurnZone(group, true, pose(f.turnLeftZ), f.roadWidth, 0);
    if (f.turnRightZ >= 0.0f) content::BuildTurnZone(group, false, pose(f.turnRightZ), f.roadWidth, 0);
    if (f.junctionZ >= 0.0f) content::BuildJunction(group, "Junction", {f.x, 0.0f, f.junctionZ}, f.roadWidth);
    // The whole width: the stretch is one-way along +z.
    if (f.wrongWayZ >= 0.0f) content::BuildWrongWayPair(group, pose(f.wrongWayZ), f.roadWidth, 40.0f, 0);
    if (f.tollZ >= 0.0f) content::BuildTollBarrier(group, "EtcDoor", pose(f.tollZ), f.roadWidth);
    if (f.doorZ >= 0.0f) content::BuildDoorZone(group, pose(f.doorZ), f.roadWidth);
    if (f.stopZoneZ >= 0.0f) content::BuildStopZone(group, pose(f.stopZoneZ), f.roadWidth);
    if (f.sceneryZ >= 0.0f)
        content::BuildScenery(group, gm, pose(f.sceneryZ), {f.x + 600.0f, 0.0f, f.sceneryZ}, f.roadWidth);
}

// The trigger handler on a bus model, as the driving dress adds it: once.
BusCheck* addBusCheck(engine::GameObject* bus) {
    if (auto* existing = bus->GetComponent<BusCheck>()) return existing;
    return bus->AddComponent<BusCheck>();
}

using engine::GameObject;

constexpr float kC = 1000.0f;  // the junction's z
// Along the Z road's northbound lane (x = 2): before the approach check, in it, past the line.
constexpr glm::vec3 kBefore{2.0f, 0.0f, kC - 60.0f};
constexpr glm::vec3 kApproach{2.0f, 0.0f, kC - 14.0f};
constexpr glm::vec3 kPastLine{2.0f, 0.0f, kC - 8.5f};

class JunctionPieceTest : public RoadTest {
protected:
    void loadJunction(bool withTraffic = false) {
        load([this, withTraffic](engine::Scene& s, GameObject* road) {
            if (withTraffic) {
                auto* t = road->CreateChild("Traffic")->AddComponent<traffic::TrafficController>();
                t->density = 0;
                t->network.AddRoad({{0.0f, 0.0f, kC - 300.0f}, {0.0f, 0.0f, kC + 300.0f}}, 1, 1);
                t->center = engine::FindObject("Bus");
                trafficCtr = t;
            }
            lights = content::BuildJunction(road, "Junction", {0.0f, 0.0f, kC})->GetComponent<Traffic_LightCtr>();
        });
        moveBus(kBefore);
    }
    // Runs until the Z road shows `red` at the start of a phase, and returns that time.
    double untilZ(bool red) {
        for (int i = 0; i < 60 * 40; ++i) {
            runFrames(1);
            if (lights->isactive && !lights->blinking() &&
                lights->zSignal() == (red ? Traffic_LightCtr::Signal::Red : Traffic_LightCtr::Signal::Green))
                return engine::Time::time;
        }
        ADD_FAILURE() << "no such phase";
        return 0.0;
    }
    void driveThrough() {
        moveBus(kApproach);
        moveBus(kPastLine);
    }
    engine::Handle<Traffic_LightCtr> lights;
    engine::Handle<traffic::TrafficController> trafficCtr;
};

TEST_F(JunctionPieceTest, RunningTheZRoadsRedIsFinedAndItsGreenIsNot) {
    loadJunction();
    untilZ(false);
    driveThrough();
    EXPECT_EQ(GameTempDate.kcCoin, 0);
    moveBus(kBefore);
    untilZ(true);
    driveThrough();
    EXPECT_EQ(GameTempDate.kcCoin, -200);
    EXPECT_EQ(hint(), "闯红灯  扣除200金币");
}

TEST_F(JunctionPieceTest, LeavingTheJunctionPastTheOtherApproachIsNotFined) {
    loadJunction();
    untilZ(true);
    // Northbound out of the crossing: the southbound approach's zones, child first.
    moveBus({-2.0f, 0.0f, kC + 8.5f});
    moveBus({-2.0f, 0.0f, kC + 14.0f});
    EXPECT_EQ(GameTempDate.kcCoin, 0);
    EXPECT_FALSE(lights->stopChecks[1]->activeSelf());
}

TEST_F(JunctionPieceTest, TheLampsOfEachRoadMatchItsSignal) {
    loadJunction();
    untilZ(true);
    EXPECT_TRUE(engine::FindObject("Z_RedLight_0")->activeSelf());
    EXPECT_TRUE(engine::FindObject("Z_RedLight_1")->activeSelf());
    EXPECT_TRUE(engine::FindObject("X_GreenLight_0")->activeSelf());
    EXPECT_FALSE(engine::FindObject("Z_GreenLight_0")->activeSelf());
    for (auto& s : lights->zSignals) EXPECT_TRUE(s->isRed);
    for (auto& s : lights->xSignals) EXPECT_FALSE(s->isRed);
    // The yellows hold both roads.
    runSeconds(10.2);
    EXPECT_TRUE(engine::FindObject("X_YellowLight_1")->activeSelf());
    for (auto& s : lights->xSignals) EXPECT_TRUE(s->isRed);
    // Far from the bus the junction goes dark and lets the traffic through.
    moveBus({2.0f, 0.0f, kC - 400.0f});
    runSeconds(5.0);
    EXPECT_FALSE(engine::FindObject("Z_RedLight_0")->activeSelf());
    for (auto& s : lights->zSignals) EXPECT_FALSE(s->isRed);
    for (auto& s : lights->xSignals) EXPECT_FALSE(s->isRed);
}

TEST_F(JunctionPieceTest, ItsStopLinesGoIntoTheTrafficLanes) {
    loadJunction(true);
    ASSERT_TRUE(trafficCtr);
    const auto& lanes = trafficCtr->network.lanes;
    ASSERT_EQ(lanes.size(), 2u);
    // Each direction of the Z road stops at its own approach's line, 10 before the centre.
    for (const auto& lane : lanes) {
        ASSERT_EQ(lane.stops.size(), 1u);
        const glm::vec3 line = lane.PointAt(lane.stops[0].distance);
        EXPECT_NEAR(std::abs(line.z - kC), 10.0f, 0.1f);
        bool zRoad = false;
        for (auto& s : lights->zSignals) zRoad = zRoad || s == lane.stops[0].signal;
        EXPECT_TRUE(zRoad);
    }
}

TEST_F(JunctionPieceTest, ACarOfTheTrafficStopsAtTheRedLine) {
    loadJunction(true);
    moveBus({-30.0f, 0.0f, kC - 40.0f});  // off the road, so only the light holds the car
    untilZ(true);
    // The level's quality table has filled the roads by now: start from one car of our own.
    for (auto& c : trafficCtr->cars()) trafficCtr->Despawn(c.get());
    trafficCtr->density = 1;
    trafficCtr->poolSize = 1;
    ASSERT_TRUE(trafficCtr->TrySpawn());
    traffic::TrafficCar* car = nullptr;
    for (auto& c : trafficCtr->cars())
        if (c->gameObject()->activeSelf()) car = c.get();
    ASSERT_NE(car, nullptr);
    // Northbound, 60 before the line.
    const auto& lanes = trafficCtr->network.lanes;
    int north = lanes[0].points.front().z < lanes[0].points.back().z ? 0 : 1;
    car->lane = north;
    car->distance = lanes[static_cast<size_t>(north)].stops[0].distance - 60.0f;
    car->speed = 8.0f;
    runSeconds(8.0);
    EXPECT_LT(car->distance, lanes[static_cast<size_t>(north)].stops[0].distance);
    EXPECT_EQ(car->holding, traffic::TrafficCar::Holding::Signal);
}

class PieceTest : public RoadTest {};

TEST_F(PieceTest, TollBarrierChargesOnceAndItsArmSwingsUp) {
    load([](engine::Scene&, GameObject* road) {
        content::BuildTollBarrier(road, "EtcDoor", {{0.0f, 0.0f, 100.0f}, 0.0f});
        content::BuildTollBarrier(road, "EtcDoor2", {{0.0f, 0.0f, 200.0f}, 0.0f});
    });
    moveBus({0.0f, 0.5f, 100.0f});
    EXPECT_EQ(GameTempDate.kcCoin, -50);
    runSeconds(1.0);
    EXPECT_NEAR(engine::FindObject("EtcDoor/gatePivot")->transform.localEulerAngles.z, 80.0f, 1e-3f);
    moveBus({0.0f, 0.5f, 150.0f});
    runSeconds(1.0);
    EXPECT_NEAR(engine::FindObject("EtcDoor/gatePivot")->transform.localEulerAngles.z, 0.0f, 1e-3f);
    moveBus({0.0f, 0.5f, 200.0f});
    EXPECT_EQ(GameTempDate.kcCoin, -50);
    EXPECT_EQ(engine::FindObject("EtcDoor2")->GetComponent<EtcDoorSet>()->aniState, 1);
}

struct OneWay {
    const char* name;
    float first, second;  // z of the bus, in order
    int fine;
};

class WrongWayPieceTest : public RoadTest, public ::testing::WithParamInterface<OneWay> {};

TEST_P(WrongWayPieceTest, FinesOnlyAgainstTheHeading) {
    const OneWay w = GetParam();
    load([](engine::Scene&, GameObject* road) {
        content::BuildWrongWayPair(road, {{0.0f, 0.0f, 100.0f}, 0.0f}, 14.0f, 40.0f, 0);
    });
    moveBus({0.0f, 0.5f, w.first});
    moveBus({0.0f, 0.5f, w.second});
    EXPECT_EQ(GameTempDate.kcCoin, -w.fine);
    EXPECT_FALSE(engine::FindObject("F_nixing 0")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Directions, WrongWayPieceTest,
                         ::testing::Values(OneWay{"Lawful", 100.0f, 140.0f, 0}, OneWay{"Against", 140.0f, 100.0f, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PieceTest, RoadFeaturesOfAStraightRoad) {
    load([](engine::Scene&, GameObject* road) {
        RoadFeatures f;
        f.turnLeftZ = 100.0f;
        f.turnRightZ = 150.0f;
        f.doorZ = 200.0f;
        f.stopZoneZ = 300.0f;
        f.sceneryZ = 400.0f;
        buildRoadFeatures(road, Game_Manager::Instance.get(), f);
    });
    // The scenery was built before the controller was registered: hand it over as a scene would.
    gm->Changcheng = engine::FindObject("GreatWall/Changcheng");
    moveBus({0.0f, 0.5f, 100.0f});
    EXPECT_FALSE(engine::FindObject("F_zuo 0")->activeSelf());
    moveBus({0.0f, 0.5f, 150.0f});
    EXPECT_FALSE(engine::FindObject("F_you 0")->activeSelf());
    moveBus({0.0f, 0.5f, 200.0f});
    runSeconds(1.0);
    EXPECT_EQ(check->doorts, 1);
    EXPECT_NEAR(engine::FindObject("doorLeaf_0")->transform.localEulerAngles.y, -100.0f, 1e-3f);
    moveBus({0.0f, 0.5f, 300.0f});
    EXPECT_TRUE(engine::FindObject("stop/stopSign")->activeSelf());
    moveBus({0.0f, 0.5f, 400.0f});
    EXPECT_FALSE(engine::FindObject("stop/stopSign")->activeSelf());
    EXPECT_TRUE(engine::FindObject("GreatWall/Changcheng")->activeSelf());
}

TEST_F(PieceTest, BusCheckIsAddedOffAndOnlyOnce) {
    load([](engine::Scene&, GameObject*) {});
    GameObject* bus = find("Road")->CreateChild("model");
    BusCheck* first = addBusCheck(bus);
    EXPECT_FALSE(first->enabled());
    EXPECT_EQ(addBusCheck(bus), first);
}

}  // namespace
}  // namespace roadtest
