// The route map: the three cities' cards, the route randomiser and its countdown, the city locks,
// choosing a route and the starred-route panel.
#include <cmath>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/data/GameTempDate.h"
#include "game/menu/LevelChoice.h"
#include "game/menu/MainUICtr.h"
#include "game/menu/MenuRules.h"
#include "game/platform/Kivra_SDK.h"

namespace {

// Shows three cities' routes as cards, reshuffles and marks them when a refresh is due, and passes
// a chosen route on to be loaded. ResetRandDate is the coroutine behind this: it shuffles the
// display lists in GameTempDate, marks the tables through ResteLvInfo and ends in BuildRouteCards.
// A display list maps a card position to a route number, and the city's offset maps that number to
// a table row, so drawing, marking and choosing have to use the same pair. ChooseRoute loads a
// plain route directly, while a starred one waits for PlayStarred or PlayNormal.
constexpr double kRandomiserPause = 0.05;

// One city of the map: its table, display list, how many routes it lists and its offset.
struct City {
    // Table and list refer to the shared data, so marks written through a City are seen
    // everywhere. The count and container are taken when the City is made and do not follow later
    // changes.
    LevelTable& table;
    std::vector<int>& list;
    int count;
    int offset;
    engine::GameObject* container;
};

// Numbers other than 2 and 3 give the first city. Entry 30 of the third city's list stands for row
// 30 - 28 = 2 of its table.
City cityOf(MainUICtr& ui, int number) {
    auto& g = GameTempDate;
    switch (number) {
        case 2:
            return {g.guangzhouLvinfo, g.RGuangZhouLevel,
                    menu::ClampRouteCount(g.mGuangzhoulevelNum, g.RGuangZhouLevel.size()), 16,
                    ui.guangzhoulvInfos.get()};
        case 3:
            return {g.shanghaiLvinfo, g.RShangHaiLevel,
                    menu::ClampRouteCount(g.mShanghailevelNum, g.RShangHaiLevel.size()), 28, ui.shanghailvInfos.get()};
        default:
            return {g.lvinfo, g.RLevel, menu::ClampRouteCount(g.mlevelNum, g.RLevel.size()), 0, ui.lvInfos.get()};
    }
}

// Null passes through, so lookups can be nested and a card that lacks a part simply goes without
// that text or picture.
engine::GameObject* childAt(engine::GameObject* g, int i) { return g ? g->child(i) : nullptr; }

void setText(engine::GameObject* g, const std::string& text) {
    if (!g) return;
    if (auto* t = g->GetComponent<engine::Text>()) t->text = text;
}
void setSprite(engine::GameObject* g, const std::string& sprite) {
    if (!g) return;
    if (auto* image = g->GetComponent<engine::Image>()) image->sprite = sprite;
}
void setShown(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

const std::string& spriteAt(const std::vector<std::string>& list, int i) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string none;
    return (i >= 0 && i < static_cast<int>(list.size())) ? list[static_cast<size_t>(i)] : none;
}

int cellNumber(const std::vector<std::string>& row, int column) {
    int v = 0;
    if (static_cast<int>(row.size()) > column) {
        const std::string& text = row[static_cast<size_t>(column)];
        char* end = nullptr;
        const long parsed = std::strtol(text.c_str(), &end, 10);
        // end stays at the start when no digit was read, and stops before the terminator for
        // "12a". Both leave the result at 0.
        if (end != text.c_str() && *end == '\0') v = static_cast<int>(parsed);
    }
    return v;
}

// The row that display-list position `index` stands for, or null when it points outside the table.
std::vector<std::string>* rowAt(LevelTable& table, const std::vector<int>& list, int index, int offset) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    const int row = list[static_cast<size_t>(index)] - offset;
    if (row < 0 || row >= static_cast<int>(table.size())) return nullptr;
    auto& r = table[static_cast<size_t>(row)];
    // A row that is too short counts as missing, so callers can read the kLv columns without
    // testing the size.
    return r.size() >= kLvColumnCount ? &r : nullptr;
}

