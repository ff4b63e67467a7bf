// The mini-map that follows and turns with the bus (and stands still while the big map is open),
// and putting a stuck bus back on the route.
#include "GuidanceScene.h"

#include "engine/physics/PhysicsWorld.h"

namespace guidancetest {
namespace {

// Each test builds the small level with load, moves the bus by hand and compares the resulting
// poses, within a thousandth of a unit or degree per vector. The map is checked after whole
// frames, while the reset is called directly on the controller. Where a reset leads depends on
// curPath: it holds the chosen set-up after load, and the driving path with its target index once
// followPath has run. The helpers read gm, so load has to come first.
void expectVec(glm::vec3 got, glm::vec3 want, const char* what) {
    EXPECT_LT(glm::distance(got, want), 1e-3f) << what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
}

TEST_F(GuidanceTest, SmallMapFollowsAndTurnsWithTheBus) {
    load({{{0, 0, 0}, {0, 0, 100}}});
    engine::GameObject* rig = gm->Player_CarData.miniMap.get();
    engine::GameObject* icon = gm->Player_CarData.miniMap_carPOS.get();
    // A start angle other than zero shows that the icon is really turned back, not just left
    // alone.
    icon->transform.localEulerAngles = {0.0f, 33.0f, 0.0f};
    putBus({30.0f, 4.0f, 70.0f});
    bus()->transform.localEulerAngles = {0.0f, 75.0f, 0.0f};
    runFrames(1);
    // Only x and z follow the bus: its height of 4 doesn't reach the rig.
    expectVec(rig->transform.position(), {30.0f, 0.0f, 70.0f}, "rig");
    expectVec(rig->transform.localEulerAngles, {20.0f, 75.0f, 8.0f}, "rig turn");
    expectVec(icon->transform.localEulerAngles, glm::vec3(0.0f), "icon");
}

TEST_F(GuidanceTest, BigMapHoldsTheRigAndTurnsTheIcon) {
    load({{{0, 0, 0}, {0, 0, 100}}});
    engine::GameObject* rig = gm->Player_CarData.miniMap.get();
    engine::GameObject* icon = gm->Player_CarData.miniMap_carPOS.get();
    putBus({30.0f, 0.0f, 70.0f});
    // This frame, with the big map still closed, sets the place the rig must hold later.
    runFrames(1);
    gm->Player_CarData.BigMiniMap->SetActive(true);
    putBus({100.0f, 0.0f, 100.0f});
    bus()->transform.localEulerAngles = {0.0f, 120.0f, 0.0f};
    runFrames(3);
    expectVec(rig->transform.position(), {30.0f, 0.0f, 70.0f}, "rig held");
    // The bus heading of 120 is now carried by the icon: 180 on the rig plus -60 on the icon gives
    // 120.
    expectVec(rig->transform.localEulerAngles, {20.0f, 180.0f, 8.0f}, "rig turn");
    expectVec(icon->transform.localEulerAngles, {0.0f, -60.0f, 0.0f}, "icon turn");

    gm->Player_CarData.BigMiniMap->SetActive(false);
    runFrames(1);
    expectVec(rig->transform.position(), {100.0f, 0.0f, 100.0f}, "rig follows again");
    expectVec(rig->transform.localEulerAngles, {20.0f, 120.0f, 8.0f}, "rig turn");
    expectVec(icon->transform.localEulerAngles, glm::vec3(0.0f), "icon");
}

TEST_F(GuidanceTest, MapWaitsForTheBusToBeInitialised) {
    load({{{0, 0, 0}, {0, 0, 100}}});
    gm->isInit = false;
    engine::GameObject* rig = gm->Player_CarData.miniMap.get();
    const glm::vec3 before = rig->transform.position();
    putBus({-40.0f, 0.0f, 500.0f});
    runFrames(2);
    EXPECT_EQ(rig->transform.position(), before);
}

TEST_F(GuidanceTest, ResetBeforeBoardingGoesToTheSetupStart) {
    load({{{0, 0, 0}, {0, 0, 100}}});
    // followPath hasn't run, so curPath is still the set-up and its child 0 is the start pose.
    engine::GameObject* start = gm->curPath->child(0);
    putBus({50.0f, 3.0f, 50.0f});
    gm->ResetCarPosition();
    expectVec(bus()->transform.position(), start->transform.position() + glm::vec3(0, 1, 0), "bus");
    // A rotation and its negated quaternion are the same turn, hence the absolute value; 0.9999
    // allows roughly 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(bus()->transform.rotation(), start->transform.rotation())), 0.9999f);
}

TEST_F(GuidanceTest, ResetOnTheRouteGoesOneUnitAboveTheTargetAndFreesTheBody) {
    load({{{0, 0, 0}, {0, 0, 150}, {20, 2, 300}, {20, 2, 450}}});
    path()->child(2)->transform.localEulerAngles = {0.0f, 135.0f, 0.0f};
    followPath(2);
    gm->SetEngineState(false);  // the bus is held in place
    ASSERT_TRUE(body()->isKinematic);
    gm->ResetCarPosition();
    expectVec(bus()->transform.position(), {20.0f, 3.0f, 300.0f}, "bus");
    EXPECT_GT(std::abs(glm::dot(bus()->transform.rotation(), path()->child(2)->transform.rotation())), 0.9999f);
    EXPECT_FALSE(body()->isKinematic);
}

// With the physics running, the bus put back stands still instead of carrying on at its speed.
TEST_F(GuidanceTest, ResetBusDoesNotKeepItsSpeed) {
    auto world = std::make_unique<engine::PhysicsWorld>();
    load({{{0, 0, 0}, {0, 0, 150}, {0, 0, 300}}});
    followPath(1);
    putBus({40.0f, 0.0f, 10.0f});
    runFrames(5);
    body()->velocity = {15.0f, 0.0f, 15.0f};
    runFrames(2);
    // Makes sure the bus is really moving, or the speed check after the reset would prove nothing.
    ASSERT_GT(glm::length(body()->velocity), 10.0f);
    gm->ResetCarPosition();
    runFrames(3);
    const glm::vec3 p = bus()->transform.position();
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(0.0f, 150.0f)), 0.05f);
    const glm::vec3 v = body()->velocity;
    EXPECT_LT(glm::length(glm::vec2(v.x, v.z)), 0.05f);
    // The engine shuts down before the world is released, so the world outlives the scene's
    // bodies.
    engine::Engine::Shutdown();
    world.reset();
}

}  // namespace
}  // namespace guidancetest
