// Gauges: the stamina drain, warnings before empty-gauge pop-ups, collision damage by speed with
// its cool-down, the centre hint box with fines and toll, and the end-of-run floors.
#include "LevelTestSupport.h"

namespace leveltest {
namespace {

// The gauge vector holds fuel at index 0, stamina at 1 and vehicle condition at 2. Every test
// starts from a freshly loaded level after ResetTinfo, with gauges at 100, so expected values can
// be read as 100 minus what was lost.
class GaugesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        load(1, 0);
        gm->ResetTinfo();
    }
    // One clock tick's gauge update with the tank at `fuel` percent.
    void tickAt(int fuel) {
        // The tank is set in capacity units, so the percentage is scaled first. Calling GaugeTick
        // directly gives exactly one update without waiting for the clock.
        gm->setVehicleFuel(gm->vehicleFuelCapacity() * static_cast<float>(fuel) / 100.0f);
        gm->GaugeTick();
    }
    // Speed must be set before CarBodyChange, which picks the damage from it. The wait afterwards
    // outlasts the 0.5 s cool-down, so back-to-back calls each count as a separate hit.
    void collide(float kmh) {
        gm->Player_CarData.curspeed = kmh;
        gm->CarBodyChange();
        runSeconds(0.55);  // past the cool-down
    }
};

TEST_F(GaugesTest, StaminaLosesOnePointPerTwoFuelPoints) {
    // Ten ticks take fuel from 99 to 90. Stamina loses a point at 98, 96, 94, 92 and 90, which
    // leaves 95, and lastyh stays at the reading that caused the latest loss.
    for (int fuel = 99; fuel >= 90; --fuel) tickAt(fuel);
    EXPECT_EQ(gauges()[0], 90);
    EXPECT_EQ(gauges()[1], 95);
    EXPECT_EQ(gm->lastyh, 90);
}

TEST_F(GaugesTest, RefuelSuspendsTheDrainUntilFuelFallsBelowTheLastReading) {
    // Stamina is at 90 and the last reading is 80 when the refuel comes. Raising fuel does not
    // move that reading, so the fall from 100 to 79 costs nothing; 78 is two below 80 and takes
    // the next point.
    for (int fuel = 99; fuel >= 80; --fuel) tickAt(fuel);
    EXPECT_EQ(gauges()[1], 90);
    tickAt(100);  // refuelled: above the last reading
    for (int fuel = 99; fuel >= 79; --fuel) tickAt(fuel);
    EXPECT_EQ(gauges()[1], 90) << "79 is only one below the last reading";
    tickAt(78);
    EXPECT_EQ(gauges()[1], 89);
}

TEST_F(GaugesTest, FuelWarningOnceThenTheEmptyPopUpOneCheckLater) {
    // hintcheck[0] is true while the warning is still due. The check at 39 spends it, and only
    // with it spent can a later check at 0 open pop-up 3 and stop the engine.
    tickAt(39);
    EXPECT_EQ(text("centerHint"), "油量不足");
    EXPECT_FALSE(gm->hintcheck[0]);
    tickAt(38);
    EXPECT_FALSE(shown("emergencyPanel"));
    tickAt(0);
    EXPECT_TRUE(shown("emergencyPanel"));
    EXPECT_EQ(gm->TpopUp.pType, 3);
    EXPECT_FALSE(gm->Player_CarData.engineState);
}

TEST_F(GaugesTest, EmptyTankWithTheWarningArmedGivesTheWarningFirst) {
    // One check does one thing: the first tick at 0 uses up the armed warning, and the second
    // finds it spent and opens the panel.
    tickAt(0);
    EXPECT_EQ(text("centerHint"), "油量不足");
    EXPECT_FALSE(shown("emergencyPanel"));
    tickAt(0);
    EXPECT_TRUE(shown("emergencyPanel"));
}

TEST_F(GaugesTest, NoChecksWhileTheEngineIsOff) {
    // 10% would normally spend the warning, so a flag that is still true proves the check was
    // skipped, while the percentage text is redrawn regardless.
    gm->SetEngineState(false);
    tickAt(10);
    EXPECT_TRUE(gm->hintcheck[0]);
    EXPECT_EQ(text("threeInfo_0"), "10%") << "the display still follows";
}

