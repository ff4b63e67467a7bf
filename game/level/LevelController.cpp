// The level controller's spine: level start, the level clock, the engine switch, the hint and
// toast lines, pause and the way back to the main menu.
#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/data/EventCtrl.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/data/Tool.h"
#include "game/level/DrivingInterface.h"
#include "game/level/Game_Manager.h"
#include "game/platform/ToastRouter.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

namespace {

// Starts a level, runs its clock and takes it down again. Start routes toasts to the level,
// registers for coin events and wires the player's bus if there is one; CarInit and StationPathSet
// then choose the stops, launch OpenTimer and ask for the engine. After its first pass, each clock
// beat adds one to timer and runs GaugeTick, so the drain and its warnings depend on it.
// ReturnToMainScene removes the listener, lifts the gauges to their floors, stops the coroutines
// and saves.
EventCtrl::Listener coinListener(Game_Manager* gm) { return EventCtrl::Listener::Of(gm, &Game_Manager::UpdateCoin); }

}  // namespace

// ---- the pop-up and gauge record ------------------------------------------------------------

std::vector<int>& RePop_Up::gauges() { return GameTempDate.tInfopercentage; }

// Reads 0 for an index outside the array, so a gauge missing from a short array counts as empty.
int RePop_Up::gauge(int i) const {
    const auto& g = gauges();
    return i >= 0 && i < static_cast<int>(g.size()) ? g[static_cast<size_t>(i)] : 0;
}

// ---- level start ----------------------------------------------------------------------------

void Game_Manager::Start() {
    prepareAnnouncements();

    GameTempDate.ToastViewM = false;
    ToastRouter::SetLevelSink(this, [this](const std::string& text) { ShowToast(text); });
    GameTempDate.SaveAllDate();
    Updatethreeinfo();
    GameTempDate.kcCoin = 0;
    Instance = this;
    EventCtrl::Instance().AddListener(EventCtrlType::UpdateCoin, coinListener(this));
    if (Player_CarData.miniMap) carRos = Player_CarData.miniMap->transform.localEulerAngles;

    if (PlayerCtr* bus = PlayerCtr::Instance.get(); bus && bus->isAlive()) {
        // CarInit goes on to ask for the engine, so the vehicle has to be wired and active before
        // it.
        wireVehicle();
        bus->CarActive();
        CarInit();
    } else {
        engine::Log::Line("Game_Manager: no player bus in the level; starting without one");
        CarInit();
    }

    UpdateCoin();
    const int bus = GameTempDate.carIndex;
    if (tbusIcon && bus >= 0 && bus < static_cast<int>(busIcon.size()))
        tbusIcon->sprite = busIcon[static_cast<size_t>(bus)];
}

void Game_Manager::OnDestroy() {
    // ReturnToMainScene removes the same listener earlier, so on that way out the removal runs
    // twice.
    EventCtrl::Instance().PopListener(EventCtrlType::UpdateCoin, coinListener(this));
    ToastRouter::ClearLevelSink(this);
    // Cleared only while it still names this object, since a newer level may already have put
    // itself there.
    if (Instance.get() == this) Instance = nullptr;
}

void Game_Manager::CarInit() {
    if (centreTraffic()) QualityvalueSetting();
    setVehicleConsumption(0.25f);
    if (engine::GameObject* root = gameObject()->parent()) {
        for (auto& c : root->children())
            if (c->name == "path") {
                Player_CarData.Paths = c.get();
                break;
            }
    }
    isInit = true;
    StationPathSet();
    EventCtrl::Instance().DispatchEvent(EventCtrlType::minimapsScale);
}

void Game_Manager::StationPathSet() {
    const int r = engine::Random::Range(1, 100);
    const int scene = GameTempDate.SceneIndex;
    // Scenes from 7 up use the set-up of their own number, scene 1 uses 0, and the rest draw from
    // 1 to 3: r = 50 gives 50 % 3 = 2, so set-up 3. If no such child is found, curPath is null.
    const int k = scene >= 7 ? scene : scene == 1 ? 0 : 1 + r % 3;
    engine::GameObject* setup = BusStationPaths ? BusStationPaths->child(k) : nullptr;
    if (!setup) engine::Log::Info("StationPathSet: the level has no station set-up {}", k);
    curPath = setup;

    StartCoroutine(OpenTimer(), "OpenTimer");
    SetEngineState(true);
    BusLineShow(false);
    ShowPlayHint(4);

    GameTempDate.endMoney = RowInt(kLvCoins) * (GameTempDate.isStartLevel ? 2 : 1);

    if (Player_CarData.MiniMapCamera) Player_CarData.MiniMapCamera->orthographicSize = 30.0f;
    if (Player_CarData.miniMap_carPOS) Player_CarData.miniMap_carPOS->transform.localScale = glm::vec3(1.0f);
}

// Reads a whole number from a text cell: leading spaces and one sign are taken, then digits up to
// the first other character, so "-12a" gives -12 and "abc" gives 0. A missing table, row or column
// gives 0 as well.
int Game_Manager::RowInt(int column) {
    const LevelTable* table = GameTempDate.curUseLvinfo;
    const int row = GameTempDate.curUseLvIndex;
    if (!table || row < 0 || row >= static_cast<int>(table->size())) return 0;
    const auto& cells = (*table)[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) return 0;
    const std::string& cell = cells[static_cast<size_t>(column)];
    int value = 0;
    bool negative = false;
    size_t i = 0;
    while (i < cell.size() && cell[i] == ' ') ++i;
    if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) negative = cell[i++] == '-';
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
        // A value that passes is at most 100000000, so the next step reaches at most 1000000009,
        // which fits an int; a longer cell keeps the digits read so far.
        if (value > 100000000) break;  // a table cell is never that large; stop before overflow
        value = value * 10 + (cell[i] - '0');
    }
    return negative ? -value : value;
}

