// The main menu in its scene: the day's pop-up chain, the dispatcher, the daily gift, toasts and
// the hand-over to a level.
#include <algorithm>

#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/hud/SliderLabel.h"
#include "game/menu/MenuWidgets.h"
#include "tests/unit/menu/MenuTestSupport.h"

namespace {

using menutest::MenuTest;
using menutest::runFrames;
using menutest::runSeconds;

// Used where other messages may be in the list too, so that the position and the total do not
// matter.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Each case meets one more condition than the one before, so the chain moves on by one panel:
// founding a company, signing in, the gift, the lottery, then nothing.
TEST_F(MenuTest, TheDayOpensAtMostOnePanelInOrder) {
    struct Case {
        const char* what;
        bool company, signedToday, giftTaken;
        int spins;
        const char* open;  // the one panel shown, or "" for none
    } cases[] = {
        {"no company yet", false, false, false, 5, "CreateCmpPlane"},
        {"sign-in still open", true, false, false, 5, "signPanel"},
        {"signed, gift not taken", true, true, false, 5, "JlPanel"},
        {"signed, gift taken, spins left", true, true, true, 3, "lotteryPanel"},
        {"nothing left for today", true, true, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.company) foundedCompany(c.signedToday, c.giftTaken);
        // The spins are set before the menu opens because the chain is decided as it opens.
        GameTempDate.lotteryTime = c.spins;
        openMenu(false);
        // All four panels are looked at, so a second one open at the same time fails the case. The
        // empty name matches none of them.
        for (const char* panel : {"CreateCmpPlane", "signPanel", "JlPanel", "lotteryPanel"})
            EXPECT_EQ(shown(panel), std::string(panel) == c.open) << panel;
        // The scene is shut down before the store and profile are wiped, so no running menu works
        // on data being reset. Without the wipe the next case would inherit this one's company and
        // sign-in.
        engine::Engine::Shutdown();
        store->DeleteAll();
        GameTempDate.resetToInitialValues();
    }
}

// The profile is filled in before openMenu, so the labels show what the menu reads at its start,
// not a later refresh.
TEST_F(MenuTest, StartShowsTheProfileCurrenciesAndHandsToastsToTheMenu) {
    foundedCompany();
    GameDataManager::SetInt("icon2", 3);
    GameTempDate.lv = 4;
    GameTempDate.money = 1234;
    engine::Time::timeScale = 0.0f;  // left paused by a level
    openMenu();
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_EQ(textOf("CmpName_0"), "小王");
    EXPECT_EQ(textOf("CmpName_1"), "小王");
    EXPECT_EQ(find("UIIcon_0")->GetComponent<engine::Image>()->sprite, "avatar_3");
    EXPECT_EQ(textOf("hint_2"), "Lv 4");
    EXPECT_EQ(textOf("money"), "1234");
    // This flag sends toasts to the menu's own box, which the ShowToast below then relies on.
    EXPECT_TRUE(GameTempDate.ToastViewM);
    GameTempDate.ShowToast("你好");
    EXPECT_TRUE(shown("toastBox"));
    EXPECT_EQ(textOf("Toast"), "你好");
}

// The second toast changes the text but does not restart the timer. The first starts at 0 s and
// the second at 2 s; the box is still up at 2.95 s and gone at 3.05 s, when the second has been
// visible for about one second.
TEST_F(MenuTest, EachToastHidesThreeSecondsAfterTheFirstOneStillShowing) {
    foundedCompany();
    openMenu();
    GameTempDate.ShowToast("一");
    runSeconds(2.0);
    GameTempDate.ShowToast("二");
    runSeconds(0.95);
    EXPECT_TRUE(shown("toastBox"));
    runSeconds(0.1);
    EXPECT_FALSE(shown("toastBox")) << "the first toast's three seconds also end the second";
    EXPECT_EQ(textOf("Toast"), "二");
}

TEST_F(MenuTest, TheOneSecondTimerRefreshesTheCurrencyBar) {
    foundedCompany();
    openMenu();
    GameTempDate.money = 777;  // changed directly, as founding the developer company does
    // Assigning the field tells no listener, so the new amount can appear only through the timer.
    // The extra 0.05 s makes sure that its tick has passed.
    runSeconds(1.05);
    EXPECT_EQ(textOf("money"), "777");
}

TEST_F(MenuTest, TheDailyGiftIsClaimedOnceADayByVideo) {
    foundedCompany(true, false);
    openMenu();
    ASSERT_TRUE(shown("JlPanel"));
    // The log's total keeps growing, so the click sound shows as a rise over this earlier reading.
    const auto clicksBefore = engine::AudioLog::total();
    click("edGet");
    // The gift is paid on top of the starting amounts, giving 10000 coins and 40 diamonds. The
    // coins, the claimed flag and the day of the claim are also stored at once.
    EXPECT_EQ(GameTempDate.money, 5000 + 5000);
    EXPECT_EQ(GameTempDate.diamond, 10 + 30);
    EXPECT_EQ(store->GetInt("money"), 10000);
    EXPECT_EQ(store->GetInt("IsReceiveReward"), 1);
    EXPECT_EQ(store->GetString("everydayGift"), engine::Clock::Now().toString());
    EXPECT_TRUE(contains(toasts(), "获得: 金币+  5000  钻石+  30"));
    EXPECT_GT(engine::AudioLog::total(), clicksBefore) << "the click sound";

    auto* claim = find("edGet")->GetComponent<engine::Button>();
    EXPECT_FALSE(claim->interactable);
    click("jl");
    EXPECT_FALSE(claim->interactable) << "reopened on the same day";
    // The start is at noon, so one day less 12 hours plus 60 seconds is 00:01 on the next date.
    // That is just over 12 hours after the claim, which shows that the date decides and not a full
    // 24 hours.
    engine::Clock::Set(menutest::startTime().addDays(1).addSeconds(-12 * 3600 + 60));  // 00:01 the next day
    click("jl");
    EXPECT_TRUE(claim->interactable);
}

// Both ways a video can end without a reward must leave the currencies and the claimed flag alone
// and keep the button usable, so the player can try again.
TEST_F(MenuTest, AVideoThatDoesNotCompletePaysNoGift) {
    for (AdOutcome outcome : {AdOutcome::Fail, AdOutcome::Unavailable}) {
        foundedCompany(true, false);
        MyHelper::Configure(outcome, true);
        openMenu();
        click("edGet");
        EXPECT_EQ(GameTempDate.money, 5000);
        EXPECT_EQ(GameTempDate.diamond, 10);
        EXPECT_EQ(store->GetInt("IsReceiveReward"), 0);
        EXPECT_TRUE(find("edGet")->GetComponent<engine::Button>()->interactable);
        engine::Engine::Shutdown();
        GameTempDate.resetToInitialValues();
    }
}

TEST_F(MenuTest, DispatcherCommandsThatOnlyReportOrToggle) {
    foundedCompany();
    openMenu();
    click("dj");
    EXPECT_EQ(events(), std::vector<std::string>{"sj_click_dj"});

    // "cars" toggles the second child of the clicked button's parent.
    engine::GameObject* parent = find("MainUI");
    // The name carries the command: the part before the underscore is "cars". The button must sit
    // directly under MainUI, because the handler works on the siblings found through its parent.
    engine::GameObject* button = parent->CreateChild("cars_1");
    button->AddComponent<engine::Button>()->onClick.AddListener(menu(), &MainUICtr::A_ClickBottom);
    engine::GameObject* second = parent->child(1);
    const bool before = second->activeSelf();
    engine::EventSystem::Click(button);
    EXPECT_NE(second->activeSelf(), before);

    // Nothing selected: nothing happens, not even the click sound.
    engine::EventSystem::SetSelectedGameObject(nullptr);
    const auto sounds = engine::AudioLog::total();
    // The handler takes no argument and learns which button was clicked from the event system's
    // selection, so an empty selection must end the call before the sound.
    menu()->A_ClickBottom();
    EXPECT_EQ(engine::AudioLog::total(), sounds);
}

TEST_F(MenuTest, LeavingToTheMainPageStoresCurrenciesAndItemsEvenUnchanged) {
    foundedCompany();
    openMenu();
    // With the keys deleted and the currencies unchanged, 5000 and 10 can be in the store only if
    // leaving the page writes them regardless. The default of -1 would show a missing write.
    store->DeleteKey("money");
    store->DeleteKey("diamond");
    click("type1");
    EXPECT_TRUE(shown("MapChoose"));
    click("exitToMainUI");
    EXPECT_TRUE(shown("MainUI"));
    EXPECT_FALSE(shown("MapChoose"));
    EXPECT_FALSE(shown("exitChoosePanel"));
    EXPECT_EQ(store->GetInt("money", -1), 5000);
    EXPECT_EQ(store->GetInt("diamond", -1), 10);
    EXPECT_EQ(GameDataManager::GetIntArray("porpsNum"), GameTempDate.porpsNum);
}

// The level number becomes part of the first two event names, and the last two are expected
// because isStartLevel is set. The order of the events is checked as well.
TEST_F(MenuTest, LoadingALevelSendsItsEventsAndOpensItsScene) {
    foundedCompany();
    openMenu();
    GameTempDate.SceneIndex = 19;
    GameTempDate.isStartLevel = true;
    menu()->LaodScene();
    EXPECT_TRUE(shown("LoadView"));
    EXPECT_EQ(events(), (std::vector<std::string>{"sj_startone_lv19", "sj_start_lv19", "sj_start_star_lv",
                                                  "sj_start_XianDing_lv"}));
    auto* body = find("Cars_0")->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isKinematic) << "the showroom bus stands still while the scenes change";
    // The new scene becomes active in the frames after LaodScene, not inside the call, so the load
    // view and the bus's body are checked before this line.
    runFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), 19);
    EXPECT_TRUE(find("Cars_0")) << "the shown bus is carried into the level";
    // The first-start event is remembered under its own name with "Bool" added.
    EXPECT_TRUE(store->GetString("sj_startone_lv19Bool") == "True");
}

