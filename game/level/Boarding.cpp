// The two stops of a run: the door prompt, boarding at the pickup bay with the co-driver of the
// minivans, the seated passengers, the terminal sequence, and the passenger announcements.
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/data/GameTempDate.h"
#include "game/data/Tool.h"
#include "game/level/Game_Manager.h"
#include "game/bus/PlayerCtr.h"

namespace {

// Takes a run through its pickup and terminal stops as a chain of timed routines. PeoPleToCar sets
// GameState 2 and starts toUpCar, which in turn starts the walk of the waiting figures;
// EndBoarding cuts that walk short, fills the seats and, through PeoPleOver, reaches GameState 3.
// At the terminal PeoPleOutCar sets GameState 6 and ends the run. Both walking routines share
// peopleNum as their position in wait_people. BobaoSound serves the announcements, with the
// caption following even where no clip is found.
const glm::vec4 kDoorGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kDoorWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Buses 3 and 4 carry a co-driver who steps out while the passengers board.
bool hasCoDriver() { return GameTempDate.carIndex == 3 || GameTempDate.carIndex == 4; }

// The co-driver's figure and the door are animated separately: the door's animator sits on the
// figure's parent. A null doorState leaves the door as it is.
void playCoDriver(const char* figureState, const char* doorState) {
    PlayerCtr* bus = PlayerCtr::Instance.get();
    if (!bus || !bus->copilot) return;
    bus->copilot->Play(figureState);
    if (doorState)
        if (engine::GameObject* parent = bus->copilot->gameObject()->parent())
            if (auto* anim = parent->GetComponent<engine::Animator>()) anim->Play(doorState);
}

void turnCoDriverSeat(const glm::vec3& angles) {
    if (PlayerCtr* bus = PlayerCtr::Instance.get(); bus && bus->copilotSeats)
        bus->copilotSeats->transform.localEulerAngles = angles;
}

void hideFigure(engine::GameObject* figure) {
    if (PassengerWalkers::overToMove)
        PassengerWalkers::overToMove(figure);
    else
        figure->SetActive(false);
}

}  // namespace

// ---- door prompt ----------------------------------------------------------------------------

engine::Routine Game_Manager::DoorHint() {
    // Never ends by itself; stopDoorHint stops it by name. One cycle lasts a second: half enlarged
    // and green, half smaller and white.
    for (;;) {
        engine::Image* icon = Player_CarData.tdoor.empty() ? nullptr : Player_CarData.tdoor[0].get();
        if (icon) {
            icon->color = kDoorGreen;
            icon->transform().localScale = glm::vec3(2.0f);
        }
        co_await engine::Wait(0.5);
        // Looked up again because the image or the list may have changed during the wait, and a
        // pointer kept across it could dangle.
        icon = Player_CarData.tdoor.empty() ? nullptr : Player_CarData.tdoor[0].get();
        if (icon) {
            icon->transform().localScale = glm::vec3(1.34f);
            icon->color = kDoorWhite;
        }
        co_await engine::Wait(0.5);
    }
}

// The blink can be stopped in either half, so the icon is put into one fixed look: green at the
// smaller size.
void Game_Manager::stopDoorHint() {
    StopCoroutine("DoorHint");
    if (Player_CarData.tdoor.empty()) return;
    if (engine::Image* icon = Player_CarData.tdoor[0].get()) {
        icon->color = kDoorGreen;
        icon->transform().localScale = glm::vec3(1.34f);
    }
}

// ---- boarding -------------------------------------------------------------------------------

void Game_Manager::PeoPleToCar() {
    stopDoorHint();
    curPath = Player_CarData.Paths;
    Draw_line();
    ShowPlayHint(0);
    GameState = 2;
    turnCoDriverSeat({180.0f, 0.0f, 0.0f});
    StartCoroutine(toUpCar(), "toUpCar");
}

// Passengers start after 1 second, or after 3 on a bus with a co-driver, who first needs 2 seconds
// to step out.
engine::Routine Game_Manager::toUpCar() {
    co_await engine::Wait(1.0);
    if (hasCoDriver()) {
        playCoDriver("Walk", "copilotout");
        co_await engine::Wait(2.0);
        playCoDriver("Idle", nullptr);
    }
    // Must be zero before PeoPleTOCarAni starts, or the walk would skip the first figures.
    peopleNum = 0;
    if (wait_people)
        for (int i = 0; i < wait_people->childCount(); ++i)
            if (PassengerWalkers::attach) PassengerWalkers::attach(wait_people->child(i), i);
    StartCoroutine(PeoPleTOCarAni(), "PeoPleTOCarAni");
    ShowPop_UpPanel(6);
}

// The child count is read again on each pass, so a group that shrinks or disappears ends the loop.
// Four figures set off at 0, 1.8, 3.6 and 5.4 seconds.
engine::Routine Game_Manager::PeoPleTOCarAni() {
    while (wait_people && peopleNum < wait_people->childCount()) {
        if (PassengerWalkers::toMove) PassengerWalkers::toMove(wait_people->child(peopleNum));
        co_await engine::Wait(1.8);
        peopleNum += 1;
    }
}

engine::Routine Game_Manager::PeoPleOutCarAni() {
    peopleNum = 0;
    while (wait_people && peopleNum < wait_people->childCount()) {
        if (engine::GameObject* figure = wait_people->child(peopleNum)) {
            // Activated before the hook runs, since boarding may have left the figure inactive.
            figure->SetActive(true);
            if (PassengerWalkers::outOfBus) PassengerWalkers::outOfBus(figure, peopleNum);
        }
        co_await engine::Wait(2.0);
        peopleNum += 1;
    }
}