// Which bus the route demands and whether the player has it; the cover goes once it is bought.
void showRestriction(MainUICtr& ui, engine::GameObject* card, const std::vector<std::string>& row) {
    // The parts of a card are found by child position: 2 is the info block, 4 the restriction
    // text, 5 the cover. Reordering them in the scene means changing the numbers here and in
    // UpdateLvInfos.
    engine::GameObject* info = childAt(card, 2);
    engine::GameObject* cover = childAt(card, 5);
    if (const auto bus = menu::RequiredBus(row)) {
        // Used as an index without a test: RequiredBus gives only numbers from 0 up to below
        // kBusCount, and carName and carUnlockNum need that many entries.
        const int b = *bus;
        setText(childAt(card, 4), "车型限制: " + GameTempDate.carName[static_cast<size_t>(b)]);
        setSprite(childAt(info, 8), spriteAt(ui.carIcon, b));
        const bool owned = GameTempDate.carUnlockNum[static_cast<size_t>(b)] == 1;
        setShown(cover, !owned);
        if (!owned) setSprite(childAt(cover, 0), spriteAt(ui.carIcon, b));
    } else {
        // Cards are used again after a refresh, so the cover and text of an earlier restriction
        // have to be removed.
        setShown(cover, false);
        setText(childAt(card, 4), "");
        setSprite(childAt(info, 8), spriteAt(ui.carIcon, 0));
    }
}

}  // namespace

// ---- building the cards -------------------------------------------------------------------------

bool MainUICtr::RefreshDue() const {
    return menu::RefreshDue(engine::Clock::Now(), GameTempDate.msTime, GameTempDate.mlevelupdateTime);
}

// isInitMap is set by ResetRandDate. Without it there are no randomised lists to draw, so the
// randomiser runs first and builds the cards itself at its end.
void MainUICtr::BuildRouteLists() {
    if (GameTempDate.isInitMap)
        MapchooseInit();
    else
        StartRandomiser();
}

void MainUICtr::MapchooseInit() {
    if (RefreshDue()) {
        StartRandomiser();
        return;
    }
    BuildRouteCards();
}

void MainUICtr::BuildRouteCards() {
    // Two passes are needed because InitLvInfoView draws starType anew on each call, and
    // UpdateLvInfos prints the rewards from it. In a single pass the cities could show different
    // bonuses, and only the last city's would match the value that remains.
    for (int number = 1; number <= 3; ++number) {
        City city = cityOf(*this, number);
        InitLvInfoView(city.container, city.count);
    }
    for (int number = 1; number <= 3; ++number) {
        City city = cityOf(*this, number);
        UpdateLvInfos(city.table, city.container, city.list, city.count, city.offset);
    }
    // From here on ResetMapViewInfo may update the cards.
    notInitMap = false;
}

void MainUICtr::InitLvInfoView(engine::GameObject* container, int n) {
    // Drawn again for every city; the draw made for the last city is the bonus a starred run pays.
    GameTempDate.starType = engine::Random::Range(1, 100) % 4;
    if (!container || container->childCount() == 0) return;
    // Rounds up to full lines of three: 16 routes give (16 + 2) / 3 = 6 lines and a height of
    // 2400.
    const int rows = (n + 2) / 3;
    container->rect.w = 1679.0f;
    container->rect.h = 400.0f * static_cast<float>(rows);
    if (container->childCount() > 4) return;  // filled before in this menu scene
    engine::GameObject* tpl = container->child(0);
    // The template itself serves as card 1, so the clones start at 2 and their names carry a
    // number counted from 1.
    for (int q = 2; q <= n; ++q) {
        engine::GameObject* card = engine::Instantiate(tpl, container);
        if (!card) break;
        card->transform.localScale = glm::vec3(1.0f);
        card->name = "load_" + std::to_string(q);
        // Card 5 lands in column (5 - 1) % 3 = 1 and line (5 - 1) / 3 = 1, both counted from zero.
        card->rect.x = tpl->rect.x + static_cast<float>((q - 1) % 3) * tpl->rect.w;
        card->rect.y = tpl->rect.y + static_cast<float>((q - 1) / 3) * tpl->rect.h;
    }
}

