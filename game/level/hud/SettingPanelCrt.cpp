// The settings panel's switches and pages. It works on the shared settings of the game-wide
// record and, inside a level, applies control type and quality to the running level at once.
#include "game/level/hud/SettingPanelCrt.h"

#include <charconv>
#include <string_view>

#include "engine/Tween.h"
#include "engine/render/RenderData.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleCamera.h"

namespace {

// Changes the settings kept in GameTempDate and shows them in the panel. A_ClickBottom takes the
// selected object's name as a command, alters a setting, a page or the seat direction, and plays
// the click; SetPlay then pushes the switches and control type to pictures, volumes, the bus and
// the running level. The seat moves on its own path: a press stores a direction in seatType,
// LateUpdate steps the seat while it is set, and the release clears it.
constexpr int kSwitchOn = 4;
constexpr int kSwitchOff = 5;
constexpr int kControlTypes = 4;
// The number just after the last page, so showSetView can tell it from pages 0 to 3.
constexpr int kInCabView = 4;

struct Command {
    std::string_view name;
    bool hasNumber = false;
    int number = 0;
};

// The part before the first "_", and the decimal number after it.
Command parse(std::string_view objectName) {
    Command c;
    const size_t first = objectName.find('_');
    c.name = objectName.substr(0, first);
    if (first == std::string_view::npos) return c;
    std::string_view rest = objectName.substr(first + 1);
    // Only the text up to the next underscore counts: "setbtn_2_x" gives the name "setbtn" and the
    // number 2.
    rest = rest.substr(0, rest.find('_'));
    int value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The whole piece has to be a number. "seat_1a" keeps its name but has no number, so the
    // commands that test hasNumber ignore it.
    if (ec == std::errc() && end == rest.data() + rest.size() && !rest.empty()) {
        c.hasNumber = true;
        c.number = value;
    }
    return c;
}

// The vehicle's follow camera: in-cab view (true) or back to the remembered view (false).
void changeCamerats(bool isfps) {
    if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get()) cam->ChangeCamerats(isfps);
}