void Game_Manager::EndBoarding() {
    // Stopped before the figures are hidden, so that the routine does not send a hidden one
    // walking afterwards.
    StopCoroutine("PeoPleTOCarAni");
    if (wait_people)
        for (auto& figure : wait_people->children()) hideFigure(figure.get());
    if (carPeoples.empty()) InitCarPeople(true);
    PeoPleOver();
}

void Game_Manager::PeoPleOver() {
    BobaoSound(1, 0);
    if (hasCoDriver()) playCoDriver("Walk", "copilotin");
    // GameState stays at 2 for these 2.7 seconds while the co-driver walks back in; only then do
    // the seat, the figure and the engine change together.
    StartCoroutine(Tool::DelayFuc(
                       [this] {
                           GameState = 3;
                           turnCoDriverSeat({270.0f, 0.0f, 0.0f});
                           playCoDriver("Sitting", nullptr);
                           ShowPlayHint(3);
                           SetEngineState(true);
                       },
                       2.7f),
                   "BoardingDone");
}

// Fills the seats once: a non-empty carPeoples makes later calls do nothing, so isShow counts only
// on the call that creates the passengers.
void Game_Manager::InitCarPeople(bool isShow) {
    if (!carPeoples.empty()) return;
    PlayerCtr* bus = PlayerCtr::Instance.get();
    if (!bus || !bus->Seats) return;
    // Null entries are dropped so that each index drawn below finds a model; the empty case must
    // return before the modulo divides by the size.
    std::vector<engine::GameObject*> models;
    for (auto& m : peoples)
        if (m) models.push_back(m.get());
    if (models.empty()) {
        engine::Log::Line("InitCarPeople: the level has no seated passenger models");
        return;
    }
    for (auto& group : bus->Seats->children())
        for (auto& spot : group->children()) {
            // A spot that already has a child counts as taken.
            if (spot->childCount() > 0) continue;
            // The draw is folded onto the model list: with three models, 50 % 3 = 2 picks the
            // third.
            const int r = engine::Random::Range(0, 100);
            engine::GameObject* seated =
                engine::Instantiate(models[static_cast<size_t>(r) % models.size()], spot.get());
            if (!seated) continue;
            seated->transform.localPosition = glm::vec3(0.0f);
            seated->transform.localEulerAngles = glm::vec3(0.0f);
            if (auto* anim = seated->GetComponent<engine::Animator>()) anim->Play("Sitting");
            seated->SetActive(isShow);
            carPeoples.emplace_back(seated);
        }
}

// ---- terminal -------------------------------------------------------------------------------

void Game_Manager::PeoPleOutCar() {
    stopDoorHint();
    ShowPlayHint(0);
    GameState = 6;
    turnCoDriverSeat({180.0f, 0.0f, 0.0f});
    if (hasCoDriver()) playCoDriver("Walk", "copilotout");
    // The win is declared 2.7 seconds later, not at once.
    StartCoroutine(Tool::DelayFuc([this] { GameOver(true); }, 2.7f), "RunWon");
}

// ---- announcements --------------------------------------------------------------------------

void Game_Manager::BobaoSound(int bobaType, int SoundIndex) {
    // With this setting off the caption is skipped too, not just the sound.
    if (!GameTempDate.peopleSound) return;
    if (!ads) {
        engine::Log::Line("BobaoSound: the level has no announcement player");
        return;
    }
    engine::GameObject* player = engine::Instantiate(ads.get(), gameObject());
    if (!player) return;
    player->SetActive(true);
    auto* source = player->GetComponent<engine::AudioSource>();
    const int route = RowInt(kLvPicture);
    // Leaves the output untouched when the index is outside the list, so a route without a clip
    // cannot read past the end.
    auto pick = [](const std::vector<std::string>& clips, int i, std::string& out) {
        if (i < 0 || i >= static_cast<int>(clips.size())) return false;
        out = clips[static_cast<size_t>(i)];
        return true;
    };
    // Stays true for a type other than 1 to 3, which then plays the clip the copied source already
    // had.
    bool found = true;
    std::string clip = source ? source->clip : std::string();
    if (bobaType == 1)
        found = pick(BobaoPath, route, clip);
    else if (bobaType == 2)
        found = pick(BobaoEndPath, route, clip);
    else if (bobaType == 3)
        found = pick(BobaoRoad, SoundIndex, clip);
    if (!found)
        engine::Log::Info("BobaoSound: no clip for announcement type {} index {}", bobaType,
                          bobaType == 3 ? SoundIndex : route);
    // The words go with the chime: spoken where a synthesiser runs, and shown as the caption.
    const std::string words = announcementWords(bobaType, SoundIndex);
    if (source && found) {
        source->clip = clip;
        source->text = words;
        source->Play();
    }
    showCaption(words);
    // A handle, not the raw pointer: if the copy is gone before the 10 seconds are over, the test
    // fails and nothing is destroyed twice.
    engine::Handle<engine::GameObject> done(player);
    StartCoroutine(Tool::DelayFuc(
                       [done] {
                           if (done) engine::Destroy(done.get());
                       },
                       10.0f),
                   "BobaoDone");
}