void MainUICtr::UpdateLvInfos(LevelTable& table, engine::GameObject* container, const std::vector<int>& list, int n,
                              int offset) {
    if (!container) return;
    for (int index = 0; index < n; ++index) {
        engine::GameObject* card = container->child(index);
        std::vector<std::string>* row = rowAt(table, list, index, offset);
        // A missing card or row skips just this position, and a card without a usable row keeps
        // what it showed before.
        if (!card || !row) continue;
        const auto& r = *row;

        if (engine::GameObject* stars = childAt(card, 1)) {
            const int lit = cellNumber(r, kLvStars);
            // The lit picture is child 0 of each star, so a cell of 2 lights the first two and
            // turns the others off.
            for (int i = 0; i < stars->childCount(); ++i) setShown(childAt(stars->child(i), 0), i < lit);
        }

        engine::GameObject* info = childAt(card, 2);
        setText(childAt(info, 0), r[kLvOrigin]);
        setText(childAt(info, 2), r[kLvDestination]);
        setText(childAt(info, 3), "全程 " + r[kLvDistance] + " 公里");
        setText(childAt(info, 4), "搭乘 " + r[kLvPassengers] + " 人");
        engine::GameObject* reward = childAt(info, 6);
        // The plain coin reward is written first; a starred route replaces it below according to
        // starType.
        setText(reward, "+ " + r[kLvCoins]);
        setText(childAt(info, 7), "+ " + r[kLvXp]);
        setSprite(card, spriteAt(levelBimg, cellNumber(r, kLvPicture)));

        if (r[kLvStarred] == "1") {
            setShown(childAt(card, 3), true);
            engine::GameObject* coinIcon = childAt(reward, 0);
            engine::GameObject* diamondIcon = childAt(reward, 1);
            // Both icons are hidden first, because a redrawn card may still show the one for an
            // earlier starType.
            setShown(coinIcon, false);
            setShown(diamondIcon, false);
            switch (GameTempDate.starType) {
                case 0:
                    // Doubled in 64 bits so that a large coin value cannot overflow int.
                    setText(reward, "+ " + std::to_string(2 * static_cast<int64_t>(cellNumber(r, kLvCoins))));
                    setShown(coinIcon, true);
                    break;
                case 1:
                    setText(reward, "+ 10");
                    setShown(diamondIcon, true);
                    break;
                case 2:
                    setText(reward, "+ 20");
                    setShown(diamondIcon, true);
                    break;
                case 3:
                    setText(reward, "+ 30");
                    setShown(diamondIcon, true);
                    break;
                default:
                    break;
            }
        } else {
            setShown(childAt(card, 3), false);
        }

        showRestriction(*this, card, r);
    }
}

// Redraws only the bus restriction of cards that are already filled, since owning another bus
// changes that part and leaves the route texts as they are.
void MainUICtr::ResetMapViewInfo(LevelTable& table, engine::GameObject* container, int n, const std::vector<int>& list,
                                 int offset) {
    if (notInitMap || !container) return;
    for (int index = 0; index < n; ++index) {
        engine::GameObject* card = container->child(index);
        std::vector<std::string>* row = rowAt(table, list, index, offset);
        if (card && row) showRestriction(*this, card, *row);
    }
}

// ---- the randomiser -----------------------------------------------------------------------------

void MainUICtr::StartRandomiser() {
    // One run at a time: a second would clear and refill the shared lists while the first waits
    // between its steps. The map's opening, the countdown and the video refresh can all ask for a
    // run.
    if (engine::routines::isRunning(this, "ResetRandDate")) return;
    StartCoroutine(ResetRandDate(), "ResetRandDate");
}

