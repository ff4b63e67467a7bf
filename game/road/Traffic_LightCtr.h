// One signalled junction: the lamp cycle of its two roads, the red-light checks it arms for the
// approaches facing red, and the distance watch that keeps junctions far from the bus dark.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "traffic/TrafficLane.h"

class Traffic_LightCtr : public engine::Component {
    ENGINE_COMPONENT(Traffic_LightCtr)
public:
    using Lamps = std::vector<engine::Handle<engine::GameObject>>;
    // One entry per signal head; the X arrays light the junction's X road, the Z arrays the
    // crossing road. Red and green are walked up to the length of X_RedLight, the yellows up to
    // the length of X_YellowLight.
    Lamps X_RedLight, X_YellowLight, X_GreenLight;
    Lamps Z_RedLight, Z_YellowLight, Z_GreenLight;
    // The junction's red-light checks: 0 and 1 on the Z road, 2 and 3 on the X road.
    Lamps stopChecks;
    bool isXroad = false;   // the X road has green
    bool isactive = false;  // the player bus is near enough for the lights to run

    // What the traffic reads: one signal per approach, on the approach's stop line (its object
    // stands on the line, facing the way the traffic that must stop drives). Red while its road
    // shows red and while the yellows blink; a dark junction holds nobody.
    std::vector<engine::Handle<traffic::TrafficSignal>> xSignals, zSignals;
    float stopLineHalfWidth = 4.0f;  // lanes within this of a stop line's object stop there

    static constexpr double kSteady = 10.0;    // seconds of steady red and green
    static constexpr double kBlinkHalf = 0.5;  // yellow on, then off
    static constexpr int kBlinks = 3;
    static constexpr double kDarkRecheck = 1.0;  // a dark junction looks again after this
    static constexpr double kWatchPeriod = 0.5;
    static constexpr float kActiveDistance = 150.0f;

    // What the junction shows to the traffic on each road.
    enum class Signal { Dark, Red, Green };
    Signal xSignal() const { return xSignal_; }
    Signal zSignal() const { return zSignal_; }
    bool yellowOn() const { return yellowOn_; }
    bool blinking() const { return blinking_; }

    void Start() override;  // starts both routines; puts the stop lines into the scene's traffic
    void OnDestroy() override;
    engine::Routine lightChange();
    engine::Routine lightActive();

private:
    void steadyPhase();
    void allDark();
    void setYellows(bool on);
    void publish();
    void addStopLines();
    Signal xSignal_ = Signal::Dark;
    Signal zSignal_ = Signal::Dark;
    bool yellowOn_ = false;
    bool blinking_ = false;  // the yellows' three seconds between two phases
};