// ---- the level clock ------------------------------------------------------------------------

std::string Game_Manager::ClockText(int seconds) {
    // 3725 becomes 01:02:05; the hours do not wrap at 24.
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

// The first pass only draws the starting time; counting and the gauge tick begin one wait later,
// so entering a level costs neither time nor stamina.
engine::Routine Game_Manager::OpenTimer() {
    bool first = true;
    for (;;) {
        if (!first) timer = SaturatingAdd(timer, 1);
        if (time) time->text = ClockText(timer);
        if (!first) GaugeTick();
        first = false;
        EventCtrl::Instance().DispatchEvent(EventCtrlType::UpdateCoin);
        if (diamondNum) diamondNum->text = std::to_string(GameTempDate.diamond);
        co_await engine::Wait(GameTempDate.wts);
    }
}

void Game_Manager::UpdateCoin() {
    if (diamondNum) diamondNum->text = std::to_string(GameTempDate.diamond);
}

// ---- engine switch --------------------------------------------------------------------------

void Game_Manager::SetEngineState(bool engine_state) {
    // Switching off is not refused; switching on needs all three gauges above 0, so a refill has
    // to come first, as in CarREover.
    if (engine_state)
        for (int i = 0; i < 3; ++i)
            if (Gauge(i) <= 0) return;  // an empty gauge keeps the engine as it is
    Player_CarData.engineState = engine_state;
    if (engine_state) {
        if (Player_CarData.engine_Text) Player_CarData.engine_Text->text = "熄火";
        setBusKinematic(false);
        vehicleEngine(true);
    } else {
        if (Player_CarData.engine_Text) Player_CarData.engine_Text->text = "启动";
        setBusKinematic(true);
        vehicleEngine(false);
    }
}

// ---- hint and toast lines -------------------------------------------------------------------

void Game_Manager::ShowPlayHint(int Type) {
    engine::GameObject* box = playHint ? playHint->gameObject()->parent() : nullptr;
    if (box) box->SetActive(true);
    // This hint starts no hide timer; the other types start one of five seconds.
    if (Type == 4) {
        if (playHint) playHint->text = "前往指定位置接客";
        return;
    }
    // The handle lets the delayed hide notice that the box is gone, for example after a scene
    // change.
    engine::Handle<engine::GameObject> hideBox(box);
    StartCoroutine(Tool::DelayFuc(
                       [hideBox] {
                           if (hideBox) hideBox->SetActive(false);
                       },
                       5.0f),
                   "PlayHintHide");
    std::string text;
    switch (Type) {
        case 1:
            text = "请将车辆停稳至区域中心";
            break;
        case 2:
            text = "打开车门，等待乘客";
            break;
        case 3:
            text = "驾驶车辆至目的地";
            break;
        case 5:
            text = "前往指定位置下客";
            break;
        case 6:
            text = "完成当前线路";
            break;
        default:
            break;
    }
    if (playHint) playHint->text = text;
    if (Type == 1 && BusStationPaths) BusStationPaths->SetActive(false);
}

void Game_Manager::ShowToast(const std::string& str) {
    if (!Toast) return;
    Toast->text = str;
    if (engine::GameObject* box = Toast->gameObject()->parent()) box->SetActive(true);
    StartCoroutine(CloseToast(), "CloseToast");
}

engine::Routine Game_Manager::CloseToast() {
    co_await engine::Wait(3.0);
    if (Toast)
        if (engine::GameObject* box = Toast->gameObject()->parent()) box->SetActive(false);
}

// ---- pause and leaving ----------------------------------------------------------------------

engine::GameObject* Game_Manager::popPanel(int index) const {
    // The child order under Pop_Up matters: 0 is the service stop, 1 the empty gauge, 2 the hint
    // box, 4 pause and 5 the boarding wait. Callers test the result for null.
    return TpopUp.Pop_Up ? TpopUp.Pop_Up->child(index) : nullptr;
}

void Game_Manager::PauseGame(bool ispause) {
    PlayerCtr* bus = PlayerCtr::Instance.get();
    if (ispause) {
        if (auto* panel = popPanel(4)) panel->SetActive(true);
        engine::Time::timeScale = 0.0f;
        if (bus) bus->CarSoundSet(false);
    } else {
        if (auto* panel = popPanel(4)) panel->SetActive(false);
        if (bus) bus->CarSoundSet(true);
        engine::Time::timeScale = 1.0f;
    }
}

void Game_Manager::SaveAndExit() {}

void Game_Manager::ReturnToMainScene() {
    EventCtrl::Instance().PopListener(EventCtrlType::UpdateCoin, coinListener(this));
    // Runs while the bus holder has not yet been destroyed and ahead of SaveAllDate, so the raised
    // gauges are in place when it saves.
    SaveCarThreeInfo();
    if (BusHolder* holder = BusHolder::Instance.get()) holder->DestroySelf();
    // Ends the clock before the asynchronous load, so that GaugeTick cannot drain the raised
    // gauges meanwhile.
    StopAllCoroutines();
    engine::SceneManager::LoadSceneAsync("Scenes/MainUIScene");
    GameDataManager::SetBool("hasScave", false);
    GameTempDate.SaveAllDate();
}
