// What the driver can set while driving and how the level adapts to the device: traffic and view
// distance by quality, rendering quality, control type, cruise speed, the in-cab view, the
// mini-map zoom, the indicator lamps, and the horn and door sounds.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/render/RenderData.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/platform/ConsoleExtensions.h"
#include "game/level/hud/FPSDisplay.h"
#include "game/bus/PlayerCtr.h"
#include "traffic/TrafficController.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

namespace {

// Pushes the driver's and the device's settings out to the camera, traffic, HUD and sound source.
// The choices live in GameTempDate and Player_CarData, while the setters write the result straight
// to the engine objects. Camera changes go through drivingCamera, so far clip and layer mask land
// on the same camera that the console dump reads. PlaySound and HoldHorn share the bus's single
// audio source, and its clip and loop flag tell them whose sound is playing. Parts that a scene
// lacks are skipped.
struct TrafficRow {
    int cars;
    float farClip;
    float spawnInterval;
    float activationRadius;
    float spawnRadius;
};
// Indexed by Qualityvalue, 0 to 5, so the row count and the range check in QualityvalueSetting
// must change together. The values follow the field order of TrafficRow: row 2 is 15 cars, far
// clip 600, interval 3, radii 180 and 350. The last two rows differ only in far clip.
constexpr TrafficRow kTraffic[] = {
    {8, 450, 4, 150, 200},  {10, 500, 4, 180, 300}, {15, 600, 3, 180, 350},
    {20, 700, 3, 180, 400}, {25, 800, 2, 200, 400}, {25, 1000, 2, 200, 400},
};

constexpr int kCabLayerBit = 1 << 10;     // drawn only in the in-cab view
constexpr int kOutsideLayerBit = 1 << 8;  // drawn only in the other views

// The setting is a static member and outlives any one level, so a restart has to put back the 1 it
// is declared with. The constant exists only to make the registration run during static
// initialisation.
const bool resetOnRestart = engine::OnRestart([] { Game_Manager::anisotropicFiltering = 1; });

// The driving camera: the level's own, else the follow camera's.
engine::Camera* drivingCamera(const Game_Manager& gm) {
    if (engine::Camera* cam = gm.Player_CarData.m_camera.get()) return cam;
    // The follow camera can exist while its own camera handle is empty, so the result may still be
    // null and callers check it.
    if (vehicle::VehicleCamera* follow = vehicle::VehicleCamera::Instance.get()) return follow->camera.get();
    return nullptr;
}

}  // namespace

// A quality outside 0 to 5 leaves the traffic and view distance as they were. Quality 3, for
// example, gives 20 cars, an interval of 3, radii of 180 and 400, and a far clip of 700. The
// traffic part does not depend on a camera being there.
void Game_Manager::QualityvalueSetting() {
    const int q = GameTempDate.Qualityvalue;
    if (q < 0 || q > 5) return;
    const TrafficRow& row = kTraffic[q];
    TrafficSettings s;
    s.poolSize = row.cars;
    s.density = row.cars;
    s.spawnInterval = row.spawnInterval;
    // This distance and the headlight one below are the same at every quality, which is why they
    // are not in the table.
    s.minSpawnDistance = 40.0f;
    s.headLightCullDistance = 100.0f;
    s.activationRadius = row.activationRadius;
    s.spawnRadius = row.spawnRadius;
    applyTrafficSettings(s);
    if (engine::Camera* cam = drivingCamera(*this)) cam->farClipPlane = row.farClip;
}

void Game_Manager::GameQualitySettings(int Type) {
    using engine::QualitySettings;
    switch (Type) {
        case 0:
            QualitySettings::shadows = 0;
            QualitySettings::shadowDistance = 0.0f;
            QualitySettings::antiAliasing = 0;
            anisotropicFiltering = 0;
            break;
        case 1:
            QualitySettings::shadows = 1;
            QualitySettings::shadowDistance = 60.0f;
            QualitySettings::antiAliasing = 2;
            anisotropicFiltering = 1;
            break;
        case 2:
            QualitySettings::shadows = 2;
            QualitySettings::shadowDistance = 60.0f;
            QualitySettings::antiAliasing = 4;
            anisotropicFiltering = 2;
            break;
        default:
            // An unknown type leaves before the level is written, so QualitySettings::level keeps
            // naming the settings that are really in force.
            return;
    }
    QualitySettings::level = Type;
}

