// The three cities' build index ranges, written out only here.
#include "game/data/LevelIndex.h"

namespace {

// Converts between build indices and city rows by scanning one constant table, so the lookups in
// both directions agree. A build index belongs to the city whose inclusive range holds it, and its
// row is its distance from the range's first index.
struct CityRange {
    std::string_view city;
    int first, last;
    LevelTable GameTempDateRecord::*table;
};

constexpr CityRange kCities[] = {
    {"beijing", 1, 14, &GameTempDateRecord::lvinfo},
    {"guangzhou", 17, 28, &GameTempDateRecord::guangzhouLvinfo},
    {"shanghai", 29, 40, &GameTempDateRecord::shanghaiLvinfo},
};

const CityRange* rangeOf(int buildIndex) {
    for (const CityRange& c : kCities)
        if (buildIndex >= c.first && buildIndex <= c.last) return &c;
    return nullptr;
}

}  // namespace

std::optional<RouteSlot> RouteOfBuildIndex(int buildIndex) {
    const CityRange* c = rangeOf(buildIndex);
    if (!c) return std::nullopt;
    // Rows count from zero: index 17 is guangzhou row 0, and 28 is row 11.
    return RouteSlot{c->city, buildIndex - c->first};
}

int BuildIndexOfRoute(std::string_view city, int row) {
    for (const CityRange& c : kCities)
        if (c.city == city && row >= 0 && row <= c.last - c.first) return c.first + row;
    return 0;
}

const std::vector<int>& RouteBuildIndices() {
    static const std::vector<int> all = [] {
        std::vector<int> out;
        for (const CityRange& c : kCities)
            for (int k = c.first; k <= c.last; ++k) out.push_back(k);
        return out;
    }();
    return all;
}

LevelTable* LevelTableOf(GameTempDateRecord& record, int buildIndex) {
    const CityRange* c = rangeOf(buildIndex);
    // The member pointer selects a table inside the caller's record, so the result must not
    // outlive that record.
    return c ? &(record.*(c->table)) : nullptr;
}
