// The main menu's commands of the automation console.
#pragma once

#include <string_view>

#include "game/platform/ConsoleExtensions.h"

namespace menu {

// `level N [star]`: in the main menu, hands level number N over as its route card would and loads
// its scene.
ConsoleReply LevelCommand(std::string_view args);

// The `dump` section "routeMap" while the menu is loaded: per city the routes listed, how many of
// them are starred and restricted, and the cards built.
nlohmann::json RouteMapSummary();

// Registers the commands above with the console (once per program start is enough).
void RegisterMenuConsoleCommands();

}  // namespace menu
