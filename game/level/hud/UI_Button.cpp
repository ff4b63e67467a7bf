// The HUD's button dispatch: dashboard toggles, engine, gears, cruise control, map, pause, the
// start of driving, and the buttons of the pop-up layer and the result panel.
#include "game/level/hud/UI_Button.h"

#include <charconv>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/data/Tool.h"
#include "game/level/DrivingInterface.h"
#include "game/level/Game_Manager.h"
#include "game/platform/Kivra_SDK.h"
#include "game/platform/MyHelper.h"
#include "game/bus/PlayerCtr.h"

namespace {

// Reads the help and horn keys each frame and routes HUD clicks to the running level. ClickBottom
// splits the selected object's name into a command and an index, then acts on Game_Manager
// directly or through a helper for the dashboard, gears, cruise control and map. gearChange,
// cruiseControl and the two map helpers use the level without a test of their own, so they rely on
// the one ClickBottom makes. The callbacks set in Awake are handed to the video calls for pop-ups
// and the payout.
const glm::vec4 kOnGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kOffWhite{1.0f, 1.0f, 1.0f, 1.0f};

void tint(engine::GameObject* g, const glm::vec4& color) {
    if (!g) return;
    if (auto* img = g->GetComponent<engine::Image>()) img->color = color;
}

}  // namespace

void UI_Button::Update() {
    // Comes before the level test, so the help also opens without a level.
    if (engine::Input::GetKeyDown("f1") && keyHelp) keyHelp->SetActive(!keyHelp->activeSelf());
    Game_Manager* gm = Game_Manager::Instance.get();
    if (!gm) return;
    // As with a click, the key reaches the horn only while its button is on screen and usable,
    // and not while the game is paused.
    const engine::Button* horn = hornButton.get();
    const bool reachable =
        horn && horn->isActiveAndEnabled() && horn->IsInteractable() && engine::Time::timeScale > 0.0f;
    // Sent every frame, false included, so the horn is let go when the key is released and also
    // when the button is hidden or the game pauses with the key still down.
    gm->HoldHorn(reachable && engine::Input::GetKey("h"));
}

UI_Button::Command UI_Button::Parse(std::string_view objectName) {
    Command c;
    const size_t first = objectName.find('_');
    c.name = std::string(objectName.substr(0, first));
    if (first == std::string_view::npos) return c;
    std::string_view rest = objectName.substr(first + 1);
    const size_t second = rest.find('_');
    rest = rest.substr(0, second);
    int value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // "popBtn_2" gives 2; "horn" and "popBtn_2b" leave the index as Command set it.
    if (ec == std::errc() && end == rest.data() + rest.size() && !rest.empty()) c.index = value;
    return c;
}

void UI_Button::Awake() {
    // Looks the level up when called and captures nothing, because the level may be gone by the
    // time the video ends.
    popupVideoDone_ = [] {
        if (Game_Manager* gm = Game_Manager::Instance.get()) gm->PopupVideoDone();
    };
    doublePayoutDone_ = [] {
        if (Game_Manager* gm = Game_Manager::Instance.get()) gm->DoublePayoutDone();
    };
}

