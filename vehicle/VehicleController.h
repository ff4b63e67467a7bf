// The player bus: a heavy bus on Bullet's raycast vehicle, with its engine, gears, fuel tank,
// steering aids, damage, indicators, sounds and the hooks through which the game listens.
//
// The bus object carries a Rigidbody (mass set from `mass`) and this controller; its solid
// colliders (the "carBody" parts) may sit on child objects. Four wheels are listed in `wheels`
// (front left, front right, rear left, rear right); the rear ones drive. Coordinates: +Z ahead,
// +X right, +Y up; steering +1 turns right. The bus's origin is its centre of mass: keep it low
// (about axle height) and the bus stays on its wheels through the bends.
//
// Hooks for the game (this package never includes game code; each hook is optional):
//   onSpeed(kmh)              every frame after the updates, the speed the dashboard shows
//                             (the game writes it into Player_CarData.curspeed);
//   onCollision(kmh)          a collision at or above `damageThreshold` km/h with an object on
//                             a layer of `damageLayers`, after its spark effect is placed; not
//                             called while every spark of the pool is busy (Game_Manager.CarBodyChange);
//   onLightChange(type, on)   the indicator buttons: lamp group 1 left, 0 right (Game_Manager.LightChange);
//   onHazardLamp(state)       the hazard lamp set's animation, "lightChange" or "lightIdel" (lights[0]);
//   readInCabView()           whether the in-cab view is on, so the steering-wheel model turns
//                             only then (GameTempDate.isfps); unset, the follow camera's mode decides;
//   readPedals()              the HUD pedals and cruise control (Player_CarData gasR, breakR,
//                             activeCControl, CControlspeed), read every step when set;
//   readHandling()            the handling sliders (GameTempDate.carCtrInfo), taken when the bus
//                             starts driving; ApplyHandling applies new values at any time;
//   onOutOfFuel()             the tank ran dry and the engine stopped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "vehicle/VehicleInput.h"

class btRaycastVehicle;

namespace vehicle {

enum class IndicatorMode { Off, Right, Left, Hazard };

struct Wheel {
    std::string name;                           // "FL", "FR", "RL", "RR"
    engine::Handle<engine::GameObject> visual;  // turned with the steering and spun with the road
    glm::vec3 connection{0.0f};                 // top of the spring, bus-local; the hub hangs below it
    float radius = 0.5f;
    float suspensionDistance = 0.1f;  // spring rest length, metres: how far the hub hangs
    bool steered = false;
    bool driven = false;
    bool handbrake = false;
    // What the wheel does, read after each step.
    bool grounded = false;
    float suspensionLength = 0.0f;
    float steerDegrees = 0.0f;
    float spinDegrees = 0.0f;
    float skid = 0.0f;  // 0 gripping .. 1 sliding
};

// The four handling values of the settings sliders.
struct Handling {
    float steerHelperLinearVelStrength = 0.1f;
    float steerHelperAngularVelStrength = 0.1f;
    float suspensionDistance = 0.1f;
    float steeringSensitivity = 15.0f;
};

// What the HUD feeds in: the accelerator and handbrake lever, and cruise control.
struct PedalFeed {
    float gas = 0.0f;
    float handbrake = 0.0f;
    bool cruiseActive = false;
    float cruiseSpeed = 80.0f;  // km/h
};

class VehicleController : public engine::Component {
    ENGINE_COMPONENT(VehicleController)
public:
    VehicleController() = default;
    ~VehicleController() override;

    // The active player vehicle (the last one enabled).
    static inline engine::Handle<VehicleController> Instance;

    // ---- the model (per bus) ----
    float mass = 12000.0f;              // kg
    float topSpeed = 100.0f;            // km/h
    float reverseTopSpeed = 20.0f;      // km/h
    float maxEngineForce = 20000.0f;    // N at the driven wheels from standstill
    float enginePower = 160000.0f;      // W at the wheels; above ~30 km/h this limits the pull
    float brakeForce = 60000.0f;        // N, all four wheels together at full brake
    float handbrakeForce = 60000.0f;    // N, rear wheels together at full handbrake
    float steerAngle = 35.0f;           // degrees of wheel lock at walking pace
    float highSpeedSteerAngle = 10.0f;  // ... and at top speed
    float dragCoefficient = 3.5f;       // N per (m/s)^2
    float rollingResistance = 0.011f;   // fraction of the weight
    float suspensionStiffness = 60.0f;  // per unit of mass (Bullet's units)
    float suspensionDamping = 4.0f;
    float suspensionCompression = 3.0f;
    // Bullet's friction slip: the sideways pull a tyre holds before it slides, as a share of the
    // load on it. Dry asphalt under a bus: about 0.55 g round a skid pad.
    float tyreGrip = 0.56f;
    // The unsteered axle's twin tyres hold this much more, so the front lets go first: a bus
    // pushes wide at the limit instead of spinning.
    float rearGripFactor = 1.35f;
    float rollInfluence = 0.05f;
    std::vector<Wheel> wheels;
    float wheelbase() const;

