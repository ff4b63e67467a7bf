// The driving interface: the HUD with its dashboard, pedals, gauges and map, the pre-drive panel,
// the item shop, the video reward panel and the pop-up layer with its six panels.
#include <fmt/format.h>

#include <string>

#include "content/LevelParts.h"
#include "content/UiKit.h"
#include "content/MenuParts.h"
#include "content/RoadPieces.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Widgets.h"
#include "game/level/DrivingInterface.h"
#include "game/level/startInfoUpdate.h"
#include "game/level/hud/SliderLabel.h"
#include "game/level/hud/CarInfoChange.h"
#include "game/level/hud/ChangeCameraButton.h"
#include "game/level/hud/ChangeFpsCamera.h"
#include "game/level/hud/DensityController.h"
#include "game/level/hud/FPSshow.h"
#include "game/level/hud/FpsCameraInfoChange.h"
#include "game/level/hud/MiniMapMove.h"
#include "game/level/hud/PorpPanelCtr.h"
#include "game/level/hud/ShowChangeCamera.h"
#include "game/level/hud/TouchControls.h"
#include "game/level/hud/UI_Button.h"
#include "game/level/hud/ValueChange.h"
#include "game/level/hud/ValueChangeBreak.h"
#include "vehicle/VehicleInput.h"

