// The test route played with physics: the bus stands on the road, its trigger handler counts the
// bays' four volumes, and a run goes from the pickup bay to the won result.
#include "LevelTestSupport.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleInput.h"

namespace leveltest {
namespace {

// These tests run the route with a real physics world, so zones are entered by the bus itself and
// not by calling the handlers. SetUp creates the world before the route loads and clicks ctngame
// to get past the opening panel; the tests then place the bus with teleport and let a few frames
// pass.
class TestRouteTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        world = std::make_unique<engine::PhysicsWorld>();
        engine::SceneManager::Register("Scenes/MainUIScene", 15, [](engine::Scene& s) { s.CreateObject("menu"); });
        load(1, 0);
        click("ctngame");
    }
    // The order matters: the scene goes first, while the physics world its bodies belong to still
    // exists. Controls is static, so without the reset a control type set in one test would reach
    // the next.
    void TearDown() override {
        engine::Engine::Shutdown();
        vehicle::Controls::reset();
        world.reset();
        LevelTest::TearDown();
    }
    // Puts the bus on an object's pose at rest, as the console's teleport does.
    void teleport(const std::string& name) {
        engine::GameObject* target = findAny(name);
        // A failed ASSERT here leaves teleport but not the test that called it, so later
        // expectations still run and can fail as well.
        ASSERT_NE(target, nullptr) << name;
        engine::GameObject* bus = PlayerCtr::Instance->car.get();
        bus->transform.setPosition(target->transform.position());
        bus->transform.setRotation(target->transform.rotation());
        // Moving the transform does not take away the speed, so the bus is stopped here; otherwise
        // it could roll out of the zone before the trigger is handled.
        gm->vehicleStop();
    }
    std::unique_ptr<engine::PhysicsWorld> world;
};

TEST_F(TestRouteTest, TheBusDrivesAsTheVehiclePackagesPlayerVehicle) {
    auto* v = PlayerCtr::Instance->car->GetComponent<vehicle::VehicleController>();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isActiveAndEnabled());
    EXPECT_TRUE(v->engineRunning);
    EXPECT_FLOAT_EQ(v->fuelConsumptionRate, 0.25f);
    // Two seconds let the bus settle on its wheels, so the height and the starting z are read at
    // rest.
    runSeconds(2);
    const float y = PlayerCtr::Instance->car->transform.position().y;
    EXPECT_GT(y, -0.5f) << "the bus stands on the road";
    EXPECT_LT(y, 1.5f);
    const float z0 = PlayerCtr::Instance->car->transform.position().z;
    v->SetDriveInput(1.0f, 0.0f, 0.0f);
    runSeconds(5);
    EXPECT_GT(PlayerCtr::Instance->car->transform.position().z, z0 + 10.0f) << "ahead along the road";
    EXPECT_GT(gm->Player_CarData.curspeed, 10.0f) << "the speed display feeds the level";
    gm->SetEngineState(false);
    EXPECT_FALSE(v->engineRunning);
}

// The bay moves the state to 1 and switches the engine off, and the door button then moves it to
// 2. The three frames give physics time to report the trigger.
TEST_F(TestRouteTest, PickupBayStopsTheBusAndTheDoorsStartBoarding) {
    teleport("StopBay");
    runFrames(3);
    EXPECT_EQ(gm->GameState, 1);
    EXPECT_FALSE(gm->Player_CarData.engineState);
    EXPECT_EQ(text("centerHint"), "打开车门");
    click("Dashboard_2");
    EXPECT_EQ(gm->GameState, 2);
}

TEST_F(TestRouteTest, GasStationZoneOpensTheServiceStopOnce) {
    teleport("jiayouzhan");
    runFrames(3);
    EXPECT_TRUE(shown("servicePanel"));
    EXPECT_EQ(gm->TpopUp.pType, 0);
    // The zone's object is gone after the first entry, which is what keeps the stop from opening
    // again.
    EXPECT_FALSE(shown("GasStation"));
}

TEST_F(TestRouteTest, CollisionsComeFromTheVehicleAndTheRepairStationMendsTheBody) {
    auto* v = PlayerCtr::Instance->car->GetComponent<vehicle::VehicleController>();
    gauges()[2] = 100;
    EXPECT_TRUE(gm->reportCollision(70.0f));
    // A hit of 70 costs between 10 and 14 points, so the gauge is checked against the range 86 to
    // 90 and not one value.
    EXPECT_LE(gauges()[2], 90);
    EXPECT_GE(gauges()[2], 86);
    EXPECT_FALSE(v->repaired);
    gm->TpopUp.pType = 2;
    gm->CarREover();
    EXPECT_EQ(gauges()[2], 100);
    EXPECT_TRUE(v->repaired);
    EXPECT_FALSE(gm->reportCollision(5.0f)) << "below the vehicle's damage threshold";
}

// SetMobileController turns the stored type 6 into 2, and both the level's panels and the vehicle
// package must follow that value.
TEST_F(TestRouteTest, ControlTypeReachesTheVehiclePackage) {
    GameTempDate.playCtrtype = 6;
    gm->SetMobileController();
    EXPECT_EQ(GameTempDate.playCtrtype, 2);
    EXPECT_TRUE(vehicle::Controls::mobileController);
    EXPECT_EQ(vehicle::Controls::controllerType, vehicle::ControllerType::SteeringWheel);
    EXPECT_TRUE(shown("lightUI_2"));
    EXPECT_TRUE(shown("wheelGroup"));
}

TEST_F(TestRouteTest, TheTollIsChargedOncePerRun) {
    teleport("TollBarrier");
    runFrames(3);
    EXPECT_EQ(GameTempDate.kcCoin, -50);
    EXPECT_EQ(text("centerHint"), "高速费用  金币-50");
    // The bus has to leave the barrier so that the second teleport counts as a new entry. The
    // run's coins must still be at -50, not -100.
    teleport("startCarPoint");
    runFrames(3);
    teleport("TollBarrier");
    runFrames(3);
    EXPECT_EQ(GameTempDate.kcCoin, -50);
}

TEST_F(TestRouteTest, FromTheTerminalBayToTheWonRun) {
    // State 3 is set by hand to skip the pickup. The bay then gives 4, the doors give 6, and the
    // result panel follows after a delay.
    gm->GameState = 3;
    teleport("EndBay");
    runFrames(3);
    EXPECT_EQ(gm->GameState, 4);
    click("Dashboard_2");
    EXPECT_EQ(gm->GameState, 6);
    runSeconds(2.8);
    EXPECT_TRUE(shown("resultPanel"));
}

}  // namespace
}  // namespace leveltest
