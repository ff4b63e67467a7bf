// The level scene's root.
#include "game/level/LevelCtr.h"

#include "engine/Log.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/level/DrivingInterface.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

void LevelCtr::Awake() {
    // A level loaded without the menu handing it a row plays its own build index's row.
    if (!GameTempDate.curUseLvinfo)
        if (const auto slot = RouteOfBuildIndex(buildIndex)) {
            // Table and row are set together; without a slot the table stays null and RowInt reads
            // 0.
            GameTempDate.curUseLvinfo = LevelTableOf(GameTempDate, buildIndex);
            GameTempDate.curUseLvIndex = slot->row;
        }
    BusHolder* holder = BusHolder::Instance.get();
    Game_Manager* level = gameObject()->GetComponentInChildren<Game_Manager>(true);
    if (!level || !DrivingInterface::Instantiate(gameObject(), *level))
        engine::Log::Line("LevelCtr: no driving interface for the level");

    engine::GameObject* bus = holder && holder->playerCar ? holder->playerCar.get() : nullptr;
    if (bus) {
        // Missing Seats mark a bus that still lacks its driving parts; they are fitted before
        // SetActive switches it on.
        if (auto* carried = bus->GetComponent<PlayerCtr>(); carried && !carried->Seats && dressBus)
            dressBus(bus, carried);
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

namespace {
DrivingInterface::Builder& prefab() {
    static auto& build = *new DrivingInterface::Builder;  // wiring, kept across restarts
    return build;
}
}  // namespace

void DrivingInterface::RegisterPrefab(Builder build) { prefab() = std::move(build); }

bool DrivingInterface::HasPrefab() { return static_cast<bool>(prefab()); }

engine::GameObject* DrivingInterface::Instantiate(engine::GameObject* parent, Game_Manager& level) {
    if (!prefab() || !parent) return nullptr;
    engine::GameObject* ui = parent->CreateChild("PlayUI");
    // Built switched off, so that its parts wake once all of them are there and wired.
    ui->SetActive(false);
    prefab()(ui, level);
    ui->SetActive(true);
    return ui;
}