// Other code can run during the pauses, so the City is fetched again after them and not kept from
// the start of a round.
engine::Routine MainUICtr::ResetRandDate() {
    auto& g = GameTempDate;
    // Stamped before the first pause, so that with a period above zero RefreshDue stops asking for
    // another refresh while this one is still at work.
    g.msTime = engine::Clock::Now();
    g.isInitMap = true;
    g.Rcar_starlevl.clear();
    g.Rstartindex.clear();
    co_await engine::Wait(kRandomiserPause);

    // Only the order of the display lists changes. The entries keep their route numbers, so the
    // offsets still lead to the right table rows.
    g.Shuffle(g.RLevel);
    g.Shuffle(g.RGuangZhouLevel);
    g.Shuffle(g.RShangHaiLevel);
    co_await engine::Wait(kRandomiserPause);
    g.Shuffle(g.Rcartype);
    co_await engine::Wait(kRandomiserPause);
    co_await engine::Wait(kRandomiserPause);

    for (int number = 1; number <= 3; ++number) {
        const int n = cityOf(*this, number).count;
        // These are positions in the display list, not route numbers; MarkRoutes translates them
        // through the list.
        for (int i = 0; i < n; ++i) g.Rcar_starlevl.push_back(i);
        co_await engine::Wait(kRandomiserPause);

        g.Shuffle(g.Rcar_starlevl);
        // ResteLvInfo applies the same clamp, so the remainder begins right after the starred and
        // restricted entries. With 16 routes and a configured 3, positions 3 to 15 go into
        // Rstartindex, 13 entries.
        const int a = menu::ClampStarCarCount(g.mstarcarNum, n);
        // The shared list was filled before a pause, so the index is checked against its present
        // size as well as n.
        for (int i = a; i < n && i < static_cast<int>(g.Rcar_starlevl.size()); ++i)
            g.Rstartindex.push_back(g.Rcar_starlevl[static_cast<size_t>(i)]);
        co_await engine::Wait(kRandomiserPause);

        g.Shuffle(g.Rstartindex);
        City city = cityOf(*this, number);
        ResteLvInfo(city.table, city.list, city.count, city.offset);
        // The next city appends its own positions, so both lists must be empty by then. After the
        // last city they keep their contents until the next run.
        if (number < 3) {
            g.Rcar_starlevl.clear();
            g.Rstartindex.clear();
            co_await engine::Wait(kRandomiserPause);
        }
    }
    co_await engine::Wait(kRandomiserPause);
    // The lists were made a moment ago, so no refresh can be due yet; the cards are filled at once
    // even with a refresh period of zero minutes.
    BuildRouteCards();
}

void MainUICtr::ResteLvInfo(LevelTable& table, const std::vector<int>& list, int n, int offset) {
    const auto& g = GameTempDate;
    menu::MarkingInput in;
    // Both lists have to hold the positions of the city being marked, so ResetRandDate refills
    // them before each call.
    in.starOrder = g.Rcar_starlevl;
    in.remainder = g.Rstartindex;
    in.busOrder = g.Rcartype;
    in.starCar = menu::ClampStarCarCount(g.mstarcarNum, n);
    in.carOnly = g.mcarNum;
    in.starOnly = g.mstarNum;
    menu::MarkRoutes(table, list, n, offset, in);
}

// ---- locks, tabs, countdown ---------------------------------------------------------------------

void MainUICtr::UpeateLevelMakeViable() {
    int owned = 0;
    for (int v : GameTempDate.carUnlockNum)
        if (v == 1) ++owned;
    // The second city opens with the fourth bus owned and the third city with the seventh. A value
    // other than 1 does not count as owned.
    if (guangzhouLevelMask) guangzhouLevelMask->SetActive(owned < 4);
    if (shanghaiLevelMask) shanghaiLevelMask->SetActive(owned < 7);
}

void MainUICtr::showResetTimeBtn(int city) {
    if (!resetTimeBtn) return;
    bool show = true;
    // A missing mask counts as unlocked. City 1 has no mask, so its button is shown whenever this
    // runs for it.
    if (city == 2) show = !(guangzhouLevelMask && guangzhouLevelMask->activeInHierarchy());
    if (city == 3) show = !(shanghaiLevelMask && shanghaiLevelMask->activeInHierarchy());
    resetTimeBtn->SetActive(show);
}

namespace {
// The number in the name of the city tab that is on, or 0.
int selectedCity(const engine::Handle<engine::ToggleGroup>& group) {
    // A result of 0 means that no usable tab is on, and callers then do nothing. A tab that is on
    // but whose name does not begin with a plain 1, 2 or 3 before any underscore is passed over.
    if (!group) return 0;
    for (engine::Toggle* tab : group->members()) {
        if (!tab->isOn) continue;
        const auto cmd = menu::ParseButtonName(tab->name());
        const std::string& n = cmd.command;
        if (n == "1" || n == "2" || n == "3") return n[0] - '0';
    }
    return 0;
}
}  // namespace

void MainUICtr::A_CityTabChanged(bool on) {
    // The tab being switched off is ignored, and the group is asked which one is on.
    if (!on) return;
    if (const int city = selectedCity(toggleGroup)) showResetTimeBtn(city);
}

