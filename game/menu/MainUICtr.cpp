// The main menu's start, its button dispatch, the pop-up chain, toasts, the one-second timer,
// the daily gift and the hand-over to a level scene.
#include "game/menu/MainUICtr.h"

#include <type_traits>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/store/Prefs.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/menu/MenuRules.h"
#include "game/platform/Kivra_SDK.h"
#include "game/platform/ToastRouter.h"
#include "game/rewards/GetCoins.h"
#include "game/rewards/SignPanelUI.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

namespace {

// An index past the end and an unset handle both come back as null, so a caller tests one pointer
// and needs no size check of its own.
template <class T>
T* at(const std::vector<engine::Handle<T>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

// A panel that was never assigned is passed over, so callers can switch optional panels without a
// test.
void setActive(const engine::Handle<engine::GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

// The index is a signed int because callers pass saved values. Negative numbers are turned away
// before the cast to size_t: for a list of 3, both -1 and 3 give null, while 0 to 2 give the
// entry's address.
template <class T>
const T* entry(const std::vector<T>& list, int i) {
    return (i >= 0 && i < static_cast<int>(list.size())) ? &list[static_cast<size_t>(i)] : nullptr;
}

// The bus's rigid body, whether the bus keeps the body itself or the object that carries it.
template <class T>
engine::Rigidbody* rigidbodyOf(const engine::Handle<T>& trig) {
    // The choice is made at compile time, and the branch not taken is not instantiated. With a
    // plain if, returning trig.get() would fail to compile for a type that is not a Rigidbody.
    if constexpr (std::is_base_of_v<engine::Rigidbody, T>)
        return trig.get();
    else
        return trig ? trig->template GetComponent<engine::Rigidbody>() : nullptr;
}

}  // namespace

// ---- start and end ----------------------------------------------------------------------------

void MainUICtr::Awake() {
    Instance = this;
    // These three registrations have their counterparts in OnDestroy, which names the same events
    // and methods. A listener added here needs its PopListener there.
    EventCtrl::Instance().AddListener(EventCtrlType::UpdateCoin, EventCtrl::Listener::Of(this, &MainUICtr::UpdateCoin));
    EventCtrl::Instance().AddListener(EventCtrlType::BusShown, EventCtrl::Listener::Of(this, &MainUICtr::ShowHeldBus));
    EventCtrl::Instance().AddListener(EventCtrlType::BusPaintChanged,
                                      EventCtrl::Listener::Of(this, &MainUICtr::DIYPanelChoose));
    // The showroom's buses paint from this menu's palette and its claims click with its sound.
    BusPalette::showroom = {this, &busSkincolor, &DefCarColors, &CmpImg};
    // The callback is stored outside this object and may be called after the menu is gone. It
    // therefore captures a handle, which then tests false, and not a bare this.
    GetCoins::clickSound = [self = engine::Handle<MainUICtr>(this)] {
        if (self && self->Sounds.size() > 1 && self->Sounds[1]) self->Sounds[1]->Play();
    };
}

// The event brings no bus number, so the index is read from the shared state when the event
// arrives.
void MainUICtr::ShowHeldBus() { UpdateCameraFview(GameTempDate.carIndex); }

void MainUICtr::Start() {
    TakePaintGrids();
    engine::Time::timeScale = 1.0f;  // a level may have left the game paused
    setActive(moreGame, Kivra_SDK::ins().enableJumpLeiSureSubject());

    // CreateCompany sets this flag. With it the header is filled from the saved profile and the
    // pop-up chain starts at step 1; without it the creation panel opens and no pop-up competes
    // with it.
    if (GameDataManager::GetBool("hasCreateCmp3")) {
        const std::string player = GameDataManager::GetString("PlayerName");
        for (auto& name : CmpName)
            if (name) name->text = player;
        // A saved icon number outside PeopleImg leaves the image as it was.
        if (auto* icon = at(UIIcon, 0))
            if (const auto* sprite = entry(PeopleImg, GameDataManager::GetInt("icon2"))) icon->sprite = *sprite;
        if (auto* level = at(hint, 2)) level->text = "Lv " + std::to_string(GameTempDate.lv);
        CheckShowPanel(1);
    } else {
        setActive(CreateCmpPlane, true);
    }

    UpdateCoin();
    if (auto* music = at(Sounds, 0)) music->Play();
    StartCoroutine(OpenTimer(), "OpenTimer");
    if (BusHolder* holder = BusHolder::Instance.get()) holder->CarInit();
    SkinInit();
    colorInit();
    carChooseInit();
    // Without a possible fetch the route lists are built during this call. Otherwise GetPhotos
    // builds them after its request has ended, so code after this line cannot count on them.
    tStart();

    GameTempDate.ToastViewM = true;
    // The sink is registered under this object, and OnDestroy clears it with the same pointer. The
    // handle covers a toast that arrives once the menu no longer exists.
    ToastRouter::SetMenuSink(this, [self = engine::Handle<MainUICtr>(this)](const std::string& text) {
        if (self) self->ShowToast(text);
    });
    UpeateLevelMakeViable();
}

void MainUICtr::OnDestroy() {
    EventCtrl::Instance().PopListener(EventCtrlType::UpdateCoin, EventCtrl::Listener::Of(this, &MainUICtr::UpdateCoin));
    EventCtrl::Instance().PopListener(EventCtrlType::BusShown, EventCtrl::Listener::Of(this, &MainUICtr::ShowHeldBus));
    EventCtrl::Instance().PopListener(EventCtrlType::BusPaintChanged,
                                      EventCtrl::Listener::Of(this, &MainUICtr::DIYPanelChoose));
    ToastRouter::ClearMenuSink(this);
}

// ---- currency, toasts, timer --------------------------------------------------------------------

void MainUICtr::UpdateCoin() {
    if (money) money->text = std::to_string(GameTempDate.money);
    if (diamond) diamond->text = std::to_string(GameTempDate.diamond);
}

void MainUICtr::ShowToast(const std::string& text) {
    if (!Toast) return;
    Toast->text = text;
    if (engine::GameObject* box = Toast->gameObject()->parent()) box->SetActive(true);
    // Every toast runs its own three seconds: a second toast goes when the first one's time is up.
    StartCoroutine(CloseToast(), "CloseToast");
}

// The wait is not restarted by later toasts. With one toast at 0 s and another at 2 s, the first
// routine hides the box at 3 s, so the second text is seen for one second.
engine::Routine MainUICtr::CloseToast() {
    co_await engine::Wait(3.0);
    // The text object is tested again because it may have been destroyed during the wait.
    if (Toast)
        if (engine::GameObject* box = Toast->gameObject()->parent()) box->SetActive(false);
}

// The first pass runs before any waiting. The event reaches UpdateCoin through the listener added
// in Awake, so a changed balance shows up at the next pass at the latest. The delay is read anew
// in each round, so a new wts applies from the following wait.
engine::Routine MainUICtr::OpenTimer() {
    for (;;) {
        EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
        CountdownStep();
        co_await engine::Wait(GameTempDate.wts);
    }
}

// ---- the day's panels ---------------------------------------------------------------------------

void MainUICtr::CheckShowPanel(int step) {
    // A step either opens its panel and ends the chain there, or hands on to the next step. If
    // signing in is done and the gift is not yet received, step 1 calls step 2, which opens
    // JlPanel, and the lottery is not reached. To go on after a panel has opened, call this again
    // with the next number. Other numbers do nothing.
    switch (step) {
        case 1: {
            // This stays false when the panel or its SignPanelUI is absent, so the chain moves on
            // to step 2 and does not stop at a panel nobody can see.
            bool open = false;
            if (signPanel)
                if (auto* sign = signPanel->GetComponent<SignPanelUI>()) open = sign->IsOneDay();
            setActive(signPanel, open);
            if (!open) CheckShowPanel(2);
            break;
        }
        case 2: {
            const bool open = GameDataManager::GetInt("IsReceiveReward") != 1;
            setActive(JlPanel, open);
            if (!open) CheckShowPanel(3);
            break;
        }
        case 3:
            setActive(lotteryPanel, GameTempDate.lotteryTime > 0);
            break;
        default:
            break;
    }
}

void MainUICtr::OpenDailyGift() {
    setActive(JlPanel, true);
    // The check receives the key under which ADvideoOver(0) stores the time of the claim, so the
    // two must keep using the same one.
    if (auto* claim = at(everyBtns, 0)) claim->interactable = GameTempDate.CheckTodyIsOneDay(GameTempDate.everydayGift);
}

void MainUICtr::ClaimDailyGift() {
    // The reward is paid from the callback, not on the click. The menu may be destroyed in the
    // meantime, hence the handle.
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::MRJLId, [self = engine::Handle<MainUICtr>(this)] {
        if (self) self->ADvideoOver(0);
        // Step 2 of CheckShowPanel compares with this 1 and from then on passes over the gift
        // panel.
        GameDataManager::SetInt("IsReceiveReward", 1);
    });
}

// Kind 0 pays the daily gift and kind 3 finishes a paint unlock; other kinds have no effect.
void MainUICtr::ADvideoOver(int kind) {
    if (kind == 0) {
        GameDataManager::SetString(GameTempDate.everydayGift, engine::Clock::Now().toString());
        GameTempDate.adddiamond(30);
        GameTempDate.addMoney(5000);
        if (auto* claim = at(everyBtns, 0)) claim->interactable = false;
        GameTempDate.ShowToast("获得: 金币+  " + std::to_string(5000) + "  钻石+  " + std::to_string(30));
        // Refreshes the bar at once, without waiting for the timer's next pass.
        UpdateCoin();
    } else if (kind == 3) {
        SaveSkins();
        if (auto* again = at(everyBtns, 6)) again->interactable = true;
        UpdateCoin();
    }
}

// ---- hand-over to a level -----------------------------------------------------------------------

void MainUICtr::LaodScene() {
    // SceneIndex and isStartLevel must be filled before this call, which ChooseLevel does. They
    // are used here without another check.
    auto& g = GameTempDate;
    // The showroom bus stands still while the scenes change, and the level takes it over.
    if (PlayerCtr* bus = PlayerCtr::Instance.get())
        if (engine::Rigidbody* body = rigidbodyOf(bus->trig)) body->isKinematic = true;
    // This has to come before the load, because changing scenes destroys the objects that are not
    // marked to survive it.
    if (BusHolder* holder = BusHolder::Instance.get()) engine::DontDestroyOnLoad(holder->playerCar.get());
    // The level number becomes part of the event name: SceneIndex 17 gives sj_startone_lv17 and
    // sj_start_lv17.
    g.TrackEventOnce("sj_startone_lv" + std::to_string(g.SceneIndex));
    g.TrackEvent("sj_start_lv" + std::to_string(g.SceneIndex));
    setActive(LoadView, true);
    if (!engine::SceneManager::LoadSceneAsync(g.SceneIndex))
        engine::Log::Info("level {} has no scene to load", g.SceneIndex);
    // The load is asynchronous, so this still runs after it has been requested.
    if (g.isStartLevel) {
        g.TrackEvent("sj_start_star_lv");
        g.TrackEvent("sj_start_XianDing_lv");
    }
}

// ---- button dispatch ----------------------------------------------------------------------------

namespace {

// Performs one command; false when the name asks for nothing (then no click sound either).
bool dispatch(MainUICtr& ui, const menu::ButtonCommand& cmd, engine::GameObject* clicked) {
    auto& g = GameTempDate;
    const std::string& c = cmd.command;
    // These commands act on a numbered item. One without a number is refused here, since the
    // default of 0 below would turn a bare "carc" into a choice of bus 0. With "carc_0" the index
    // is present and ShowCar(0) runs.
    const bool indexed = c == "carc" || c == "Skin" || c == "Color" || c == "Icon" || c == "load";
    if (indexed && !cmd.index) return false;
    const int n = cmd.index.value_or(0);

    if (c == "type1" || c == "type2") {
        ui.OpenMap();
    } else if (c == "load") {
        ui.ChooseRoute(n);
    } else if (c == "startLevel") {
        ui.PlayStarred();
    } else if (c == "nomalLeve") {
        ui.PlayNormal();
    } else if (c == "resetTime") {
        ui.RefreshByVideo();
    } else if (c == "carChoose") {
        ui.OpenCarChoose();
    } else if (c == "carChange") {
        ui.OpenGarage();
    } else if (c == "carTup") {
        ui.ShowPrevCar();
    } else if (c == "carDown") {
        ui.ShowNextCar();
    } else if (c == "carc") {
        ui.ShowCar(n);
    } else if (c == "unlockCarBtn") {
        ui.unlockCarBtnClick();
    } else if (c == "colorpanel") {
        ui.ToggleColorGrid();
    } else if (c == "tuanPanel") {
        ui.TogglePatternGrid();
    } else if (c == "Skin") {
        ui.PreviewSkin(n);
    } else if (c == "Color") {
        ui.PreviewColor(n);
    } else if (c == "unlockBtn") {
        ui.UnlockClick();
    } else if (c == "exitToMainUI") {
        setActive(ui.tyBtn, false);
        setActive(ui.PaintView, false);
        setActive(ui.MainUI, true);
        setActive(ui.MapChoose, false);
        setActive(ui.exitChoosePanel, false);
        ui.LeaveGarage();
        // Leaving for the main page is a save point: the balances and props held in memory are
        // written to the store here.
        GameDataManager::SetInt("money", g.money);
        GameDataManager::SetInt("diamond", g.diamond);
        GameDataManager::SetIntArray("porpsNum", g.porpsNum);
    } else if (c == "cars") {
        // The list to toggle is found from the button's position: it is the second child of the
        // button's parent. If either is missing nothing changes, but the command still counts as
        // handled and clicks.
        if (engine::GameObject* parent = clicked->parent())
            if (engine::GameObject* second = parent->child(1)) second->SetActive(!second->activeSelf());
    } else if (c == "jl") {
        ui.OpenDailyGift();
    } else if (c == "edGet") {
        ui.ClaimDailyGift();
    } else if (c == "money" || c == "diamond") {
        // The panel takes 0 for coins and 1 for diamonds.
        if (GetCoins* panel = GetCoins::Instance.get()) panel->ShowGetPanel(c == "money" ? 0 : 1);
    } else if (c == "dj") {
        g.TrackEvent("sj_click_dj");
    } else if (c == "moreGame") {
        Kivra_SDK::ins().jumpLeisureSubject();
    } else if (c == "CDkbtn") {
        ui.RedeemGiftCode();
    } else if (c == "cicon1" || c == "cicon2") {
        // The number is the icon type kept in cIconType: 1 edits the company icon, 2 the player
        // icon.
        ui.OpenIconChooser(c == "cicon1" ? 1 : 2);
    } else if (c == "Icon") {
        ui.ChooseIcon(n);
    } else if (c == "changIcon") {
        ui.TakeChosenIcon();
    } else if (c == "CreateCMP") {
        ui.CreateCompany();
    } else if (c == "addmz") {
        g.adddiamond(5000);
        g.addMoney(500000);
        ui.UpdateCoin();
    } else if (c == "saveID") {
        // kept as a button of its own, with nothing behind it
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The buttons share this one handler, and the event system's current selection tells which was
// pressed. With nothing selected the call is ignored.
void MainUICtr::A_ClickBottom() {
    engine::GameObject* clicked = engine::EventSystem::currentSelectedGameObject();
    if (!clicked) return;
    // The name is copied first: a command may rename or destroy what was clicked.
    const menu::ButtonCommand cmd = menu::ParseButtonName(clicked->name);
    // A command may also destroy this menu. The handle is taken beforehand and tested afterwards,
    // so Sounds is not read from a dead object.
    engine::Handle<MainUICtr> self(this);
    if (!dispatch(*this, cmd, clicked)) return;
    if (!self) return;
    if (auto* click = at(Sounds, 1)) click->Play();
}
