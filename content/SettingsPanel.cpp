// The settings panel of the driving interface: switches, control type and quality on the first
// page, the handling sliders on the second, seat adjustment and the control help as sub-pages.
#include <fmt/format.h>

#include <string>

#include "content/RoadPieces.h"
#include "content/UiKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"
#include "game/level/hud/SettingPanelCrt.h"
#include "game/level/hud/TouchControls.h"

namespace content {
namespace {

using engine::GameObject;
using engine::UiRect;

const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.72f};     // dims everything under the open panel
const glm::vec4 kWindow{0.12f, 0.16f, 0.24f, 1.0f};  // opaque, so its texts read over any view
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kBlue{0.2f, 0.5f, 0.9f, 1.0f};
const glm::vec4 kGrey{0.45f, 0.47f, 0.5f, 0.9f};
const glm::vec4 kRed{0.86f, 0.23f, 0.18f, 1.0f};

using ui::image;
using ui::node;

// Adds a child object holding a white Text and returns the component, so a caller can keep it and
// rewrite its words later, as the touch controls row does. Most callers ignore the result.
engine::Text* label(GameObject* parent, const std::string& name, UiRect rect, const std::string& content, int size = 22,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* t = node(parent, name, rect)->AddComponent<engine::Text>();
    t->text = content;
    t->fontSize = size;
    t->color = kWhite;
    t->alignment = align;
    return t;
}

// A panel button: its object name is its command for SettingPanelCrt.A_ClickBottom.
GameObject* button(GameObject* parent, const std::string& name, UiRect rect, SettingPanelCrt* panel,
                   const std::string& caption, glm::vec4 colour = kBlue) {
    // The name is functional here: renaming a button changes the command the panel receives,
    // although nothing in this file would fail to compile.
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = colour;
    g->AddComponent<engine::Button>()->onClick.AddListener(panel, &SettingPanelCrt::A_ClickBottom);
    // Switch rows pass an empty caption because they put a picture on the button instead. The
    // label's rect is relative to the button, so {0, 0, w, h} covers its whole face.
    if (!caption.empty()) label(g, name + "Label", {0, 0, rect.w, rect.h}, caption, 20);
    return g;
}

// A seat button moves the seat while it is held, so it acts on press and release.
GameObject* seatButton(GameObject* parent, int n, UiRect rect, SettingPanelCrt* panel, const std::string& caption) {
    GameObject* g = node(parent, fmt::format("seat_{}", n), rect);
    g->AddComponent<engine::Image>()->color = kBlue;
    // This Button gets no onClick listener, unlike those made by button(). The press and release
    // go through the SeatButton component, which needs the panel pointer set on the next line.
    g->AddComponent<engine::Button>();
    g->AddComponent<SeatButton>()->panel = panel;
    label(g, fmt::format("seatLabel_{}", n), {0, 0, rect.w, rect.h}, caption, 20);
    return g;
}

// A switch row: the caption, and the switch button with its on/off picture.
void switchRow(GameObject* page, const std::string& buttonName, int picture, float y, const std::string& caption,
               SettingPanelCrt* panel) {
    label(page, buttonName + "Caption", {20, y, 200, 44}, caption, 22, engine::TextAnchor::MiddleLeft);
    GameObject* b = button(page, buttonName, {260, y, 120, 44}, panel, {}, kGrey);
    // Writes by index into a vector, so BuildSettingPanel must have sized setPanelImg to 4 first.
    // Switches use slots 1 to 3; slot 0 belongs to the control type picture. The picture sits
    // inside the 120 by 44 button with a margin of 4 on each side.
    panel->setPanelImg[static_cast<size_t>(picture)] =
        image(b, fmt::format("setPanelImg_{}", picture), {4, 4, 112, 36}, kWhite);
}

// Makes one page and appends it to setViews. `index` sets just the object's name and whether it
// starts active, not its place in the list, so pages must be built in the order 0, 1, 2, 3 for the
// two to agree.
GameObject* page(GameObject* parent, SettingPanelCrt* panel, int index) {
    GameObject* p = node(parent, fmt::format("setViews_{}", index), {170, 70, 610, 450});
    panel->setViews.emplace_back(p);
    p->SetActive(index == 0);
    return p;
}

void buildGeneralPage(GameObject* window, SettingPanelCrt* panel) {
    GameObject* p = page(window, panel, 0);
    // Rows are 56 apart, which is the 44 of a row plus a gap of 12. The second argument is the
    // button's command, the third its picture slot.
    switchRow(p, "musicSwitch", 1, 0, "背景音乐", panel);
    switchRow(p, "SoundSwitch", 2, 56, "音效", panel);
    switchRow(p, "peopleSound", 3, 112, "语音播报", panel);

    label(p, "controlCaption", {20, 168, 200, 44}, "操控方式", 22, engine::TextAnchor::MiddleLeft);
    button(p, "downCtr", {220, 168, 44, 44}, panel, "<");
    // The control type picture stands between the two arrow buttons, centred on the same height:
    // 160 + 60 / 2 and 168 + 44 / 2 are both 190.
    panel->setPanelImg[0] = image(p, "setPanelImg_0", {270, 160, 120, 60}, kWhite);
    button(p, "upCtr", {396, 168, 44, 44}, panel, ">");

    label(p, "qualityCaption", {20, 232, 200, 44}, "画质", 22, engine::TextAnchor::MiddleLeft);
    GameObject* q = node(p, "QualitySet", {260, 232, 180, 44});
    q->AddComponent<engine::Image>()->color = kGrey;
    auto* drop = q->AddComponent<engine::Dropdown>();
    drop->options = {"极低", "低", "中", "高", "很高", "极高"};
    // Counting from 0, this preselects the second option, "低". It is a fixed starting value; no
    // stored quality is read here.
    drop->value = 1;
    drop->onValueChanged.AddListener(panel, &SettingPanelCrt::QualityPicked);
    panel->QualitySet = drop;

    // The touch controls in a desktop window: auto (hidden while the keys drive), shown, hidden.
    label(p, "touchControlsCaption", {20, 288, 200, 44}, "触屏按键", 22, engine::TextAnchor::MiddleLeft);
    GameObject* touch = node(p, "touchControlsSwitch", {260, 288, 180, 44});
    touch->AddComponent<engine::Image>()->color = kGrey;
    auto* sw = touch->AddComponent<TouchControlsSwitch>();
    // The caption is taken from the mode in force when the panel is built. The switch keeps the
    // Text so that its caption can be changed afterwards.
    sw->label = label(touch, "touchControlsLabel", {0, 0, 180, 44}, TouchControls::Caption(TouchControls::Mode()), 20);
    auto* touchButton = touch->AddComponent<engine::Button>();
    touchButton->onClick.AddListener(sw, &TouchControlsSwitch::Click);
    touchButton->onClick.AddListener(panel, &SettingPanelCrt::A_ClickBottom);  // its click sound

    // setbtn_0 and setbtn_1 are the tabs of the left column; setbtn_2 and setbtn_3 continue that
    // numbering and match the seat page (2) and the help page (3) in setViews.
    button(p, "setbtn_2", {20, 350, 180, 50}, panel, "座椅调节");
    button(p, "setbtn_3", {220, 350, 180, 50}, panel, "操作说明");
}

void buildHandlingPage(GameObject* window, SettingPanelCrt* panel) {
    GameObject* p = page(window, panel, 1);
    static const char* const captions[] = {"转向辅助（速度）", "转向辅助（转角）", "悬挂行程", "转向灵敏度"};
    // Runs parallel to the captions and to carCtrInfo: the same index picks all three. For i = 3
    // the row is at y = 10 + 70 * 3 = 220 and its slider ends at 30. A new setting needs an entry
    // in both arrays and a higher loop bound.
    static const float maxima[] = {1.0f, 1.0f, 0.5f, 30.0f};
    const auto& values = GameTempDate.carCtrInfo;
    for (int i = 0; i < 4; ++i) {
        const float y = 10.0f + 70.0f * static_cast<float>(i);
        label(p, fmt::format("infoCaption_{}", i), {20, y, 220, 44}, captions[i], 20, engine::TextAnchor::MiddleLeft);
        GameObject* s = node(p, fmt::format("infoSlider_{}", i), {250, y + 8, 320, 28});
        s->AddComponent<engine::Image>()->color = kGrey;
        auto* slider = s->AddComponent<engine::Slider>();
        slider->maxValue = maxima[i];
        // The sliders start from the values held when the panel is built. If the list has fewer
        // than four entries, the remaining sliders start at 0 instead of reading past its end.
        slider->value = i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : 0.0f;
    }
}

void buildSeatPage(GameObject* window, SettingPanelCrt* panel) {
    GameObject* p = page(window, panel, 2);
    label(p, "seatCaption", {20, 0, 560, 44}, "按住按钮调节驾驶座椅位置", 22);
    // The four seat buttons form a cross: up and down share the middle column, forward is on the
    // right and back on the left. The number becomes part of the object name, seat_1 to seat_4, so
    // it must stay with its direction.
    seatButton(p, 1, {200, 60, 120, 56}, panel, "升高");
    seatButton(p, 2, {200, 180, 120, 56}, panel, "降低");
    seatButton(p, 3, {340, 120, 120, 56}, panel, "前移");
    seatButton(p, 4, {60, 120, 120, 56}, panel, "后移");
    button(p, "resetCma", {60, 300, 150, 52}, panel, "复位");
    // setbtn_4 has no page of its own, as setViews ends at index 3; it is a command like the reset
    // beside it.
    button(p, "setbtn_4", {230, 300, 150, 52}, panel, "驾驶视角");
    button(p, "reslast", {400, 300, 150, 52}, panel, "返回", kGrey);
}

void buildHelpPage(GameObject* window, SettingPanelCrt* panel) {
    GameObject* p = page(window, panel, 3);
    label(p, "controlHelp", {20, 0, 570, 280},
          "按键：方向键控制转向\n重力：倾斜设备控制转向\n方向盘：拖动方向盘控制转向\n摇杆：拖动摇杆控制方向", 20,
          engine::TextAnchor::UpperLeft);
    // Has the same name as the return button of the seat page, so both sub-pages send the same
    // command.
    button(p, "reslast", {400, 300, 150, 52}, panel, "返回", kGrey);
}

}  // namespace