namespace content {
namespace {

using engine::GameObject;
using engine::UiRect;

const glm::vec4 kPanel{0.12f, 0.16f, 0.24f, 1.0f};  // opaque: nothing of the road shows through a text
const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
// Under a modal panel: dark enough that the HUD below (the top bar too) reads as out of play.
const glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.72f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kInk{0.1f, 0.1f, 0.12f, 1.0f};
const glm::vec4 kBlue{0.2f, 0.5f, 0.9f, 1.0f};
const glm::vec4 kGreen{0.22f, 0.66f, 0.33f, 1.0f};
const glm::vec4 kRed{0.86f, 0.23f, 0.18f, 1.0f};
const glm::vec4 kGold{0.96f, 0.74f, 0.18f, 1.0f};
const glm::vec4 kGrey{0.45f, 0.47f, 0.5f, 0.9f};
// For buttons laid over something already drawn, such as the map or a gauge's caption: they take
// clicks and show no plate of their own.
const glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

// Rects are relative to the parent, so {0, 0, kW, kH} covers the screen only under a parent that
// starts at the screen's own corner.
constexpr float kW = engine::Canvas::kReferenceWidth;
constexpr float kH = engine::Canvas::kReferenceHeight;

using ui::image;
using ui::node;

engine::Text* text(GameObject* parent, const std::string& name, UiRect rect, const std::string& content,
                   int fontSize = 22, glm::vec4 colour = kWhite) {
    return ui::text(parent, name, rect, content, fontSize, colour);
}

// A HUD button: its object name is its command for UI_Button.ClickBottom.
engine::Button* hudButton(GameObject* parent, const std::string& name, UiRect rect, glm::vec4 colour, UI_Button* ui,
                          const std::string& label = {}, const std::string& labelName = {}) {
    // The label child is called name + "Label" unless the caller gives a name, so "D" gets
    // "DLabel". Without a label no child is made, which callers use when the first child must be
    // one of their own.
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = colour;
    auto* b = g->AddComponent<engine::Button>();
    // There is no test for null here, so the UI_Button component must exist before the first HUD
    // button is built; BuildPlayUI sees to that.
    b->onClick.AddListener(ui, &UI_Button::ClickBottom);
    if (!label.empty()) text(g, labelName.empty() ? name + "Label" : labelName, {0, 0, rect.w, rect.h}, label, 20);
    return b;
}

// A scrollbar used as a gauge: its size is the filled share, 1 for a full bar and 0 for progress
// that has not begun.
engine::Scrollbar* bar(GameObject* parent, const std::string& name, UiRect rect, float size) {
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = kGrey;
    auto* s = g->AddComponent<engine::Scrollbar>();
    s->size = size;
    // Keeps the player from dragging a bar that is there just to be read.
    s->interactable = false;
    return s;
}

// ---- driving HUD ----------------------------------------------------------------------------

void buildTopBar(GameObject* ui, Game_Manager* gm, UI_Button* btn) {
    // The texts made here are handed to the level, which holds them as fields and writes to them
    // during the drive.
    GameObject* top = image(ui, "topBar", {0, 0, kW, 56}, kShade)->gameObject();
    gm->tbusIcon = image(top, "tbusIcon", {8, 4, 48, 48}, kWhite, "ui/bus_0");
    gm->time = text(top, "time", {64, 8, 140, 40}, "00:00:00", 26);
    gm->Route_distance = text(top, "Route_distance", {210, 8, 160, 40}, "0.00Km", 24);
    image(top, "diamondIcon", {980, 12, 32, 32}, kWhite, "ui/diamond");
    gm->diamondNum = text(top, "diamondNum", {1016, 8, 80, 40}, "0", 24);
    hudButton(top, "Pause", {1220, 4, 52, 48}, kBlue, btn, "暂停");

    // The three gauges: each text sits on the coloured frame, whose child 1 is the warning mark
    // and child 2 the early emergency button of that gauge.
    static const char* const kLabels[] = {"油量", "体力", "车况"};
    // The frames start at 400, 580 and 760 and are 170 wide, which leaves gaps of 10 and ends the
    // row at 930, before the diamond icon at 980.
    for (int i = 0; i < 3; ++i) {
        const float x = 400.0f + static_cast<float>(i) * 180.0f;
        GameObject* frame =
            image(top, fmt::format("threeInfoFrame_{}", i), {x, 6, 170, 44}, {0, 1, 0, 1})->gameObject();
        // Created first so that it is child 0 of the frame; the warning mark and the button then
        // get the indices 1 and 2.
        gm->TpopUp.threeInfo.emplace_back(
            text(frame, fmt::format("threeInfo_{}", i), {60, 0, 70, 44}, "100%", 22, kInk));
        image(frame, fmt::format("threeInfoWarn_{}", i), {132, 6, 32, 32}, kRed, "ui/warning")
            ->gameObject()
            ->SetActive(false);
        // The commands run from popBtn_3 to popBtn_5, three above the gauge's own number. The
        // button covers the left 56 units, where its caption is, and stops before the percentage
        // at 60.
        hudButton(frame, fmt::format("popBtn_{}", i + 3), {0, 0, 56, 44}, kClear, btn, kLabels[i],
                  fmt::format("popBtnLabel_{}", i + 3));
    }
}

// Everything here hangs under a node that starts 520 units down, so a child at y = 20 appears at
// 540 on the screen. The speedometer and the lamps are attached to the interface itself and use
// screen positions.
void buildDashboard(GameObject* ui, Game_Manager* gm, UI_Button* btn) {
    GameObject* dash = node(ui, "dashboard", {0, 520, kW, 200});
    PlayerCarData& d = gm->Player_CarData;

    engine::Button* engineBtn = hudButton(dash, "SetEngine", {20, 20, 110, 60}, kRed, btn);
    // Made apart from the button, not through its label argument, because the level's car data
    // needs the text itself to change its wording.
    d.engine_Text = text(engineBtn->gameObject(), "engine_Text", {0, 0, 110, 60}, "启动", 22);

    static const char* const kToggleLabels[] = {"雨刷", "车灯", "前门", "后门"};
    for (int i = 0; i < 4; ++i) {
        // On a backing of their own: the icons and their labels sit over the road, light or dark.
        engine::Button* t =
            hudButton(dash, fmt::format("Dashboard_{}", i), {140.0f + 70.0f * i, 20, 64, 60}, kShade, btn);
        // The icon comes before the label, so within each switch it is child 0 and the label child
        // 1.
        GameObject* icon = image(t->gameObject(), fmt::format("DashboardIcon_{}", i), {4, 4, 56, 36}, kWhite,
                                 fmt::format("ui/dashboard_{}", i))
                               ->gameObject();
        (void)icon;
        text(t->gameObject(), fmt::format("DashboardLabel_{}", i), {0, 40, 64, 20}, kToggleLabels[i], 14);
    }
    for (int i = 0; i < 2; ++i)
        d.tdoor.emplace_back(
            image(dash, fmt::format("tdoor_{}", i), {430.0f + 40.0f * i, 30, 32, 32}, kWhite, "ui/door"));

    // Gear lever and its buttons, the forward / reverse switch.
    GameObject* gear = node(dash, "gear", {520, 10, 200, 180});
    GameObject* gearObj = node(gear, "gearBar", {0, 0, 40, 180});
    gearObj->AddComponent<engine::Image>()->color = kGrey;
    // Unlike the bars made by bar(), this one is left interactable: it is a lever to be dragged.
    // The size of 0.2 makes its knob a fifth of the track.
    auto* gearBar = gearObj->AddComponent<engine::Scrollbar>();
    gearBar->vertical = true;
    gearBar->size = 0.2f;
    gm->gearBar = gearBar;
    hudButton(gear, "D", {50, 0, 44, 40}, kGrey, btn, "D");
    hudButton(gear, "P", {50, 50, 44, 40}, kGrey, btn, "P");
    hudButton(gear, "R", {50, 100, 44, 40}, kGrey, btn, "R");
    engine::Button* gc = hudButton(gear, "GearChange", {100, 40, 96, 60}, kBlue, btn, "前进/倒车", "GearChangeLabel");
    // The direction arrow sits above the label, clear of its text.
    if (GameObject* label = gc->gameObject()->Find("GearChangeLabel")) {
        // hudButton returns the button and not its label, hence the lookup by name. The icons
        // below take the heights 3 to 25, so a label that starts at 26 stays clear of them.
        label->rect = {0, 26, 96, 32};
        label->GetComponent<engine::Text>()->fontSize = 17;
    }
    image(gc->gameObject(), "forwardIcon", {37, 3, 22, 22}, kGreen, "ui/forward");
    // Both arrows occupy the same spot and one of them is hidden at a time; the bus starts out
    // showing forward.
    image(gc->gameObject(), "reverseIcon", {37, 3, 22, 22}, kRed, "ui/reverse")->gameObject()->SetActive(false);

    // Cruise control: the switch, and the panel beside it with the speed and its two buttons.
    GameObject* cruise = node(dash, "CControlGroup", {740, 20, 240, 80});
    engine::Button* cc = hudButton(cruise, "CControl", {0, 0, 80, 60}, kGrey, btn, "定速", "CControlLabel");
    image(cc->gameObject(), "CControlLamp", {60, 4, 16, 16}, kWhite);
    GameObject* cruisePanel = node(cruise, "CControlPanel", {90, 0, 150, 60});
    // Closed at the start, so the speed and its two buttons stay out of sight while the switch
    // remains visible beside them.
    cruisePanel->SetActive(false);
    d.CControlText = text(cruisePanel, "CControlText", {40, 0, 70, 60}, "80", 22);
    hudButton(cruisePanel, "DownCseppd", {0, 10, 36, 40}, kBlue, btn, "-");
    hudButton(cruisePanel, "upCseppd", {114, 10, 36, 40}, kBlue, btn, "+");

    // Kept as well as wired: UI_Button gets the button itself here, not just its clicks.
    btn->hornButton = hudButton(dash, "horn", {1000, 20, 70, 60}, kGold, btn, "喇叭");
    hudButton(dash, "changePlay", {1080, 20, 80, 60}, kBlue, btn, "操控", "changePlayLabel");

    // Pedals: the accelerator and the handbrake lever.
    GameObject* gas = node(dash, "gasPedal", {1180, 0, 80, 190});
    gas->AddComponent<engine::Image>()->color = kGrey;
    auto* gasSlider = gas->AddComponent<engine::Slider>();
    auto* pedal = gas->AddComponent<ValueChange>();
    pedal->changeImage = image(gas, "gasFill", {0, 0, 80, 190}, kGreen);
    pedal->changeImage->fillAmount = 0.0f;
    // Connected last, so that the pedal already has its fill image when the first change arrives.
    gasSlider->onValueChanged.AddListener(pedal, &ValueChange::OnSliderChanged);

    // The same pairing of slider and listener as the accelerator, with a sound and a vehicle
    // button added for the lever to work with.
    GameObject* brake = node(dash, "handbrake", {20, 100, 160, 80});
    brake->AddComponent<engine::Image>()->color = kGrey;
    auto* brakeSlider = brake->AddComponent<engine::Slider>();
    auto* lever = brake->AddComponent<ValueChangeBreak>();
    lever->changeImage = image(brake, "handbrakeFill", {0, 0, 160, 80}, kRed);
    lever->changeImage->fillAmount = 0.0f;
    lever->handbrakeSound = node(brake, "handbrakeSound", {0, 0, 0, 0})->AddComponent<engine::AudioSource>();
    lever->handbrakeSound->clip = "sfx/handbrake";
    // Has no size, so a finger cannot hit it. It exists to be pressed by the lever through
    // pressButton, and buildSteering gives the same button to the vehicle controls, which ties the
    // lever to the handbrake.
    auto* handbrakeButton = node(brake, "handbrakeButton", {0, 0, 0, 0})->AddComponent<vehicle::UIButton>();
    handbrakeButton->role = vehicle::ButtonRole::Handbrake;
    lever->pressButton = handbrakeButton;
    brakeSlider->onValueChanged.AddListener(lever, &ValueChangeBreak::OnSliderChanged);

    // The speedometer (hidden in the in-cab view), the control-type lamps and the indicator lamps.
    // The speedometer's dial sits under the control-type lamp, above the brake button.
    d.speedPanel = image(ui, "speedPanel", {1110, 300, 160, 116}, kWhite, "ui/speedometer")->gameObject();
    d.speedText = text(d.speedPanel.get(), "speedText", {0, 33, 160, 50}, "0", 30);
    GameObject* lightUI = image(ui, "lightUI", {1140, 272, 100, 26}, kShade)->gameObject();  // readable over the view
    static const char* const kControlNames[] = {"按键", "重力", "方向盘", "摇杆"};
    // The four names lie on top of each other in one rect, so exactly one may be active. The
    // first, for the buttons, is the one shown at the start.
    for (int i = 0; i < 4; ++i) {
        GameObject* lamp =
            text(lightUI, fmt::format("lightUI_{}", i), {0, 0, 100, 26}, kControlNames[i], 18)->gameObject();
        lamp->SetActive(i == 0);
    }
    gm->lightUI = lightUI;
    // The indicator lamps: a row under the guidance hint, clear of it.
    GameObject* lamps = node(ui, "lights", {523, 114, 234, 22});
    // Nine lamps at steps of 26 end at 8 * 26 + 22 = 230, inside the row's 234. The lamp's number
    // is also its place in gm->lights, so the order of creation matters.
    for (int i = 0; i < 9; ++i) {
        engine::GameObject* lamp =
            image(lamps, fmt::format("lights_{}", i), {26.0f * i, 0, 22, 22}, kGold, "ui/lamp")->gameObject();
        // Each lamp has an animator of its own, so one can blink while its neighbours stay idle.
        auto* anim = lamp->AddComponent<engine::Animator>();
        anim->Play("lightIdel");
        gm->lights.emplace_back(anim);
    }
}

// The on-screen steering of the four control schemes; the vehicle package shows the group of the
// current scheme. The accelerator and the handbrake lever serve every scheme.
void buildSteering(GameObject* ui, vehicle::UIButton* handbrake) {
    // Builds the groups of every scheme side by side and leaves them all active; choosing between
    // them is left to MobileControls, which receives each group at the end.
    GameObject* root = node(ui, "MobileControls", {0, 0, kW, kH});
    auto* controls = root->AddComponent<vehicle::MobileControls>();
    // Makes a control for the vehicle, not for the menu: it carries a UIButton with a role in
    // place of a click listener, so it never reaches UI_Button and its name is not a command.
    auto role = [](GameObject* parent, const std::string& name, UiRect r, vehicle::ButtonRole which,
                   const char* label) {
        GameObject* g = image(parent, name, r, kGrey)->gameObject();
        text(g, name + "Label", {0, 0, r.w, r.h}, label, 20);
        auto* b = g->AddComponent<vehicle::UIButton>();
        b->role = which;
        return b;
    };
    // The brake pedal goes into this group as well, so it comes and goes together with the left
    // and right buttons.
    GameObject* buttons = node(root, "buttonsGroup", {0, 0, kW, kH});
    controls->leftButton = role(buttons, "steerLeft", {200, 420, 90, 90}, vehicle::ButtonRole::Left, "左");
    controls->rightButton = role(buttons, "steerRight", {300, 420, 90, 90}, vehicle::ButtonRole::Right, "右");
    // The brake pedal beside the accelerator, under the horn: clear of the cab's lamps, which a
    // narrower window brings out to where the pedal stood beside the dials.
    controls->brakeButton = role(buttons, "brakePedal", {1080, 615, 90, 90}, vehicle::ButtonRole::Brake, "刹车");
    GameObject* tilt = node(root, "tiltGroup", {0, 0, kW, kH});
    // Tilting needs no control on the screen, so this group holds nothing but the hint.
    text(tilt, "tiltHint", {200, 440, 200, 40}, "倾斜手机转向", 18);
    GameObject* wheelGroup = node(root, "wheelGroup", {0, 0, kW, kH});
    GameObject* wheel =
        image(wheelGroup, "steeringWheelControl", {190, 320, 200, 200}, kGrey, "ui/steering_wheel")->gameObject();
    controls->steeringWheel = wheel->AddComponent<vehicle::SteeringWheelControl>();
    GameObject* stickGroup = node(root, "joystickGroup", {0, 0, kW, kH});
    GameObject* stick = image(stickGroup, "joystickControl", {200, 360, 160, 160}, kGrey, "ui/joystick")->gameObject();
    // Half of what the knob leaves free, (160 - 60) / 2 = 50, centres it in the stick's field.
    image(stick, "joystickKnob", {50, 50, 60, 60}, kWhite, "ui/joystick_knob");
    controls->joystick = stick->AddComponent<vehicle::JoystickControl>();
    controls->buttonsGroup = buttons;
    controls->tiltGroup = tilt;
    controls->wheelGroup = wheelGroup;
    controls->joystickGroup = stickGroup;
    // The lever's button, found by BuildPlayUI in the finished dashboard; it is passed on as null
    // if it was not there.
    controls->handbrakeButton = handbrake;
}

void buildMapAndViews(GameObject* ui, Game_Manager* gm, UI_Button* btn) {
    // The small map and the big one show the same texture, "minimap"; they differ in size and in
    // what a touch on them does.
    GameObject* mini = image(ui, "miniMapView", {20, 70, 200, 200}, kShade)->gameObject();
    mini->AddComponent<engine::RawImage>()->texture = "minimap";
    // Covers the whole map and therefore has to be created before the zoom buttons: later children
    // lie on top, and in the other order this one would take their clicks.
    hudButton(mini, "miniMap", {0, 0, 200, 200}, kClear, btn);
    GameObject* zoomIn = node(mini, "addscalemap", {160, 160, 36, 36});
    auto* zoomInLook = zoomIn->AddComponent<engine::Image>();
    zoomInLook->color = kWhite;
    zoomInLook->sprite = "ui/zoom_in";
    // The zoom buttons call their own methods directly, so their object names are not commands for
    // ClickBottom.
    zoomIn->AddComponent<engine::Button>()->onClick.AddListener(btn, &UI_Button::addscalemap);
    GameObject* zoomOut = node(mini, "suscalemap", {120, 160, 36, 36});
    auto* zoomOutLook = zoomOut->AddComponent<engine::Image>();
    zoomOutLook->color = kWhite;
    zoomOutLook->sprite = "ui/zoom_out";
    zoomOut->AddComponent<engine::Button>()->onClick.AddListener(btn, &UI_Button::suscalemap);

    GameObject* big = image(ui, "BigMiniMap", {140, 60, 1000, 600}, kPanel)->gameObject();
    big->AddComponent<engine::RawImage>()->texture = "minimap";
    big->AddComponent<MiniMapMove>();  // dragging the map moves the map camera
    // Closed until the map is asked for; its two buttons are children and disappear with it.
    big->SetActive(false);
    hudButton(big, "ExitminiMap", {940, 10, 50, 50}, kRed, btn, "X");
    hudButton(big, "resetPos", {880, 10, 50, 50}, kBlue, btn, "复位");
    gm->Player_CarData.BigMiniMap = big;

    hudButton(ui, "RePosition", {20, 280, 100, 50}, kBlue, btn, "重置车辆");

    // The in-cab controls: the look-around surface and the control group with its panel.
    GameObject* drag = node(ui, "FpsDrag", {300, 100, 680, 360});
    // The surface has no image, so it draws nothing over the road. It starts inactive, and the
    // level gets it through gm->FpsDrag to switch it on.
    drag->AddComponent<ChangeFpsCamera>();
    drag->SetActive(false);
    gm->FpsDrag = drag;
    // Where the speedometer is in the other views (the in-cab view hides it), under the lamp's label.
    engine::Button* back = hudButton(ui, "RightBack", {1190, 304, 80, 40}, kGrey, btn);
    // The negative x places the panel to the left of its button: it is 200 wide and ends exactly
    // at the button's edge.
    GameObject* backPanel = node(back->gameObject(), "RightBackPanel", {-200, 0, 200, 40});
    backPanel->SetActive(false);
    back->gameObject()->SetActive(false);
    gm->RightBack = back->gameObject();
}

void buildHints(GameObject* ui, Game_Manager* gm) {
    // The level receives the text, but it is the box around it that is hidden. Showing a hint
    // therefore means writing the text and activating its parent; activating the text alone shows
    // nothing. The toast below works the same way.
    GameObject* hintBox = image(ui, "playHintBox", {390, 64, 500, 44}, kShade)->gameObject();
    gm->playHint = text(hintBox, "playHint", {0, 0, 500, 44}, "", 22);
    hintBox->SetActive(false);
    GameObject* toastBox = image(ui, "ToastBox", {440, 600, 400, 48}, kShade)->gameObject();
    gm->Toast = text(toastBox, "Toast", {0, 0, 400, 48}, "", 22);
    toastBox->SetActive(false);
}

// ---- pre-drive panel and item shop ----------------------------------------------------------

void buildStartPanel(GameObject* ui, Game_Manager* gm, UI_Button* btn) {
    // The one large panel of the interface that is not hidden after it is built: it stands in
    // front of the player from the start, until driving begins.
    GameObject* panel = image(ui, "startInfoUpdate", {0, 0, kW, kH}, kDim)->gameObject();
    // Used without a test, so DrivingInterface must already sit on the interface root.
    ui->GetComponent<DrivingInterface>()->startPanel = panel;
    GameObject* box = image(panel, "startInfoBox", {340, 140, 600, 440}, kPanel)->gameObject();
    text(box, "startInfoTitle", {0, 10, 600, 50}, "车辆状态", 32);
    GameObject* rows = node(box, "cartinfo", {40, 80, 520, 200});
    static const char* const kRows[] = {"油量", "体力", "车况"};
    // Every row has the order label, bar, value, and its number is part of each name. The rows
    // step by 66, so the last ends at 2 * 66 + 60 = 192 of the holder's 200.
    for (int k = 0; k < 3; ++k) {
        GameObject* row = node(rows, fmt::format("cartinfo_{}", k), {0, 66.0f * k, 520, 60});
        text(row, fmt::format("cartinfoLabel_{}", k), {0, 10, 80, 40}, kRows[k], 22);
        bar(row, fmt::format("cartinfoBar_{}", k), {90, 20, 320, 20}, 1.0f);
        text(row, fmt::format("cartinfoValue_{}", k), {420, 10, 100, 40}, "100%", 22);
    }

    // Put together by hand because its click belongs to startInfoUpdate and not to UI_Button. It
    // has two faces over the same area, one for using a kit and one for watching a video, and
    // neither is hidden here.
    GameObject* restore = node(box, "realinfobtn", {60, 320, 220, 80});
    restore->AddComponent<engine::Image>()->color = kGold;
    GameObject* kitLook = node(restore, "realinfoKit", {0, 0, 220, 80});
    text(kitLook, "realinfoKitCount", {150, 0, 70, 80}, "x0", 22, kInk);
    text(kitLook, "realinfoKitLabel", {0, 0, 150, 80}, "使用全满包", 20, kInk);
    GameObject* videoLook = node(restore, "realinfoVideo", {0, 0, 220, 80});
    text(videoLook, "realinfoVideoLabel", {0, 0, 220, 80}, "看视频 全部恢复", 20, kInk);
    auto* panelCtr = panel->AddComponent<startInfoUpdate>();
    panelCtr->cartinfo = rows;
    panelCtr->realinfobtn = restore;
    restore->AddComponent<engine::Button>()->onClick.AddListener(panelCtr, &startInfoUpdate::click);

    // The case of the name matters: "ctngame" starts the drive, while "ctnGame" on the result
    // panel collects the reward.
    hudButton(box, "ctngame", {320, 320, 220, 80}, kGreen, btn, "开始驾驶", "ctngameLabel");
}

void buildItemShop(GameObject* parent, UI_Button* btn) {
    (void)btn;
    // Lies below the pause box, which ends at 56 + 280 = 336, and belongs to the same panel, so
    // the two open and close together.
    GameObject* shop = image(parent, "PorpPanel", {340, 380, 600, 200}, kPanel)->gameObject();
    auto* ctr = shop->AddComponent<PorpPanelCtr>();
    GameObject* list = node(shop, "porppanel", {10, 10, 580, 180});
    static const char* const kItems[] = {"红牛", "快速上车券", "星选券", "修理箱", "油霸", "全满包"};
    for (int i = 0; i < 6; ++i) {
        // Six items at steps of 96 end at 5 * 96 + 90 = 570, within the list's 580.
        GameObject* item = node(list, fmt::format("porpItem_{}", i), {96.0f * i, 0, 90, 180});
        image(item, fmt::format("porpIcon_{}", i), {10, 0, 70, 70}, kWhite, fmt::format("ui/porp_{}", i));
        GameObject* info = node(item, fmt::format("porpInfo_{}", i), {0, 74, 90, 50});
        text(info, fmt::format("porpName_{}", i), {0, 0, 90, 24}, kItems[i], 16);
        text(info, fmt::format("porpStock_{}", i), {0, 24, 90, 24}, "0", 18);
        // The item's number is part of the button's name, and all six share one handler in
        // PorpPanelCtr.
        GameObject* buy = node(item, fmt::format("porp_{}", i), {5, 128, 80, 44});
        buy->AddComponent<engine::Image>()->color = kBlue;
        buy->AddComponent<engine::Button>()->onClick.AddListener(ctr, &PorpPanelCtr::ClickBottom);
        // The label takes its figure from PorpPanelCtr::Price, so the shop's layout holds no
        // second copy of the prices to keep in step.
        text(buy, fmt::format("porpPrice_{}", i), {0, 0, 80, 44}, std::to_string(PorpPanelCtr::Price(i)) + "钻", 16);
    }
    ctr->porppanel = list;
}

// ---- the pop-up layer -----------------------------------------------------------------------

void buildServicePanel(GameObject* layer, Game_Manager* gm, UI_Button* btn) {
    RePop_Up& p = gm->TpopUp;
    // Holds two boxes over the same area: the body with the service itself and the confirmation,
    // created later so that it covers the body when active.
    GameObject* panel = image(layer, "servicePanel", {0, 0, kW, kH}, kDim)->gameObject();
    GameObject* body = image(panel, "serviceBody", {290, 120, 700, 480}, kPanel)->gameObject();
    // The pictures start at 20, 250 and 480, and are made without a sprite; BuildPlayUI lists the
    // sprite names for this pop-up in Pop1_Images.
    for (int i = 0; i < 3; ++i)
        p.Pop1_img.emplace_back(image(body, fmt::format("Pop1_img_{}", i), {20.0f + 230.0f * i, 20, 200, 140}, kWhite));
    p.pName = text(body, "pName", {0, 170, 700, 44}, "", 30);
    p.ttypename = text(body, "ttypename", {0, 220, 700, 40}, "", 22);
    image(body, "coinIcon", {260, 270, 36, 36}, kWhite, "ui/coin");
    p.coinNum = text(body, "coinNum", {300, 266, 160, 44}, "", 26);
    p.pScrollbar = bar(body, "pScrollbar", {100, 320, 500, 20}, 0.0f);
    p.ptime = text(body, "ptime", {0, 344, 700, 30}, "", 20);
    // The command is the object name, not the label: "skipDiamond" is the button that reads as
    // paying with coins.
    hudButton(body, "skipDiamond", {40, 390, 190, 70}, kGold, btn, "金币支付");
    hudButton(body, "skipByAD", {255, 390, 190, 70}, kGreen, btn, "看视频");
    hudButton(body, "giveUp", {470, 390, 190, 70}, kGrey, btn, "放弃");

    // The confirmation box: its question, the stop's name, and accept / decline. It lies over
    // the whole body, which the question comes before.
    GameObject* confirm = image(panel, "confirmBox", {290, 120, 700, 480}, {0.12f, 0.16f, 0.24f, 1.0f})->gameObject();
    // The question is child 0 of the confirmation and the holder of the stop's name is child 1,
    // ahead of the two buttons.
    text(confirm, "confirmQuestion", {0, 70, 700, 50}, "", 30);
    GameObject* nameHolder = node(confirm, "confirmName", {0, 140, 700, 50});
    text(nameHolder, "confirmNameText", {0, 0, 700, 50}, "", 26);
    hudButton(confirm, "pop1true", {120, 320, 200, 80}, kGreen, btn, "确定");
    hudButton(confirm, "pop1giveup", {380, 320, 200, 80}, kGrey, btn, "取消");
    // Hidden on its own besides the whole panel, so opening the service panel shows the body
    // unless the confirmation is switched on too.
    confirm->SetActive(false);
    panel->SetActive(false);
}

void buildEmergencyPanel(GameObject* layer, Game_Manager* gm, UI_Button* btn) {
    RePop_Up& p = gm->TpopUp;
    GameObject* panel = image(layer, "emergencyPanel", {0, 0, kW, kH}, kDim)->gameObject();
    GameObject* body = image(panel, "emergencyBody", {290, 140, 700, 440}, kPanel)->gameObject();
    p.carReinfo = text(body, "carReinfo", {0, 20, 700, 60}, "", 26);
    text(body, "emergencyTitle", {0, 80, 700, 40}, "紧急救援", 22);
    GameObject* options = node(body, "emergencyOptions", {60, 140, 580, 200});
    // No label is passed, so that the share it restores becomes the button's first child and the
    // stock count its second.
    engine::Button* item = hudButton(options, "ReCarDiamond", {0, 0, 270, 200}, kWhite, btn);
    text(item->gameObject(), "ReCarDiamondLabel", {0, 130, 270, 36}, "50%", 24, kInk);
    p.porpNum = text(item->gameObject(), "porpNum", {0, 166, 270, 30}, "x0", 22, kInk);
    engine::Button* video = hudButton(options, "ReCarByAD", {310, 0, 270, 200}, kWhite, btn);
    text(video->gameObject(), "ReCarByADLabel", {0, 130, 270, 36}, "80%", 24, kInk);
    hudButton(body, "ReCargiveUp", {250, 360, 200, 60}, kGrey, btn, "放弃任务");
    panel->SetActive(false);
}

// Just a box with a text, yet it takes a place of its own among the numbered children of the
// layer, so it cannot be moved elsewhere without shifting the panels after it.
void buildCenterHint(GameObject* layer, Game_Manager* gm) {
    GameObject* box = image(layer, "centerHintBox", {340, 300, 600, 80}, kShade)->gameObject();
    gm->TpopUp.centerHint = text(box, "centerHint", {0, 0, 600, 80}, "", 28);
    box->SetActive(false);
}

// Only the diamond badge is handed to the level as a field. Everything else here can be reached
// solely through the object tree, so the names and the order of the children are part of the
// agreement with the code that fills in the results.
void buildResultPanel(GameObject* layer, Game_Manager* gm, UI_Button* btn) {
    GameObject* panel = image(layer, "resultPanel", {0, 0, kW, kH}, kDim)->gameObject();
    GameObject* root = image(panel, "resultRoot", {240, 40, 800, 640}, kPanel)->gameObject();

    GameObject* title = node(root, "resultTitle", {0, 0, 800, 60});
    text(title, "resultTitleText", {0, 0, 800, 60}, "任务完成", 34, kGold);

    GameObject* stars = node(root, "resultStars", {250, 64, 300, 70});
    for (int i = 0; i < 3; ++i) {
        GameObject* star =
            image(stars, fmt::format("star_{}", i), {100.0f * i, 0, 70, 70}, kGrey, "ui/star_off")->gameObject();
        // The lit star is the child of the grey one and covers it exactly, so lighting a star
        // means activating that child; the grey one never needs to be hidden.
        image(star, fmt::format("starLit_{}", i), {0, 0, 70, 70}, kGold, "ui/star_on")->gameObject()->SetActive(false);
    }

    GameObject* xp = node(root, "resultXp", {100, 140, 600, 70});
    bar(xp, "xpBar", {100, 40, 400, 20}, 0.0f);
    text(xp, "xpLevel", {0, 30, 100, 40}, "", 20);
    text(xp, "xpValue", {200, 0, 200, 36}, "", 20);
    text(xp, "xpNextLevel", {500, 30, 100, 40}, "", 20);

    GameObject* stats = node(root, "resultStats", {100, 220, 600, 240});
    static const char* const kStatNames[] = {"行驶里程", "用时", "车辆损耗", "罚款", "线路奖励", "驾驶疲劳"};
    // In each row the name is child 0 and the value child 1. Six rows at steps of 40 end at 5 * 40
    // + 38 = 238, just within the holder's 240.
    for (int i = 0; i < 6; ++i) {
        GameObject* row = node(stats, fmt::format("stat_{}", i), {0, 40.0f * i, 600, 38});
        text(row, fmt::format("statName_{}", i), {0, 0, 300, 38}, kStatNames[i], 20);
        text(row, fmt::format("statValue_{}", i), {300, 0, 300, 38}, "", 20);
    }

    GameObject* totals = node(root, "resultTotals", {100, 466, 600, 50});
    GameObject* coins = image(totals, "totalCoins", {0, 0, 290, 50}, kClear, "ui/coin")->gameObject();
    text(coins, "totalCoinsText", {50, 0, 240, 50}, "", 26, kGold);
    GameObject* gained = node(totals, "totalXp", {310, 0, 290, 50});
    text(gained, "totalXpText", {0, 0, 290, 50}, "", 26);

    // Each button says what it does above the coins it pays, the second with the mark of a
    // video. The amount is each button's first child: the level writes it there.
    engine::Button* collect = hudButton(root, "ctnGame", {140, 540, 240, 80}, kGreen, btn);
    // Comes before the caption to be the first child, and for the same reason the button above is
    // made without a label of its own.
    text(collect->gameObject(), "ctnGameAmount", {98, 38, 130, 38}, "", 26)->alignment = engine::TextAnchor::MiddleLeft;
    text(collect->gameObject(), "ctnGameCaption", {0, 4, 240, 36}, "领取", 24);
    image(collect->gameObject(), "ctnGameCoin", {62, 42, 30, 30}, kWhite, "ui/coin");
    engine::Button* twice = hudButton(root, "dmoneybtn", {420, 540, 240, 80}, kGold, btn);
    text(twice->gameObject(), "dmoneyAmount", {98, 38, 130, 38}, "", 26, kInk)->alignment =
        engine::TextAnchor::MiddleLeft;
    image(twice->gameObject(), "dmoneyVideo", {30, 8, 36, 28}, kWhite, "ui/video");
    text(twice->gameObject(), "dmoneyCaption", {68, 4, 150, 36}, "看视频 双倍", 22, kInk);
    image(twice->gameObject(), "dmoneyCoin", {62, 42, 30, 30}, kWhite, "ui/coin");

    GameObject* badge = image(root, "GetDdImg", {640, 70, 140, 60}, kBlue, "ui/diamond")->gameObject();
    text(badge, "GetDdImgText", {40, 0, 100, 60}, "", 24);
    // Starts hidden because a diamond reward is not part of every result; the level turns it on
    // through GetDdImg.
    badge->SetActive(false);
    gm->GetDdImg = badge;
    panel->SetActive(false);
}

void buildPausePanel(GameObject* layer, UI_Button* btn) {
    GameObject* panel = image(layer, "pausePanel", {0, 0, kW, kH}, kDim)->gameObject();
    // Over the mission hint, which would otherwise peek out above it.
    GameObject* box = image(panel, "pauseBox", {390, 56, 500, 280}, kPanel)->gameObject();
    text(box, "pauseTitle", {0, 10, 500, 50}, "游戏暂停", 32);
    hudButton(box, "exitpause", {40, 80, 420, 50}, kGreen, btn, "继续游戏");
    hudButton(box, "mainScene", {40, 140, 420, 50}, kBlue, btn, "返回主菜单");
    hudButton(box, "ExitGame", {40, 200, 420, 50}, kGrey, btn, "退出游戏");
    // A child of the pause panel, so the shop needs no opening or closing of its own.
    buildItemShop(panel, btn);
    panel->SetActive(false);
}

// Not a full-screen panel like the others: there is no dimming, so the view around it stays clear
// while passengers get on.
void buildBoardingPanel(GameObject* layer, Game_Manager* gm, UI_Button* btn) {
    RePop_Up& p = gm->TpopUp;
    GameObject* panel = image(layer, "peopleWaitPanel", {340, 420, 600, 200}, kPanel)->gameObject();
    text(panel, "peopleWaitTitle", {0, 6, 600, 36}, "乘客上车中", 24);
    p.people_Scrollbar = bar(panel, "people_Scrollbar", {50, 50, 500, 20}, 0.0f);
    p.people_time = text(panel, "people_time", {0, 74, 600, 30}, "", 20);
    engine::Button* ticket = hudButton(panel, "PeopleskipDiamond", {20, 110, 180, 76}, kGold, btn);
    text(ticket->gameObject(), "PeopleskipDiamondLabel", {0, 0, 180, 46}, "快速上车券", 18, kInk);
    // The label takes the upper 46 units and the count the lower 30, together the button's height
    // of 76.
    p.people_porpNum = text(ticket->gameObject(), "people_porpNum", {0, 46, 180, 30}, "x0", 18, kInk);
    hudButton(panel, "PeopleskipByAD", {210, 110, 180, 76}, kGreen, btn, "看视频跳过");
    hudButton(panel, "PeopleskipByClose", {400, 110, 180, 76}, kGrey, btn, "关闭");
    panel->SetActive(false);
}

// ---- camera controls, the info panel and the handling page ------------------------------------

// The follow camera's next-camera step, and the orbit pad that the level shows in the orbit view.
void buildCameraControls(GameObject* ui) {
    // The click goes to ChangeCameraButton on the same object and not through UI_Button, so this
    // is not built with hudButton.
    GameObject* next = image(ui, "ChangeCamera", {20, 340, 100, 50}, kBlue)->gameObject();
    auto* step = next->AddComponent<ChangeCameraButton>();
    next->AddComponent<engine::Button>()->onClick.AddListener(step, &ChangeCameraButton::ChangeCamera);
    text(next, "ChangeCameraLabel", {0, 0, 100, 50}, "视角", 20);

    GameObject* orbit = image(ui, "orbitControl", {950, 300, 120, 120}, kShade, "ui/joystick")->gameObject();
    image(orbit, "orbitKnob", {35, 35, 50, 50}, kWhite, "ui/joystick_knob");
    orbit->AddComponent<ShowChangeCamera>();
    // Waits inactive until the orbit view needs it. No field of the level points to it from here.
    orbit->SetActive(false);
}

// The frame-rate overlay and the traffic figures, on a panel that a small button shows and hides.
void buildInfoPanel(GameObject* ui) {
    // A bare node without an image: it draws nothing itself and exists to show and hide the frame
    // rate and the traffic figures together.
    GameObject* panel = node(ui, "setPanel", {0, 0, kW, kH});
    // The overlay writes from 50 units into its holder: below the top bar, right of the hint,
    // so it never covers the clock.
    GameObject* fpsHolder = node(panel, "FPSshowHolder", {850, 62, 330, 30});
    // On the screen the overlay begins at 850 + 50 = 900, and the hint box ends at 390 + 500 =
    // 890, which leaves 10 units between them.
    node(fpsHolder, "FPSshow", {50, 0, kW, 9})->AddComponent<FPSshow>();

    // The traffic figures sit below the announcement caption's strip (which ends 202 units
    // down), so a caption said while they are open covers none of their rows.
    GameObject* density = image(panel, "densityPanel", {240, 212, 300, 150}, kShade)->gameObject();
    auto* ctr = density->AddComponent<DensityController>();
    ctr->poolSizeText = text(density, "poolSizeText", {10, 4, 280, 30}, "", 18);
    ctr->densityText = text(density, "densityText", {10, 36, 280, 30}, "", 18);
    ctr->activeText = text(density, "activeText", {10, 68, 280, 30}, "", 18);
    GameObject* slider = node(density, "densitySlider", {10, 108, 280, 28});
    slider->AddComponent<engine::Image>()->color = kGrey;
    ctr->densitySlider = slider->AddComponent<engine::Slider>();
    panel->SetActive(false);

    // Attached to the interface and not to the panel it controls; as a child of the panel it would
    // vanish along with it and could not bring it back.
    GameObject* toggle = image(ui, "openOrCloseView", {1104, 4, 52, 48}, kGrey)->gameObject();
    auto* view = toggle->AddComponent<FpsCameraInfoChange>();
    view->setPanel = panel;
    toggle->AddComponent<engine::Button>()->onClick.AddListener(view, &FpsCameraInfoChange::openOrCloseView);
    text(toggle, "openOrCloseViewLabel", {0, 0, 52, 48}, "信息", 18);
}

// The settings panel's handling page: its sliders tune the bus, each with its value beside it,
// and a button back to the page's own values.
void attachHandlingPage(GameObject* ui) {
    // The page comes from the settings panel, so that has to be built first. Without the page
    // nothing happens, and a page that already has CarInfoChange is left alone, so a repeated call
    // adds no second set of labels.
    GameObject* page = ui->FindDeep("setViews_1");
    if (!page || page->GetComponent<CarInfoChange>()) return;
    auto* info = page->AddComponent<CarInfoChange>();
    for (int i = 0; i < 4; ++i) {
        GameObject* s = page->Find(fmt::format("infoSlider_{}", i));
        auto* slider = s ? s->GetComponent<engine::Slider>() : nullptr;
        // Added even when the slider was not found, so that the index stays the slider's number:
        // with infoSlider_1 absent, entry 1 is null and infoSlider_2 is still entry 2.
        info->infoSlider.emplace_back(slider);
        if (!slider) continue;
        const UiRect r = s->rect;
        // The value stands 4 units to the right of its slider: a slider at x = 100 with a width of
        // 200 gets its text at 304.
        auto* label =
            node(page, fmt::format("infoText_{}", i), {r.x + r.w + 4, r.y - 8, 60, 44})->AddComponent<engine::Text>();
        label->fontSize = 18;
        label->color = kWhite;
        // The watcher lives on the label's own object and needs both ends, the slider it reads and
        // the text it writes.
        auto* watch = label->gameObject()->AddComponent<carInfoSliderVlueChange>();
        watch->tSlider = slider;
        watch->infoText = label;
    }
    GameObject* reset = image(page, "Reset", {400, 300, 150, 52}, kBlue)->gameObject();
    reset->AddComponent<engine::Button>()->onClick.AddListener(info, &CarInfoChange::Reset);
    text(reset, "ResetLabel", {0, 0, 150, 52}, "恢复默认", 20);
}

}  // namespace

// Builds the whole interface under the given root and stores the parts the level works with in its
// fields. Several of those are lists that are only added to (gauges, door lamps, indicator lamps,
// pictures), so it expects a level in which they are still empty; a second run for the same level
// would double them and break their indices. The order of the calls matters too, because later
// children lie over earlier ones. A null root builds nothing.
void BuildPlayUI(GameObject* ui, Game_Manager& level) {
    if (!ui) return;
    Game_Manager* gm = &level;
    ui->rect = {0, 0, kW, kH};
    ui->AddComponent<engine::Canvas>()->sortingOrder = 10;
    // This and UI_Button come before the parts: buildStartPanel fetches the one from the root, and
    // nearly every button is wired to the other.
    ui->AddComponent<DrivingInterface>();
    auto* btn = ui->AddComponent<UI_Button>();

    buildTopBar(ui, gm, btn);
    buildDashboard(ui, gm, btn);
    // The button is made by buildDashboard, so the search works only after that call.
    engine::GameObject* lever = ui->FindDeep("handbrakeButton");
    buildSteering(ui, lever ? lever->GetComponent<vehicle::UIButton>() : nullptr);
    buildMapAndViews(ui, gm, btn);
    buildCameraControls(ui);
    buildInfoPanel(ui);
    buildHints(ui, gm);
    BuildAnnounceCaption(ui);

    // The pop-up layer: its children by index are the panels the level opens by number.
    GameObject* layer = node(ui, "Pop_Up", {0, 0, kW, kH});
    // The order of these six calls fixes the numbers: 0 service, 1 emergency, 2 centre hint, 3
    // result, 4 pause, 5 boarding. A new panel has to go at the end, or the numbers of those
    // behind it shift.
    buildServicePanel(layer, gm, btn);
    buildEmergencyPanel(layer, gm, btn);
    buildCenterHint(layer, gm);
    buildResultPanel(layer, gm, btn);
    buildPausePanel(layer, btn);
    buildBoardingPanel(layer, gm, btn);
    gm->TpopUp.Pop_Up = layer;
    for (int i = 0; i < 12; ++i) gm->TpopUp.Pop1_Images.push_back(fmt::format("ui/pop1_{}", i));

    // Built after the pop-up layer and therefore drawn above it.
    buildStartPanel(ui, gm, btn);
    // The settings button belongs to the top bar: every modal panel above then dims it too.
    if (GameObject* settings = BuildSettingPanel(ui))
        if (GameObject* open = settings->Find("SettingPanel")) open->SetParent(ui->Find("topBar"));
    // Has to follow BuildSettingPanel, since it looks for the handling page among the objects
    // built so far.
    attachHandlingPage(ui);
    BuildGetCoins(ui);
    btn->keyHelp = BuildKeyHelp(ui);  // last, so it lies over everything

    // The controls that only a touch screen needs step aside in a desktop window while the keys
    // drive: the steering of every scheme, the pedals, the handbrake lever and the gear lever.
    auto* fade = ui->AddComponent<TouchControlsFade>();
    // Each control found gets a CanvasGroup, through which its whole subtree can fade at once; a
    // name that is not found is skipped. The brake pedal needs no entry because it is inside
    // MobileControls. The engine button, the switches and the horn are not listed and so stay as
    // they are.
    for (const char* name : {"MobileControls", "gasPedal", "handbrake", "gear"})
        if (GameObject* g = ui->FindDeep(name)) fade->groups.emplace_back(g->AddComponent<engine::CanvasGroup>());
}

}  // namespace content