    // ---- engine and gears ----
    bool engineRunning = false;
    float engineRPM = 0.0f;
    float minEngineRPM = 700.0f;
    float maxEngineRPM = 2600.0f;
    bool semiAutomaticGear = false;  // the driver picks forward or reverse; forward gears shift themselves
    int currentGear = 0;             // -1 reverse, 0 the first forward gear .. totalGears - 1
    int totalGears = 4;
    bool NGear = false;  // neutral: the engine is cut off from the wheels
    bool changingGear = false;
    float gearShiftingDelay = 0.3f;  // seconds without pull while a gear changes
    void StartEngine();              // refused with an empty tank
    void KillEngine();
    void SetEngine(bool running);
    void KillOrStartEngine() { SetEngine(!engineRunning); }
    // The gear-change routine: `gearShiftingDelay` without pull, then `gear` (-1 reverse, 0 first).
    void ChangeGear(int gear);
    float gearTopSpeed(int gear) const;  // km/h where that forward gear runs out

    // ---- driving inputs ----
    // The inputs used this step, after the controls were read and the steering smoothed.
    float throttleInput = 0.0f, brakeInput = 0.0f, handbrakeInput = 0.0f, steerInput = 0.0f;
    // Inputs held from outside (the automation console's `drive`, the route autopilot); while
    // `active` they replace the controls.
    struct Override {
        bool active = false;
        float throttle = 0.0f, brake = 0.0f, steer = 0.0f, handbrake = 0.0f;
    } externalInput;
    void SetDriveInput(float throttle, float brake, float steer, float handbrake = 0.0f);
    void ClearDriveInput() { externalInput.active = false; }
    // Controls held the way a driver holds the keys (the automation console's `drive`): read in
    // place of the devices, so cruise control, the handbrake lever and the automatic box act on
    // them as on the keys, and nothing is read while the vehicle cannot be controlled.
    struct HeldControls {
        bool active = false;
        DriverInput input;
    } heldControls;
    void HoldControls(float throttle, float brake, float steer);
    void ReleaseControls() { heldControls.active = false; }
    bool canControl = true;  // false: no inputs are read (all released)

    // ---- handling ----
    // How fast the wheels follow the steering, 15 the standard: from the centre to full lock in
    // `steerLockSeconds` at walking pace and `highSpeedSteerLockSeconds` at top speed (a bus's
    // steering gear turns slowly, and a driver turns gently at speed); twice 15 takes half the time.
    float steeringSensitivity = 15.0f;
    float steerLockSeconds = 1.0f;
    float highSpeedSteerLockSeconds = 2.0f;
    float steerReturnFactor = 1.5f;  // back towards the centre this much faster (the wheels self-centre)
    bool steeringHelper = true;
    float steerHelperLinearVelStrength = 0.1f;   // 0..1: the velocity turns along with the bus as it yaws
    float steerHelperAngularVelStrength = 0.1f;  // 0..1: yaws the bus towards where its front wheels point
    void SetSuspensionDistance(float metres);    // all four wheels
    void ApplyHandling(const Handling& h);

    // ---- body lean ----
    // The visible body rocks on its springs: it leans out of a bend and dips its nose under the
    // brakes, by the acceleration the bus feels. Only the visual node turns; the colliders and the
    // physics stay as they are. `leanBody`'s parent must be aligned with the bus.
    engine::Handle<engine::GameObject> leanBody;
    glm::vec3 leanPivot{0.0f, 0.6f, 0.0f};  // the point it turns about, in its parent's space (the roll centre)
    float rollPerG = 7.0f;                  // degrees of lean per g sideways
    float pitchPerG = 4.0f;                 // degrees of nose dip per g of braking
    float maxLean = 6.0f;                   // degrees, either way
    float leanFrequency = 1.2f;             // Hz of the body's rocking on its springs
    float leanDamping = 0.55f;              // share of critical damping
    float bodyRoll = 0.0f;                  // degrees now, positive: leaning to the left (out of a right turn)
    float bodyPitch = 0.0f;                 // degrees now, positive: nose down
    glm::vec2 feltAcceleration{0.0f};       // m/s^2, x to the right and y ahead, smoothed

    // ---- fuel ----
    float fuelTankCapacity = 200.0f;    // litres
    float fuelTank = 200.0f;            // litres in the tank
    float fuelConsumptionRate = 0.25f;  // litres per second at full load
    float idleLoad = 0.1f;              // load of an idling engine, as a fraction of full
    float fuelLoad = 0.0f;              // the load the fuel was burnt at on the last step

    // ---- speed ----
    float speed = 0.0f;         // km/h, unsigned, as the speedometer shows it
    float forwardSpeed = 0.0f;  // m/s along the heading, negative when reversing
    bool isGrounded() const;

