// What every level has (the frame: controller, light, bays, service signs, passengers, cameras and
// mini-map, templates with the driving interface, the traffic controller and the level's own bus).
// The world around it comes from a route file (content/RouteScenes.cpp).
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "content/BusModels.h"
#include "content/Content.h"
#include "content/LevelParts.h"
#include "content/TrafficCars.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "game/data/GameTempDate.h"
#include "game/data/LevelIndex.h"
#include "game/level/DrivingInterface.h"
#include "game/level/Game_Manager.h"
#include "game/level/LevelCtr.h"
#include "game/road/ServiceStopSign.h"
#include "engine/ui/Widgets.h"
#include "game/road/BusCheck.h"
#include "game/road/EtcDoorSet.h"
#include "game/level/hud/FPSDisplay.h"
#include "game/level/hud/MiniMapIconScale.h"
#include "game/road/PeopleAniCtr.h"
#include "game/bus/PlayerCtr.h"
#include "traffic/TrafficController.h"
#include "vehicle/BusModel.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

namespace content {
namespace {

using engine::GameObject;

constexpr float kRoadWidth = 14.0f;  // the approach zone spans a road of this width
constexpr float kBaySide = -7.0f;    // the alighting spots' side of the terminal bay until the world places them
constexpr int kWaitingPassengers = 4;

GameObject* at(GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = parent->CreateChild(name);
    g->transform.localPosition = pos;
    g->transform.localEulerAngles = euler;
    return g;
}

engine::MeshRenderer* shape(GameObject* g, engine::MeshShape s, glm::vec3 scale, glm::vec4 colour,
                            const std::string& material) {
    g->transform.localScale = scale;
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(s);
    r->materials = {engine::MakeMaterial(material, colour)};
    return r;
}

// A trigger volume of the road, named as the trigger handler of the bus expects.
GameObject* volume(GameObject* parent, const std::string& name, glm::vec3 pos, glm::vec3 size) {
    GameObject* g = at(parent, name, pos);
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return g;
}

GameObject* figure(GameObject* parent, const std::string& name, glm::vec4 colour, const char* state) {
    return BuildPassengerFigure(parent, name, colour, state);
}

// A bay: four checkpoint volumes around its centre, so that a bus standing on the bay's pose is
// inside all four, with the bay marker as the second child.
GameObject* buildBay(GameObject* root, const std::string& name, const std::string& checkpoint, float z,
                     const std::string& markerName) {
    GameObject* bay = at(root, name, {0.0f, 0.0f, z});
    const glm::vec3 size{6.0f, 4.0f, 8.0f};
    const glm::vec3 offsets[4] = {{-1.5f, 2.0f, -2.5f}, {1.5f, 2.0f, -2.5f}, {-1.5f, 2.0f, 2.5f}, {1.5f, 2.0f, 2.5f}};
    volume(bay, checkpoint, offsets[0], size);
    GameObject* marker = at(bay, markerName, {0.0f, 0.02f, 0.0f});
    shape(marker, engine::MeshShape::Plane, {4.0f, 1.0f, 14.0f}, {1.0f, 0.85f, 0.1f, 0.6f}, "bay_marker");
    for (int i = 1; i < 4; ++i) volume(bay, checkpoint, offsets[i], size);
    return bay;
}

// The two bays at the origin; the world puts them on its road.
void buildBays(LevelFrame& frame) {
    frame.stopBay = buildBay(frame.root, "StopBay", "StopCheckPoint", 0.0f, "StopBayMarker");
    volume(frame.stopBay, "FX_tc_tck_1", {0.0f, 2.0f, -30.0f}, {kRoadWidth, 4.0f, 6.0f});
    frame.endBay = buildBay(frame.root, "EndBay", "EndCheckPoint", 0.0f, "EndBayMarker");
    GameObject* spots = at(frame.endBay, "PeopleEndPos", {kBaySide, 0.0f, 0.0f});
    for (int i = 0; i < kWaitingPassengers; ++i)
        at(spots, fmt::format("PeopleEndPos_{}", i), {0.0f, 0.0f, -6.0f + 3.0f * i});
}

// The service stops' signs as the driver sees them on the screen's edge: tapping one asks whether
// to stop there.
void buildServiceSigns(GameObject* root) {
    GameObject* canvas = at(root, "ServiceSigns", glm::vec3(0.0f));
    canvas->rect = {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 5;
    static const char* const kNames[] = {"加油站", "休息区", "维修站"};
    const glm::vec4 colours[] = {{0.9f, 0.3f, 0.2f, 1.0f}, {0.3f, 0.7f, 0.4f, 1.0f}, {0.3f, 0.4f, 0.9f, 1.0f}};
    // One column at the right edge: the three signs keep together in any window shape.
    GameObject* column = canvas->CreateChild("ServiceSignColumn");
    column->rect = {1190, 120, 80, 144};
    for (int i = 0; i < 3; ++i) {
        GameObject* sign = column->CreateChild(fmt::format("ShowPop_UpPanelCheck_{}", i));
        sign->rect = {0, 50.0f * i, 80, 44};
        sign->AddComponent<engine::Image>()->color = colours[i];
        auto* ctr = sign->AddComponent<ServiceStopSign>();
        ctr->stopType = i;
        sign->AddComponent<engine::Button>()->onClick.AddListener(ctr, &ServiceStopSign::Ask);
        GameObject* label = sign->CreateChild(fmt::format("ServiceSignLabel_{}", i));
        label->rect = {0, 0, 80, 44};
        auto* t = label->AddComponent<engine::Text>();
        t->text = kNames[i];
        t->fontSize = 16;
        t->color = {1, 1, 1, 1};
    }
}

void buildCamerasAndMap(GameObject* root, Game_Manager* gm) {
    // The vehicle package's follow camera: the rig, its pivot, and the driving camera below it.
    GameObject* rig = at(root, "DrivingCameraRig", {0.0f, 6.0f, -16.0f});
    GameObject* pivot = at(rig, "Pivot", glm::vec3(0.0f));
    GameObject* camObj = at(pivot, "m_camera", glm::vec3(0.0f));
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->farClipPlane = 500.0f;
    cam->cullingMask = ~(1 << 10);  // the cab's insides (layer 10) only in the in-cab view
    auto* follow = rig->AddComponent<vehicle::VehicleCamera>();
    follow->pivot = pivot;
    follow->camera = cam;
    gm->Player_CarData.m_camera = cam;

    GameObject* mini = at(root, "miniMap", glm::vec3(0.0f));
    GameObject* mapCamObj = at(mini, "MiniMapCamera", {0.0f, 200.0f, 0.0f}, {90.0f, 0.0f, 0.0f});
    auto* mapCam = mapCamObj->AddComponent<engine::Camera>();
    mapCam->orthographic = true;
    mapCam->orthographicSize = 30.0f;
    mapCam->targetTexture = "minimap";
    mapCam->depth = -1;
    mapCam->cullingMask = ~((1 << kBusInsideLayer) | (1 << kBusCabLayer));  // the bus seen from above: its roof
    GameObject* icon = at(mini, "miniMap_carPOS", {0.0f, 150.0f, 0.0f});
    shape(icon, engine::MeshShape::Plane, glm::vec3(1.0f), {0.2f, 0.6f, 1.0f, 1.0f}, "map_icon");
    icon->transform.localScale = glm::vec3(1.0f);
    // The heading arrow on the icon, shrunk to fit the map.
    GameObject* arrow = at(icon, "miniMapArrow", {0.0f, 0.1f, 0.3f});
    shape(arrow, engine::MeshShape::Box, {1.0f, 0.2f, 2.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, "map_icon_arrow");
    arrow->AddComponent<MiniMapIconScale>();
    gm->Player_CarData.miniMap = mini;
    gm->Player_CarData.MiniMapCamera = mapCam;
    gm->Player_CarData.miniMap_carPOS = icon;

    for (int i = 0; i < 2; ++i) {
        auto* line = at(root, fmt::format("pathline_{}", i), glm::vec3(0.0f))->AddComponent<engine::LineRenderer>();
        line->width = i == 0 ? 1.5f : 2.5f;
        gm->pathline.emplace_back(line);
    }
}

// The road traffic: AI cars kept round the bus on the lanes the world lays. The level sets their
// numbers and radii by the quality level once the bus is there.
traffic::TrafficController* buildTraffic(GameObject* root, GameObject* templates) {
    GameObject* g = at(root, "Traffic", glm::vec3(0.0f));
    auto* traffic = g->AddComponent<traffic::TrafficController>();
    traffic->carLayer = EtcDoorSet::kTrafficLayer;

    // The kinds of car, each with its lamps, wheels and number plates.
    for (int k = 0; k < kTrafficCarKinds; ++k)
        traffic->carTemplates.emplace_back(BuildTrafficCar(templates, k, EtcDoorSet::kTrafficLayer));
    return traffic;
}

void buildTemplates(GameObject* root, Game_Manager* gm) {
    GameObject* templates = at(root, "LevelTemplates", glm::vec3(0.0f));
    templates->SetActive(false);

    GameObject* mark = at(templates, "busSjt", glm::vec3(0.0f));
    shape(mark, engine::MeshShape::Cylinder, {1.0f, 6.0f, 1.0f}, {1.0f, 0.8f, 0.1f, 1.0f}, "station_marker");
    gm->busSjt = mark;

    const glm::vec4 shirts[] = {{0.8f, 0.3f, 0.3f, 1.0f}, {0.3f, 0.5f, 0.8f, 1.0f}, {0.4f, 0.7f, 0.3f, 1.0f}};
    for (int i = 0; i < 3; ++i)
        gm->peoples.emplace_back(figure(templates, fmt::format("peoples_{}", i), shirts[i], "Sitting"));

    GameObject* ads = at(templates, "ads", glm::vec3(0.0f));
    ads->AddComponent<engine::AudioSource>()->clip = "bobao/default";
    gm->ads = ads;
}

void fillClips(Game_Manager* gm) {
    gm->sounds = {"sfx/horn", "sfx/door_open", "sfx/door_close"};
    for (int b = 0; b < kBusCount; ++b) gm->busIcon.push_back(fmt::format("ui/bus_{}", b));
    for (int k = 0; k < 40; ++k) {
        gm->BobaoPath.push_back(fmt::format("bobao/path_{}", k));
        gm->BobaoEndPath.push_back(fmt::format("bobao/end_{}", k));
    }
    for (int n = 0; n < 11; ++n) gm->BobaoRoad.push_back(fmt::format("bobao/road_{}", n));
}

}  // namespace

LevelFrame BuildLevelFrame(engine::Scene& scene, int buildIndex) {
    LevelFrame frame;
    frame.root = scene.CreateObject("LevelCtr");
    frame.level = frame.root->AddComponent<LevelCtr>();
    frame.level->buildIndex = buildIndex;
    // The driving interface is the registered prefab the level instantiates when it wakes.
    if (!DrivingInterface::HasPrefab()) DrivingInterface::RegisterPrefab(BuildPlayUI);
    // The bus the main menu carries over is dressed for driving where its showroom model lacks the
    // parts, when the level takes it in.
    frame.level->dressBus = [](GameObject* bus, PlayerCtr* ctr) { DressBusForDriving(bus, ctr); };
    GameObject* root = frame.root;
    GameObject* light = at(root, "Directional Light", glm::vec3(0.0f));
    light->AddComponent<engine::Light>();

    GameObject* gmObj = at(root, "Game_Manager", glm::vec3(0.0f));
    auto* gm = gmObj->AddComponent<Game_Manager>();
    frame.gm = gm;
    // The frame-rate watch: off until driving starts, which switches it on for 10 seconds.
    auto* watch = gmObj->AddComponent<FPSDisplay>();
    watch->setEnabled(false);
    gm->FpsCheck = watch;
    // The passengers walk off at the terminal while the result panel comes up.
    gmObj->AddComponent<PeopleOutCue>();

    buildBays(frame);
    buildServiceSigns(root);

    gm->startCarPoint = at(root, "startCarPoint", glm::vec3(0.0f));
    GameObject* waiting = at(root, "wait_people", glm::vec3(0.0f));
    const glm::vec4 coats[] = {
        {0.9f, 0.6f, 0.2f, 1.0f}, {0.5f, 0.3f, 0.7f, 1.0f}, {0.2f, 0.6f, 0.6f, 1.0f}, {0.7f, 0.7f, 0.2f, 1.0f}};
    for (int i = 0; i < kWaitingPassengers; ++i) figure(waiting, fmt::format("wait_people_{}", i), coats[i], "Idle");
    gm->wait_people = waiting;
    frame.waitPeople = waiting;

    buildCamerasAndMap(root, gm);
    buildTemplates(root, gm);
    frame.templates = root->Find("LevelTemplates");
    frame.traffic = buildTraffic(root, frame.templates);
    fillClips(gm);

    // A bus of the level's own, for a level loaded without the main menu's bus holder.
    const int busIndex = std::clamp(GameTempDate.carIndex, 0, kBusCount - 1);
    if (GameObject* bus = BuildBusModel(busIndex, root)) {
        bus->name = "StandInBus";
        bus->transform.localEulerAngles = glm::vec3(0.0f);
        if (auto* ctr = bus->GetComponent<PlayerCtr>()) DressBusForDriving(bus, ctr);
        frame.level->standInBus = bus;
        frame.standInBus = bus;
    }
    return frame;
}

}  // namespace content
