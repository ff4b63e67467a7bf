// The 15 bus models, built from simple shapes with the material names the paint expects, the parts
// a driving bus needs, and the passenger figures that ride in them.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "vehicle/BusModel.h"

class PlayerCtr;

namespace content {

// The layers the cameras choose the bus's parts by: its shell (every view but the in-cab one),
// what is under its roof (every view but the map, which sees the roof from above) and the cab's
// insides (the in-cab view only).
constexpr int kBusShellLayer = 8, kBusInsideLayer = 9, kBusCabLayer = 10;

// Builds bus `bus` (0 to 14) as an inactive child "Cars_<bus>" of `parent`, with its PlayerCtr:
// the painted body, glass, tyres, plates, the company's logo and name spots and the co-driver.
// Null for an index outside the catalogue or without a parent.
engine::GameObject* BuildBusModel(int bus, engine::GameObject* parent);

// How bus `bus` drives: its size, weight, wheels, engine, brakes, tank and the driver's eyes.
// Bus 0 for an index outside the catalogue.
vehicle::BusModel BusHandling(int bus);

// Which model a bus built by BuildBusModel is (it keeps that when renamed); -1 for anything else.
int BusModelIndex(const engine::GameObject* bus);

// The inside of a built bus as the road needs it: seat groups and their spots, the co-driver's
// seat, the boarding path, the luggage, the four dashboard toggles with the parts they move, the
// wiper icon, the in-cab lamps and icons and the vehicle's audio node. Nothing twice; false for a
// bus that BuildBusModel did not make.
bool AddBusInterior(engine::GameObject* bus, PlayerCtr* ctr);

// Makes a built bus drivable: its interior, the vehicle controller with the model's handling and
// four wheels, the "carBody" box that rides on the springs, the driver's place for the in-cab view
// and the road's trigger handler. The controller and the handler stay off until the bus starts
// driving. False for a bus that BuildBusModel did not make.
bool DressBusForDriving(engine::GameObject* bus, PlayerCtr* ctr);

// A passenger figure "<name>": head, body, arms and two-part legs on a pelvis, and an Animator
// that starts in `state`. The figure stands on its origin facing +z; "Walk" swings its limbs,
// "Idle" and "stand_iedl" stand, "Sitting" sits it on a seat whose spot is on the floor.
engine::GameObject* BuildPassengerFigure(engine::GameObject* parent, const std::string& name, glm::vec4 coat,
                                         const std::string& state);

// Remembers which model a bus is.
class BusModelTag : public engine::Component {
    ENGINE_DATA_COMPONENT(BusModelTag)
public:
    int bus = -1;
};

// Moves a bus part (a door leaf, a wiper arm, the roof hatch, the co-driver on the way to the
// door) between its closed and open pose as its animator says: `openState` opens it, any other
// state closes it. A sweeping part (the wipers) swings to and fro while open and rests when closed.
class BusPartMotion : public engine::Component {
    ENGINE_COMPONENT(BusPartMotion)
public:
    engine::Handle<engine::Animator> source;
    std::string openState = "open";
    glm::vec3 closedPosition{0.0f}, openPosition{0.0f};
    glm::vec3 closedEuler{0.0f}, openEuler{0.0f};
    float seconds = 1.0f;  // from closed to open
    bool sweep = false;
    float sweepPeriod = 1.4f;  // seconds for one swing out and back
    float openness = 0.0f;     // 0 closed .. 1 open

    void Update() override;
};

// Poses a passenger figure by its animator's state every frame.
// What the player's bus shows of what it does, read off its vehicle each frame: brake lamps lit
// while the brakes or the handbrake hold, the indicators blinking with the dashboard's indicator
// mode (outside and on the dashboard), the speedometer's and fuel gauge's needles, and the route's
// terminal on the destination sign. Lamps are emissive materials swapped in and out, not lights.
class BusLook : public engine::Component {
    ENGINE_COMPONENT(BusLook)
public:
    std::vector<engine::Handle<engine::MeshRenderer>> brakeLamps, leftIndicators, rightIndicators;
    engine::MaterialPtr brakeOn, brakeOff, indicatorOn, indicatorOff;
    engine::Handle<engine::GameObject> speedNeedle, fuelNeedle;  // turned about their z axis
    float dialTopSpeed = 120.0f;                                 // km/h at the speedometer's last mark
    float speedSweep = 270.0f;                                   // degrees from 0 to dialTopSpeed
    float fuelSweep = 90.0f;                                     // degrees from empty to full
    // The dashboard's door lamps, lit while their door's toggle (front, rear) stands open.
    std::vector<engine::Handle<engine::Animator>> doorToggles;
    std::vector<engine::Handle<engine::MeshRenderer>> doorLamps;
    engine::MaterialPtr doorOn, doorOff;
    // The cab's indicator and hazard lamps: each lit while the dashboard display has its animator
    // blinking ("lightChange"), in the lit half of the indicators' second; dark otherwise.
    struct SignalLamp {
        engine::Handle<engine::Animator> state;
        engine::Handle<engine::MeshRenderer> lamp;
        engine::MaterialPtr on, off;
    };
    std::vector<SignalLamp> signalLamps;
    // The cab's warning lamps, in the colour the dashboard display gives their icons.
    struct WarningLamp {
        engine::Handle<engine::Image> icon;
        engine::Handle<engine::MeshRenderer> lamp;
    };
    std::vector<WarningLamp> warningLamps;
    engine::Handle<engine::MeshRenderer> sign;  // its material shows the destination's text
    std::string destination;                    // what the sign shows; the current route's terminal when empty

    // What it shows now (read by the tests).
    bool braking = false;
    bool leftLit = false, rightLit = false;
    float speedDegrees = 0.0f, fuelDegrees = 0.0f;
    std::string shownDestination;

    void LateUpdate() override;
    // The terminal of the route being driven, from the level table the route list chose.
    static std::string CurrentTerminal();
    // The texture id the renderer draws a sign's text from.
    static std::string SignTexture(const std::string& text) { return "text:" + text; }
};

class FigurePose : public engine::Component {
    ENGINE_COMPONENT(FigurePose)
public:
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::GameObject> pelvis, hipL, hipR, kneeL, kneeR, armL, armR;
    static constexpr float kStandingHip = 0.9f;  // pelvis above the feet, standing
    static constexpr float kSeatHeight = 0.48f;  // ... and above the floor, seated

    void Update() override;
    // Applies the pose of `state` at `seconds` into it.
    void Pose(const std::string& state, float seconds);

private:
    std::string posed_;  // the state last posed
};

}  // namespace content