TEST_F(GaugesTest, GaugeColoursAndWarningMarks) {
    // Values sit on both sides of each limit: 20 is the last red, 21 to 49 are yellow, and green
    // starts at 50. The warning mark covers red and yellow alike.
    const struct {
        int value;
        glm::vec4 colour;
        bool mark;
    } cases[] = {{20, {1, 0, 0, 1}, true},
                 {21, {1, 0.92f, 0.016f, 1}, true},
                 {49, {1, 0.92f, 0.016f, 1}, true},
                 {50, {0, 1, 0, 1}, false},
                 {100, {0, 1, 0, 1}, false}};
    for (const auto& c : cases) {
        gauges()[2] = c.value;
        gm->Updatethreeinfo();
        EXPECT_EQ(text("threeInfo_2"), std::to_string(c.value) + "%");
        EXPECT_EQ(findAny("threeInfoFrame_2")->GetComponent<engine::Image>()->color, c.colour) << c.value;
        EXPECT_EQ(shown("threeInfoWarn_2"), c.mark) << c.value;
    }
}

TEST_F(GaugesTest, CollisionDamageBySpeed) {
    // Each band starts at its own limit: 85, 60 and 20 km/h already belong to the harder band,
    // while 84.9, 59.9 and 19.9 still fall in the softer one. The two upper bands allow a spread
    // of five values, the lower two are fixed at 8 and 5.
    const struct {
        float kmh;
        int least, most;
    } cases[] = {{120, 15, 19}, {85, 15, 19}, {84.9f, 10, 14}, {60, 10, 14},
                 {59.9f, 8, 8}, {20, 8, 8},   {19.9f, 5, 5},   {0, 5, 5}};
    for (const auto& c : cases)
        for (int round = 0; round < 12; ++round) {
            // Refilling before each hit keeps the damage equal to 100 minus the result and stops
            // the gauge running down over the twelve rounds, which sample the spread.
            gauges()[2] = 100;
            collide(c.kmh);
            const int damage = 100 - gauges()[2];
            EXPECT_GE(damage, c.least) << c.kmh;
            EXPECT_LE(damage, c.most) << c.kmh;
        }
}

TEST_F(GaugesTest, CollisionAt90WithCondition60WarnsOnceAndTheNextWithinCoolDownCountsNothing) {
    gauges()[2] = 60;
    gm->Player_CarData.curspeed = 90;
    gm->CarBodyChange();
    const int after = gauges()[2];
    // At 90 km/h the loss is 15 to 19, so 60 ends between 41 and 45.
    EXPECT_GE(after, 41);
    EXPECT_LE(after, 45);
    EXPECT_EQ(text("centerHint"), "车辆已故障严重，需修理");
    EXPECT_FALSE(gm->hintcheck[2]);
    runSeconds(0.3);
    gm->CarBodyChange();
    EXPECT_EQ(gauges()[2], after);
    // This is 0.55 s after the first hit but only 0.25 s after the ignored one, so the third hit
    // counts only if an ignored hit does not restart the cool-down.
    runSeconds(0.25);
    gm->CarBodyChange();
    EXPECT_LT(gauges()[2], after) << "the cool-down lasts 0.5 s";
}

TEST_F(GaugesTest, CondItionThreeAtLowSpeedEmptiesWithoutComplaintAndThePopUpFollows) {
    gm->GameState = 3;
    // With the warning already spent, the collision's check can go straight to the pop-up. A hit
    // at 10 km/h costs 5, more than the 3 left, so the gauge must stop at 0 and not reach -2.
    gm->hintcheck[2] = false;
    gauges()[2] = 3;
    gm->TpopUp.centerHint->text = "before";
    gm->Player_CarData.curspeed = 10;
    gm->CarBodyChange();
    EXPECT_EQ(gauges()[2], 0);
    EXPECT_EQ(text("centerHint"), "before") << "no complaint at 0";
    EXPECT_TRUE(shown("emergencyPanel")) << "the collision's own check opens the damage pop-up";
    EXPECT_EQ(gm->TpopUp.pType, 5);
}