TEST_F(MenuTest, TheMenuStopsListeningToCurrencyChangesWhenItGoes) {
    foundedCompany();
    // The count is compared with its value before the menu opened, because listeners from
    // elsewhere may be registered too.
    const int before = EventCtrl::Instance().ListenerCount(EventCtrlType::UpdateCoin);
    openMenu();
    EXPECT_GT(EventCtrl::Instance().ListenerCount(EventCtrlType::UpdateCoin), before);
    GameTempDate.SceneIndex = 3;
    menu()->LaodScene();
    runFrames(2);
    EXPECT_FALSE(menu());
    EXPECT_EQ(EventCtrl::Instance().ListenerCount(EventCtrlType::UpdateCoin), before);
    // A listener left behind would be called here on a menu that no longer exists.
    GameTempDate.addMoney(10);  // no menu left to refresh: nothing breaks
}

TEST_F(MenuTest, ASliderLabelShowsTheValueAtOnceAndAtEveryChange) {
    // The label gets a scene of its own without the menu. The slider already holds 0.1 before the
    // watcher is added, so the first text must come from the watcher's start and not from a
    // change.
    engine::SceneManager::Register("SliderLabel", 93, [](engine::Scene& scene) {
        engine::GameObject* root = scene.CreateObject("root");
        auto* slider = root->CreateChild("tSlider")->AddComponent<engine::Slider>();
        slider->minValue = 0.0f;
        slider->maxValue = 20.0f;
        slider->value = 0.1f;
        auto* label = root->CreateChild("infoText")->AddComponent<engine::Text>();
        auto* watch = root->AddComponent<carInfoSliderVlueChange>();
        watch->tSlider = slider;
        watch->infoText = label;
    });
    engine::SceneManager::LoadScene("SliderLabel");
    runFrames(1);
    EXPECT_EQ(textOf("infoText"), "0.1");
    find("tSlider")->GetComponent<engine::Slider>()->SetValue(15.0f);
    // Whole values are shown without decimals, while 0.35 keeps both of its digits.
    EXPECT_EQ(textOf("infoText"), "15");
    find("tSlider")->GetComponent<engine::Slider>()->SetValue(0.35f);
    EXPECT_EQ(textOf("infoText"), "0.35");
}

// The number is written out here, so this expectation has to change along with the game's version.
TEST_F(MenuTest, TheVersionLabelShowsTheGameVersion) {
    foundedCompany();
    openMenu();
    EXPECT_EQ(textOf("The_lv"), "当前版本3.2.0");
}

}  // namespace
