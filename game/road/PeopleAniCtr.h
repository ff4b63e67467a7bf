// A walking passenger figure: straight-line steps along the bus's boarding path into its seat
// group, or back out of the bus to a spot on the pavement at the terminal.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Routine.h"

class PeopleAniCtr : public engine::Component {
    ENGINE_COMPONENT(PeopleAniCtr)
public:
    int endpath = 0;                           // seat group and luggage of this passenger; at the terminal its spot
    int next_PathPoint = 0;                    // index of the current target on the path
    engine::Handle<engine::GameObject> Paths;  // the bus's boarding path
    int startSpeedNum = 0;                     // steps taken toward the current target
    int pathSpeedNum = 0;                      // steps planned for the current target
    glm::vec3 speed{0.0f};                     // displacement of one step
    glm::vec3 realNextPointpos{0.0f};

    static constexpr float kStep = 0.1f;           // length of a step, a little more when truncated
    static constexpr double kBoardingTick = 0.02;  // seconds between boarding steps
    static constexpr int kLuggagePoint = 3;        // heading for this path point shows the luggage

    // Boarding: walk the path into the bus and vanish at the seat group.
    void ToMove();
    void UpDateSpeed();
    engine::Routine PeoPleTOCarAni();
    // Boarding is over: stop walking and vanish wherever the figure is.
    void OverToMove();

    // Alighting: reappear at the seat group, walk the path backwards to the pavement, stand.
    void PeoPleOutCar();
    void UpDateSpeed2();
    engine::Routine PeoPleTOCarAni2();

    // Gives the level controller's boarding its walkers (see PassengerWalkers); called by every
    // driving bus and by the road builders, and harmless to repeat.
    static void InstallWalkerHooks();

private:
    // Aims at `target`: the step count for the distance and the step that covers it.
    void aimAt(engine::GameObject* target);
    // One tick of either walk; `alighting` picks the retarget.
    void step(bool alighting);
    bool walking_ = false;     // a walk is under way (its routine runs)
    bool pendingAim_ = false;  // the current target gave no steps: retarget on the next tick
};

// The scene's binding of the alighting release: starts the level controller's
// `PeoPleOutCarAni` once, when the run reaches state 6 (the doors open at the terminal), so the
// passengers walk off while the result panel comes up.
class PeopleOutCue : public engine::Component {
    ENGINE_COMPONENT(PeopleOutCue)
public:
    bool released = false;
    void Update() override;
};