TEST_F(GaugesTest, CollisionAtConditionZeroOnlyStartsTheCoolDown) {
    gauges()[2] = 0;
    gm->CarBodyChange();
    EXPECT_TRUE(gm->checkCd);
    EXPECT_EQ(gauges()[2], 0);
    EXPECT_FALSE(shown("centerHintBox"));
}

TEST_F(GaugesTest, ComplaintsOnlyFromBoardingOnAndAtMostEveryThreeSeconds) {
    gm->TpopUp.centerHint->text = "";
    collide(30);
    EXPECT_EQ(text("centerHint"), "") << "state 0: no passengers to complain";
    // From state 2 on a hit may draw a line from peopletext. The next hit comes about half a
    // second later, inside the three seconds, so the marker text must survive it.
    gm->GameState = 2;
    collide(30);
    const std::string first = text("centerHint");
    EXPECT_NE(std::find(gm->peopletext.begin(), gm->peopletext.end(), first), gm->peopletext.end());
    EXPECT_TRUE(gm->showHintCD);
    gm->TpopUp.centerHint->text = "marker";
    collide(30);
    EXPECT_EQ(text("centerHint"), "marker");
    runSeconds(3);
    EXPECT_FALSE(gm->showHintCD);
}

TEST_F(GaugesTest, FinesAndTheTollOncePerRun) {
    gm->ShowPop_UpHint(12);
    EXPECT_EQ(text("centerHint"), "闯红灯  扣除200金币");
    gm->ShowPop_UpHint(13);
    EXPECT_EQ(text("centerHint"), "逆行  金币-100");
    gm->ShowPop_UpHint(11);
    EXPECT_EQ(text("centerHint"), "高速费用  金币-50");
    EXPECT_EQ(GameTempDate.kcCoin, -350);
    // Hint 8 replaces the toll text first; otherwise a repeated toll message could not be told
    // from an ignored one. The sum stays at -200 - 100 - 50 = -350.
    gm->ShowPop_UpHint(8);
    gm->ShowPop_UpHint(11);
    EXPECT_EQ(text("centerHint"), "油量不足") << "a second toll leaves the text";
    EXPECT_EQ(GameTempDate.kcCoin, -350);
    EXPECT_TRUE(shown("centerHintBox"));
}

TEST_F(GaugesTest, ANewerHintGetsItsFullThreeSeconds) {
    gm->ShowPop_UpHint(8);
    runSeconds(2);
    gm->ShowPop_UpHint(9);
    // By now 4.9 s have passed since the first hint, whose own three seconds are over. The box is
    // still up because the second hint, 2.9 s old, decides when it goes.
    runSeconds(2.9);
    EXPECT_TRUE(shown("centerHintBox"));
    runSeconds(0.2);
    EXPECT_FALSE(shown("centerHintBox"));
}

TEST_F(GaugesTest, EndOfRunFloors) {
    // The floors are 80, 80 and 50. A gauge below its floor is raised to it, one at or above keeps
    // its value, as 95 does in the first row.
    const struct {
        std::vector<int> before, after;
    } cases[] = {{{10, 95, 20}, {80, 95, 50}},
                 {{80, 80, 50}, {80, 80, 50}},
                 {{100, 0, 0}, {100, 80, 50}},
                 {{79, 79, 49}, {80, 80, 50}}};
    for (const auto& c : cases) {
        setGauges(c.before);
        gm->SaveCarThreeInfo();
        EXPECT_EQ(gauges(), c.after);
    }
}

TEST_F(GaugesTest, VideoRefillOfOneGaugeRedrawsOnlyAtTheNextTick) {
    gauges()[1] = 30;
    gm->Updatethreeinfo();
    // The button argument counts from 1, so 2 refills gauge index 1. The value changes at once,
    // but the text waits for the tick's redraw.
    gm->OnThreeInfoBtnDown(2);
    EXPECT_EQ(gauges()[1], 100);
    EXPECT_EQ(text("threeInfo_1"), "30%");
    gm->GaugeTick();
    EXPECT_EQ(text("threeInfo_1"), "100%");
}

}  // namespace
}  // namespace leveltest
