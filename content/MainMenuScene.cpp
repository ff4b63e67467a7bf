// The main-menu scene "Scenes/MainUIScene" (build index 15): the main page with the profile
// header, currency bar and gift code, the route map with its three cities, the creation panel
// with the icon chooser, the daily gift, the version panel, the loading view and the toast box.
// The garage, the showroom and the reward panels come from their own builders.
#include <string>

#include <fmt/format.h>

#include "content/Content.h"
#include "content/UiKit.h"
#include "content/MenuParts.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"
#include "game/menu/MainUICtr.h"
#include "game/menu/MenuConsole.h"
#include "game/menu/MenuWidgets.h"
#include "game/menu/Mui_IconChooseView.h"

namespace content {
namespace {

using engine::GameObject;
using engine::UiRect;

// Colours are RGBA with each channel from 0 to 1. kShade is the one constant here with an alpha
// below 1, so a full-screen panel painted with it dims what lies behind instead of hiding it.
const glm::vec4 kPage{0.93f, 0.95f, 0.98f, 1.0f};
const glm::vec4 kBar{0.16f, 0.35f, 0.62f, 1.0f};
const glm::vec4 kButton{0.22f, 0.52f, 0.86f, 1.0f};
const glm::vec4 kGold{0.96f, 0.74f, 0.18f, 1.0f};
const glm::vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kInk{0.12f, 0.14f, 0.2f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.6f};
const glm::vec4 kRed{0.85f, 0.25f, 0.2f, 1.0f};
const glm::vec4 kField{0.92f, 0.94f, 0.97f, 1.0f};

constexpr int kRoutePictures = 18;  // the level tables' picture column runs 0 to 17
constexpr int kIcons = 8;           // company logos and player avatars each

using ui::image;
using ui::node;

// Forwards to ui::text and exists for its defaults: size 22 and kInk, where the calls below pass
// neither. image and node need no defaults of this kind and come straight from ui.
engine::Text* text(GameObject* parent, const std::string& name, UiRect rect, const std::string& content,
                   int fontSize = 22, glm::vec4 colour = kInk) {
    return ui::text(parent, name, rect, content, fontSize, colour);
}

// A button routed through the menu's dispatcher by its name, with a label.
engine::Button* menuButton(MainUICtr* ctr, GameObject* parent, const std::string& name, UiRect rect,
                           const std::string& label, glm::vec4 colour = kButton) {
    // The object's name doubles as the dispatcher's key, so the string has to stay exactly as the
    // controller expects it, spelling included. Renaming a button here alone would cut it off from
    // its action.
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = colour;
    auto* b = g->AddComponent<engine::Button>();
    b->onClick.AddListener(ctr, &MainUICtr::A_ClickBottom);
    // An empty label creates no text child. The two icon buttons of the creation form rely on this
    // and put a picture there instead. The label's rectangle is relative to the button, so it
    // starts at 0, 0 and takes the button's full size.
    if (!label.empty()) text(g, "label", {0, 0, rect.w, rect.h}, label, 20, kWhite);
    return b;
}

// A close button that hides a panel; it asks nothing of the controller.
void closeButton(GameObject* parent, GameObject* panel, UiRect rect) {
    GameObject* g = node(parent, "closeBtn", rect);
    g->AddComponent<engine::Image>()->color = kRed;
    auto* b = g->AddComponent<engine::Button>();
    // The click comes long after this function has returned, so the listener keeps a Handle rather
    // than the raw pointer and tests it each time before hiding the panel.
    engine::Handle<GameObject> target(panel);
    b->onClick.AddListener([target] {
        if (target) target->SetActive(false);
    });
    text(g, "label", {0, 0, rect.w, rect.h}, "关闭", 18, kWhite);
}

// Builds a text field on a light background and returns it, so that the caller can store it on the
// controller and attach listeners. The limit goes to characterLimit: 12 for the two names, 32 for
// the gift code.
engine::InputField* input(GameObject* parent, const std::string& name, UiRect rect, const std::string& placeholder,
                          int limit) {
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = kField;
    auto* field = g->AddComponent<engine::InputField>();
    field->placeholder = placeholder;
    field->characterLimit = limit;
    return field;
}

// ---- the main page ------------------------------------------------------------------------------

void buildMainPage(MainUICtr* ctr, GameObject* canvas) {
    // No backdrop: the showroom bus stands behind the main page.
    GameObject* page = node(canvas, "MainUI", {0, 0, 1280, 720});
    ctr->MainUI = page;

    GameObject* header = node(page, "header", {20, 16, 420, 96});
    header->AddComponent<engine::Image>()->color = kBar;
    // Slot 0 is the avatar and slot 1 the company logo. The creation form's twoIcons has them the
    // other way round, so an index must not be carried from one list to the other.
    ctr->UIIcon = {image(header, "UIIcon_0", {8, 8, 80, 80}, kWhite, "avatar_0"),
                   image(header, "UIIcon_1", {96, 8, 40, 40}, kWhite, "cmplogo_0")};
    ctr->CmpName = {text(header, "CmpName_0", {144, 8, 270, 36}, "", 24, kWhite),
                    text(header, "CmpName_1", {144, 48, 180, 36}, "", 18, kWhite)};
    // Replaces the whole list: slot 2 is the level label, while slots 0 and 1 stay null until
    // buildCreationPanel puts its two hint lines there. The main page therefore has to be built
    // before the creation panel, or this assignment would wipe those hints.
    ctr->hint = {nullptr, nullptr, text(header, "hint_2", {330, 48, 84, 36}, "Lv 1", 18, kGold)};

    GameObject* bar = node(page, "currencyBar", {700, 16, 560, 56});
    bar->AddComponent<engine::Image>()->color = kBar;
    // The balance is both the text and the button that opens the matching reward page.
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "money" : "diamond";
        // The step of 275 leaves a gap of 15 between the two boxes: money spans x 10 to 270 and
        // diamond 285 to 545, inside the bar's width of 560.
        GameObject* g = node(bar, name, {10.0f + 275.0f * static_cast<float>(i), 8, 260, 40});
        auto* balance = g->AddComponent<engine::Text>();
        balance->fontSize = 24;
        balance->color = kInk;  // on the light face of the balance button
        // Text and Button share one object, so the dispatcher sees the name "money" or "diamond",
        // and the same object shows the balance.
        g->AddComponent<engine::Button>()->onClick.AddListener(ctr, &MainUICtr::A_ClickBottom);
        image(g, "icon", {0, 4, 32, 32}, kWhite, i == 0 ? "ui/coin" : "ui/diamond");
        (i == 0 ? ctr->money : ctr->diamond) = balance;
    }

