// The driving HUD: button-name dispatch, dashboard toggles and their locks, the map buttons, the
// pedals, the item shop, number plates and the pre-drive panel.
#include "LevelTestSupport.h"

#include "engine/Input.h"
#include "engine/Tween.h"
#include "game/level/startInfoUpdate.h"
#include "game/road/CarNbCtr.h"
#include "game/bus/PlayerCtr.h"
#include "game/level/hud/UI_Button.h"

namespace leveltest {
namespace {

// The command is the text before the first underscore and the index is the number right after it.
// A missing, non-numeric or negative number gives -1; anything after a second underscore is
// dropped, so "Skin_3_big" yields Skin and 3. Case is kept, which makes ctngame and ctnGame two
// different commands.
TEST(UiButtonNames, CommandAndIndexAsTheDispatcherReadsThem) {
    const struct {
        const char* name;
        const char* command;
        int index;
    } cases[] = {{"Dashboard_2", "Dashboard", 2}, {"popBtn_5", "popBtn", 5},
                 {"ctngame", "ctngame", -1},      {"ctnGame", "ctnGame", -1},
                 {"porp_x", "porp", -1},          {"Skin_3_big", "Skin", 3},
                 {"Dashboard_", "Dashboard", -1}, {"_7", "", 7},
                 {"porp_-1", "porp", -1}};
    for (const auto& c : cases) {
        const UI_Button::Command cmd = UI_Button::Parse(c.name);
        EXPECT_EQ(cmd.name, c.command) << c.name;
        EXPECT_EQ(cmd.index, c.index) << c.name;
    }
}

class HudTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        load(1, 0);
        // Starting the drive here closes the pre-drive panel, so each test begins on the open HUD
        // in state 0.
        click("ctngame");
    }
    // Switch positions, indexed by the number at the end of the Dashboard button's name. It is a
    // reference, so it shows later clicks too.
    std::vector<bool>& doors() { return gm->Player_CarData.car_check; }
};

TEST_F(HudTest, StartButtonClosesThePanelAndStartsDriving) {
    EXPECT_FALSE(shown("startInfoUpdate"));
    // The test presses nothing itself; both events come from SetUp, and their order is part of the
    // check.
    const auto events = Analytics::TakeRecent();
    EXPECT_EQ(events, (std::vector<std::string>{"sj_starPlay1", "sj_StartGame"}));
}