void Game_Manager::SetMobileController() {
    // C++ keeps the sign in a remainder, hence the second step: -1 gives -1, then 3, and 4 gives
    // 0. The wrapped value is stored back, so a caller may simply step the type up or down and the
    // vehicle and the HUD get the same one.
    GameTempDate.playCtrtype = ((GameTempDate.playCtrtype % 4) + 4) % 4;
    vehicleControllerType(GameTempDate.playCtrtype);
    if (lightUI)
        for (int i = 0; i < 4; ++i)
            if (engine::GameObject* c = lightUI->child(i)) c->SetActive(i == GameTempDate.playCtrtype);
}

// The argument is a step, not a speed: from 80, +10 gives 90, while 115 + 10 stops at 120 and 25 -
// 10 at 20.
void Game_Manager::SetCControlSpeed(int _cspeed) {
    Player_CarData.CControlspeed = std::clamp(Player_CarData.CControlspeed + _cspeed, 20, 120);
    if (Player_CarData.CControlText) Player_CarData.CControlText->text = std::to_string(Player_CarData.CControlspeed);
}

void Game_Manager::ChangeCameraView(bool isFps) {
    if (Player_CarData.speedPanel) Player_CarData.speedPanel->SetActive(!isFps);
    // Recorded before the camera is looked up, so the flag follows the call even when no camera
    // exists.
    GameTempDate.isfps = isFps;
    engine::Camera* cam = drivingCamera(*this);
    if (isFps) {
        // Swaps just the two view layers; the other bits of the mask stay as they were.
        if (cam) cam->cullingMask = (cam->cullingMask & ~kOutsideLayerBit) | kCabLayerBit;
        if (FpsDrag) FpsDrag->SetActive(true);
        if (RightBack) RightBack->SetActive(true);
        // The camera's parent is moved, not the camera, so the camera's own local offset is kept.
        if (cam)
            if (engine::GameObject* holder = cam->gameObject()->parent())
                engine::tween::LocalMove(holder, GameTempDate.fpsCameraPos, 1.0f);
    } else {
        if (cam) cam->cullingMask = (cam->cullingMask & ~kCabLayerBit) | kOutsideLayerBit;
        if (FpsDrag) FpsDrag->SetActive(false);
        if (RightBack) RightBack->SetActive(false);
    }
}

// The wide view spans 230 / 30, about 7.7 times as much, which would shrink the bus icon on the
// map; scaling the icon by 5 offsets most of that.
void Game_Manager::CameraSacle(bool isReduce) {
    const float size = isReduce ? 30.0f : 230.0f;
    const float scale = isReduce ? 1.0f : 5.0f;
    if (engine::Camera* cam = Player_CarData.MiniMapCamera.get()) {
        // The tween calls back for a second after this method returns, so it holds a handle it can
        // test at each step instead of a raw pointer that might dangle.
        engine::Handle<engine::Camera> target(cam);
        engine::tween::Float(
            cam->orthographicSize, size, 1.0f,
            [target](float v) {
                if (target) target->orthographicSize = v;
            },
            cam->gameObject());
    }
    if (Player_CarData.miniMap_carPOS)
        engine::tween::Scale(Player_CarData.miniMap_carPOS.get(), glm::vec3(scale), 1.0f);
}

// The lamps are picked by parity: type 1 takes 1, 3, 5 and 7, type 0 takes 2, 4, 6 and 8, and
// other values match none. Entry 0, the hazard set, is never touched. Switching off plays the idle
// animation, whose name must stay spelled as the animators have it.
void Game_Manager::LightChange(int lightType, bool isActive) {
    for (int i = 1; i <= 8 && i < static_cast<int>(lights.size()); ++i)
        if (i % 2 == lightType && lights[static_cast<size_t>(i)])
            lights[static_cast<size_t>(i)]->Play(isActive ? "lightChange" : "lightIdel");
}

void Game_Manager::ShowSpeed(float kmh) {
    // Keeps sign and fraction, and is stored even without a speedometer text; only the display
    // drops them, so -12.6 shows as 13.
    Player_CarData.curspeed = kmh;
    engine::Text* t = Player_CarData.speedText.get();
    if (!t) return;
    std::string shown = std::to_string(std::lround(std::fabs(kmh)));
    if (t->text != shown) t->text = std::move(shown);
}

void Game_Manager::PlaySound(int _index) {
    PlayerCtr* bus = PlayerCtr::Instance.get();
    if (!bus || !bus->soundplay || _index < 0 || _index >= static_cast<int>(sounds.size())) return;
    // Takes the source over from a held horn. With the loop flag cleared, the later release in
    // HoldHorn sees that the horn is no longer playing and lets this clip finish.
    bus->soundplay->clip = sounds[static_cast<size_t>(_index)];
    bus->soundplay->loop = false;  // a press sounds the clip once, even over a held horn
    bus->soundplay->Play();
}

