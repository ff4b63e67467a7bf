// The main menu's console commands.
#include "game/menu/MenuConsole.h"

#include <charconv>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/menu/LevelChoice.h"
#include "game/menu/MainUICtr.h"
#include "game/menu/MenuRules.h"

namespace menu {

namespace {

// Lets the console start a level from the main menu and report the state of its route map.
// LevelCommand splits and checks its argument text, makes sure the menu scene is active, and then
// goes through ChooseLevel before LaodScene, so the choice stands in the shared GameTempDate
// before the load begins. RouteMapSummary reads the same shared data and counts what each city
// lists, without changing it. RegisterMenuConsoleCommands hooks both into the console.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
        // Trailing blanks leave start at the end of the text, and this test keeps an empty word
        // out: "7  star " gives exactly two words.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

}  // namespace

ConsoleReply LevelCommand(std::string_view args) {
    // The words are views into args, so they hold only as long as its text does.
    const auto parts = words(args);
    if (parts.empty() || parts.size() > 2 || (parts.size() == 2 && parts[1] != "star"))
        return ConsoleReply::Fail("usage: level N [star]");
    int level = 0;
    auto [end, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), level);
    // from_chars stops at the first character it cannot use: "12x" reads 12 but leaves end short
    // of the word's end. A number too large for int is reported through ec.
    if (ec != std::errc() || end != parts[0].data() + parts[0].size())
        return ConsoleReply::Fail("level number '" + std::string(parts[0]) + "' is not a whole number");
    const bool star = parts.size() == 2;

    // The reason is dereferenced unchecked, so WhyNotALevel has to give a text for each number
    // that RouteOfBuildIndex rejects.
    if (!RouteOfBuildIndex(level)) return ConsoleReply::Fail(*WhyNotALevel(level));
    MainUICtr* ui = MainUICtr::Instance.get();
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    if (!ui || !scene || scene->name() != "Scenes/MainUIScene") return ConsoleReply::Fail("not in the main menu");
    if (!engine::SceneManager::IsRegistered(level))
        return ConsoleReply::Fail("level " + std::to_string(level) + " has no scene");
    // ChooseLevel returns a reason when it refuses. An empty result means the choice is made and
    // loading may go on.
    if (const auto why = ChooseLevel(level, star)) return ConsoleReply::Fail(*why);
    auto& g = GameTempDate;
    ui->LaodScene();
    nlohmann::ordered_json fields;
    fields["SceneIndex"] = g.SceneIndex;
    fields["curUseLvIndex"] = g.curUseLvIndex;
    fields["isStartLevel"] = g.isStartLevel;
    fields["carIndex"] = g.carIndex;
    return ConsoleReply::Ok(std::move(fields));
}

nlohmann::json RouteMapSummary() {
    MainUICtr* ui = MainUICtr::Instance.get();
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    if (!ui || !scene || scene->name() != "Scenes/MainUIScene") return nullptr;
    auto& g = GameTempDate;
    struct CityView {
        const char* name;
        const LevelTable& table;
        const std::vector<int>& list;
        int count;
        int offset;
        const engine::GameObject* container;
    };
    const CityView cities[] = {
        {"beijing", g.lvinfo, g.RLevel, g.mlevelNum, 0, ui->lvInfos.get()},
        {"guangzhou", g.guangzhouLvinfo, g.RGuangZhouLevel, g.mGuangzhoulevelNum, 16, ui->guangzhoulvInfos.get()},
        {"shanghai", g.shanghaiLvinfo, g.RShangHaiLevel, g.mShanghailevelNum, 28, ui->shanghailvInfos.get()},
    };
    nlohmann::json out = nlohmann::json::object();
    out["isInitMap"] = g.isInitMap;
    out["starType"] = g.starType;
    for (const CityView& c : cities) {
        // The count is clamped first so that the index below stays inside the list.
        const int n = ClampRouteCount(c.count, c.list.size());
        int starred = 0, restricted = 0;
        for (int i = 0; i < n; ++i) {
            // List entries are numbered across the cities, and the offset turns them into rows of
            // the city's own table: entry 18 with offset 16 is row 2 of the guangzhou table.
            const int row = c.list[static_cast<size_t>(i)] - c.offset;
            if (row < 0 || row >= static_cast<int>(c.table.size())) continue;
            const auto& r = c.table[static_cast<size_t>(row)];
            if (r.size() < kLvColumnCount) continue;
            if (r[kLvStarred] == "1") ++starred;
            if (RequiredBus(r)) ++restricted;
        }
        // "routes" is the clamped list length. It includes positions skipped above for pointing
        // outside the table, so it can be larger than the number of rows examined.
        out[c.name] = {{"routes", n},
                       {"starred", starred},
                       {"restricted", restricted},
                       {"cards", c.container ? c.container->childCount() : 0}};
    }
    return out;
}

void RegisterMenuConsoleCommands() {
    ConsoleExtensions::RegisterCommand("level",
                                       [](std::string_view args, ConsoleContext&) { return LevelCommand(args); });
    ConsoleExtensions::SetDumpSection("routeMap", [] { return RouteMapSummary(); });
}

}  // namespace menu