void MainUICtr::CountdownStep() {
    // Nothing is refreshed here while the map is hidden; OpenMap makes its own check for a refresh
    // that fell due in the meantime. Before the first randomising there is no start time to count
    // from.
    if (!MapChoose || !MapChoose->activeInHierarchy() || !GameTempDate.isInitMap) return;
    // StartRandomiser drops the request if a run is already going, so this can be asked on each
    // step.
    if (RefreshDue()) StartRandomiser();
    if (MapTime)
        MapTime->text = menu::CountdownText(engine::Clock::Now(), GameTempDate.msTime, GameTempDate.mlevelupdateTime);
}

// ---- opening the map, choosing a route ----------------------------------------------------------

void MainUICtr::OpenMap() {
    if (MapChoose) MapChoose->SetActive(true);
    if (exitChoosePanel) exitChoosePanel->SetActive(true);
    GameTempDate.TrackEvent("sj_click_jdms");
    // Buses may have been bought since the cards were filled, so the covers are brought up to date
    // now. A refresh rebuilds the cards only after several pauses.
    for (int number = 1; number <= 3; ++number) {
        City city = cityOf(*this, number);
        ResetMapViewInfo(city.table, city.container, city.count, city.list, city.offset);
    }
    if (RefreshDue()) StartRandomiser();
}

void MainUICtr::ChooseRoute(int card) {
    auto& g = GameTempDate;
    const int number = selectedCity(toggleGroup);
    if (number == 0) return;
    City city = cityOf(*this, number);
    // Cards are counted from 1 and list positions from 0.
    if (card < 1 || card > static_cast<int>(city.list.size())) return;
    // The build index is the route number plus one, and the row takes that back: entry 18 in city
    // 2 gives build index 19 and row 19 - 1 - 16 = 2.
    const int buildIndex = city.list[static_cast<size_t>(card - 1)] + 1;
    const int row = buildIndex - 1 - city.offset;
    if (row < 0 || row >= static_cast<int>(city.table.size())) return;
    const auto& cells = city.table[static_cast<size_t>(row)];
    if (cells.size() < kLvColumnCount) return;
    // Tested before ChooseLevel, so that a route refused for its bus leaves the earlier choice in
    // place.
    if (const auto bus = menu::RequiredBus(cells); bus && g.carUnlockNum[static_cast<size_t>(*bus)] != 1) {
        g.ShowToast("请前往商城解锁当前关卡限制车型~");
        return;
    }
    // Chosen without the star at first. A returned reason ends the attempt; otherwise a starred
    // route opens its panel, where PlayStarred makes the choice again with the star.
    if (menu::ChooseLevel(buildIndex, false)) return;
    if (cells[kLvStarred] == "1") {
        if (startLevel) startLevel->SetActive(true);
    } else {
        LaodScene();
    }
}

void MainUICtr::PlayStarred() {
    auto& g = GameTempDate;
    if (startLevel) startLevel->SetActive(false);
    // A ticket in stock is spent at once and the video is skipped; without one, the starred run
    // starts from the video's callback.
    if (g.porpsNum.size() > 2 && g.porpsNum[2] >= 1) {
        g.porpsNum[2] -= 1;  // stored with the item stock at the level's save points
        menu::ChooseLevel(g.SceneIndex, true);
        LaodScene();
        return;
    }
    // The menu may be gone by the time the callback runs, so it holds a handle and tests it where
    // a plain this pointer could dangle.
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::DJId, [self = engine::Handle<MainUICtr>(this)] {
        if (!self) return;
        menu::ChooseLevel(GameTempDate.SceneIndex, true);
        self->LaodScene();
    });
}

void MainUICtr::PlayNormal() {
    if (startLevel) startLevel->SetActive(false);
    // Takes the route already stored in SceneIndex, so the panel needs no card number of its own.
    menu::ChooseLevel(GameTempDate.SceneIndex, false);
    LaodScene();
}

// Skips the RefreshDue test, so new routes can come before the period is over. ResetRandDate
// stamps msTime again, which also restarts the countdown.
void MainUICtr::RefreshByVideo() {
    Kivra_SDK::ins().showVideoAd(Kivra_SDK::OthrerId, [self = engine::Handle<MainUICtr>(this)] {
        if (self) self->StartRandomiser();
    });
}