// Gives null for an index outside the list as well as for an unset handle, so callers need only
// one test.
template <class T>
T* at(const std::vector<engine::Handle<T>>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace

engine::GameObject* SettingPanelCrt::body() const { return gameObject()->child(0); }

// Finds the seat on first use and stores it in cameraParent, which later calls return directly.
engine::GameObject* SettingPanelCrt::seatNode() {
    if (cameraParent) return cameraParent.get();
    // A panel built without its seat node takes the node the in-cab view moves: the driving
    // camera's parent, or the follow camera's pivot.
    if (Game_Manager* gm = Game_Manager::Instance.get())
        if (engine::Camera* cam = gm->Player_CarData.m_camera.get())
            if (engine::GameObject* parent = cam->gameObject()->parent()) cameraParent = parent;
    // Reached when there is no level, no driving camera, or a camera without a parent.
    if (!cameraParent)
        if (vehicle::VehicleCamera* cam = vehicle::VehicleCamera::Instance.get()) cameraParent = cam->pivot;
    return cameraParent.get();
}

void SettingPanelCrt::OnEnable() { shown(); }

void SettingPanelCrt::shown() {
    SetPlay();
    if (QualitySet) QualitySet->SetValue(GameTempDate.Qualityvalue, false);
}

void SettingPanelCrt::SetPlay() {
    auto& g = GameTempDate;
    // One step below type 0 wraps round to type 3.
    g.playCtrtype = (g.playCtrtype + 40) % kControlTypes;
    auto picture = [this](int i, const std::string& sprite) {
        if (engine::Image* img = at(setPanelImg, i)) img->sprite = sprite;
    };
    // An index without an entry gives an empty name, which picture still assigns to the image.
    auto sprite = [this](int i) {
        return i >= 0 && i < static_cast<int>(SetImg.size()) ? SetImg[static_cast<size_t>(i)] : std::string();
    };
    auto onOff = [&sprite](bool on) { return sprite(on ? kSwitchOn : kSwitchOff); };

    picture(1, onOff(g.cmusic));
    if (engine::AudioSource* music = at(Sounds, 0)) music->volume = g.cmusic ? 1.0f : 0.0f;
    if (engine::AudioSource* click = at(Sounds, 1)) click->volume = g.csound ? 1.0f : 0.0f;
    picture(2, onOff(g.csound));
    picture(3, onOff(g.peopleSound));
    picture(0, sprite(g.playCtrtype));
    if (PlayerCtr* bus = PlayerCtr::Instance.get()) bus->CarSoundSet(g.csound);
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->SetMobileController();
}

void SettingPanelCrt::A_ClickBottom() {
    engine::GameObject* selected = engine::EventSystem::currentSelectedGameObject();
    if (!selected) return;
    auto& g = GameTempDate;
    const Command cmd = parse(selected->name);
    const std::string_view n = cmd.name;

    if (n == "musicSwitch") {
        g.cmusic = !g.cmusic;
        SetPlay();
    } else if (n == "SoundSwitch") {
        g.csound = !g.csound;
        SetPlay();
    } else if (n == "peopleSound") {
        g.peopleSound = !g.peopleSound;
        SetPlay();
    } else if (n == "upCtr") {
        // From type 3 this gives 4, which SetPlay wraps to 0, as 44 % 4 is 0.
        g.playCtrtype += 1;
        SetPlay();
    } else if (n == "downCtr") {
        // From type 0 this gives -1 for a moment. SetPlay adds 40 before the remainder so that it
        // becomes 39 % 4, which is 3; a plain -1 % 4 would stay negative.
        g.playCtrtype -= 1;
        SetPlay();
    } else if (n == "setbtn" && cmd.hasNumber) {
        if (cmd.number < 2) {
            // Page tabs 0 and 1 show which one is open.
            if (auto* tab = selected->GetComponent<engine::Toggle>()) tab->SetIsOn(true);
        } else if (cmd.number <= 3) {
            if (leftBtn) leftBtn->SetActive(false);
        }
        showSetView(cmd.number);
    } else if (n == "seat" && cmd.hasNumber) {
        // Only stores the direction; seatStep does the moving and ignores numbers outside 1 to 4.
        seatType = cmd.number;
    } else if (n == "resetCma") {
        if (engine::GameObject* seat = seatNode()) engine::tween::LocalMove(seat, glm::vec3(0.0f), 0.5f);
    } else if (n == "SettingPanel") {
        engine::GameObject* panelBody = body();
        // Acts only on a hidden body, so a click while the panel is open does not overwrite
        // fpsCameraPos.
        if (panelBody && !panelBody->activeSelf()) {
            if (engine::GameObject* seat = seatNode()) g.fpsCameraPos = seat->transform.localPosition;
            panelBody->SetActive(true);
            changeCamerats(false);
            // Activating the body, a child, does not enable this component again, so the refresh
            // that OnEnable makes is asked for here.
            shown();
        }
    } else if (n == "ExitSetPanel") {
        engine::GameObject* page0 = at(setViews, 0);
        engine::GameObject* page1 = at(setViews, 1);
        // Leaving page 0 or 1 swaps the two changeViews and lets the handling page apply its
        // values; from the other pages this button only goes back to page 0.
        if ((page0 && page0->activeSelf()) || (page1 && page1->activeSelf())) {
            if (engine::GameObject* v = at(changeViews, 0)) v->SetActive(false);
            if (engine::GameObject* v = at(changeViews, 1)) v->SetActive(true);
            // Calling an empty std::function throws, hence the test.
            if (ChangeCarInfo) ChangeCarInfo();
        } else {
            if (leftBtn) leftBtn->SetActive(true);
            showSetView(0);
        }
    } else if (n == "reslast") {
        if (leftBtn) leftBtn->SetActive(true);
        showSetView(0);
    }
    // Unknown names get here too, so they also click. SetPlay has already run for the sound
    // switch, so switching sound off is silent.
    if (engine::AudioSource* click = at(Sounds, 1)) click->Play();
}

void SettingPanelCrt::QualityPicked(int) { QualityChange(); }

void SettingPanelCrt::QualityChange() {
    if (!QualitySet) return;
    GameTempDate.Qualityvalue = QualitySet->value;
    engine::QualitySettings::SetQualityLevel(QualitySet->value);
    // Outside a level the stored value and the engine's quality level have still been changed.
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->QualityvalueSetting();
}

void SettingPanelCrt::showSetView(int viewType) {
    if (viewType == kInCabView) {
        // Seat adjustment looks from the driver's seat; the pages stay as they are.
        changeCamerats(true);
        return;
    }
    // Hiding every page first means that a number without a page leaves none showing.
    for (auto& page : setViews)
        if (page) page->SetActive(false);
    if (engine::GameObject* page = at(setViews, viewType)) page->SetActive(true);
}

void SettingPanelCrt::seatCdown() { seatType = 0; }

void SettingPanelCrt::LateUpdate() { seatStep(); }

void SettingPanelCrt::seatStep() {
    if (seatType == 0) return;
    engine::GameObject* seat = seatNode();
    if (!seat) return;
    // The test comes before the step, so the last step may end up to one step past the bound.
    glm::vec3& p = seat->transform.localPosition;
    switch (seatType) {
        case 1:
            // The step is per frame, not per second: from 0 it takes about 15 frames to reach
            // 0.15, so the seat moves faster at a higher frame rate.
            if (p.y < kSeatHeight) p.y += kSeatStep;
            break;
        case 2:
            if (p.y > -kSeatHeight) p.y -= kSeatStep;
            break;
        case 3:
            if (p.z < kSeatDepth) p.z += kSeatStep;
            break;
        case 4:
            if (p.z > -kSeatDepth) p.z -= kSeatStep;
            break;
        default:
            break;
    }
}

// Uses the same dispatch by name as the other buttons, so this button has to be the selected
// object by now and carry a name such as "seat_1".
void SeatButton::OnPointerDown() {
    if (SettingPanelCrt* p = panel.get()) p->A_ClickBottom();
}

void SeatButton::OnPointerUp() {
    if (SettingPanelCrt* p = panel.get()) p->seatCdown();
}
