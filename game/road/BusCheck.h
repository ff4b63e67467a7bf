// The bus's trigger handler: what the road's named volumes do when the player bus drives into and
// out of them (bays, turn announcements, red-light and wrong-way checks, service stops, scenery).
#pragma once

#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

class Game_Manager;

class BusCheck : public engine::Component {
    ENGINE_COMPONENT(BusCheck)
public:
    engine::Handle<engine::Rigidbody> rig;        // the bus's own body
    int cspos = 0;                                // pickup-bay volumes the bus is inside
    bool isRedLight = false;                      // a red-light fine was just given (10 s cool-down)
    int ebdpeopelpos = 0;                         // terminal-bay volumes the bus is inside
    engine::Handle<engine::GameObject> nxFbody;   // armed wrong-way check: "C" under the last "F_nixing"
    engine::Handle<engine::GameObject> redFbody;  // armed red-light check: the last "RedA" entered
    int doorts = 0;                               // bus colliders inside "Door" zones, all zones together

    // Seconds of the red-light cool-down.
    static constexpr double kRedLightCooldown = 10.0;

    // Off until the bus drives (PlayerCtr::CarActive switches it on): a showroom bus reads no road.
    BusCheck() { setEnabled(false); }
    BusCheck(const BusCheck&) = default;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    engine::Routine CloseFpsCheck();

    // A volume's name up to the first space: numbered copies ("F_zuo 2") match their original.
    static std::string_view FirstWord(std::string_view name);

private:
    engine::Rigidbody* body();
    void entered(engine::GameObject* zone, Game_Manager* gm);
    void enteredByFirstWord(engine::GameObject* zone, std::string_view word, Game_Manager* gm, bool& stop);
    void enteredByName(engine::GameObject* zone, const std::string& name, Game_Manager* gm);
    void serviceStop(engine::GameObject* zone, int panel, Game_Manager* gm);
    void pickupCount(engine::GameObject* zone, Game_Manager* gm);
    void terminalCount(engine::GameObject* zone, Game_Manager* gm);
    void stopSequence(Game_Manager* gm);
    void releaseBodyAfter(double seconds);
};
