// The level controller's spine: clock text, station set-up choice, run payout, engine switch,
// play hints and toasts, pause, and the way back to the main menu.
#include "LevelTestSupport.h"

#include "game/level/startInfoUpdate.h"

namespace leveltest {
namespace {

TEST(ClockText, HoursMinutesSecondsTwoDigitsEach) {
    // Hours do not wrap at a day and may grow past two digits: 360000 s is 100 hours. 3725 s
    // splits into 3600 + 2 * 60 + 5, hence 01:02:05.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},    {59, "00:00:59"},    {60, "00:01:00"},      {3599, "00:59:59"},
        {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Game_Manager::ClockText(c.seconds), c.text) << c.seconds;
}

TEST_F(LevelTest, LevelStartSharesTheProfileGaugesAndTakesTheRoutePayout) {
    // A leftover from an earlier run; loading has to clear it to 0 so that old fines are not
    // charged again.
    GameTempDate.kcCoin = -300;
    load(1, 0);
    ASSERT_NE(gm, nullptr);
    // The addresses are compared, not the values: the level works on the profile's own gauges, so
    // a change during the run is a change to the profile.
    EXPECT_EQ(&gm->TpopUp.gauges(), &GameTempDate.tInfopercentage);
    EXPECT_FALSE(GameTempDate.ToastViewM);
    EXPECT_EQ(GameTempDate.kcCoin, 0);
    EXPECT_EQ(GameTempDate.endMoney, 2500);
    EXPECT_EQ(gm->GameState, 0);
    EXPECT_TRUE(gm->Player_CarData.engineState);
    EXPECT_TRUE(gm->isInit);
    EXPECT_EQ(text("playHint"), "前往指定位置接客");
    EXPECT_TRUE(shown("startInfoUpdate"));
    EXPECT_TRUE(shown("ctngame"));
}

TEST_F(LevelTest, StarredRunDoublesThePayoutBeforeFines) {
    // The flag must be set before load, since the payout is fixed there: 2500 * 2 = 5000.
    GameTempDate.isStartLevel = true;
    load(1, 0);
    EXPECT_EQ(GameTempDate.endMoney, 5000);
}

TEST_F(LevelTest, StationSetupBySceneIndex) {
    load(1, 0);
    EXPECT_EQ(gm->curPath.get(), gm->BusStationPaths->child(0));
}

TEST_F(LevelTest, SceneIndexSevenAndAboveTakeThatVerySetup) {
    // Index 9 takes child 9, whereas index 1 in the test above takes child 0. The first argument
    // of load is the one that selects the set-up.
    load(9, 8);
    EXPECT_EQ(gm->curPath.get(), gm->BusStationPaths->child(9));
}

TEST_F(LevelTest, SceneIndexTwoToSixDrawsOneOfSetupsOneToThree) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // Twelve seeds sample the random choice repeatably. Each pass ends by shutting the engine
        // down and clearing the scene registry, so the next load starts from nothing.
        engine::Random::Seed(seed);
        load(4, 3);
        const int k = gm->curPath->siblingIndex();
        EXPECT_GE(k, 1) << seed;
        EXPECT_LE(k, 3) << seed;
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
}

TEST_F(LevelTest, BusAndPassengersTakeTheSetupPoses) {
    load(1, 0);
    // The children of a set-up have fixed places: 1 holds the station anchor, 2 the bus pose, and
    // 3 one pose per waiting passenger, matched by index. Moving them around in the scene would
    // break the placement.
    engine::GameObject* setup = gm->curPath.get();
    engine::GameObject* bus = findAny("StandInBus");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->transform.position(), setup->child(2)->transform.position());
    for (int i = 0; i < gm->wait_people->childCount(); ++i)
        EXPECT_EQ(gm->wait_people->child(i)->transform.position(), setup->child(3)->child(i)->transform.position());
    EXPECT_EQ(setup->child(1)->child(0)->childCount(), 1);  // a station marker on the anchor
}

TEST_F(LevelTest, ClockTicksOncePerSecondOfGameTime) {
    load(1, 0);
    runSeconds(3);
    EXPECT_EQ(gm->timer, 3);
    EXPECT_EQ(text("time"), "00:00:03");
    // Pausing sets the time scale to 0, so the following four seconds add nothing. The timer
    // continues from 3 and does not catch up.
    gm->PauseGame(true);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(shown("pausePanel"));
    runSeconds(4);
    EXPECT_EQ(gm->timer, 3);
    gm->PauseGame(false);
    EXPECT_FALSE(shown("pausePanel"));
    runSeconds(1);
    EXPECT_EQ(gm->timer, 4);
}

