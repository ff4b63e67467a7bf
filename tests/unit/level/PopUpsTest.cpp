// Service stops, emergencies and the boarding wait: contents, refills by each way of paying, the
// countdown, and the end of boarding with the seated passengers.
#include "LevelTestSupport.h"

#include "game/bus/PlayerCtr.h"

namespace leveltest {
namespace {

// Each test starts in the loaded test route, on row 0, with the level's record put back by
// ResetTinfo. The tests mostly skip the player's path: they set gauges and TpopUp.pType by hand,
// call the level's pop-up methods directly and then read the panels, labels and gauges. The two
// counters let boarding be checked against the loaded bus instead of a fixed number of seats.
class PopUpsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        load(1, 0);
        gm->ResetTinfo();
    }
    // A null entry in carPeoples is not counted, so the result is the number of passengers and can
    // be below the list's size.
    int seated() const {
        int n = 0;
        for (auto& p : gm->carPeoples)
            if (p) ++n;
        return n;
    }
    // Seats holds groups and the spots are the children of each group, so the sum goes one level
    // below Seats.
    int seatSpots() const {
        int n = 0;
        for (auto& g : PlayerCtr::Instance->Seats->children()) n += g->childCount();
        return n;
    }
};

// The price has to agree in three places: the label, waitTypeNum and TpopUp.Dtime.
TEST_F(PopUpsTest, ServiceStopOffersByType) {
    const struct {
        int type;
        const char* name;
        const char* offer;
        int price;
    } cases[] = {{0, "加油站", "消耗3000金币或关卡视频加油至100%", 3000},
                 {1, "休息区", "消耗4000金币或关卡视频休息至100%", 4000},
                 {2, "维修站", "消耗2000金币或关卡视频维修至100%", 2000}};
    for (const auto& c : cases) {
        gm->ShowPop_UpPanel(c.type);
        EXPECT_EQ(text("pName"), c.name);
        EXPECT_EQ(text("ttypename"), c.offer);
        EXPECT_EQ(text("coinNum"), std::to_string(c.price));
        EXPECT_EQ(GameTempDate.waitTypeNum, c.price);
        EXPECT_EQ(gm->TpopUp.Dtime, c.price);
        // The pictures of the three service stops lie in a row from entry 9, so type 2 expects
        // entry 11.
        EXPECT_EQ(gm->TpopUp.Pop1_img[2]->sprite, gm->TpopUp.Pop1_Images[static_cast<size_t>(9 + c.type)]);
        EXPECT_TRUE(shown("servicePanel"));
        EXPECT_FALSE(shown("confirmBox"));
        EXPECT_FALSE(gm->Player_CarData.engineState);
        gm->HidePop_Up();
    }
}

// Types 3, 4 and 5 refill gauges 0, 1 and 2. By item each adds 50, as in 49 to 99 or 10 to 60. By
// video types 3 and 4 end at 100, while type 5 takes 10 to 90. The service stops 0 to 2 end at
// 100, and type 99 matches no refill, so its gauge stays at 12.
TEST_F(PopUpsTest, RefillsByItemAndByVideo) {
    const struct {
        int type;
        bool byVideo;
        int gauge, before, after;
    } cases[] = {{3, false, 0, 49, 99}, {3, true, 0, 49, 100},  {3, false, 0, 0, 50},  {4, false, 1, 0, 50},
                 {4, true, 1, 30, 100}, {5, false, 2, 10, 60},  {5, true, 2, 10, 90},  {0, false, 0, 12, 100},
                 {1, true, 1, 12, 100}, {2, false, 2, 12, 100}, {99, false, 0, 12, 12}};
    for (const auto& c : cases) {
        // All gauges go back to full before each case, so a refill from the previous case cannot
        // carry over. Gauge 0 must be set through the helpers because the tank is its source.
        setGauges({100, 100, 100});
        setGauge(c.gauge, c.before);
        gm->TpopUp.pType = c.type;
        GameTempDate.reCarByAD = c.byVideo;
        gm->CarREover();
        EXPECT_EQ(gauges()[static_cast<size_t>(c.gauge)], c.after) << c.type << (c.byVideo ? " video" : " item");
    }
}

// Unlike the table of refills above, this goes through the panel and usePorp, so it also covers
// the stock, its label, its stored copy and the engine.
TEST_F(PopUpsTest, FuelCanAtFortyNineGivesNinetyNineAndFillsTheTank) {
    setGauge(0, 49);
    gm->ShowPopADpanel(3);
    ASSERT_TRUE(shown("emergencyPanel"));
    EXPECT_TRUE(findAny("ReCarDiamond")->GetComponent<engine::Button>()->interactable);
    gm->usePorp();
    EXPECT_EQ(gauges()[0], 99);
    EXPECT_FLOAT_EQ(gm->vehicleFuel(), gm->vehicleFuelCapacity() * 0.99f);
    // The stock of fuel cans is entry 4 of porpsNum, although the pop-up type is 3. After one use
    // the record, the label and the store must all say 1.
    EXPECT_EQ(GameTempDate.porpsNum[4], 1);
    EXPECT_EQ(text("porpNum"), "x1");
    EXPECT_TRUE(gm->Player_CarData.engineState);
    EXPECT_EQ(store->GetInt("porpsNumIntArray4"), 1);
}