// The second click falls within the lock and is dropped, leaving the door open; at 2.05 s the lock
// has run out and the same click closes it. Switch 0 has no lock, so two clicks in a row bring it
// back to off, with the wiper image white and its animation at "close".
TEST_F(HudTest, DoorToggleLocksForTwoSecondsWipersNever) {
    click("Dashboard_2");
    EXPECT_TRUE(doors()[2]);
    click("Dashboard_2");
    EXPECT_TRUE(doors()[2]) << "locked";
    runSeconds(2.05);
    click("Dashboard_2");
    EXPECT_FALSE(doors()[2]);
    click("Dashboard_0");
    click("Dashboard_0");
    EXPECT_FALSE(doors()[0]);
    EXPECT_EQ(PlayerCtr::Instance->wiper->color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(PlayerCtr::Instance->car_anis[0]->currentState, "close");
}

TEST_F(HudTest, TogglesIgnoredWhileBoardingAndInStateFive) {
    // All four switches are tried in each state, and since nothing may change, the second state
    // also starts with every switch off.
    for (int state : {2, 5}) {
        gm->GameState = state;
        for (int i = 0; i < 4; ++i) click("Dashboard_" + std::to_string(i));
        EXPECT_EQ(doors(), (std::vector<bool>{false, false, false, false})) << state;
    }
}

TEST_F(HudTest, DoorTwoStartsBoardingInStateOneOnlyWhenItOpens) {
    gm->GameState = 1;
    // The other door comes first to show that opening just any door at the bay does not move the
    // state on; only switch 2 takes it from 1 to 2.
    click("Dashboard_3");
    EXPECT_EQ(gm->GameState, 1);
    click("Dashboard_2");
    EXPECT_EQ(gm->GameState, 2);
}

TEST_F(HudTest, ClosingDoorTwoInStateOneStartsNothing) {
    // The door is opened in state 0, where that starts no boarding, so the click in state 1 is a
    // closing one. After another lock period the door opens again and boarding begins, which shows
    // that the opening counts and not the click.
    click("Dashboard_2");
    runSeconds(2.05);
    gm->GameState = 1;
    click("Dashboard_2");
    EXPECT_EQ(gm->GameState, 1);
    runSeconds(2.05);
    click("Dashboard_2");
    EXPECT_EQ(gm->GameState, 2);
}

TEST_F(HudTest, DoorTwoAtTheTerminalWinsTheRun) {
    engine::SceneManager::Register("Scenes/MainUIScene", 15, [](engine::Scene& s) { s.CreateObject("menu"); });
    // Opening door 2 in state 4 moves the state to 6 within the click itself; the result panel is
    // looked for only after a further 2.75 s.
    gm->GameState = 4;
    click("Dashboard_2");
    EXPECT_EQ(gm->GameState, 6);
    runSeconds(2.75);
    EXPECT_TRUE(shown("resultPanel"));
}

TEST_F(HudTest, EngineButtonDoesNothingAtThePickupBay) {
    // The same button is pressed in two states: in state 1 the engine keeps running, in state 3
    // the press switches it off.
    gm->GameState = 1;
    click("SetEngine");
    EXPECT_TRUE(gm->Player_CarData.engineState);
    gm->GameState = 3;
    click("SetEngine");
    EXPECT_FALSE(gm->Player_CarData.engineState);
}

TEST_F(HudTest, CruiseControlSwitchAndSpeedLimits) {
    click("CControl");
    EXPECT_TRUE(shown("CControlPanel"));
    EXPECT_TRUE(gm->Player_CarData.activeCControl);
    // Ten presses are enough to reach the upper stop at 120, and thirty take it from there down to
    // the lower stop at 20. The text is checked as well, because it has to follow the stored
    // speed.
    for (int i = 0; i < 10; ++i) click("upCseppd");
    EXPECT_EQ(gm->Player_CarData.CControlspeed, 120);
    EXPECT_EQ(text("CControlText"), "120");
    for (int i = 0; i < 30; ++i) click("DownCseppd");
    EXPECT_EQ(gm->Player_CarData.CControlspeed, 20);
    click("CControl");
    EXPECT_FALSE(gm->Player_CarData.activeCControl);
}

TEST_F(HudTest, BigMapClosedWithPassengersAboardStaysZoomedOut) {
    // Opening sets the map camera to 800. What closing restores depends on the state: 30 in state
    // 0, but 200 with a marker scale of 5 in state 3, so both round trips are needed.
    click("miniMap");
    EXPECT_TRUE(shown("BigMiniMap"));
    EXPECT_FLOAT_EQ(gm->Player_CarData.MiniMapCamera->orthographicSize, 800.0f);
    click("ExitminiMap");
    EXPECT_FLOAT_EQ(gm->Player_CarData.MiniMapCamera->orthographicSize, 30.0f);
    gm->GameState = 3;
    click("miniMap");
    click("ExitminiMap");
    EXPECT_FLOAT_EQ(gm->Player_CarData.MiniMapCamera->orthographicSize, 200.0f);
    EXPECT_EQ(gm->Player_CarData.miniMap_carPOS->transform.localScale, glm::vec3(5.0f));
    EXPECT_FALSE(shown("BigMiniMap"));
}

TEST_F(HudTest, RepositionHidesItselfForTenSeconds) {
    click("RePosition");
    EXPECT_FALSE(shown("RePosition"));
    // The checks at 9.9 s and 10.1 s bracket the ten-second delay from both sides.
    runSeconds(9.9);
    EXPECT_FALSE(shown("RePosition"));
    runSeconds(0.2);
    EXPECT_TRUE(shown("RePosition"));
}

TEST_F(HudTest, ControlTypeCyclesThroughFour) {
    // Type 3 is the last of 0 to 3, so one more press has to wrap to 0. The lightUI object of the
    // new type replaces that of the old one.
    GameTempDate.playCtrtype = 3;
    click("changePlay");
    EXPECT_EQ(GameTempDate.playCtrtype, 0);
    EXPECT_TRUE(shown("lightUI_0"));
    EXPECT_FALSE(shown("lightUI_3"));
}

TEST_F(HudTest, AcceleratorFollowsTheSliderAndEasesBackWhenLetGo) {
    engine::GameObject* pedal = find("gasPedal");
    auto* slider = pedal->GetComponent<engine::Slider>();
    // Setting the slider passes its value to gasR at once. Releasing does not drop it to zero
    // directly: after 0.1 s it lies between 0 and 0.8, and by 0.25 s both pedal value and slider
    // have arrived at 0.
    slider->SetValue(0.8f);
    EXPECT_FLOAT_EQ(gm->Player_CarData.gasR, 0.8f);
    engine::EventSystem::PointerUp(pedal);
    runSeconds(0.1);
    EXPECT_GT(gm->Player_CarData.gasR, 0.0f);
    EXPECT_LT(gm->Player_CarData.gasR, 0.8f);
    runSeconds(0.15);
    EXPECT_FLOAT_EQ(gm->Player_CarData.gasR, 0.0f);
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
}

TEST_F(HudTest, HandbrakeSoundOnlyForBiggerBusesAtAStandstill) {
    engine::GameObject* lever = find("handbrake");
    auto* sound = findAny("handbrakeSound")->GetComponent<engine::AudioSource>();
    // Bus 0 stays silent even at rest. For bus 2 a speed of 0.5 still counts as standing and 1.0
    // no longer does, so the limit lies above 0.5 and no higher than 1.0.
    const struct {
        int bus;
        float speed;
        bool plays;
    } cases[] = {{0, 0.0f, false}, {2, 0.5f, true}, {2, 1.0f, false}};
    for (const auto& c : cases) {
        GameTempDate.carIndex = c.bus;
        gm->Player_CarData.curspeed = c.speed;
        // The play count adds up across the cases, so each one compares against its own starting
        // value.
        const int before = sound->playCount;
        engine::EventSystem::PointerDown(lever);
        engine::EventSystem::PointerUp(lever);
        EXPECT_EQ(sound->playCount > before, c.plays) << c.bus << " " << c.speed;
    }
}

TEST_F(HudTest, ItemShopPricesAndTheDiamondPage) {
    click("Pause");
    // Item 5 costs 20 diamonds and adds one to the stock; item 0 costs 10 and adds two. Each is
    // tried one diamond short and then with the exact price: short leaves diamonds and stock alone
    // and opens the diamond page, exact spends down to 0.
    const struct {
        int item, diamonds, afterDiamonds, stockGain;
        bool page;
    } cases[] = {{5, 19, 19, 0, true}, {5, 20, 0, 1, false}, {0, 9, 9, 0, true}, {0, 10, 0, 2, false}};
    for (const auto& c : cases) {
        GameTempDate.diamond = c.diamonds;
        const int stock = GameTempDate.porpsNum[static_cast<size_t>(c.item)];
        // A case that was short leaves the page open, and the next would then see it, so it is
        // closed by hand. Taking the recent events likewise leaves only those of the coming click.
        findAny("diamondPage")->SetActive(false);
        Analytics::TakeRecent();
        click("porp_" + std::to_string(c.item));
        EXPECT_EQ(GameTempDate.diamond, c.afterDiamonds);
        EXPECT_EQ(GameTempDate.porpsNum[static_cast<size_t>(c.item)], stock + c.stockGain);
        EXPECT_EQ(shown("diamondPage"), c.page);
        // The event number is the item index plus one, so item 5 reports sj_buy_porp6. It is sent
        // whether or not the purchase goes through.
        EXPECT_EQ(Analytics::TakeRecent(), std::vector<std::string>{"sj_buy_porp" + std::to_string(c.item + 1)});
        EXPECT_EQ(text("porpStock_" + std::to_string(c.item)), std::to_string(stock + c.stockGain));
    }
}

TEST_F(HudTest, VideoButtonsSeatPassengersFirstAndPayTheOpenPopUp) {
    gauges()[2] = 20;
    // The video button needs an open pop-up to know what to refill, hence the assertion before it
    // is pressed. Pop-up 5 belongs to gauge 2, which goes from 20 to 100, and the same click also
    // fills carPeoples.
    click("popBtn_5");
    ASSERT_TRUE(shown("emergencyPanel"));
    click("ReCarByAD");
    EXPECT_EQ(gauges()[2], 100);
    EXPECT_FALSE(gm->carPeoples.empty());
    EXPECT_EQ(GameTempDate.porpsNum[3], 3);
}

TEST(NumberPlates, EveryPlateOfOneObjectShowsTheSameFiveDigits) {
    engine::GameObject holder("plates");
    auto* plates = holder.AddComponent<CarNbCtr>();
    std::vector<engine::Text*> texts;
    for (int i = 0; i < 3; ++i) {
        auto* t = holder.CreateChild("noText")->AddComponent<engine::Text>();
        plates->noText.emplace_back(t);
        texts.push_back(t);
    }
    for (int round = 0; round < 50; ++round) {
        // A fixed seed per round makes any failure repeatable, and calling Awake again draws a new
        // number. The first plate is parsed for the range 10000 to 99998; the others only have to
        // match it as text.
        engine::Random::Seed(static_cast<uint64_t>(round));
        plates->Awake();
        const int n = std::stoi(texts[0]->text);
        EXPECT_GE(n, 10000);
        EXPECT_LT(n, 99999);
        for (auto* t : texts) EXPECT_EQ(t->text, texts[0]->text);
    }
}

// Unlike HudTest, this does not press ctngame, so the pre-drive panel is still open. Tests set
// gauges and stock before load, because the panel is expected to show them once the level is up.
class PreDriveTest : public LevelTest {};

TEST_F(PreDriveTest, KitRestoresOnceThenTheRefusal) {
    setGauges({60, 100, 100});
    GameTempDate.porpsNum[5] = 1;
    load(1, 0);
    EXPECT_EQ(text("cartinfoValue_0"), "60%");
    EXPECT_TRUE(shown("realinfoKit"));
    EXPECT_EQ(text("realinfoKitCount"), "x1");
    // Empties the recorded toasts so that the next check sees only what this button press
    // produced.
    ToastRouter::TakeRecent();
    click("realinfobtn");
    EXPECT_EQ(gauges(), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(GameTempDate.porpsNum[5], 0);
    EXPECT_TRUE(shown("realinfoVideo"));
    EXPECT_EQ(text("cartinfoValue_0"), "100%");
    EXPECT_EQ(ToastRouter::TakeRecent(), std::vector<std::string>{"车辆状态已完全恢复"});
    // The kit is gone but the gauges are full, so the press ends in the refusal toast and the
    // stock stays at 0 and does not drop to -1.
    click("realinfobtn");
    EXPECT_EQ(ToastRouter::TakeRecent(), std::vector<std::string>{"车辆状态完好，无需使用该物品"});
    EXPECT_EQ(GameTempDate.porpsNum[5], 0);
}

TEST_F(PreDriveTest, WithoutAKitOnlyAFinishedVideoRestores) {
    setGauges({100, 40, 100});
    GameTempDate.porpsNum[5] = 0;
    load(1, 0);
    // With no kit the button goes through the video. A failed one leaves stamina at 40, a
    // completed one restores it to 100, and the kit stock is 0 throughout.
    MyHelper::Configure(AdOutcome::Fail, true);
    click("realinfobtn");
    EXPECT_EQ(gauges()[1], 40);
    MyHelper::Configure(AdOutcome::Complete, true);
    click("realinfobtn");
    EXPECT_EQ(gauges()[1], 100);
    EXPECT_EQ(GameTempDate.porpsNum[5], 0);
}

// ---- keys of the driving screen -------------------------------------------------------------

void pressKey(const char* key) {
    // The press gets one frame and the release another. Without the second frame, pressing the
    // same key twice in a row would look like one long hold.
    engine::Input::SetKey(key, true);
    runFrames(1);
    engine::Input::SetKey(key, false);
    runFrames(1);
}

TEST_F(HudTest, IndicatorKeysWorkTheLampsAsTheIndicatorButtons) {
    // Lamp 0 is the hazard set; odd lamps are the left indicator's, even ones the right's.
    const struct {
        const char* key;
        const char* hazard;
        const char* left;
        const char* right;
    } steps[] = {
        {"z", "lightIdel", "lightChange", "lightIdel"},  // left on
        {"z", "lightIdel", "lightIdel", "lightIdel"},    // left again: off
        {"x", "lightIdel", "lightIdel", "lightChange"},  // right on
        {"z", "lightIdel", "lightChange", "lightIdel"},  // left takes over from right
        {"v", "lightChange", "lightIdel", "lightIdel"},  // hazard takes over
        {"v", "lightIdel", "lightIdel", "lightIdel"},    // hazard again: off
    };
    ASSERT_GE(gm->lights.size(), 3u);
    int n = 0;
    for (const auto& s : steps) {
        // The steps build on each other: the lamps are not reset between rows, so the fourth row
        // starts with the right indicator still on. Reordering rows changes what they test.
        pressKey(s.key);
        EXPECT_EQ(gm->lights[0]->currentState, s.hazard) << "step " << n << " " << s.key;
        EXPECT_EQ(gm->lights[1]->currentState, s.left) << "step " << n << " " << s.key;
        EXPECT_EQ(gm->lights[2]->currentState, s.right) << "step " << n << " " << s.key;
        ++n;
    }
}

TEST_F(HudTest, TheHornSoundsForAsLongAsItsKeyIsHeld) {
    // Horn and door sounds share this one source, which is why the helper below looks at clip and
    // loop as well as at whether it is playing.
    engine::AudioSource* source = PlayerCtr::Instance->soundplay.get();
    ASSERT_TRUE(source);
    auto sounding = [&] { return source->isPlaying && source->loop && source->clip == "sfx/horn"; };
    EXPECT_FALSE(sounding());
    engine::Input::SetKey("h", true);
    runFrames(1);
    EXPECT_TRUE(sounding());
    runSeconds(3.0);
    EXPECT_TRUE(sounding()) << "still held after 3 s";
    engine::Input::SetKey("h", false);
    runFrames(1);
    EXPECT_FALSE(source->isPlaying) << "let go";

    // Paused, the key does not reach the horn; a held horn stops with the pause.
    engine::Input::SetKey("h", true);
    runFrames(1);
    click("Pause");
    runFrames(1);
    EXPECT_FALSE(source->isPlaying) << "paused";
    engine::Input::SetKey("h", false);
    // The key was let go during the pause, so the horn must not start again when play resumes.
    click("exitpause");
    runFrames(1);
    EXPECT_FALSE(source->isPlaying);

    // A door sound while the horn is held sounds once: no looping door.
    engine::Input::SetKey("h", true);
    runFrames(1);
    // The door sound takes the source over from the looping horn. The loop flag has to be cleared
    // with it, or the door would repeat for as long as the key is down.
    click("Dashboard_2");
    EXPECT_EQ(source->clip, "sfx/door_open");
    EXPECT_FALSE(source->loop);
    engine::Input::SetKey("h", false);
    runFrames(1);
}

TEST_F(HudTest, F1ShowsAndHidesTheKeyHelpListingEveryKey) {
    EXPECT_FALSE(shown("keyHelp"));
    pressKey("f1");
    ASSERT_TRUE(shown("keyHelp"));
    std::string keys;
    // Entries are numbered from 0 without gaps, so the first name not found ends the list. Joining
    // them into one string lets the check ignore their order and shows the whole list on failure.
    for (int i = 0; find("keyHelpKeysKey_" + std::to_string(i)); ++i)
        keys += text("keyHelpKeysKey_" + std::to_string(i)) + " | ";
    for (const char* k :
         {"W", "S", "A D", "空格", "E", "1 2 3 4", "H", "Z", "X", "V", "G", "C", "M", "Esc", "P", "Enter", "F1", "F11"})
        EXPECT_NE(keys.find(k), std::string::npos) << k << " is missing from " << keys;
    std::string pad;
    for (int i = 0; find("keyHelpPadKey_" + std::to_string(i)); ++i)
        pad += text("keyHelpPadKey_" + std::to_string(i)) + " | ";
    for (const char* b : {"左摇杆", "RT", "LT", "A", "B", "X", "Y", "LB", "RB", "Back", "Start"})
        EXPECT_NE(pad.find(b), std::string::npos) << b << " is missing from " << pad;
    pressKey("f1");
    EXPECT_FALSE(shown("keyHelp"));
}

}  // namespace
}  // namespace leveltest