TEST_F(LevelTest, EngineRefusedWhileAnyGaugeIsEmpty) {
    load(1, 0);
    for (int i = 0; i < 3; ++i) {
        // The engine is switched off first; otherwise a refused start could not be told from an
        // engine that was already running. One gauge is emptied per round to show that each of
        // them alone blocks the start.
        gm->SetEngineState(false);
        setGauges({100, 100, 100});
        setGauge(i, 0);
        gm->SetEngineState(true);
        EXPECT_FALSE(gm->Player_CarData.engineState) << "gauge " << i;
        EXPECT_EQ(text("engine_Text"), "启动");
        EXPECT_TRUE(gm->busKinematic());
    }
    // A single point is enough to start. The button text names what a press would do, so it reads
    // 熄火 while the engine runs, and the bus body is kinematic only while it is off.
    setGauges({100, 100, 1});
    gm->SetEngineState(true);
    EXPECT_TRUE(gm->Player_CarData.engineState);
    EXPECT_EQ(text("engine_Text"), "熄火");
    EXPECT_FALSE(gm->busKinematic());
}

TEST_F(LevelTest, RunStartingWithAnEmptyGaugeStartsWithTheEngineOff) {
    // Emptied before load, because the engine's first state is decided during level start.
    setGauges({100, 0, 100});
    load(1, 0);
    EXPECT_FALSE(gm->Player_CarData.engineState);
}

TEST_F(LevelTest, PlayHintsByType) {
    load(1, 0);
    // Types 0 and 9 give an empty text, yet the box is still shown.
    const struct {
        int type;
        const char* text;
    } cases[] = {{0, ""},
                 {1, "请将车辆停稳至区域中心"},
                 {2, "打开车门，等待乘客"},
                 {3, "驾驶车辆至目的地"},
                 {5, "前往指定位置下客"},
                 {6, "完成当前线路"},
                 {9, ""}};
    for (const auto& c : cases) {
        gm->ShowPlayHint(c.type);
        EXPECT_EQ(text("playHint"), c.text) << c.type;
        EXPECT_TRUE(shown("playHintBox"));
    }
    EXPECT_FALSE(gm->BusStationPaths->activeSelf()) << "type 1 hides the station set-up";
}

TEST_F(LevelTest, OnlyTheRunStartHintStays) {
    load(1, 0);
    // The run-start hint outlives the five seconds that end a type 2 hint, which is then checked
    // at 4.9 s and 5.1 s.
    runSeconds(6);
    EXPECT_TRUE(shown("playHintBox")) << "type 4 has no timer";
    gm->ShowPlayHint(2);
    runSeconds(4.9);
    EXPECT_TRUE(shown("playHintBox"));
    runSeconds(0.2);
    EXPECT_FALSE(shown("playHintBox"));
}

TEST_F(LevelTest, EarlierHintTimerHidesALaterHint) {
    load(1, 0);
    gm->ShowPlayHint(2);
    runSeconds(3);
    gm->ShowPlayHint(3);
    // 5.1 s after the first hint but only 2.1 s after the second: the box closes on the older
    // timer.
    runSeconds(2.1);
    EXPECT_FALSE(shown("playHintBox")) << "the first hint's timer is not cancelled";
}

TEST_F(LevelTest, SecondToastOfTwoGoesOneSecondAfterItCame) {
    load(1, 0);
    GameTempDate.ShowToast("一");
    EXPECT_EQ(text("Toast"), "一");
    EXPECT_TRUE(shown("ToastBox"));
    // The first toast's three seconds keep running under the second one. At 2.9 s the box still
    // shows the new text, and at 3.1 s it is gone.
    runSeconds(2);
    GameTempDate.ShowToast("二");
    runSeconds(0.9);
    EXPECT_TRUE(shown("ToastBox"));
    EXPECT_EQ(text("Toast"), "二");
    runSeconds(0.2);
    EXPECT_FALSE(shown("ToastBox"));
}

TEST_F(LevelTest, ReturnToMainSceneFloorsSavesAndStopsListening) {
    engine::SceneManager::Register("Scenes/MainUIScene", 15, [](engine::Scene& s) { s.CreateObject("menu"); });
    load(1, 0);
    // Counted before leaving, so the check depends only on the one listener the controller gives
    // up and not on how many others exist.
    const int listeners = EventCtrl::Instance().ListenerCount(EventCtrlType::UpdateCoin);
    // The floors lift 10 to 80 and 20 to 50 and leave 95 alone. The stored value checked below is
    // already the raised 50, so flooring happens before saving.
    setGauges({10, 95, 20});
    gm->ReturnToMainScene();
    EXPECT_EQ(EventCtrl::Instance().ListenerCount(EventCtrlType::UpdateCoin), listeners - 1);
    EXPECT_EQ(gauges(), (std::vector<int>{80, 95, 50}));
    EXPECT_EQ(store->GetString("hasScaveBool"), "False");
    EXPECT_EQ(store->GetInt("tInfopercentageIntArray2"), 50);
    // The scene change needs some frames to complete before the active scene can be checked.
    runFrames(3);
    ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Scenes/MainUIScene");
}

}  // namespace
}  // namespace leveltest