    // The play modes on the left, the garage on the right: the showroom bus stays in view between.
    menuButton(ctr, page, "type1", {40, 160, 240, 130}, "城市线路");
    menuButton(ctr, page, "type2", {40, 305, 240, 130}, "限时线路");
    menuButton(ctr, page, "carChoose", {1000, 160, 240, 130}, "选择车辆");
    menuButton(ctr, page, "carChange", {1000, 305, 240, 130}, "车库涂装");
    menuButton(ctr, page, "jl", {40, 600, 150, 60}, "每日礼包", kGold);
    menuButton(ctr, page, "dj", {205, 600, 150, 60}, "道具");
    engine::Button* more = menuButton(ctr, page, "moreGame", {370, 600, 150, 60}, "更多游戏");
    ctr->moreGame = more->gameObject();

    ctr->cdk_Text = input(page, "cdk_Text", {700, 602, 380, 56}, "请输入兑换码", 32);
    menuButton(ctr, page, "CDkbtn", {1095, 602, 145, 56}, "兑换");

    GameObject* version = node(page, "The_lv", {1040, 684, 230, 30});
    version->AddComponent<engine::Text>()->fontSize = 16;
    version->AddComponent<The_lv>();
}

// ---- the route map ------------------------------------------------------------------------------

// The card template "load_1": route picture, stars, the route's texts, starred badge,
// restriction and the cover of a bus the player does not own.
void buildCardTemplate(MainUICtr* ctr, GameObject* container) {
    // Three cards side by side take 1215 of a city page's 1240 units, and five rows take 550 of
    // its 590. A change of size here has to be checked against both.
    GameObject* card = node(container, "load_1", {0, 0, 405, 110});
    auto* picture = card->AddComponent<engine::Image>();
    picture->color = kCard;
    card->AddComponent<engine::Button>()->onClick.AddListener(ctr, &MainUICtr::A_ClickBottom);

    // The page colour round each card keeps neighbouring route maps apart.
    image(card, "frame", {0, 0, 405, 110}, kPage, "ui/card_frame");
    GameObject* stars = node(card, "stars", {8, 6, 140, 24});
    for (int i = 0; i < 5; ++i) {
        // Each slot is a grey star with a gold one as its child on the same spot. Both are left
        // active, so a card that has not been filled in yet shows five lit stars. The last slot
        // starts at 4 * 28 = 112 and ends at 136, within the row's 140.
        auto* slot = image(stars, fmt::format("star_{}", i), {28.0f * static_cast<float>(i), 0, 24, 24},
                           {0.7f, 0.7f, 0.7f, 1.0f}, "star_off");
        image(slot->gameObject(), "lit", {0, 0, 24, 24}, kGold, "star_on");
    }
    GameObject* info = node(card, "info", {8, 32, 390, 74});
    text(info, "origin", {0, 0, 110, 26}, "", 18);
    text(info, "arrow", {110, 0, 30, 26}, "→", 18);
    text(info, "destination", {140, 0, 130, 26}, "", 18);
    text(info, "distance", {0, 26, 130, 22}, "", 15);
    text(info, "passengers", {130, 26, 110, 22}, "", 15);
    text(info, "rewardLabel", {0, 50, 50, 22}, "奖励", 15);
    // The coin and diamond icons hang on the reward text and share one position just past its
    // right edge (112 against a width of 110). The coin starts visible and the diamond hidden;
    // showing both would draw them on top of each other.
    engine::Text* reward = text(info, "reward", {50, 50, 110, 22}, "", 15);
    image(reward->gameObject(), "coinIcon", {112, 0, 22, 22}, kWhite, "ui/coin");
    image(reward->gameObject(), "diamondIcon", {112, 0, 22, 22}, kWhite, "ui/diamond")->gameObject()->SetActive(false);
    text(info, "xp", {190, 50, 90, 22}, "", 15);
    // The cover's own bus icon has to land on this one. Here the place on the card is info's
    // offset (8, 32) plus (330, 26), which gives the (338, 58) used under "notOwned". Moving
    // either icon or the info block means moving the other icon too.
    image(info, "busIcon", {330, 26, 56, 44}, kWhite, "bus_icon_0");

    image(card, "starBadge", {340, 4, 60, 24}, kGold, "badge_star")->gameObject()->SetActive(false);
    text(card, "restriction", {160, 6, 180, 24}, "", 15, kRed);
    // Starts hidden, so a fresh card looks like that of a bus the player owns.
    GameObject* cover = node(card, "notOwned", {0, 0, 405, 110}, false);
    cover->AddComponent<engine::Image>()->color = kShade;
    // The bus it takes sits where the card shows its bus, the words beside it: the route's
    // names stay readable under the cover.
    image(cover, "busIcon", {338, 58, 56, 44}, kWhite, "bus_icon_0");
    text(cover, "label", {288, 33, 114, 24}, "未拥有该车型", 15, kWhite);
}

// Creates a page with a container inside it and puts one card template in the container. The
// container goes to the controller through the field reference, while the page is returned for the
// tab and the lock cover. Keeping the two apart lets a cover be a child of the page without
// standing among the cards.
GameObject* buildCityPage(MainUICtr* ctr, GameObject* map, const std::string& name, engine::Handle<GameObject>& field,
                          const std::string& containerName) {
    GameObject* page = node(map, name, {20, 110, 1240, 590});
    GameObject* container = node(page, containerName, {0, 0, 1240, 590});
    field = container;
    buildCardTemplate(ctr, container);
    return page;
}

// Lays a shaded mask with a reason over a whole city page and stores it in the given field. As a
// child of the page it disappears with it when another tab is chosen. It is built active, so the
// city looks locked until the mask is hidden.
void lockCover(GameObject* page, const std::string& name, const std::string& why, engine::Handle<GameObject>& field) {
    GameObject* mask = node(page, name, {0, 0, 1240, 590});
    mask->AddComponent<engine::Image>()->color = kShade;
    text(mask, "label", {320, 260, 600, 60}, why, 28, kWhite);
    field = mask;
}

void buildRouteMap(MainUICtr* ctr, GameObject* canvas) {
    GameObject* map = node(canvas, "MapChoose", {0, 0, 1280, 720}, false);
    map->AddComponent<engine::Image>()->color = kPage;
    ctr->MapChoose = map;

    // The order here is the order of the tabs: index i ties together pages[i], cities[i] and the
    // tab named i + 1. Reordering one list without the others would put a city's name over another
    // city's routes.
    GameObject* pages[3] = {
        buildCityPage(ctr, map, "beijingPage", ctr->lvInfos, "lvInfos"),
        buildCityPage(ctr, map, "guangzhouPage", ctr->guangzhoulvInfos, "guangzhoulvInfos"),
        buildCityPage(ctr, map, "shanghaiPage", ctr->shanghailvInfos, "shanghailvInfos"),
    };
    // The numbers 4 and 7 in these two texts are wording only. Nothing here counts buses, so they
    // have to be kept in step with the rule that hides the masks.
    lockCover(pages[1], "guangzhouLevelMask", "拥有4辆车后解锁广州线路", ctr->guangzhouLevelMask);
    lockCover(pages[2], "shanghaiLevelMask", "拥有7辆车后解锁上海线路", ctr->shanghaiLevelMask);

    GameObject* tabs = node(map, "toggleGroup", {300, 20, 480, 70});
    auto* group = tabs->AddComponent<engine::ToggleGroup>();
    ctr->toggleGroup = group;
    const char* cities[3] = {"北京", "广州", "上海"};
    for (int i = 0; i < 3; ++i) {
        // Tabs are named from 1 while the loop counts from 0, so Beijing is "1" and Shanghai "3".
        // They start at x 0, 160 and 320, and the last ends at 470 of the row's 480.
        GameObject* tab = node(tabs, std::to_string(i + 1), {160.0f * static_cast<float>(i), 0, 150, 70});
        tab->AddComponent<engine::Image>()->color = kBar;
        auto* toggle = tab->AddComponent<engine::Toggle>();
        toggle->group = group;
        toggle->graphic = pages[i];  // a tab that is on shows its city's page
        toggle->isOn = i == 0;
        // Attached after the starting state is set, so choosing the first tab here does not call
        // the controller while the map is still being built.
        toggle->onValueChanged.AddListener(ctr, &MainUICtr::A_CityTabChanged);
        text(tab, "label", {0, 0, 150, 70}, cities[i], 26, kWhite);
        // Matches the starting toggles by hand: only tab 0 is on, so pages 1 and 2 must begin
        // hidden or all three would lie over one another when the map opens.
        if (i != 0) pages[i]->SetActive(false);
    }

    ctr->MapTime = text(map, "MapTime", {820, 30, 260, 40}, "", 20);
    engine::Button* reset = menuButton(ctr, map, "resetTime", {1090, 24, 170, 52}, "刷新线路", kGold);
    ctr->resetTimeBtn = reset->gameObject();
}

// The starred-route panel: a ticket or a video plays the route starred, or it is played plainly.
void buildStarredPanel(MainUICtr* ctr, GameObject* canvas) {
    // The panel and the starred button inside it both carry the name "startLevel". The panel has
    // no Button of its own, so clicks come from the inner one, but a search by name can meet
    // either.
    GameObject* panel = node(canvas, "startLevel", {0, 0, 1280, 720}, false);
    panel->AddComponent<engine::Image>()->color = kShade;
    panel->AddComponent<StarLvCheck>();
    text(panel, "ticketHint", {440, 220, 400, 40}, "使用星级挑战券，无需观看视频", 20, kGold);
    GameObject* box = node(panel, "box", {440, 270, 400, 220});
    box->AddComponent<engine::Image>()->color = kCard;
    text(box, "title", {20, 16, 360, 60}, "星级线路：完成可获得额外奖励", 22);
    menuButton(ctr, box, "startLevel", {30, 120, 160, 64}, "星级挑战", kGold);
    menuButton(ctr, box, "nomalLeve", {210, 120, 160, 64}, "普通模式");
    ctr->startLevel = panel;
}

// ---- creation panel and icon chooser -------------------------------------------------------------

void buildIconChooser(MainUICtr* ctr, GameObject* parent) {
    // Over the whole creation form, so that none of the form shows round its edges.
    GameObject* panel = node(parent, "IconPanel", {240, 80, 800, 560}, false);
    panel->AddComponent<engine::Image>()->color = kCard;
    auto* chooser = panel->AddComponent<Mui_IconChooseView>();
    chooser->infotext = text(panel, "infotext", {0, 16, 800, 50}, "选择公司头像", 26);
    GameObject* grid = node(panel, "Content", {90, 90, 620, 300});
    chooser->Content = grid;
    // The entry's own Image serves as the frame and the picture lies inside it, inset by 6 on
    // every side (110 - 2 * 6 = 98). Recolouring the entry thus changes just the border round the
    // icon.
    GameObject* entry = node(grid, "Icon_0", {0, 0, 110, 110});
    entry->AddComponent<engine::Image>()->color = Mui_IconChooseView::kOtherFrame;
    entry->AddComponent<engine::Button>()->onClick.AddListener(ctr, &MainUICtr::A_ClickBottom);
    image(entry, "icon", {6, 6, 98, 98}, kWhite, "cmplogo_0");
    menuButton(ctr, panel, "changIcon", {320, 460, 160, 60}, "确定");
    ctr->IconPanel = panel;
}

// The plane holds three siblings: the form, the hidden "created" page and the hidden icon chooser.
// The form is active from the start, so showing the plane opens on the form.
void buildCreationPanel(MainUICtr* ctr, GameObject* canvas) {
    GameObject* plane = node(canvas, "CreateCmpPlane", {0, 0, 1280, 720}, false);
    plane->AddComponent<engine::Image>()->color = kShade;
    ctr->CreateCmpPlane = plane;

    GameObject* form = node(plane, "form", {240, 80, 800, 560});
    form->AddComponent<engine::Image>()->color = kCard;
    text(form, "title", {0, 16, 800, 50}, "创建你的公交公司", 30);
    text(form, "companyLabel", {60, 110, 160, 50}, "公司名称", 22);
    text(form, "playerLabel", {60, 240, 160, 50}, "玩家名称", 22);
    // Index 0 is the company and 1 the player throughout this form: names, hints, change listeners
    // and icons all follow that order.
    ctr->Cmpnames = {input(form, "Cmpnames_0", {230, 110, 360, 50}, "请输入公司名称", 12),
                     input(form, "Cmpnames_1", {230, 240, 360, 50}, "请输入玩家名称", 12)};
    ctr->Cmpnames[0]->onValueChanged.AddListener(ctr, &MainUICtr::A_TextHint1);
    ctr->Cmpnames[1]->onValueChanged.AddListener(ctr, &MainUICtr::A_TextHint2);
    // Writes into existing slots instead of assigning a new list, which keeps the level label that
    // buildMainPage stored in slot 2.
    ctr->hint[0] = text(form, "hint_0", {230, 165, 360, 30}, "", 18, kRed);
    ctr->hint[1] = text(form, "hint_1", {230, 295, 360, 30}, "", 18, kRed);

    // The white button face shows as a border 5 wide round the picture laid on it (110 - 2 * 5 =
    // 100).
    engine::Button* companyIcon = menuButton(ctr, form, "cicon1", {620, 90, 110, 110}, "", kWhite);
    engine::Button* playerIcon = menuButton(ctr, form, "cicon2", {620, 220, 110, 110}, "", kWhite);
    ctr->twoIcons = {image(companyIcon->gameObject(), "twoIcons_0", {5, 5, 100, 100}, kWhite, "cmplogo_0"),
                     image(playerIcon->gameObject(), "twoIcons_1", {5, 5, 100, 100}, kWhite, "avatar_0")};
    // The zeros agree with the pictures just set, cmplogo_0 and avatar_0. Changing a starting
    // picture means changing its number here as well.
    ctr->twoIconsImgs = {0, 0};
    menuButton(ctr, form, "CreateCMP", {300, 440, 200, 70}, "创建公司", kGold);

    GameObject* done = node(plane, "created", {340, 220, 600, 280}, false);
    done->AddComponent<engine::Image>()->color = kCard;
    text(done, "label", {0, 60, 600, 80}, "公司创建成功，开始你的公交之旅吧！", 26);
    // Only the finished page can be closed: the form has no way out but founding the company.
    closeButton(done, plane, {220, 190, 160, 56});

    buildIconChooser(ctr, plane);
}

// ---- small panels -------------------------------------------------------------------------------

void buildDailyGift(MainUICtr* ctr, GameObject* canvas) {
    GameObject* panel = node(canvas, "JlPanel", {0, 0, 1280, 720}, false);
    panel->AddComponent<engine::Image>()->color = kShade;
    GameObject* box = node(panel, "box", {390, 200, 500, 320});
    box->AddComponent<engine::Image>()->color = kCard;
    text(box, "title", {0, 20, 500, 50}, "每日礼包", 30);
    // The amounts are display text. This builder grants nothing, so a change to what the claim
    // pays has to be repeated here.
    text(box, "content", {0, 90, 500, 60}, "观看视频领取 金币 5000、钻石 30", 22);
    engine::Button* claim = menuButton(ctr, box, "edGet", {160, 190, 180, 64}, "领取", kGold);
    closeButton(panel, panel, {1000, 150, 120, 50});
    // Sets up seven slots and drops whatever the list held before. Slot 0 is the claim button, and
    // buildSceneMenu fills slot 6 with the garage's unlock button afterwards, so this has to run
    // before that step.
    ctr->everyBtns.assign(7, nullptr);
    ctr->everyBtns[0] = claim;
    ctr->JlPanel = panel;
}

void buildVersionPanel(MainUICtr* ctr, GameObject* canvas) {
    GameObject* panel = node(canvas, "UpdateGmPanel", {0, 0, 1280, 720}, false);
    panel->AddComponent<engine::Image>()->color = kShade;
    GameObject* box = node(panel, "box", {390, 220, 500, 260});
    box->AddComponent<engine::Image>()->color = kCard;
    text(box, "label", {0, 40, 500, 100}, "发现新版本，请前往应用商店更新", 24);
    closeButton(panel, panel, {580, 400, 120, 50});
    ctr->UpdateGmPanel = panel;
}

// Makes a hidden, shaded panel the size of the screen for a builder in another file to fill. The
// size matters to those builders, which centre their frame on the panel's rectangle: the 900 by
// 560 sign-in frame lands at (190, 80).
GameObject* standInPanel(GameObject* canvas, const std::string& name) {
    GameObject* panel = node(canvas, name, {0, 0, 1280, 720}, false);
    panel->AddComponent<engine::Image>()->color = kShade;
    return panel;
}

// Runs when the scene is loaded. The controller is added to the canvas first because the builders
// store their objects in its fields and bind their buttons to its methods. The picture lists come
// next, then the pages and panels, and last the sounds.
void buildSceneMenu(engine::Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->rect = {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    canvas->AddComponent<engine::Canvas>();
    auto* ctr = canvas->AddComponent<MainUICtr>();

    // Each list is emptied and refilled so that an entry's position equals the number in its
    // sprite name: levelBimg[17] is "route_17". Leftover entries would shift every lookup.
    ctr->levelBimg.clear();
    for (int i = 0; i < kRoutePictures; ++i) ctr->levelBimg.push_back(fmt::format("route_{}", i));
    ctr->carIcon.clear();
    for (int i = 0; i < kBusCount; ++i) ctr->carIcon.push_back(fmt::format("bus_icon_{}", i));
    ctr->CmpImg.clear();
    ctr->PeopleImg.clear();
    // Logos and avatars are filled in one loop and so have equal length; an index from 0 to 7 is
    // valid in both.
    for (int i = 0; i < kIcons; ++i) {
        ctr->CmpImg.push_back(fmt::format("cmplogo_{}", i));
        ctr->PeopleImg.push_back(fmt::format("avatar_{}", i));
    }
    // Gives the list its three slots before any builder runs, so that hint can be indexed from
    // here on.
    ctr->hint.assign(3, nullptr);

    BuildShowroom(scene, ctr);
    buildMainPage(ctr, canvas);
    buildRouteMap(ctr, canvas);
    BuildGarageUi(canvas, ctr);

    GameObject* exitBar = node(canvas, "exitChoosePanel", {0, 0, 200, 90}, false);
    menuButton(ctr, exitBar, "exitToMainUI", {20, 20, 140, 56}, "返回");
    ctr->exitChoosePanel = exitBar;

    buildStarredPanel(ctr, canvas);
    buildCreationPanel(ctr, canvas);
    buildDailyGift(ctr, canvas);
    buildVersionPanel(ctr, canvas);

    GameObject* sign = standInPanel(canvas, "signPanel");
    BuildSignPanel(sign);
    ctr->signPanel = sign;
    GameObject* lottery = standInPanel(canvas, "lotteryPanel");
    BuildLotteryPanel(lottery);
    ctr->lotteryPanel = lottery;
    BuildGetCoins(canvas);

    // After a video unlock of a paint the garage's unlock button is usable again.
    if (ctr->unlockBtn)
        if (auto* unlock = ctr->unlockBtn->GetComponent<engine::Button>()) ctr->everyBtns[6] = unlock;

    GameObject* loading = node(canvas, "LoadView", {0, 0, 1280, 720}, false);
    loading->AddComponent<engine::Image>()->color = kBar;
    text(loading, "label", {0, 320, 1280, 80}, "加载中...", 36, kWhite);
    ctr->LoadView = loading;

    // The controller receives the inner Text, not the box. Since the box starts hidden, setting
    // the text alone shows nothing; its parent has to be activated too.
    GameObject* toastBox = node(canvas, "toastBox", {440, 600, 400, 60}, false);
    toastBox->AddComponent<engine::Image>()->color = kShade;
    ctr->Toast = text(toastBox, "Toast", {0, 0, 400, 60}, "", 22, kWhite);

    GameObject* sounds = scene.CreateObject("Sounds");
    auto* music = scene.CreateObject("Sounds_0", sounds)->AddComponent<engine::AudioSource>();
    music->clip = "menu_music";
    music->loop = true;
    auto* click = scene.CreateObject("Sounds_1", sounds)->AddComponent<engine::AudioSource>();
    click->clip = "button_click";
    // Slot 0 is the looping music and slot 1 the click sound, so the order is part of the contract
    // with the controller.
    ctr->Sounds = {music, click};
}

}  // namespace

void RegisterMainMenuScene() {
    engine::SceneManager::Register("Scenes/MainUIScene", 15, buildSceneMenu);
    menu::RegisterMenuConsoleCommands();
}

}  // namespace content
