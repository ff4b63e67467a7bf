// The level controller of a driving scene: one class whose operations are defined in one file per
// module (LevelController.cpp, RouteGuidance.cpp, Boarding.cpp, Gauges.cpp, PopUps.cpp,
// GameOver.cpp, DrivingAids.cpp), so each module reads on its own while sharing these fields.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"

class DrivingInterface;

// How boarding drives the walking passenger figures: the walker component of the road wires these
// up. Without it a figure stands where it waits and is hidden when boarding ends.
struct PassengerWalkers {
    // Gives the figure its walker, heading for seat group `endpath`.
    static inline std::function<void(engine::GameObject* figure, int endpath)> attach;
    // Starts its walk into the bus.
    static inline std::function<void(engine::GameObject* figure)> toMove;
    // Stops the walk and hides the figure, wherever it is.
    static inline std::function<void(engine::GameObject* figure)> overToMove;
    // Alighting at the terminal: shows the figure and walks it out of the bus from seat group
    // `endpath` (given a walker first when it has none).
    static inline std::function<void(engine::GameObject* figure, int endpath)> outOfBus;
};

// Driving data of the level: pedals, speed, cruise control, the dashboard toggles.
class PlayerCarData {
public:
    engine::Handle<engine::GameObject> speedPanel;  // hidden in the in-cab view
    int CControlspeed = 80;                         // cruise speed, km/h, 20 to 120
    float curspeed = 0.0f;                          // the speedometer's km/h, written by the vehicle
    engine::Handle<engine::Text> speedText;         // the speedometer's number, whole km/h
    float gasR = 0.0f;                              // accelerator pedal 0..1
    float breakR = 0.0f;                            // handbrake lever 0..1
    engine::Handle<engine::Text> CControlText;
    engine::Handle<engine::Text> engine_Text;  // label of the engine button
    bool engineState = false;
    bool activeCControl = false;
    engine::Handle<engine::GameObject> miniMap_carPOS;  // bus icon on the mini-map
    engine::Handle<engine::GameObject> miniMap;         // the mini-map rig
    engine::Handle<engine::Camera> m_camera;            // the driving camera
    engine::Handle<engine::Camera> MiniMapCamera;
    engine::Handle<engine::GameObject> Paths;  // the driving path: route points in order
    engine::Handle<engine::GameObject> BigMiniMap;
    std::vector<engine::Handle<engine::Image>> tdoor;              // [0] blinks while the doors are awaited
    std::vector<bool> car_check = std::vector<bool>(4, false);     // 0 wipers, 2 and 3 the doors
    std::vector<bool> AniisPlaying = std::vector<bool>(4, false);  // toggle animating, locked
};

// The pop-up layer and the gauges.
class RePop_Up {
public:
    // Children by index: 0 service stop (its child 1 the confirmation box), 1 emergency,
    // 2 centre hint box, 3 result panel, 4 pause panel, 5 boarding wait.
    engine::Handle<engine::GameObject> Pop_Up;
    std::vector<engine::Handle<engine::Text>> threeInfo;  // gauge percentages
    std::vector<engine::Handle<engine::Image>> Pop1_img;  // pictures of the service-stop panel
    std::vector<std::string> Pop1_Images;                 // picture set, entries 0 to 11
    int pType = 0;
    engine::Handle<engine::Text> pName;
    engine::Handle<engine::Text> coinNum;
    engine::Handle<engine::Text> ttypename;
    engine::Handle<engine::Scrollbar> pScrollbar;
    engine::Handle<engine::Text> ptime;
    int Dtime = 0;
    engine::Handle<engine::Text> carReinfo;
    engine::Handle<engine::Text> centerHint;
    engine::Handle<engine::Scrollbar> people_Scrollbar;
    engine::Handle<engine::Text> people_time;
    engine::Handle<engine::Text> porpNum;
    engine::Handle<engine::Text> people_porpNum;

    // The record's gauges (GameTempDate.tInfopercentage): 0 fuel, 1 stamina, 2 condition. The fuel
    // entry follows the bus's tank (Game_Manager::FuelPercent) and carries it to the next run.
    static std::vector<int>& gauges();
    int gauge(int i) const;
};

// Traffic parameters of one quality level.
struct TrafficSettings {
    int poolSize = 0;
    int density = 0;
    float spawnInterval = 0.0f;
    float minSpawnDistance = 0.0f;
    float headLightCullDistance = 0.0f;
    float activationRadius = 0.0f;
    float spawnRadius = 0.0f;
};

class Game_Manager : public engine::Component {
public:
    const char* typeName() const override { return "Game_Manager"; }

    // The controller of the loaded driving scene.
    static inline engine::Handle<Game_Manager> Instance;

