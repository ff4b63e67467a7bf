// The choice of a level: the one place that fills the fields by which the main menu hands a level
// over to its scene.
#pragma once

#include <optional>
#include <string>

namespace menu {

// Chooses the route of build index `buildIndex`, as a star challenge when `star`: sets SceneIndex,
// curUseLvinfo and curUseLvIndex (the route's city table and row), isStartLevel, and carIndex to
// the route's required bus, changing the showroom's bus when there is one. starType stays as the
// map's randomiser drew it. Returns why not when the index is no route or its table has no such
// row; then nothing is changed.
std::optional<std::string> ChooseLevel(int buildIndex, bool star);
// Why `buildIndex` cannot be chosen (no route, or no row in its table); nothing when it can.
std::optional<std::string> WhyNotALevel(int buildIndex);

}  // namespace menu
