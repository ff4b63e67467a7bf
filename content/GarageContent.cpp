// The garage interface (bus list, paint view, colour picker), the showroom with the bus holder,
// and the video reward panel.
#include <fmt/format.h>

#include <string>

#include "content/BusModels.h"
#include "content/UiKit.h"
#include "content/LevelParts.h"
#include "content/MenuParts.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/menu/ColorPicker.h"
#include "game/menu/MainUICtr.h"
#include "game/rewards/GetCoins.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

namespace content {
namespace {

using engine::GameObject;
using engine::UiRect;

// The fourth number is opacity: kPanel lets a little of what lies behind it through, and kShade
// dims the screen under a pop-up without hiding it.
const glm::vec4 kPanel{0.12f, 0.16f, 0.24f, 0.85f};
const glm::vec4 kCell{0.95f, 0.95f, 0.97f, 1.0f};
const glm::vec4 kGold{0.96f, 0.74f, 0.18f, 1.0f};
const glm::vec4 kBlue{0.2f, 0.5f, 0.9f, 1.0f};
const glm::vec4 kGreen{0.22f, 0.66f, 0.33f, 1.0f};
const glm::vec4 kRed{0.86f, 0.23f, 0.18f, 1.0f};
const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kInk{0.1f, 0.1f, 0.12f, 1.0f};

// Lays its children out in rows, as they are added (the grids grow at menu start).
class GridLayout : public engine::Component {
    ENGINE_COMPONENT(GridLayout)
public:
    // Must stay above zero, since Arrange both divides by it and takes a remainder with it.
    int columns = 4;
    // In canvas units. The spacing serves twice, as the margin before the first cell and as the
    // gap between cells.
    float cellW = 80, cellH = 80, spacing = 8;
    // Places each child by its index alone, so the rect an entry was created with does not matter
    // here. With the defaults, child 5 falls in column 1 (5 % 4) and row 1 (5 / 4), which puts it
    // at x = 8 + 1 * 88 = 96 and y = 96. The active flag is not looked at, so a hidden entry keeps
    // its cell.
    void Arrange() {
        GameObject* g = gameObject();
        for (int i = 0; i < g->childCount(); ++i) {
            GameObject* c = g->child(i);
            c->rect.x = spacing + static_cast<float>(i % columns) * (cellW + spacing);
            // The division is between integers on purpose: it must drop the fraction before the
            // cast, or entries of one row would step downwards.
            c->rect.y = spacing + static_cast<float>(i / columns) * (cellH + spacing);
            c->rect.w = cellW;
            c->rect.h = cellH;
        }
    }
    // Arranging again each frame is what lets other code add entries without telling the grid. It
    // also means that a child's rect cannot be changed from outside for longer than a frame.
    void LateUpdate() override { Arrange(); }
};

using ui::image;
using ui::node;

engine::Text* text(GameObject* parent, const std::string& name, UiRect rect, const std::string& content,
                   int fontSize = 22, glm::vec4 colour = kWhite) {
    return ui::text(parent, name, rect, content, fontSize, colour);
}

// A button whose object name is its command; `label` empty leaves it without a text child.
template <class Owner>
engine::Button* button(GameObject* parent, const std::string& name, UiRect rect, glm::vec4 colour, Owner* owner,
                       const std::string& label = {}) {
    // The object name doubles as the command, so renaming a button changes what its click asks
    // for.
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = colour;
    auto* b = g->AddComponent<engine::Button>();
    // A null owner leaves the button without a listener, for callers that attach their own. Owner
    // must still be a type with A_ClickBottom, because the member is named at compile time; that
    // is why the close button of BuildGetCoins spells out the type beside its nullptr.
    if (owner) b->onClick.AddListener(owner, &Owner::A_ClickBottom);
    // Child rects are relative to their parent, so a label that covers its button starts at 0, 0.
    if (!label.empty()) text(g, "Text", {0, 0, rect.w, rect.h}, label, 22);
    return b;
}

// A grid three levels down its container, where the garage looks for it.
GameObject* gridIn(GameObject* container, const std::string& prefix, const std::string& gridName, int columns) {
    // The three levels copy the container's size at this moment, so the container needs its final
    // rect before the call; a later resize would not reach them.
    GameObject* scroll = node(container, prefix + "Scroll", {0, 0, container->rect.w, container->rect.h});
    GameObject* viewport = node(scroll, prefix + "Viewport", {0, 0, container->rect.w, container->rect.h});
    GameObject* grid = node(viewport, gridName, {0, 0, container->rect.w, container->rect.h});
    auto* layout = grid->AddComponent<GridLayout>();
    layout->columns = columns;
    layout->cellW = 80;
    layout->cellH = 70;
    return grid;
}

// A paint grid entry: 0 the picture or swatch, 1 the selection mark, 2 the lock mark.
void paintEntry(GameObject* grid, const std::string& name, MainUICtr* ctr, const std::string& sprite) {
    // The button is made without a label, because a text child would take index 0 and push the
    // picture, the selection mark and the lock one place on.
    engine::Button* b = button(grid, name, {0, 0, 80, 70}, kCell, ctr);
    GameObject* g = b->gameObject();
    image(g, "picture", {4, 4, 72, 62}, kWhite, sprite);
    // The mark starts hidden while the lock below starts visible: a new entry counts as locked and
    // not chosen until something says otherwise.
    image(g, "choose", {0, 0, 80, 70}, kGold, "ui/frame_selected")->gameObject()->SetActive(false);
    image(g, "lock", {52, 4, 24, 24}, kWhite, "ui/lock");
}

void buildBusList(GameObject* canvas, MainUICtr* ctr) {
    GameObject* view =
        node(canvas, "ChooseCarView", {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight});
    view->SetActive(false);  // opened by "carChoose"
    ctr->ChooseCarView = view;

    GameObject* list = image(view, "ChooseCarPanel", {30, 610, 1220, 100}, kPanel)->gameObject();
    auto* layout = list->AddComponent<GridLayout>();
    // As many columns as buses keeps the list in a single row, since the row i / columns is 0 for
    // every bus index.
    layout->columns = kBusCount;
    layout->cellW = 72;
    layout->cellH = 88;
    layout->spacing = 6;
    ctr->ChooseCarPanel = list;
    // Entry 0 is the template of the others: frame, icon, lock, name.
    engine::Button* first = button(list, "carc_0", {0, 0, 72, 88}, kCell, ctr);
    // With no label on the button, the children made next get the indices 0 choose, 1 icon, 2 lock
    // and 3 name. Code that copies this entry and reaches into it by index depends on that order.
    GameObject* entry = first->gameObject();
    image(entry, "choose", {0, 0, 72, 88}, kGold, "ui/frame_selected")->gameObject()->SetActive(false);
    // BuildGarageUi fills carIcon before it comes here; the test keeps entry 0 from being read out
    // of an empty list.
    image(entry, "icon", {4, 4, 64, 56}, kWhite, ctr->carIcon.empty() ? "" : ctr->carIcon[0]);
    image(entry, "lock", {44, 4, 24, 24}, kWhite, "ui/lock")->gameObject()->SetActive(false);
    text(entry, "name", {0, 62, 72, 24}, GameTempDate.carName[0], 16, kInk);

    button(view, "carTup", {20, 300, 70, 120}, kBlue, ctr, "<");
    button(view, "carDown", {1190, 300, 70, 120}, kBlue, ctr, ">");

    // One button with two faces, one for a coin price and one for a diamond price. Both fill the
    // same area, so just one of them may be active at a time; the coin face is the one left on
    // here.
    engine::Button* buy = button(view, "unlockCarBtn", {490, 520, 300, 76}, kGreen, ctr);
    GameObject* b = buy->gameObject();
    b->SetActive(false);
    GameObject* coinLook = node(b, "coinLook", {0, 0, 300, 76});
    image(coinLook, "coin", {20, 18, 40, 40}, kWhite, "ui/coin");
    GameObject* diamondLook = node(b, "diamondLook", {0, 0, 300, 76});
    image(diamondLook, "diamond", {20, 18, 40, 40}, kWhite, "ui/diamond");
    diamondLook->SetActive(false);
    ctr->unlockCarBtn = b;
    // Emptied first so that building again for the same controller does not leave texts of the
    // earlier interface in front. Index 0 must be the coin text and index 1 the diamond text.
    ctr->unlockCarBtnText.clear();
    ctr->unlockCarBtnText.emplace_back(text(coinLook, "unlockCarBtnText_0", {70, 0, 210, 76}, "", 28));
    ctr->unlockCarBtnText.emplace_back(text(diamondLook, "unlockCarBtnText_1", {70, 0, 210, 76}, "", 28));
}

// Creates the pieces of the picker and then ties them together: the square and its marker know the
// manager, and the manager knows each piece.
void buildColorPicker(GameObject* paintView) {
    GameObject* picker = node(paintView, "ColorPicker", {30, 110, 320, 360});
    auto* manager = picker->AddComponent<ColorManager>();

    GameObject* squareObj = image(picker, "shadeSquare", {0, 0, 256, 256}, kRed, "ui/shade_square")->gameObject();
    auto* square = squareObj->AddComponent<ColorPanel>();
    square->manager = manager;

    // The ring is a child of the square and 24 units wide, so 243 and -12 put its centre at 255,
    // 0, the top right corner of the square.
    GameObject* marker = image(squareObj, "ColorCircle", {243, -12, 24, 24}, kWhite, "ui/picker_ring")->gameObject();
    auto* circle = marker->AddComponent<ColorCircle>();
    circle->manager = manager;

    // The hue strip beside the square, and the slider under it that picks the hue.
    auto* hue =
        image(picker, "hueStrip", {272, 0, 32, 256}, kWhite, "ui/hue_strip")->gameObject()->AddComponent<ColorRGB>();
    GameObject* sliderObj = image(picker, "hueSlider", {0, 266, 304, 28}, kPanel)->gameObject();
    auto* slider = sliderObj->AddComponent<engine::Slider>();
    slider->value = 1.0f;

    auto* show = image(picker, "colorShow", {0, 304, 96, 52}, kRed);

    // The manager has no pieces before these lines, so it must not be asked for a colour earlier
    // in this function.
    manager->hue = hue;
    manager->panel = square;
    manager->circle = circle;
    manager->slider = slider;
    manager->colorShow = show;
}

void buildPaintView(GameObject* canvas, MainUICtr* ctr) {
    GameObject* view =
        node(canvas, "PaintView", {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight});
    view->SetActive(false);
    ctr->PaintView = view;

    // Mind the names: this button is "colorpanel", while the object "ColorPanel" further down,
    // different only in case, holds the patterns. The colour grid sits in "tyBtn".
    button(view, "colorpanel", {910, 96, 170, 50}, kBlue, ctr, "颜色");
    button(view, "tuanPanel", {1090, 96, 170, 50}, kBlue, ctr, "图案");

    // The colour grid and the pattern grid, both closed until their button opens one.
    GameObject* colors = image(view, "tyBtn", {910, 156, 350, 320}, kPanel)->gameObject();
    colors->SetActive(false);
    ctr->tyBtn = colors;
    GameObject* colorGrid = gridIn(colors, "color", "SkinColorPanel", 4);
    paintEntry(colorGrid, "Color_0", ctr, "ui/color_default");

    GameObject* patterns = image(view, "ColorPanel", {910, 156, 350, 320}, kPanel)->gameObject();
    patterns->SetActive(false);
    // Two fields of the controller name the same pattern container, so hiding it through one hides
    // it for the other as well.
    ctr->ColorPanel = patterns;
    ctr->SkinPanel = patterns;
    GameObject* skinGrid = gridIn(patterns, "skin", "SkinChoosePanel", 4);
    // An index outside the bus list falls back to bus 0, so that the picture lookup below stays
    // within SkinSprite.
    const int bus = GameTempDate.carIndex >= 0 && GameTempDate.carIndex < kBusCount ? GameTempDate.carIndex : 0;
    // SkinSprite holds the pictures bus after bus, so bus * 13 is the first picture of that bus:
    // entry 26 for bus 2. The 13 has to agree with PlayerCtr::kPaintChoices, which BuildGarageUi
    // uses as the step when it fills the list.
    paintEntry(skinGrid, "Skin_0", ctr, ctr->SkinSprite.empty() ? "" : ctr->SkinSprite[static_cast<size_t>(bus * 13)]);
    // Skin 0 and colour 0 are every bus's own look: never locked.
    colorGrid->child(0)->child(2)->SetActive(false);
    // Child 0 is the entry just added and its child 2 is the lock, in the order paintEntry creates
    // them.
    skinGrid->child(0)->child(2)->SetActive(false);

    engine::Button* unlock = button(view, "unlockBtn", {970, 490, 240, 72}, kGreen, ctr);
    GameObject* u = unlock->gameObject();
    u->SetActive(false);
    GameObject* coinLook = node(u, "coinLook", {0, 0, 240, 72});
    text(coinLook, "price", {64, 0, 170, 72}, "", 28);
    image(coinLook, "coin", {16, 16, 40, 40}, kWhite, "ui/coin");
    GameObject* videoLook = node(u, "videoLook", {0, 0, 240, 72});
    image(videoLook, "video", {16, 16, 40, 40}, kWhite, "ui/video");
    text(videoLook, "Text", {64, 0, 170, 72}, "看视频解锁", 24);
    // Both faces start hidden, so whoever shows the unlock button must also turn one of them on,
    // or it appears as a bare green plate.
    coinLook->SetActive(false);
    videoLook->SetActive(false);
    ctr->unlockBtn = u;

    buildColorPicker(view);
}

}  // namespace

// Fills the controller's lists first and builds the views second, because the views already read
// the first icon and the current bus's first skin picture. A null canvas or controller builds
// nothing.
void BuildGarageUi(GameObject* canvas, MainUICtr* ctr) {
    if (!canvas || !ctr) return;
    // The scene content the garage only indexes: icons, skin pictures and colours.
    if (ctr->carIcon.empty())
        for (int b = 0; b < kBusCount; ++b) ctr->carIcon.push_back(fmt::format("bus_icon_{}", b));
    // Refilled on each call, unlike carIcon, which is kept when it already has entries. Without
    // the clear a second build would append another full set.
    ctr->SkinSprite.clear();
    // The number in a picture's name equals its index in the list: skin k of bus b is both entry
    // and name k + kPaintChoices * b.
    for (int b = 0; b < kBusCount; ++b)
        for (int k = 0; k < PlayerCtr::kPaintChoices; ++k)
            ctr->SkinSprite.push_back(fmt::format("skin_{}", k + PlayerCtr::kPaintChoices * b));
    ctr->busSkincolor = BusPalette::Swatches();
    ctr->DefCarColors = BusPalette::OwnColors();

    buildBusList(canvas, ctr);
    buildPaintView(canvas, ctr);
}

// Works without a controller too: the room, the camera and the buses are still made, and just the
// hand-over of the camera at the end is left out.
void BuildShowroom(engine::Scene& scene, MainUICtr* ctr) {
    GameObject* room = scene.CreateObject("Showroom");

    auto* floor = room->CreateChild("turntable")->AddComponent<engine::MeshRenderer>();
    floor->mesh = engine::SharedShape(engine::MeshShape::Cylinder);
    floor->materials = {engine::MakeMaterial("turntable", {0.75f, 0.77f, 0.8f, 1.0f})};
    floor->gameObject()->transform.localScale = {16.0f, 0.1f, 16.0f};

    // A child of the room and not of the turntable, whose scale of 16 by 0.1 would otherwise
    // flatten whatever is placed under this point.
    GameObject* point = room->CreateChild("CarShowPoint");
    point->transform.localPosition = {0.0f, 0.05f, 0.0f};

    GameObject* camObj = room->CreateChild("showCamera");
    camObj->tag = "MainCamera";
    camObj->transform.localPosition = {0.0f, 4.0f, -28.0f};
    // Has to follow the position, since the direction is worked out from where the camera stands.
    // From a height of 4 it looks at a point 1.5 high and 28 away, about five degrees downwards.
    camObj->transform.LookAt({0.0f, 1.5f, 0.0f});
    auto* camera = camObj->AddComponent<engine::Camera>();
    camera->fieldOfView = 30.0f;
    camera->backgroundColor = {0.82f, 0.86f, 0.92f, 1.0f};

    GameObject* light = room->CreateChild("Directional Light");
    light->transform.localEulerAngles = {50.0f, -30.0f, 0.0f};
    light->AddComponent<engine::Light>();

    GameObject* holderObj = scene.CreateObject("BusHolder");
    auto* holder = holderObj->AddComponent<BusHolder>();
    holder->CarShowPoint = point;
    // The place in Cars is the bus index, so the buses must be added in order and none may be
    // skipped.
    for (int b = 0; b < kBusCount; ++b) holder->Cars.emplace_back(BuildBusModel(b, holderObj));

    if (ctr) ctr->showCamera = camera;
}

// The root stays active and carries the GetCoins component, while the page container below it is
// what opens and closes. Returns the root, or null without a canvas.
GameObject* BuildGetCoins(GameObject* canvas) {
    if (!canvas) return nullptr;
    GameObject* root =
        node(canvas, "GetCoins", {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight});
    auto* panel = root->AddComponent<GetCoins>();

    // The page container: a dimmed screen with the coin page and the diamond page.
    GameObject* pages =
        image(root, "GetCoinsView", {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight}, kShade)
            ->gameObject();
    // The container and both pages start hidden, so showing a page takes two steps: the container
    // and the page itself.
    pages->SetActive(false);
    const UiRect box{340, 160, 600, 400};
    struct Page {
        const char* name;
        const char* title;
        const char* freeBtn;
        const char* videoBtn;
        const char* countText;
        const char* freeLabel;
        const char* videoLabel;
        const char* icon;
    };
    const Page kPages[2] = {
        {"coinPage", "领取金币", "getcoin", "getadcoin", "coinRewardText", "免费领取 金币x5000", "看视频 金币x10000",
         "ui/coin"},
        {"diamondPage", "领取钻石", "getdiamond", "getaddiamond", "diamondRewardText", "免费领取 钻石x10",
         "看视频 钻石x20", "ui/diamond"},
    };
    // Sized before the loop because the slots are filled out of order: 0 and 1 are the free claims
    // for coins and diamonds, 2 and 3 the video claims. The diamond page, i = 1, writes slots 1
    // and 3.
    panel->getbtn.assign(4, nullptr);
    for (int i = 0; i < 2; ++i) {
        const Page& p = kPages[i];
        GameObject* page = image(pages, p.name, box, kPanel)->gameObject();
        page->SetActive(false);
        text(page, "title", {0, 20, box.w, 50}, p.title, 34);
        // Half the box less half the icon, 600 / 2 - 40 = 260, centres the 80 wide icon.
        image(page, "icon", {box.w / 2 - 40, 80, 80, 80}, kWhite, p.icon);
        engine::Text* count = text(page, p.countText, {0, 170, box.w, 40}, "", 22);
        panel->getbtn[static_cast<size_t>(i)] = button(page, p.freeBtn, {60, 240, 220, 80}, kGreen, panel, p.freeLabel);
        panel->getbtn[static_cast<size_t>(i + 2)] =
            button(page, p.videoBtn, {320, 240, 220, 80}, kGold, panel, p.videoLabel);
        (i == 0 ? panel->coinRewardText : panel->diamondRewardText) = count;
    }
    // Closing is the panel's own affair, not one of its claims.
    engine::Button* close =
        button<GetCoins>(pages, "closeGetCoins", {box.x + box.w - 64, box.y + 8, 56, 56}, kRed, nullptr, "×");
    // The click holds a handle and tests it, so it does nothing once the container is gone. The
    // button belongs to the container and so serves both pages, 8 units inside the corner of their
    // box.
    engine::Handle<GameObject> target(pages);
    close->onClick.AddListener([target] {
        // Hides just the container; the page inside keeps its own active flag.
        if (target) target->SetActive(false);
    });
    return root;
}

}  // namespace content
