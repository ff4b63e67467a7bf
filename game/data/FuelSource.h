// The fuel's one source while a bus drives: its tank, as the level reports it. The record's fuel
// entry (tInfopercentage[0]) carries the fuel between runs; the console's record field reads and
// writes the tank through these while a level drives, so that field, gauge and tank agree.
#pragma once

#include <functional>
#include <optional>

struct FuelSource {
    // The tank's fuel in percent, or nothing while no bus drives on its tank.
    static inline std::function<std::optional<int>()> read;
    // Sets the tank to a percentage; false while no bus drives on its tank.
    static inline std::function<bool(int)> write;
};
