// The bus's trigger handler driven through real trigger volumes: the bays, the red-light and
// wrong-way pairs, turn and service zones, scenery, "Door" and "stop".
#include <string>
#include <vector>

#include "RoadTestSupport.h"

namespace roadtest {
namespace {

using engine::GameObject;

// Four bay volumes side by side along x at 0, 2, 4 and 6, each 9 wide: a bus of size 1 at x is
// inside every volume whose centre is less than 5 from x. At x = -1 it is inside the first three,
// at x = -2 only the first two, at x = 3 inside all four.
void buildBay(GameObject* road, const std::string& bayName, const std::string& volumeName, bool withEndSpots) {
    // The marker is created between the first volume and the other three, so the children of a bay
    // are not all volumes and their positions do not number the volumes.
    GameObject* bay = road->CreateChild(bayName);
    volume(bay, volumeName, {0.0f, 0.0f, 0.0f}, {9.0f, 4.0f, 4.0f});
    GameObject* marker = bay->CreateChild(bayName + "Marker");
    // Starts at 1 because the volume at 0 is made above; the centres are 2, 4 and 6.
    for (int i = 1; i < 4; ++i) volume(bay, volumeName, {2.0f * i, 0.0f, 0.0f}, {9.0f, 4.0f, 4.0f});
    if (withEndSpots) bay->CreateChild("PeopleEndPos")->CreateChild("PeopleEndPos_0");
    (void)marker;
}

// Gives the current names in the order of creation, so index 0 is the volume at x = 0. Children
// without a box collider, such as the marker and the standing spots, are left out.
std::vector<std::string> volumeNames(const std::string& bayName) {
    std::vector<std::string> names;
    GameObject* bay = engine::FindObject(bayName);
    for (auto& c : bay->children())
        if (c->GetComponent<engine::BoxCollider>()) names.push_back(c->name);
    return names;
}

class BayTest : public RoadTest {};

// A counted volume gets a "1" at the end of its name, and leaving it takes the "1" off again and
// lowers the count. The names therefore have to agree with cspos after every move.
TEST_F(BayTest, ThreeOfFourEnteredThenOneLeftCountsTwoAndRestoresTheName) {
    load([](engine::Scene&, GameObject* road) { buildBay(road, "StopBay", "StopCheckPoint", false); });
    moveBus({-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(check->cspos, 3);
    EXPECT_EQ(volumeNames("StopBay"),
              (std::vector<std::string>{"StopCheckPoint1", "StopCheckPoint1", "StopCheckPoint1", "StopCheckPoint"}));
    moveBus({-2.0f, 0.0f, 0.0f});
    EXPECT_EQ(check->cspos, 2);
    EXPECT_EQ(volumeNames("StopBay"),
              (std::vector<std::string>{"StopCheckPoint1", "StopCheckPoint1", "StopCheckPoint", "StopCheckPoint"}));
    // Fewer than four volumes never complete the stop, so the level stays in its first state.
    EXPECT_EQ(gm->GameState, 0);
}

// Arriving in the pickup bay with the doors in each state.
struct Arrival {
    const char* name;
    // Stored in car_check[2] and car_check[3]; boarding needs both.
    bool door2, door3;
    int state;  // level state right after the step in which the bay completes
};

class PickupArrivalTest : public RoadTest, public ::testing::WithParamInterface<Arrival> {};

// With all four volumes entered the stop is complete whatever the doors do: the engine goes off,
// the body is held and the hint appears. The doors only decide the state, 2 with both open and 1
// otherwise, so one open door counts the same as none.
TEST_P(PickupArrivalTest, StopCompletesAndBoardingStartsOnlyWithBothDoorsOpen) {
    const Arrival a = GetParam();
    load([](engine::Scene&, GameObject* road) { buildBay(road, "StopBay", "StopCheckPoint", false); });
    gm->Player_CarData.car_check[2] = a.door2;
    gm->Player_CarData.car_check[3] = a.door3;
    moveBus({3.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(check->cspos, 4);
    EXPECT_EQ(gm->GameState, a.state);
    EXPECT_EQ(hint(), "打开车门");
    EXPECT_FALSE(gm->Player_CarData.engineState);
    auto* rb = busObj->GetComponent<engine::Rigidbody>();
    EXPECT_TRUE(rb->isKinematic);
    // Once stopped the volumes keep their counted names, even as the bus leaves them.
    moveBus({-20.0f, 0.0f, 0.0f});
    // Leaving would normally lower the count, as in the test above; after the stop it must not, or
    // the completed stop would be undone when the bus drives off.
    EXPECT_EQ(check->cspos, 4);
    EXPECT_EQ(volumeNames("StopBay")[0], "StopCheckPoint1");
}

INSTANTIATE_TEST_SUITE_P(Doors, PickupArrivalTest,
                         ::testing::Values(Arrival{"BothOpen", true, true, 2}, Arrival{"OnlyDoor2", true, false, 1},
                                           Arrival{"OnlyDoor3", false, true, 1}, Arrival{"Closed", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bay entered in a state it does not serve: nothing counts and the volumes keep their names.
struct WrongState {
    const char* name;
    const char* bay;
    const char* volumeName;
    // The level state at arrival. The pickup bay counts in state 0 and the terminal in state 3, so
    // the cases use other values.
    int state;
};

class BayWrongStateTest : public RoadTest, public ::testing::WithParamInterface<WrongState> {};

TEST_P(BayWrongStateTest, DoesNothing) {
    const WrongState w = GetParam();
    load([w](engine::Scene&, GameObject* road) { buildBay(road, w.bay, w.volumeName, true); });
    gm->GameState = w.state;
    // At x = 3 the bus is inside all four volumes, so a bay that did count would reach a full stop
    // here.
    moveBus({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(check->cspos, 0);
    // Both counters are checked for either bay, so counting in the wrong one would be noticed too.
    EXPECT_EQ(check->ebdpeopelpos, 0);
    EXPECT_EQ(gm->GameState, w.state);
    for (const std::string& n : volumeNames(w.bay)) EXPECT_EQ(n, w.volumeName);
    EXPECT_TRUE(find(std::string(w.bay) + "/" + w.bay + "Marker")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(States, BayWrongStateTest,
                         ::testing::Values(WrongState{"PickupInState1", "StopBay", "StopCheckPoint", 1},
                                           WrongState{"PickupInState3", "StopBay", "StopCheckPoint", 3},
                                           WrongState{"TerminalInState0", "EndBay", "EndCheckPoint", 0},
                                           WrongState{"TerminalInState4", "EndBay", "EndCheckPoint", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three volumes leave the state at 3, but the first one already hides the marker and hands
// PeopleEndPos to the level. The fourth completes the stop, and with both doors open the state
// goes to 6.
TEST_F(BayTest, TerminalWithDoorsOpenEndsInAlightingAndSetsTheStandingSpots) {
    load([](engine::Scene&, GameObject* road) { buildBay(road, "EndBay", "EndCheckPoint", true); });
    gm->GameState = 3;
    gm->Player_CarData.car_check[2] = gm->Player_CarData.car_check[3] = true;
    moveBus({-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(check->ebdpeopelpos, 3);
    EXPECT_EQ(gm->GameState, 3);
    // The bay marker goes with the first counted volume; the spots are known from then on.
    EXPECT_FALSE(find("EndBay/EndBayMarker")->activeSelf());
    EXPECT_EQ(gm->end_PointPeoplePos.get(), find("EndBay/PeopleEndPos"));
    moveBus({3.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(check->ebdpeopelpos, 4);
    EXPECT_EQ(gm->GameState, 6);
}

// The counterpart of the pickup's state 1: the stop is complete, but alighting waits for the
// doors.
TEST_F(BayTest, TerminalWithDoorsClosedWaitsInState4) {
    load([](engine::Scene&, GameObject* road) { buildBay(road, "EndBay", "EndCheckPoint", true); });
    gm->GameState = 3;
    moveBus({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(gm->GameState, 4);
    EXPECT_EQ(hint(), "打开车门");
}

// Two things can hold the body after a stop: the level while the engine is off, and the stop
// itself for one second. Starting the engine takes away the first, so what is measured is the
// second.
TEST_F(BayTest, TheBodyIsReleasedOneSecondAfterTheStop) {
    load([](engine::Scene&, GameObject* road) { buildBay(road, "StopBay", "StopCheckPoint", false); });
    moveBus({3.0f, 0.0f, 0.0f}, 1);
    // The engine is off, so the level holds the body; the stop's own hold ends after 1 s.
    gm->SetEngineState(true);
    auto* rb = busObj->GetComponent<engine::Rigidbody>();
    // Set by hand, so that the body is certainly held at the start of the wait. It must still be
    // held after 0.9 seconds and free after 1.1.
    rb->isKinematic = true;
    runSeconds(0.9);
    EXPECT_TRUE(rb->isKinematic);
    runSeconds(0.2);
    EXPECT_FALSE(rb->isKinematic);
}

// With the component disabled even a full stop position leaves the counter, the state and the
// names untouched.
TEST_F(BayTest, AShowroomBusReadsNoRoad) {
    load([](engine::Scene&, GameObject* road) { buildBay(road, "StopBay", "StopCheckPoint", false); });
    check->setEnabled(false);
    moveBus({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(check->cspos, 0);
    EXPECT_EQ(gm->GameState, 0);
    EXPECT_EQ(volumeNames("StopBay")[0], "StopCheckPoint");
}

// A newly made component starts disabled, so whoever starts the drive has to enable it before any
// zone takes effect.
TEST(BusCheckOff, IsOffUntilDrivingStarts) {
    BusCheck c;
    EXPECT_FALSE(c.enabled());
}

// ---- red light and wrong way ----------------------------------------------------------------

// A pair along x: the outer zone at `x`, its child zone 10 further on.
GameObject* pair(GameObject* road, const std::string& outer, const std::string& inner, float x) {
    // The inner zone is a child, so its position is relative and switching the outer one off takes
    // both away. The outer zone reaches from x - 2 to x + 2 and the inner from x + 8 to x + 12, so
    // a bus of size 1 is never in both at once.
    GameObject* o = volume(road, outer, {x, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
    volume(o, inner, {10.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
    return o;
}

struct Passage {
    const char* name;
    const char* outer;  // the arming zone
    const char* inner;  // its child, the fining zone
    bool signalled;     // driving through outer first
    int fine;           // change of the penalty tally
    const char* text;   // centre hint afterwards
};

class PairPassageTest : public RoadTest, public ::testing::WithParamInterface<Passage> {};

// Outer zone before inner is the fined direction, and the reverse costs nothing. The pair is off
// afterwards in both cases, so a second passage through it has no effect.
TEST_P(PairPassageTest, FinesOnlyInTheArmedDirectionAndSwitchesThePairOff) {
    const Passage p = GetParam();
    load([p](engine::Scene&, GameObject* road) { pair(road, p.outer, p.inner, 100.0f); });
    GameObject* outer = find(std::string("Road/") + p.outer);
    if (p.signalled) {
        moveBus({100.0f, 0.0f, 0.0f});
        moveBus({110.0f, 0.0f, 0.0f});
    } else {
        moveBus({110.0f, 0.0f, 0.0f});
        moveBus({100.0f, 0.0f, 0.0f});
    }
    // Fines are kept as a negative tally: a fine of 200 gives -200.
    EXPECT_EQ(GameTempDate.kcCoin, -p.fine);
    EXPECT_EQ(hint(), p.text);
    EXPECT_FALSE(outer->activeSelf());
}

// Under RedA both "redcheck" and "RedB" work as the fining zone. The numbered copies show that the
// part of a name after the first space does not matter.
INSTANTIATE_TEST_SUITE_P(Pairs, PairPassageTest,
                         ::testing::Values(Passage{"RedLightRun", "RedA", "redcheck", true, 200, "闯红灯  扣除200金币"},
                                           Passage{"RedLightRunRedB", "RedA", "RedB", true, 200, "闯红灯  扣除200金币"},
                                           Passage{"RedLightFarSide", "RedA", "redcheck", false, 0, ""},
                                           Passage{"WrongWay", "F_nixing", "C", true, 100, "逆行  金币-100"},
                                           Passage{"LawfulWay", "F_nixing", "C", false, 0, ""},
                                           Passage{"NumberedCopy", "RedA 3", "redcheck 3", true, 200,
                                                   "闯红灯  扣除200金币"}),
                         [](const auto& info) { return std::string(info.param.name); });

class RedLightTest : public RoadTest {};

// The ten seconds run from the fined violation and are not started again by the unfined one: the
// third run comes 10.5 seconds after the first but only 5.5 after the second, and it is fined.
TEST_F(RedLightTest, ASecondViolationWithinTenSecondsIsNotFined) {
    load([](engine::Scene&, GameObject* road) {
        pair(road, "RedA", "redcheck", 100.0f);
        pair(road, "RedA", "redcheck", 200.0f);
        pair(road, "RedA", "redcheck", 300.0f);
    });
    // Drives through one pair in the fined direction, the outer zone first and the inner zone 10
    // further on.
    auto run = [this](float x) {
        moveBus({x, 0.0f, 0.0f});
        moveBus({x + 10.0f, 0.0f, 0.0f});
    };
    run(100.0f);
    EXPECT_EQ(GameTempDate.kcCoin, -200);
    runSeconds(5.0);
    run(200.0f);
    EXPECT_EQ(GameTempDate.kcCoin, -200);
    EXPECT_FALSE(find("Road")->child(1)->activeSelf()) << "the second pair is switched off all the same";
    runSeconds(5.5);
    EXPECT_FALSE(check->isRedLight);
    run(300.0f);
    EXPECT_EQ(GameTempDate.kcCoin, -400);
}

// Arming belongs to one pair. A single flag shared by all of them would fine the bus here,
// although it never passed the second pair's outer zone.
TEST_F(RedLightTest, ArmingOnePairDoesNotFineAnother) {
    load([](engine::Scene&, GameObject* road) {
        pair(road, "RedA", "redcheck", 100.0f);
        pair(road, "RedA", "redcheck", 200.0f);
    });
    moveBus({100.0f, 0.0f, 0.0f});  // arms the first pair
    moveBus({210.0f, 0.0f, 0.0f});  // the second pair's child, from its far side
    EXPECT_EQ(GameTempDate.kcCoin, 0);
    EXPECT_FALSE(check->isRedLight);
}

// ---- the one-off zones ----------------------------------------------------------------------

class ZoneTest : public RoadTest {};

TEST_F(ZoneTest, TurnZonesAnnounceOnceAndSwitchOff) {
    load([](engine::Scene&, GameObject* road) {
        volume(road, "F_zuo", {100.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
        volume(road, "F_you 2", {200.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
        volume(road, "F_zuoX", {300.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
    });
    // The total keeps running across the program, so only the difference counts.
    const long before = engine::AudioLog::total();
    moveBus({100.0f, 0.0f, 0.0f});
    moveBus({200.0f, 0.0f, 0.0f});
    moveBus({300.0f, 0.0f, 0.0f});
    EXPECT_FALSE(find("Road/F_zuo")->activeSelf());
    EXPECT_FALSE(find("Road/F_you 2")->activeSelf());
    EXPECT_TRUE(find("Road/F_zuoX")->activeSelf()) << "the first word must match exactly";
    // Two sounds for three zones: "F_zuoX" adds none.
    EXPECT_EQ(engine::AudioLog::total() - before, 2);
}

struct Service {
    const char* zone;
    int panel;
};

class ServiceStopTest : public RoadTest, public ::testing::WithParamInterface<Service> {};

TEST_P(ServiceStopTest, OpensItsPanelOnceAndFreezesTheBusHalfASecond) {
    const Service sv = GetParam();
    load([sv](engine::Scene&, GameObject* road) {
        volume(road->CreateChild("station"), sv.zone, {100.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
    });
    // A value that none of the panels uses. Panel 0 could otherwise not be told from a number that
    // was never set.
    gm->TpopUp.pType = 42;
    moveBus({100.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(gm->TpopUp.pType, sv.panel);
    // The parent of the zone is switched off and not just the zone, so everything under the
    // station goes with it and the panel cannot open twice.
    EXPECT_FALSE(find("Road/station")->activeSelf());
    auto* rb = busObj->GetComponent<engine::Rigidbody>();
    EXPECT_TRUE(rb->isKinematic);
    runSeconds(0.6);
    EXPECT_FALSE(rb->isKinematic);
}

INSTANTIATE_TEST_SUITE_P(Stops, ServiceStopTest,
                         ::testing::Values(Service{"jiayouzhan", 0}, Service{"xiuxiqu", 1}, Service{"weixiu", 2}),
                         [](const auto& info) { return std::string(info.param.zone); });

// Two like bays are needed because the first has already lost its guide. In state 0 the guide is
// hidden; in state 3 the same kind of zone leaves it alone.
TEST_F(ZoneTest, ApproachZoneHidesTheBayGuideOnlyBeforeThePickup) {
    load([](engine::Scene&, GameObject* road) {
        GameObject* bay = road->CreateChild("StopBay");
        volume(bay, "FX_tc_tck_1", {100.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
        bay->CreateChild("guide");
        GameObject* bay2 = road->CreateChild("StopBay2");
        volume(bay2, "FX_tc_tck_1", {200.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
        bay2->CreateChild("guide");
    });
    moveBus({100.0f, 0.0f, 0.0f});
    EXPECT_FALSE(find("StopBay/guide")->activeSelf());
    gm->GameState = 3;
    moveBus({200.0f, 0.0f, 0.0f});
    EXPECT_TRUE(find("StopBay2/guide")->activeSelf());
}

TEST_F(ZoneTest, SceneryZoneShowsTheWallAndOpensTheView) {
    load([](engine::Scene&, GameObject* road) {
        volume(road, "Changcheng", {100.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
    });
    // Made after loading and hidden, then handed to the level, so only the zone can have shown it.
    GameObject* wall = find("Road")->CreateChild("wall");
    wall->SetActive(false);
    gm->Changcheng = wall;
    moveBus({100.0f, 0.0f, 0.0f});
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_FLOAT_EQ(gm->Player_CarData.m_camera->farClipPlane, 3000.0f);
}

// Without a wall set in the level, the zone must also leave the camera's far distance as it was.
TEST_F(ZoneTest, SceneryZoneWithoutSceneryChangesNothing) {
    load([](engine::Scene&, GameObject* road) {
        volume(road, "Changcheng", {100.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
    });
    const float far = gm->Player_CarData.m_camera->farClipPlane;
    moveBus({100.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(gm->Player_CarData.m_camera->farClipPlane, far);
}

TEST_F(ZoneTest, StopZoneShowsItsSignWhileTheBusIsInside) {
    load([](engine::Scene&, GameObject* road) {
        // The sign starts hidden, so seeing it active proves that entering the zone switched it
        // on.
        volume(road, "stop", {100.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f})->CreateChild("sign")->SetActive(false);
    });
    GameObject* sign = find("stop/sign");
    moveBus({100.0f, 0.0f, 0.0f});
    EXPECT_TRUE(sign->activeSelf());
    moveBus({150.0f, 0.0f, 0.0f});
    EXPECT_FALSE(sign->activeSelf());
}

// A bus of two colliders, 6 apart along x, through one "Door" zone 10 wide at x = 100.
class DoorZoneTest : public RoadTest {};

// doorts counts the bus colliders inside the zone, which reaches from 95 to 105. At 102.5 the rear
// is at 96.5 and both are in; at 108 the rear is at 102 and still in; at 130 both are out. The
// door may start to close only when the count is back at 0.
TEST_F(DoorZoneTest, StaysOpenWhileAnotherBusColliderIsInside) {
    load([](engine::Scene&, GameObject* road) {
        volume(road, "Door", {100.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 4.0f})->AddComponent<engine::Animator>();
    });
    GameObject* rear = busObj->CreateChild("rear");
    rear->transform.localPosition = {-6.0f, 0.0f, 0.0f};
    rear->AddComponent<engine::BoxCollider>()->size = glm::vec3(1.0f);
    auto* door = find("Road/Door")->GetComponent<engine::Animator>();

    moveBus({102.5f, 0.0f, 0.0f});
    EXPECT_EQ(check->doorts, 2);
    EXPECT_EQ(door->currentState, "Dooropen");
    moveBus({108.0f, 0.0f, 0.0f});  // the front is out, the rear still inside
    EXPECT_EQ(check->doorts, 1);
    // Longer than the closing delay checked below, so a close wrongly started by the front
    // collider would have shown by now.
    runSeconds(1.5);
    EXPECT_EQ(door->currentState, "Dooropen");
    moveBus({130.0f, 0.0f, 0.0f});
    EXPECT_EQ(check->doorts, 0);
    // The door is still open 0.8 seconds after the last collider left and closed after 1.2, so the
    // delay lies between the two.
    runSeconds(0.8);
    EXPECT_EQ(door->currentState, "Dooropen");
    runSeconds(0.4);
    EXPECT_EQ(door->currentState, "DoorIdelclose");
}

// Zone names are compared by this word, which is why numbered copies match. A leading space gives
// an empty word, and of several spaces the first one ends it.
TEST(BusCheckNames, FirstWordIsTheNameUpToTheFirstSpace) {
    EXPECT_EQ(BusCheck::FirstWord("F_zuo 2"), "F_zuo");
    EXPECT_EQ(BusCheck::FirstWord("RedA"), "RedA");
    EXPECT_EQ(BusCheck::FirstWord(" C"), "");
    EXPECT_EQ(BusCheck::FirstWord("C  (1)"), "C");
}

}  // namespace
}  // namespace roadtest