void Game_Manager::HoldHorn(bool held) {
    // Only a change of state acts, so repeated calls during one press do not restart the horn.
    if (held == hornHeld) return;
    hornHeld = held;
    PlayerCtr* bus = PlayerCtr::Instance.get();
    engine::AudioSource* source = bus ? bus->soundplay.get() : nullptr;
    if (!source || sounds.empty()) return;
    if (held) {
        source->clip = sounds[0];
        source->loop = true;
        source->Play();
    } else if (source->loop && source->clip == sounds[0]) {
        // Reached only while the source still loops the horn clip; a door sound started during the
        // press is not cut off.
        source->Stop();
        source->loop = false;
    }
}

// ---- the console's view of the aids -------------------------------------------------------------

void Game_Manager::RegisterAidsConsole() {
    // The static's initialiser runs on the first call only, so each level may call this without
    // registering twice.
    static const bool done = [] {
        FPSDisplay::RegisterConsoleFields();
        ConsoleExtensions::SetDumpSection("aids", []() -> nlohmann::json {
            // Looked up at each dump, not captured, so the section follows the currently loaded
            // level and is null without one.
            Game_Manager* gm = Instance.get();
            if (!gm) return nullptr;
            using nlohmann::json;
            using engine::QualitySettings;
            auto vec = [](const glm::vec3& v) { return json::array({v.x, v.y, v.z}); };
            json out = json::object();
            out["Qualityvalue"] = GameTempDate.Qualityvalue;
            out["render"] = {{"level", QualitySettings::level},
                             {"shadows", QualitySettings::shadows},
                             {"shadowDistance", QualitySettings::shadowDistance},
                             {"antiAliasing", QualitySettings::antiAliasing},
                             {"anisotropicFiltering", anisotropicFiltering}};
            if (engine::Camera* cam = drivingCamera(*gm))
                out["camera"] = {{"farClip", cam->farClipPlane}, {"cullingMask", cam->cullingMask}};
            out["isfps"] = GameTempDate.isfps;
            if (vehicle::VehicleCamera* follow = vehicle::VehicleCamera::Instance.get()) {
                json f = {{"cameraSwitchCount", follow->cameraSwitchCount},
                          {"latcameraSwitchCount", follow->latcameraSwitchCount},
                          {"mode", static_cast<int>(follow->cameraMode)}};
                if (engine::GameObject* pivot = follow->pivot.get()) {
                    f["pivotRotation"] = vec(pivot->transform.localEulerAngles);
                    f["pivotPosition"] = vec(pivot->transform.localPosition);
                }
                out["follow"] = f;
            }
            if (traffic::TrafficController* t = traffic::TrafficController::Instance.get()) {
                // The bus may be missing while traffic exists; centredOnBus is then false.
                PlayerCtr* bus = PlayerCtr::Instance.get();
                out["traffic"] = {{"poolSize", t->poolSize},
                                  {"density", t->density},
                                  {"spawnInterval", t->spawnInterval},
                                  {"minSpawnDistance", t->minSpawnDistance},
                                  {"headlightCullDistance", t->headlightCullDistance},
                                  {"activationRadius", t->activationRadius},
                                  {"spawnRadius", t->spawnRadius},
                                  {"active", t->activeCount()},
                                  {"centredOnBus", bus && bus->car && t->center.get() == bus->car.get()}};
            }
            // FpsCheck is held as a plain component, so the cast yields null for an empty handle
            // or another type, and the key is left out.
            if (auto* watch = dynamic_cast<FPSDisplay*>(gm->FpsCheck.get()))
                out["fpsWatch"] = {
                    {"enabled", watch->enabled()}, {"deltaTime", watch->deltaTime}, {"exceedTime", watch->exceedTime}};
            if (PlayerCtr* bus = PlayerCtr::Instance.get(); bus && bus->car)
                if (auto* v = bus->car->GetComponent<vehicle::VehicleController>()) {
                    json wheels = json::array();
                    for (const auto& w : v->wheels) wheels.push_back(w.suspensionDistance);
                    out["handling"] = {{"steerHelperLinearVelStrength", v->steerHelperLinearVelStrength},
                                       {"steerHelperAngularVelStrength", v->steerHelperAngularVelStrength},
                                       {"suspensionDistance", wheels},
                                       {"steeringSensitivity", v->steeringSensitivity}};
                }
            out["controls"] = {{"mobileController", vehicle::Controls::mobileController},
                               {"controllerType", static_cast<int>(vehicle::Controls::controllerType)}};
            return out;
        });
        return true;
    }();
    (void)done;
}