// Builds the whole panel under `canvas` and returns its root, or null without a canvas. The root's
// children are added in a fixed order: body, opening button, sounds.
GameObject* BuildSettingPanel(GameObject* canvas) {
    if (!canvas) return nullptr;
    constexpr float kW = engine::Canvas::kReferenceWidth;
    constexpr float kH = engine::Canvas::kReferenceHeight;
    GameObject* root = node(canvas, "SetPanel", {0, 0, kW, kH});
    auto* panel = root->AddComponent<SettingPanelCrt>();
    // Must come before buildGeneralPage, which assigns the four pictures by index; with an empty
    // vector those writes would land outside it.
    panel->setPanelImg.resize(4);
    // Entries 0 to 3 are the control type pictures, in the order the help page describes them:
    // buttons, tilt, wheel, joystick. Entries 4 and 5 are the on and off pictures of the switches.
    panel->SetImg = {"ui/ctrl_buttons",  "ui/ctrl_tilt", "ui/ctrl_wheel",
                     "ui/ctrl_joystick", "ui/switch_on", "ui/switch_off"};

    // Child 0: the panel body, hidden until the settings button opens it.
    GameObject* body = node(root, "setBody", {0, 0, kW, kH});
    image(body, "setShade", {0, 0, kW, kH}, kShade);
    // Centred in a 1280 by 720 view: 240 + 800 + 240 across and 80 + 560 + 80 down.
    GameObject* window = image(body, "setWindow", {240, 80, 800, 560}, kWindow)->gameObject();
    label(window, "setTitle", {0, 10, 800, 50}, "设置", 28);
    button(window, "ExitSetPanel", {730, 10, 56, 48}, panel, "关闭", kRed);

    GameObject* left = node(window, "leftBtn", {10, 70, 150, 460});
    auto* tabs = left->AddComponent<engine::ToggleGroup>();
    static const char* const tabCaptions[] = {"常规", "操控"};
    for (int i = 0; i < 2; ++i) {
        GameObject* tab = button(left, fmt::format("setbtn_{}", i), {0, 70.0f * i, 150, 60}, panel, tabCaptions[i]);
        // A tab is both a Button, which sends its command to the panel, and a Toggle, which
        // carries the selected state within the group. The first one starts on, in step with page
        // 0 being the page that starts active.
        auto* toggle = tab->AddComponent<engine::Toggle>();
        toggle->group = tabs;
        toggle->isOn = i == 0;
    }
    panel->leftBtn = left;

    // Keep these four calls in this order, since each appends its page to setViews.
    buildGeneralPage(window, panel);
    buildHandlingPage(window, panel);
    buildSeatPage(window, panel);
    buildHelpPage(window, panel);
    body->SetActive(false);

    // Child 1: the button that opens the panel, beside the HUD's pause button.
    GameObject* open = button(root, "SettingPanel", {1160, 4, 52, 48}, panel, "设置");
    // Index 0 is the body and index 1 the button that opens it, the same order as the root's first
    // two children.
    panel->changeViews = {engine::Handle<GameObject>(body), engine::Handle<GameObject>(open)};

    // The sounds hang from the root and not from the body, so hiding the body does not switch off
    // the object that plays the music.
    GameObject* sounds = node(root, "setSounds", {0, 0, 0, 0});
    auto* music = node(sounds, "Sounds_0", {0, 0, 0, 0})->AddComponent<engine::AudioSource>();
    music->clip = "music/drive";
    music->loop = true;
    music->playOnAwake = true;
    auto* click = node(sounds, "Sounds_1", {0, 0, 0, 0})->AddComponent<engine::AudioSource>();
    click->clip = "sfx/click";
    // Index 0 is the looping music, which starts by itself; index 1 is the click, which has
    // neither flag set here and waits to be played.
    panel->Sounds = {engine::Handle<engine::AudioSource>(music), engine::Handle<engine::AudioSource>(click)};
    return root;
}

}  // namespace content