TEST_F(PopUpsTest, EarlyEmergencyNeedsFortyNineOrLess) {
    for (int type = 3; type <= 5; ++type) {
        // The other gauges stay full, so the one that belongs to the type decides alone: 50 keeps
        // the panel closed and 49 opens it.
        setGauges({100, 100, 100});
        setGauge(type - 3, 50);
        gm->ShowPopADpanel(type);
        EXPECT_FALSE(shown("emergencyPanel")) << type;
        setGauge(type - 3, 49);
        gm->ShowPopADpanel(type);
        EXPECT_TRUE(shown("emergencyPanel")) << type;
        EXPECT_EQ(gm->TpopUp.pType, type);
        gm->HidePop_Up();
    }
}

// Type 4 draws on entry 0 of porpsNum. Gauge 1 is set to 10, well under the limit of 49, so the
// missing item is what is being tested and not a refused pop-up.
TEST_F(PopUpsTest, NoItemLeftDisablesTheItemButton) {
    GameTempDate.porpsNum[0] = 0;
    gauges()[1] = 10;
    gm->ShowPopADpanel(4);
    EXPECT_EQ(text("porpNum"), "x0");
    EXPECT_FALSE(findAny("ReCarDiamond")->GetComponent<engine::Button>()->interactable);
}

TEST_F(PopUpsTest, GivingUpAGasStationWithAnEmptyTankLeavesTheEngineOff) {
    gm->ShowPop_UpPanel(0);
    setGauge(0, 0);
    // Type 99 makes CarREover close the panel without refilling anything. The tank is still at 0,
    // so the engine must not come back on, and the emergency pop-up must still be able to open
    // afterwards.
    gm->TpopUp.pType = 99;
    gm->CarREover();
    EXPECT_FALSE(shown("servicePanel"));
    EXPECT_FALSE(gm->Player_CarData.engineState);
    gm->ShowPopADpanel(3);
    EXPECT_TRUE(shown("emergencyPanel"));
}

// Closing sets entries 1, 3, 4 and 5 of hintcheck to true again and leaves 0 and 2 as they were.
// All six start as false here so that each change shows.
TEST_F(PopUpsTest, CloseRearmsTheEmptyGaugePopUpsAndKeepsThePopUpType) {
    gm->hintcheck = {false, false, false, false, false, false};
    gm->TpopUp.pType = 4;
    gm->CarREover();
    EXPECT_EQ(gm->hintcheck, (std::vector<bool>{false, true, false, true, true, true}));
    EXPECT_EQ(gm->TpopUp.pType, 4);
}

// The test follows one boarding through its states: 1 before the doors, 2 while passengers board,
// 3 once the bus may drive on.
TEST_F(PopUpsTest, BoardingCountdownFillsItsBarAndEndsBoardingAtZero) {
    GameTempDate.wait_people = 4;
    gm->GameState = 1;
    gm->PeoPleToCar();
    EXPECT_EQ(gm->GameState, 2);
    // The panel comes up about a second after boarding starts. The extra 0.05 s carries the clock
    // past that mark, so later readings do not fall on the edge of a tick.
    runSeconds(1.05);
    ASSERT_TRUE(shown("peopleWaitPanel"));
    EXPECT_EQ(text("people_time"), "00:00:04");
    runSeconds(1);
    EXPECT_EQ(text("people_time"), "00:00:03");
    // The bar shows the share of time gone: one of four seconds has passed, so (4 - 3) / 4 = 0.25.
    EXPECT_FLOAT_EQ(findAny("people_Scrollbar")->GetComponent<engine::Scrollbar>()->size, 0.25f);
    runSeconds(3);
    EXPECT_FALSE(shown("peopleWaitPanel"));
    EXPECT_EQ(seated(), seatSpots());
    for (auto& f : gm->wait_people->children()) EXPECT_FALSE(f->activeSelf());
    // The countdown's end seats the passengers and hides the waiting figures at once, but state 3
    // and the driving hint follow after a further delay.
    runSeconds(2.75);
    EXPECT_EQ(gm->GameState, 3);
    EXPECT_EQ(text("playHint"), "驾驶车辆至目的地");
}

// With a length of 0 the countdown never reaches the step that ends boarding, so after two seconds
// the panel is still open and the state is still 0.
TEST_F(PopUpsTest, ZeroLengthCountdownEndsWithoutClosing) {
    GameTempDate.wait_people = 0;
    gm->ShowPop_UpPanel(6);
    runSeconds(2);
    EXPECT_TRUE(shown("peopleWaitPanel"));
    EXPECT_EQ(gm->GameState, 0);
}