    // ---- fields, in the controller's declaration order ----
    int GameState = 0;
    engine::Handle<engine::Text> playHint;  // its parent is the hint box
    engine::Handle<engine::GameObject> FpsDrag;
    engine::Handle<engine::GameObject> RightBack;
    engine::Handle<engine::Text> time;  // the level clock
    engine::Handle<engine::Text> Route_distance;
    engine::Handle<engine::GameObject> wait_people;  // the waiting figures, one child each
    engine::Handle<engine::GameObject> end_PointPeoplePos;
    engine::Handle<engine::GameObject> BusStationPaths;  // one station set-up per child
    engine::Handle<engine::GameObject> startCarPoint;
    engine::Handle<engine::GameObject> busSjt;
    engine::Handle<engine::GameObject> Changcheng;
    std::vector<engine::Handle<engine::GameObject>> peoples;  // seated passenger models
    std::vector<engine::Handle<engine::LineRenderer>> pathline;
    engine::Handle<engine::GameObject> GetDdImg;  // starred-run badge on the result panel
    std::vector<std::string> sounds;              // 0 horn, 1 door opening, 2 door closing
    std::vector<std::string> busIcon;
    engine::Handle<engine::Image> tbusIcon;
    bool gaoshu = true;  // the toll is still to be charged
    engine::Handle<engine::Scrollbar> gearBar;
    engine::Handle<engine::Text> diamondNum;
    std::vector<std::string> BobaoPath, BobaoEndPath, BobaoRoad;  // announcements
    engine::Handle<engine::Text> Toast;                           // its parent is the toast box
    std::vector<engine::Handle<engine::Animator>> lights;         // 0 hazard set, 1 to 8 single lamps
    float s_distance = 0.0f;
    std::vector<glm::vec3> paintPos, PathPos;
    glm::vec3 carRos{0.0f};
    engine::Handle<engine::GameObject> curPath;
    PlayerCarData Player_CarData;
    RePop_Up TpopUp;
    std::vector<bool> hintcheck = std::vector<bool>(6, true);  // armed warnings and pop-ups
    engine::Handle<engine::Component> FpsCheck;                // frame-rate watch
    bool isInit = false;
    int start_Path_Index = 0;
    int sIndex = 0;
    float mdis = 0.0f;
    int lastPathIndex = 100;
    glm::vec3 ros1{0.0f, -90.0f, 0.0f};
    int lastyh = 100;
    int timer = 0;
    int peopleNum = 0;
    engine::Handle<engine::GameObject> lightUI;
    std::vector<std::string> peopletext = {"司机的驾照从烤肉店考的吧?", "嚯!您驾驶技术有待提升啊", "幸好我系了安全带!",
                                           "怎么回事儿?这都能撞上啊"};
    int tpanelType = 0;
    bool showHintCD = false;
    bool hasShowetc = false;
    int popCurtime = 0;
    std::vector<engine::Handle<engine::GameObject>> carPeoples;
    bool checkCd = false;
    engine::Handle<engine::GameObject> ads;  // announcement player template

    // ---- level controller (LevelController.cpp) ----
    void Start() override;  // the level start
    void OnDestroy() override;
    void CarInit();
    void StationPathSet();
    engine::Routine OpenTimer();
    void UpdateCoin();
    void SetEngineState(bool engine_state);
    void ShowPlayHint(int Type);
    void ShowToast(const std::string& str);
    engine::Routine CloseToast();
    void PauseGame(bool ispause);
    void SaveAndExit();
    void ReturnToMainScene();
    // "{0:D2}:{1:D2}:{2:D2}" of a count of seconds.
    static std::string ClockText(int seconds);
    // The level's fields under "Game_Manager.", "Player_CarData." and "TpopUp." for the console.
    static void RegisterConsoleFields();

    // ---- route guidance (RouteGuidance.cpp) ----
    void BusLineShow(bool isStart);
    void Draw_line();
    engine::Routine Calibration_line();
    engine::Routine Path_Update();
    void ResetPath();
    void ResetRoaDPath();
    void LateUpdate() override;  // mini-map follow
    void ResetCarPosition();

    // ---- boarding and alighting (Boarding.cpp) ----
    void PeoPleToCar();
    engine::Routine toUpCar();
    engine::Routine PeoPleTOCarAni();
    void PeoPleOver();
    void InitCarPeople(bool isShow);
    void PeoPleOutCar();
    engine::Routine DoorHint();
    void stopDoorHint();
    void BobaoSound(int bobaType, int SoundIndex);
    // The end of boarding as the boarding-wait close runs it.
    void EndBoarding();

    // ---- spoken announcements and their caption (Announcements.cpp) ----
    // The words an announcement says: the road sentence n for type 3, the route's departure
    // (type 1) and arrival (type 2) sentences from the level's row; empty for other types.
    std::string announcementWords(int bobaType, int SoundIndex) const;
    // Takes the caption from the driving interface and has the level's sentences synthesised
    // ahead (when a speech service runs), so none waits when it is first said.
    void prepareAnnouncements();
    // Shows the words as the caption for as long as they are said.
    void showCaption(const std::string& words);
    engine::Routine captionTimer(std::string words);
    engine::Handle<engine::Text> announceCaption;  // its parent is the caption box