void UI_Button::ClickBottom() {
    engine::GameObject* selected = engine::EventSystem::currentSelectedGameObject();
    Game_Manager* gm = Game_Manager::Instance.get();
    if (!selected || !gm) return;
    const Command cmd = Parse(selected->name);
    const std::string& n = cmd.name;
    PlayerCarData& car = gm->Player_CarData;

    if (n == "Dashboard") {
        dashboard(cmd.index, selected);
    } else if (n == "SetEngine") {
        // Ignored in state 1, the state in which opening dashboard switch 2 calls PeoPleToCar.
        if (gm->GameState != 1) gm->SetEngineState(!car.engineState);
    } else if (n == "GearChange") {
        gearChange(selected);
    } else if (n == "D" || n == "P" || n == "R") {
        if (gm->gearBar) gm->gearBar->SetValue(n == "D" ? 0.0f : n == "P" ? 0.5f : 1.0f);
    } else if (n == "CControl") {
        cruiseControl(selected);
    } else if (n == "upCseppd") {
        gm->SetCControlSpeed(5);
    } else if (n == "DownCseppd") {
        gm->SetCControlSpeed(-5);
    } else if (n == "changePlay") {
        GameTempDate.playCtrtype += 1;
        gm->SetMobileController();
    } else if (n == "horn") {
        gm->PlaySound(0);
    } else if (n == "RightBack") {
        if (engine::GameObject* c = selected->child(0)) c->SetActive(!c->activeSelf());
    } else if (n == "miniMap") {
        openBigMap();
    } else if (n == "ExitminiMap") {
        closeBigMap();
    } else if (n == "resetPos") {
        if (car.MiniMapCamera) car.MiniMapCamera->transform().localPosition = sMcpos;
    } else if (n == "RePosition") {
        // Remembered because another object may be selected by the time ButtomSet shows this
        // button again.
        resetBtn = selected;
        gm->ResetCarPosition();
        selected->SetActive(false);
        StartCoroutine(ButtomSet(), "ButtomSet");
    } else if (n == "Pause") {
        gm->PauseGame(true);
    } else if (n == "exitpause") {
        gm->PauseGame(false);
    } else if (n == "mainScene") {
        gm->ReturnToMainScene();
    } else if (n == "ExitGame") {
        // Saving has to come before the call that ends the program.
        GameTempDate.SaveAllDate();
        MyHelper::exitGame();
    } else if (n == "ctngame") {
        gm->ResetTinfo();
        gm->BobaoSound(3, 10);
        GameTempDate.TrackEvent("sj_starPlay" + std::to_string(GameTempDate.SceneIndex));
        GameTempDate.TrackEvent("sj_StartGame");
        // Driving starts: the pre-drive panel with this button makes way for the road.
        if (auto* ui = gameObject()->GetComponentInParent<DrivingInterface>(); ui && ui->startPanel)
            ui->startPanel->SetActive(false);
    } else if (n == "pop1true") {
        gm->ShowPop_UpPanelCheckCtn(true);
    } else if (n == "pop1giveup") {
        gm->ShowPop_UpPanelCheckCtn(false);
    } else if (n == "skipDiamond") {
        gm->PayWaitByCoins();
    } else if (n == "giveUp") {
        gm->TpopUp.pType = 99;
        gm->CarREover();
    } else if (n == "ReCargiveUp") {
        gm->GameOver(false);
    } else if (n == "ReCarDiamond" || n == "PeopleskipDiamond") {
        gm->usePorp();
    } else if (n == "PeopleskipByClose") {
        gm->HidePop_Up();
    } else if (n == "popBtn") {
        gm->ShowPopADpanel(cmd.index);
    } else if (n == "skipByAD" || n == "ReCarByAD" || n == "PeopleskipByAD") {
        // Done at the click itself; only PopupVideoDone is left to the callback.
        gm->InitCarPeople(true);
        Kivra_SDK::ins().showVideoAd(Kivra_SDK::OthrerId, popupVideoDone_);
    } else if (n == "ctnGame") {
        gm->CollectPayout();
    } else if (n == "dmoneybtn") {
        Kivra_SDK::ins().showVideoAd(Kivra_SDK::JSId, doublePayoutDone_);
    }
    // "skipAni" and "ReGame" are known names that do nothing.
}

// Flips switch i: its flag in car_check, the tint of its button and, where there is one, its
// animator. Switch 0 also tints the wiper picture and is never locked; switch 2 also plays a sound
// and can move the level on.
void UI_Button::dashboard(int i, engine::GameObject* button) {
    Game_Manager* gm = Game_Manager::Instance.get();
    if (!gm || i < 0 || i > 3) return;
    // State 5 is set below when switch 2 opens in state 4, so from then on clicks change no switch
    // until the level leaves that state.
    if (gm->GameState == 2 || gm->GameState == 5) return;
    PlayerCarData& car = gm->Player_CarData;
    PlayerCtr* bus = PlayerCtr::Instance.get();
    const size_t k = static_cast<size_t>(i);
    if (i != 0) {
        // Locked for two seconds after a click, so a second click cannot start the opposite
        // animation over the first.
        if (car.AniisPlaying[k]) return;
        car.AniisPlaying[k] = true;
        // The delayed call holds a handle because the level may be destroyed within those two
        // seconds, and a plain pointer would then dangle.
        engine::Handle<Game_Manager> level(gm);
        StartCoroutine(Tool::DelayFuc(
                           [level, k] {
                               if (level) level->Player_CarData.AniisPlaying[k] = false;
                           },
                           2.0f),
                       "DashboardLock");
    } else if (bus && bus->wiper) {
        // Reads the flag before it is flipped below: a wiper that was on turns white.
        bus->wiper->color = car.car_check[0] ? kOffWhite : kOnGreen;
    }
    engine::Animator* anim = bus && k < bus->car_anis.size() ? bus->car_anis[k].get() : nullptr;
    // A set flag means open, so this branch closes. A missing animator skips only the animation;
    // the flag still changes.
    if (car.car_check[k]) {
        tint(button->child(0), kOffWhite);
        if (anim) anim->Play("close");
        if (i == 2) gm->PlaySound(2);
    } else {
        tint(button->child(0), kOnGreen);
        if (anim) anim->Play("open");
        if (i == 2) gm->PlaySound(1);
    }
    // Flipped before the state tests because they need the new value: opening switch 2 in state 4
    // gives state 5, while closing it there does nothing more.
    car.car_check[k] = !car.car_check[k];
    if (gm->GameState == 4 && car.car_check[2]) {
        gm->GameState = 5;
        gm->PeoPleOutCar();
    } else if (gm->GameState == 1 && car.car_check[2]) {
        gm->PeoPleToCar();
    }
}

