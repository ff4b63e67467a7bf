// The route driver: drives the player bus through its vehicle inputs the way a careful driver
// would. It follows the driving path (before boarding, the run-up to the pickup bay) in its lane,
// at the road's speed, slowing for bends, service stops and toll gates; stops for red lights and
// for the traffic in its way; stops inside the bays, opens the doors, waits for boarding, closes
// the doors, answers the service stops (refuels, rests or repairs when a gauge is low) and
// finishes the run at the terminal. It presses the same dashboard and pop-up buttons a player
// presses. The console's `autopilot on|off` switches it.
//
// Its parts: Autopilot.cpp (switching on, the frame's plan, the console), Track.cpp (the track
// and where things lie on it), RouteFollowing.cpp (the speeds it allows, steering and pedals),
// Junctions.cpp (red lights and the traffic in the way) and Stops.cpp (buttons, doors, pop-ups).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

class Game_Manager;
#include "game/road/Traffic_LightCtr.h"
namespace vehicle {
class VehicleController;
}

class Autopilot : public engine::Component {
    ENGINE_COMPONENT(Autopilot)
public:
    // The driver of the loaded level, while one is switched on.
    static inline engine::Handle<Autopilot> Instance;

    // Switches the driver on for the loaded level or off; false (and why) when there is no level
    // or no player vehicle to drive.
    static bool Switch(bool on, std::string* why = nullptr);
    // The console's `autopilot on|off` and the "autopilot" part of `dump`.
    static void RegisterConsole();

    // ---- what it is doing (read by the console and the tests) ----
    std::string activity = "starting";
    float targetKmh = 0.0f;  // the speed it aims for now
    float progress = 0.0f;   // along the path it follows, units
    float pathLength = 0.0f;
    int redLightStops = 0;    // times it stopped for a red light
    int trafficHolds = 0;     // times it waited for a car in its way
    int servicesTaken = 0;    // refuels, rests and repairs paid for
    std::string stoppingFor;  // what the next stop is for: "red light", "traffic", "bay" or empty

    // ---- how it drives ----
    float cityKmh = 60.0f;      // where the road gives no speed
    float maxKmh = 100.0f;      // never faster, whatever the road allows
    float lateralAccel = 3.0f;  // m/s^2 through bends
    float comfortBrake = 2.0f;  // m/s^2 for stops it sees coming
    float firmBrake = 4.0f;     // m/s^2 it may use for a light that changes
    float bayBrake = 1.2f;      // m/s^2 into a bay
    float serviceKmh = 25.0f;   // through a service stop's zone (it freezes the bus)
    float tollKmh = 35.0f;
    float gaugeToServe = 60.0f;  // a service stop is taken when its gauge is below this

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // A polyline the bus follows, with the distance along it at each point. Lookups near a hint
    // search only the stretch of track around it; a lookup over the whole track goes through a
    // grid of the segments, and both answer what a scan of every segment would.
    struct Track {
        std::vector<glm::vec3> points;
        std::vector<float> cumulative;
        void set(const std::vector<glm::vec3>& pts);
        float length() const { return cumulative.empty() ? 0.0f : cumulative.back(); }
        glm::vec3 at(float s) const;
        glm::vec3 headingAt(float s) const;
        // Distance along the track nearest to p, searched around `hint` (the track may cross itself).
        float locate(const glm::vec3& p, float hint, float window) const;
        // The same answer from a scan of every segment in the window (kept as the reference).
        float locateByScan(const glm::vec3& p, float hint, float window) const;
        // The first point index i >= 1 with cumulative[i] >= s (points.size() when there is none).
        size_t firstPointFrom(float s) const;
        // Where the track enters the box of a trigger volume (its centre line widened by `margin`);
        // negative when it does not.
        float entry(const engine::GameObject* zone, float margin) const;

    private:
        // Segment i (from point i-1 to i) against p: the offset and the distance along the track.
        bool segmentOffset(size_t i, const glm::vec2& p, float& off, float& along) const;
        float locateAnywhere(const glm::vec3& p, float hint) const;
        // The segments by grid cell (flat, x then z), each listed in every cell its box touches.
        float cell_ = 16.0f;
        glm::vec2 gridMin_{0.0f};
        int gridW_ = 0, gridH_ = 0;
        std::vector<uint32_t> cellStart_;  // gridW_*gridH_+1 offsets into cellSegments_
        std::vector<uint32_t> cellSegments_;
        mutable std::vector<uint32_t> seen_;  // per segment: the lookup that last met it
        mutable uint32_t lookup_ = 0;
    };

private:
    // A red-light check on the track: where its stop line lies and the junction that runs it.
    struct RedCheck {
        engine::Handle<engine::GameObject> approach;  // "RedA"
        engine::Handle<Traffic_LightCtr> lights;
        bool xRoad = false;
        float line = 0.0f;  // distance along the track of the stop line
    };
    struct Slow {
        float at = 0.0f;
        float kmh = 0.0f;
    };
    // What the driver has seen of a junction's lamps.
    struct PhaseWatch {
        int signal = -1;
        double since = -1.0;       // when that signal came on (-1: before the driver saw it)
        double blinkSince = -1.0;  // when the yellows began to blink (-1: not blinking)
    };

    Game_Manager* level() const;
    vehicle::VehicleController* vehicle() const;
    engine::GameObject* bus() const;
    void plan(int state);
    void followTrack(vehicle::VehicleController* v, float stopAt, float stopBrake);
    float speedLimitAt(const glm::vec3& p, const glm::vec3& heading) const;
    float vertexSpeed(size_t i) const;
    float bendSpeed(float from, float to) const;
    float redLightStop(float front, float speed);
    float trafficStop(float front, float speed, float horizon);
    void watchPhases();
    void decide(const RedCheck& c, const char* what, double left, double clearIn);
    // Where the bus's front is once its rear has cleared the check beyond a stop line.
    float clearedAt(const RedCheck& c) const;
    bool answerPopUps(Game_Manager* gm);
    bool operateDoors(Game_Manager* gm, bool open);
    bool press(const std::string& name);
    void hold(vehicle::VehicleController* v);

    Track track_;
    int trackState_ = -1;  // the level state the track was made for
    std::vector<RedCheck> redChecks_;
    std::vector<Slow> slows_;
    float stopTarget_ = -1.0f;  // where the front of the bus should come to rest (-1: none)
    float halfLength_ = 5.25f;  // from the bus's origin to its front
    float length_ = 10.5f;      // front to rear
    float halfWidth_ = 1.25f;
    std::map<std::pair<const Traffic_LightCtr*, bool>, PhaseWatch> phases_;  // by junction and road
    float roadKmh_ = 50.0f;
    double limitCheckedAt_ = -1.0;
    double lastPress_ = -10.0;
    double standingSince_ = -1.0;
    float creep_ = 0.0f;  // extra way into a bay that did not count the bus yet
    bool stoppedForRed_ = false;
    float cruise_ = 0.0f;    // throttle learnt for holding the speed against the drag
    bool driving_ = false;   // the drive has been started (the pre-drive panel is behind it)
    float greenIn_ = -1.0f;  // seconds until the red light ahead turns green (-1: unknown)
    bool heldForTraffic_ = false;
    double popUpSince_ = -1.0;
    double deadlockSince_ = -1.0;
    float decidedLine_ = -1.0f;      // the last decision about a light, for the log
    const char* decided_ = nullptr;  // a car in the way has been waiting for the bus since
};
