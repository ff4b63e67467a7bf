// Which route and city a build index is: the one table of the three cities' index ranges.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "game/data/GameTempDate.h"

// A route's place among the cities: its city ("beijing", "guangzhou", "shanghai") and the row of
// the city's level table.
struct RouteSlot {
    std::string_view city;
    int row = 0;
};

// The route of a build index, or nothing for an index that is not a route (0, 15, 16, 41...).
std::optional<RouteSlot> RouteOfBuildIndex(int buildIndex);
// The build index of a city's row, or 0 when the city has no such row.
int BuildIndexOfRoute(std::string_view city, int row);
// Every route build index in order: 1-14, 17-28, 29-40.
const std::vector<int>& RouteBuildIndices();
// The level table of a route build index's city in the record, or null for no route.
LevelTable* LevelTableOf(GameTempDateRecord& record, int buildIndex);
