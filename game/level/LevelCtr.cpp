// The level scene's root.
#include "game/level/LevelCtr.h"

#include "engine/Log.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/level/DrivingInterface.h"
#include "game/road/BusHolder.h"
#include "game/road/PlayerCtr.h"

void LevelCtr::Awake() {
    // A level loaded without the menu handing it a row plays its own build index's row.
    if (!GameTempDate.curUseLvinfo)
        if (const auto slot = RouteOfBuildIndex(buildIndex)) {
            GameTempDate.curUseLvinfo = LevelTableOf(GameTempDate, buildIndex);
            GameTempDate.curUseLvIndex = slot->row;
        }
    BusHolder* holder = BusHolder::Instance.get();
    // The bus holder's template is copied once it holds a driving interface; until then the level
    // takes its own interface out of storage (so that no second copy stands in the scene).
    if (holder && holder->PlayUI && holder->PlayUI->GetComponent<DrivingInterface>()) {
        engine::GameObject* template_ = holder->PlayUI.get();
        if (engine::GameObject* copy = engine::Instantiate(template_, gameObject())) {
            copy->name = template_->name;
            copy->SetActive(true);
        }
        if (PlayUI) engine::Destroy(PlayUI.get());
    } else if (PlayUI) {
        PlayUI->SetParent(gameObject());
        PlayUI->SetActive(true);
    } else {
        engine::Log::Line("LevelCtr: no driving interface for the level");
    }

    engine::GameObject* bus = holder && holder->playerCar ? holder->playerCar.get() : nullptr;
    if (bus) {
        if (auto* carried = bus->GetComponent<PlayerCtr>(); carried && !carried->Seats && dressBus) dressBus(bus, carried);
        bus->SetParent(gameObject());
        bus->SetActive(true);
        if (auto* ctr = bus->GetComponent<PlayerCtr>()) PlayerCtr::Instance = ctr;
        if (standInBus) engine::Destroy(standInBus.get());
    } else if (standInBus) {
        standInBus->SetActive(true);
    }

    for (auto& c : gameObject()->children())
        if (c->name == "Directional Light") {
            c->transform.localEulerAngles = {61.0f, -194.0f, 22.0f};
            break;
        }
}
