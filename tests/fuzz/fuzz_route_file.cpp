// Fuzzes the route file reader: whatever a route file holds (edited by hand, cut short, or not a
// route at all), reading it either gives a route the level can be built from or a message that
// names the file, and never crashes the game.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "content/RouteFile.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const content::RouteLoad load = content::ReadRouteText(text, "beijing_01.json");
    if (!load.ok()) {
        // A refusal always says which file and why.
        if (load.error.rfind("beijing_01.json", 0) != 0 || load.error.size() <= 16) std::abort();
        return 0;
    }
    // What was accepted is something a scene can be built from: a path to drive, finite numbers.
    const content::RouteFile& r = *load.route;
    if (r.path.size() < 2 || !std::isfinite(r.pathLength())) std::abort();
    for (const auto& p : r.path)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    // Every level the file may be played as finds its station set-up.
    for (int level : r.anyLevel ? std::initializer_list<int>{1, 2, 7, 40} : std::initializer_list<int>{r.buildIndex})
        if (static_cast<int>(r.setupsFor(level).size()) < content::RequiredSetups(level)) std::abort();
    for (const content::RoutePiece& p : r.pieces)
        if (p.name.empty() || !(p.size.x > 0.0f && p.size.y > 0.0f && p.size.z > 0.0f)) std::abort();
    return 0;
}
