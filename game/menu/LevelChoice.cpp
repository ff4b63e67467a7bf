// The choice of a level, made in one place for the route card and the console's `level`.
#include "game/menu/LevelChoice.h"

#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/menu/MenuRules.h"
#include "game/bus/BusHolder.h"

namespace menu {

std::optional<std::string> WhyNotALevel(int buildIndex) {
    const auto slot = RouteOfBuildIndex(buildIndex);
    LevelTable* table = LevelTableOf(GameTempDate, buildIndex);
    if (!slot || !table)
        return "no route has level number " + std::to_string(buildIndex) +
               " (Beijing 1-14, Guangzhou 17-28, Shanghai 29-40)";
    if (slot->row >= static_cast<int>(table->size())) return "the table has no row " + std::to_string(slot->row);
    return std::nullopt;
}

std::optional<std::string> ChooseLevel(int buildIndex, bool star) {
    if (auto why = WhyNotALevel(buildIndex)) return why;
    auto& g = GameTempDate;
    const auto slot = RouteOfBuildIndex(buildIndex);
    LevelTable* table = LevelTableOf(g, buildIndex);
    g.SceneIndex = buildIndex;
    g.curUseLvinfo = table;
    g.curUseLvIndex = slot->row;
    g.isStartLevel = star;
    if (const auto bus = RequiredBus((*table)[static_cast<size_t>(slot->row)]); bus && *bus != g.carIndex) {
        if (BusHolder* holder = BusHolder::Instance.get())
            holder->ChangeCar(*bus);
        else
            g.carIndex = *bus;  // no showroom to show it in, the level still gets the right bus
    }
    return std::nullopt;
}

}  // namespace menu