    // ---- collisions and damage ----
    float damageThreshold = 10.0f;  // km/h of relative speed
    int damageLayers = ~0;          // bit per layer of objects that damage the bus
    int sparkPoolSize = 3;
    float sparkLifetime = 1.0f;    // seconds a spark effect stays busy
    float damage = 0.0f;           // accumulated, km/h of impacts
    float maxDeformation = 0.25f;  // metres a body vertex may be pushed in
    float deformRadius = 1.2f;     // metres around the impact that dent
    float deformPerKmh = 0.006f;   // metres of dent per km/h of impact
    bool repaired = true;
    bool repairNow = false;
    // The meshes that take dents; left empty, every box or custom mesh of the bus but the wheels
    // and sparks, gathered at the first impact.
    std::vector<engine::Handle<engine::MeshRenderer>> deformableMeshes;
    engine::Handle<engine::GameObject> sparkRoot;  // "Sparks", made on Awake when missing
    // A collision as the physics reports it (also the console's `collide KMH`, which may pass the
    // bus's front and -forward): at or above the threshold on a damaging layer it dents the body
    // and, when a spark is free, places it and tells the game. True when a spark was placed.
    bool ReportCollision(const glm::vec3& point, const glm::vec3& normal, int otherLayer, float relativeKmh);
    int busySparks() const;
    void Repair();  // the package's damage repair: the body's dents go (only while repairNow)

    // ---- indicators and lights ----
    IndicatorMode indicator = IndicatorMode::Off;
    // A dashboard indicator button: pressing the lit mode switches it off, another mode on.
    // The keys z (left), x (right) and v (hazard) press them for the active player vehicle.
    void PressIndicator(IndicatorMode mode);
    bool indicatorLampOn() const;  // blinking phase of the indicator lamps
    bool lowBeamHeadlightsOn = false;

    // ---- parts ----
    engine::Handle<engine::GameObject> cabPoint;       // the in-cab camera point; null: no cab view
    engine::Handle<engine::GameObject> steeringWheel;  // the in-cab steering-wheel model
    glm::vec3 steeringWheelAxis{0, 0, 1};              // its local axis of turn
    float steeringWheelMaxAngle = 450.0f;              // its turn at full lock
    engine::Handle<engine::GameObject> audioNode;      // "All Audio Sources"
    engine::Handle<engine::AudioSource> engineSound, crashSound, skidSound, reverseSound;
    std::string engineClip = "bus_engine", crashClip = "crash", skidClip = "skid", reverseClip = "reverse_beep";

    // ---- hooks (see the top of this file) ----
    std::function<void(float kmh)> onSpeed;
    std::function<void(float kmh)> onCollision;
    std::function<void(int lightType, bool isActive)> onLightChange;
    std::function<void(const std::string& state)> onHazardLamp;
    std::function<bool()> readInCabView;
    std::function<PedalFeed()> readPedals;
    std::function<Handling()> readHandling;
    std::function<void()> onOutOfFuel;

    // The last desktop/on-screen input read (before the console override and the pedal feed).
    DriverInput controls;
    InputMapper mapper;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCollisionEnter(engine::Collider& other, float impactSpeed) override;

private:
    engine::Routine ChangingGear(int gear);
    void ensureVehicle();
    void dropVehicle();
    void gatherInputs(float dt);
    void drive(float dt);
    void applyResistance(float dt);
    void applySteeringHelper(float dt);
    void burnFuel(float dt);
    void updateGearbox(float dt);
    void readWheels();
    void updateVisuals(float dt);
    void updateLean(float dt);
    void poseLean();
    void updateSounds();
    void ensureParts();
    void dent(const glm::vec3& point, const glm::vec3& normal, float depth);

    // Bullet objects and per-run state; a copy (Instantiate) starts without them.
    struct Runtime {
        btRaycastVehicle* vehicle = nullptr;
        void* raycaster = nullptr;
        void* world = nullptr;
        int bodyGeneration = -1;
        float lastYaw = 0.0f;
        bool hasLastYaw = false;
        float velocityAngle = 0.0f;
        float reverseTimer = 0.0f;
        glm::vec3 lastVelocity{0.0f};
        bool hasLastVelocity = false;
        float rollRate = 0.0f, pitchRate = 0.0f;
        glm::vec3 leanRestPosition{0.0f};
        glm::quat leanRestRotation{1.0f, 0.0f, 0.0f, 0.0f};
        const engine::GameObject* leanRestOf = nullptr;
        std::vector<double> sparkBusyUntil;
        struct Dented {
            engine::Handle<engine::MeshRenderer> renderer;
            engine::MeshPtr original;
        };
        std::vector<Dented> dented;
        glm::vec3 steeringWheelBase{0.0f};
        bool steeringWheelBaseKnown = false;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    } rt_;
    engine::Rigidbody* body() const;
};

}  // namespace vehicle