void UI_Button::gearChange(engine::GameObject* button) {
    Game_Manager* gm = Game_Manager::Instance.get();
    engine::GameObject* forward = button->child(1);
    engine::GameObject* reverse = button->child(2);
    // The visible picture is the only record of the direction used here. With forward showing, the
    // click passes -1 and shows reverse; otherwise it passes 0 and shows forward. A missing
    // forward picture counts as not showing.
    const bool showingForward = forward && forward->activeSelf();
    gm->vehicleGear(showingForward ? -1 : 0);
    if (forward) forward->SetActive(!showingForward);
    if (reverse) reverse->SetActive(showingForward);
}

void UI_Button::cruiseControl(engine::GameObject* button) {
    Game_Manager* gm = Game_Manager::Instance.get();
    engine::GameObject* panel = button->parent() ? button->parent()->child(1) : nullptr;
    if (panel) panel->SetActive(!panel->activeSelf());
    gm->SetCControlSpeed(0);
    // Read after the panel was toggled, so cruise control is active exactly while its panel is
    // switched on, and stays off when there is no panel.
    gm->Player_CarData.activeCControl = panel && panel->activeSelf();
    tint(button->child(1), gm->Player_CarData.activeCControl ? kOnGreen : kOffWhite);
}

void UI_Button::openBigMap() {
    PlayerCarData& car = Game_Manager::Instance->Player_CarData;
    if (car.BigMiniMap) car.BigMiniMap->SetActive(true);
    engine::Camera* cam = car.MiniMapCamera.get();
    if (cam) cam->transform().localPosition = sMcpos;
    // Enlarged to stay visible in the much wider view: size 800, against 30 or 200 once the map is
    // closed.
    if (car.miniMap_carPOS) car.miniMap_carPOS->transform.localScale = glm::vec3(5.0f);
    if (cam) {
        cam->orthographicSize = 800.0f;
        cam->transform().localPosition = sMcpos;
    }
}

void UI_Button::closeBigMap() {
    Game_Manager* gm = Game_Manager::Instance.get();
    PlayerCarData& car = gm->Player_CarData;
    engine::Camera* cam = car.MiniMapCamera.get();
    engine::GameObject* icon = car.miniMap_carPOS.get();
    if (cam) {
        cam->transform().localPosition = sMcpos;
        cam->orthographicSize = 30.0f;
    }
    if (icon) icon->transform.localScale = glm::vec3(1.0f);
    // Past state 2 the small map shows a wider area, so the 30 and 1 just set are replaced by 200
    // and 5.
    if (gm->GameState > 2) {
        if (cam) cam->orthographicSize = 200.0f;
        if (icon) icon->transform.localScale = glm::vec3(5.0f);
    }
    if (car.BigMiniMap) car.BigMiniMap->SetActive(false);
}

void UI_Button::addscalemap() {
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->CameraSacle(true);
}

void UI_Button::suscalemap() {
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->CameraSacle(false);
}

engine::Routine UI_Button::ButtomSet() {
    // The button is hidden during these ten seconds, so it cannot be clicked for another reset
    // meanwhile.
    co_await engine::Wait(10.0);
    if (resetBtn) resetBtn->SetActive(true);
}
