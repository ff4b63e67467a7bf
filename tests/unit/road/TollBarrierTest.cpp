// Toll barriers: who opens them, when they close, and the toll charged once per level.
#include <string>

#include "RoadTestSupport.h"
#include "game/road/EtcDoorSet.h"

namespace roadtest {
namespace {

using engine::GameObject;

// Puts toll barriers on a road, moves the bus or a traffic car into them, and reads the animator
// state, the barrier's own counters and the coin total. The fixture loads two barriers 100 units
// apart, so a move to one takes the bus out of the other. Whether the toll is still due is kept in
// gm->gaoshu, outside the barriers, and so carries over from one to the next. The order of moves
// within a test therefore matters.
GameObject* barrier(GameObject* road, const std::string& name, float x) {
    GameObject* b = volume(road, name, {x, 0.0f, 0.0f}, {8.0f, 4.0f, 8.0f});
    b->AddComponent<EtcDoorSet>();
    b->AddComponent<engine::Animator>();
    return b;
}

class TollBarrierTest : public RoadTest {
protected:
    void loadBarriers() {
        load([](engine::Scene&, GameObject* road) {
            barrier(road, "EtcDoor", 100.0f);
            barrier(road, "EtcDoor2", 200.0f);
        });
    }
    EtcDoorSet* door(const std::string& name) { return find(name)->GetComponent<EtcDoorSet>(); }
    std::string state(const std::string& name) { return find(name)->GetComponent<engine::Animator>()->currentState; }

    // A car of the traffic, a body of its own on `layer`.
    GameObject* trafficCar(const std::string& name, int layer, glm::vec3 pos) {
        GameObject* car = find("Road")->CreateChild(name);
        car->layer = layer;
        car->transform.localPosition = pos;
        car->AddComponent<engine::BoxCollider>()->size = glm::vec3(1.0f);
        auto* rb = car->AddComponent<engine::Rigidbody>();
        // Without gravity the car stays at the height where it was placed instead of falling out
        // of the barrier.
        rb->useGravity = false;
        // The frame lets the barrier notice the car before the caller reads its state.
        runFrames(1);
        return car;
    }
};

TEST_F(TollBarrierTest, TheBusBodyPaysTheTollOnceAndTheBarrierClosesBehindIt) {
    loadBarriers();
    moveBus({100.0f, 0.0f, 0.0f});
    EXPECT_EQ(state("EtcDoor"), "Dooropen");
    EXPECT_EQ(door("EtcDoor")->aniState, 1);
    EXPECT_EQ(door("EtcDoor")->o_name, "carBody");
    EXPECT_EQ(GameTempDate.kcCoin, -50);
    EXPECT_EQ(hint(), "高速费用  金币-50");
    // The flag is true while the toll is unpaid; charging it clears it, which is why the second
    // barrier takes nothing.
    EXPECT_FALSE(gm->gaoshu);
    moveBus({150.0f, 0.0f, 0.0f});
    EXPECT_EQ(state("EtcDoor"), "DoorIdelclose");
    EXPECT_EQ(door("EtcDoor")->aniState, 2);
    // The count of bodies inside returns to zero once the bus, at x = 150, stands in neither
    // barrier.
    EXPECT_EQ(door("EtcDoor")->DoorTnum, 0);
    // The second barrier of the level opens without a second toll.
    moveBus({200.0f, 0.0f, 0.0f});
    EXPECT_EQ(state("EtcDoor2"), "Dooropen");
    EXPECT_EQ(GameTempDate.kcCoin, -50);
}

// The name becomes the test's suffix, so it may hold only letters, digits and underscores.
struct Opener {
    const char* name;
    int layer;
    bool opens;
};

class TollOpenerTest : public TollBarrierTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(TollOpenerTest, TrafficOnLayer30Or8OpensTheBarrierAndTheBusThenPaysNothing) {
    const Opener o = GetParam();
    loadBarriers();
    GameObject* car = trafficCar("trafficCar", o.layer, {100.0f, 0.0f, 3.0f});
    EXPECT_EQ(door("EtcDoor")->aniState, o.opens ? 1 : 0);
    moveBus({100.0f, 0.0f, -3.0f});
    // An opener is counted along with the bus, giving 2. A car on layer 0 is ignored, so the bus
    // counts alone and pays the 50 as the one that opens the barrier.
    EXPECT_EQ(door("EtcDoor")->DoorTnum, o.opens ? 2 : 1);
    EXPECT_EQ(GameTempDate.kcCoin, o.opens ? 0 : -50);
    EXPECT_EQ(gm->gaoshu, o.opens);
    // With the car gone the bus alone keeps the barrier open.
    car->transform.setPosition({100.0f, 0.0f, 40.0f});
    runFrames(2);
    EXPECT_EQ(state("EtcDoor"), "Dooropen");
    // The layer 0 row has already paid at the first barrier, so only the opener rows still have a
    // toll to collect.
    if (o.opens) {
        // The toll is still due at the next barrier.
        moveBus({200.0f, 0.0f, 0.0f});
        EXPECT_EQ(GameTempDate.kcCoin, -50);
        EXPECT_FALSE(gm->gaoshu);
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, TollOpenerTest,
                         ::testing::Values(Opener{"Layer30", 30, true}, Opener{"Layer8", 8, true},
                                           Opener{"Layer0", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TollBarrierTest, OnlyTheBodyNamedCarBodyCountsAmongTheBusColliders) {
    loadBarriers();
    // Renamed before the move, because the name is what the barrier goes by when the bus enters.
    busObj->Find("carBody")->name = "hull";
    moveBus({100.0f, 0.0f, 0.0f});
    EXPECT_EQ(door("EtcDoor")->aniState, 0);
    EXPECT_EQ(GameTempDate.kcCoin, 0);
}

}  // namespace
}  // namespace roadtest