    // ---- vehicle condition and fines (Gauges.cpp) ----
    void Updatethreeinfo();
    void Updatecarinfo();
    void GaugeTick();  // the gauge part of a clock tick
    void CarBodyChange();
    engine::Routine ResetcheckCd();
    void ShowPop_UpHint(int _type);
    engine::Routine DelayHide();
    void ResetTinfo();
    engine::Routine CloseFpsCheck();
    void OnThreeInfoBtnDown(int tyep);
    void SaveCarThreeInfo();

    // ---- service and emergency pop-ups (PopUps.cpp) ----
    void ShowPop_UpPanelCheck(int _type);
    void ShowPop_UpPanelCheckCtn(bool isctn);
    void ShowPop_UpPanel(int _type);
    void ShowPopADpanel(int type);
    engine::Routine PopCountDown();
    void porpBtnSet();
    void usePorp();
    void CarREover();
    void HidePop_Up();
    void TrackPopupVideo();
    // The HUD's coin payment of a service stop ("skipDiamond").
    void PayWaitByCoins();
    // The completion of a pop-up video ("skipByAD", "ReCarByAD", "PeopleskipByAD").
    void PopupVideoDone();

    // ---- game over and scoring (GameOver.cpp) ----
    void GameOver(bool _isWin);
    // The result panel's payouts: collect ("ctnGame") and the doubled video ("dmoneybtn").
    void CollectPayout();
    void DoublePayoutDone();

    // ---- driving aids and view settings (DrivingAids.cpp, with the vehicle package) ----
    void QualityvalueSetting();
    void GameQualitySettings(int Type);
    void SetMobileController();
    void SetCControlSpeed(int _cspeed);
    void ChangeCameraView(bool isFps);
    void CameraSacle(bool isReduce);
    void LightChange(int lightType, bool isActive);
    void PlaySound(int _index);
    // The horn held down (its key): it sounds, looping, from the press until it is let go.
    void HoldHorn(bool held);
    bool hornHeld = false;
    // The speed as the vehicle reports it each frame: kept in `curspeed` and shown, rounded to
    // whole km/h, on the speedometer.
    void ShowSpeed(float kmh);
    // The anisotropic filtering of the rendering quality (0 off, 1 on, 2 forced on): the engine's
    // quality settings have no switch of their own for it.
    static inline int anisotropicFiltering = 1;
    // The console's "aids" part of `dump` and the frame-rate watch's field.
    static void RegisterAidsConsole();

    // ---- the player vehicle as the level sees it (VehicleLink.cpp) ----
    void vehicleEngine(bool on);
    float vehicleFuel() const;          // tank content
    float vehicleFuelCapacity() const;  // tank capacity
    void setVehicleFuel(float content);
    void setVehicleConsumption(float rate);
    void vehicleStop();  // speed value 0
    void setBusKinematic(bool kinematic);
    bool busKinematic() const;
    // Fills the tank to the share of its capacity that the record carried over from the last run
    // (at the start of driving; from then on the tank is the fuel's one source).
    void fillTankToGauge();
    // The fuel gauge: the tank's content in whole percent of its capacity (the record's entry
    // without a vehicle). Setting it fills the tank and writes the record's entry from the tank.
    int FuelPercent() const;
    void SetFuelPercent(int percent);
    // True from the start of driving: the tank, filled from the record, is the fuel's source.
    bool tankInUse = false;
    // Gauge i as the level reads it: 0 the fuel (FuelPercent), 1 stamina, 2 condition.
    int Gauge(int i) const;
    // Centres the scene's traffic on the bus; false when the scene has no traffic controller.
    bool centreTraffic();
    void applyTrafficSettings(const TrafficSettings& s);
    // Mobile-controller mode with control type 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick.
    void vehicleControllerType(int type);
    // The bus body repaired by the vehicle package.
    void vehicleRepair();
    // Semi-automatic gearing with the gear-change routine to `gear` (-1 reverse, 0 first forward
    // gear), neutral cleared.
    void vehicleGear(int gear);

    // Connects the bus's vehicle and the follow camera to the level: speed display, collision
    // report, indicator lamps, pedals, handling, the in-cab view.
    void wireVehicle();
    // A damaging collision of the bus at `kmh`, reported as the vehicle package reports one;
    // false when the package did not pass it on (below its threshold, or its sparks all busy).
    bool reportCollision(float kmh);

    // Route row helpers: a cell of the level's row read as an integer (0 when unreadable).
    static int RowInt(int column);

    // ---- called by the road zones ----
    engine::Routine PeoPleOutCarAni();  // alighting release, one figure per 2 s

private:
    engine::GameObject* popPanel(int index) const;
    void hidePanels();
};