TEST_F(PopUpsTest, ClosingTheWaitPanelLeavesTheCountdownRunning) {
    GameTempDate.wait_people = 3;
    gm->GameState = 2;
    gm->ShowPop_UpPanel(6);
    // Hiding the panel does not cancel the countdown. Its three seconds run on unseen and still
    // fill carPeoples.
    gm->HidePop_Up();
    runSeconds(3.1);
    EXPECT_TRUE(gm->carPeoples.size() > 0) << "the countdown ended boarding";
}

// InitCarPeople fills the seats once. A second call, and the end of boarding through type 6, must
// find them taken and leave the list at the same size.
TEST_F(PopUpsTest, VideoBeforeBoardingSeatsVisiblePassengersAndBoardingAddsNobody) {
    gm->InitCarPeople(true);
    const size_t first = gm->carPeoples.size();
    EXPECT_EQ(static_cast<int>(first), seatSpots());
    for (auto& p : gm->carPeoples) EXPECT_TRUE(p->activeSelf());
    gm->InitCarPeople(false);
    EXPECT_EQ(gm->carPeoples.size(), first);
    gm->GameState = 2;
    gm->TpopUp.pType = 6;
    gm->CarREover();
    EXPECT_EQ(gm->carPeoples.size(), first);
}

TEST_F(PopUpsTest, CoDriverOfBusThreeStepsOutAndBoardingWaitsForIt) {
    // SetUp has already loaded the route with another bus. The engine is shut down and the
    // registry emptied so that load can register the route again and build it with carIndex 3;
    // load also replaces gm.
    engine::Engine::Shutdown();
    engine::SceneManager::clearRegistry();
    GameTempDate.carIndex = 3;
    load(1, 0);
    gm->GameState = 1;
    gm->PeoPleToCar();
    PlayerCtr* bus = PlayerCtr::Instance.get();
    EXPECT_EQ(bus->copilotSeats->transform.localEulerAngles, glm::vec3(180, 0, 0));
    runSeconds(1.05);
    EXPECT_EQ(bus->copilot->currentState, "Walk");
    // Without a co-driver the panel would be up by now, as the countdown test shows. Here it waits
    // until the walk out has ended in Idle.
    EXPECT_FALSE(shown("peopleWaitPanel"));
    runSeconds(2);
    EXPECT_EQ(bus->copilot->currentState, "Idle");
    EXPECT_TRUE(shown("peopleWaitPanel"));
    gm->TpopUp.pType = 6;
    gm->CarREover();
    EXPECT_EQ(bus->copilot->currentState, "Walk");
    runSeconds(2.75);
    EXPECT_EQ(bus->copilot->currentState, "Sitting");
    // The co-driver's seat is at 180 degrees while he is outside and returns to 270 once he sits.
    EXPECT_EQ(bus->copilotSeats->transform.localEulerAngles, glm::vec3(270, 0, 0));
}

TEST_F(PopUpsTest, PopUpVideoAnalyticsByType) {
    const struct {
        int type;
        const char* event;
    } cases[] = {{0, "sj_video_yx"}, {3, "sj_video_yx"}, {1, "sj_video_pl"},  {4, "sj_video_pl"},
                 {2, "sj_video_cs"}, {5, "sj_video_cs"}, {6, "sj_video_tgdd"}};
    for (const auto& c : cases) {
        // Events left from the previous case are taken out first, so the comparison sees just the
        // one this call sends. A service stop and the emergency for the same gauge share an event,
        // such as 0 and 3.
        Analytics::TakeRecent();
        gm->TpopUp.pType = c.type;
        gm->TrackPopupVideo();
        EXPECT_EQ(Analytics::TakeRecent(), std::vector<std::string>{c.event}) << c.type;
    }
    gm->TpopUp.pType = 99;
    gm->TrackPopupVideo();
    EXPECT_TRUE(Analytics::TakeRecent().empty());
}

TEST_F(PopUpsTest, AnnouncementsOffPlayNothing) {
    // Each announcement adds a player as a child of the level's object, so counting children shows
    // whether anything was played.
    const int before = gm->gameObject()->childCount();
    GameTempDate.peopleSound = false;
    gm->BobaoSound(3, 4);
    EXPECT_EQ(gm->gameObject()->childCount(), before);
    GameTempDate.peopleSound = true;
    gm->BobaoSound(3, 4);
    gm->BobaoSound(1, 99);  // the route's picture column picks the clip, not the number passed
    ASSERT_EQ(gm->gameObject()->childCount(), before + 2);
    EXPECT_EQ(gm->gameObject()->child(before)->GetComponent<engine::AudioSource>()->clip, "bobao/road_4");
    EXPECT_EQ(gm->gameObject()->child(before + 1)->GetComponent<engine::AudioSource>()->clip, "bobao/path_0");
    runSeconds(10.1);
    EXPECT_EQ(gm->gameObject()->childCount(), before) << "players are removed after 10 s";
}

}  // namespace
}  // namespace leveltest
