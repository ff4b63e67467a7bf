// One bus model's own controller: registers the active bus, paints it with the player's skin or
// colour and dresses it with the company's logo, name and the bus's identification text.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"

class PlayerCtr : public engine::Component {
    ENGINE_COMPONENT(PlayerCtr)
public:
    // The bus currently active: set when a bus is created and every time one is shown.
    static inline engine::Handle<PlayerCtr> Instance;

    engine::Handle<engine::GameObject> car;      // the bus's own root node
    engine::Handle<engine::GameObject> carBody;  // the body node, switched on for driving
    // The node with the bus's rigid body (engine::Rigidbody), taken when the bus is created;
    // frozen (kinematic) before a level loads.
    engine::Handle<engine::GameObject> trig;
    engine::Handle<engine::AudioSource> soundplay;                // horn and door sounds
    engine::Handle<engine::Animator> copilot;                     // the co-driver figure
    std::vector<engine::Handle<engine::Text>> carID;              // identification texts on the body
    std::vector<engine::Handle<engine::MeshRenderer>> carbodymr;  // the paintable body renderers
    std::vector<std::string> busSkin;                             // [0] plain body texture, [1..12] skins
    std::vector<engine::Handle<engine::Image>> cmpImg;            // spots that show the company logo
    std::vector<engine::Handle<engine::Text>> cmpname;            // spots that show the company name
    glm::vec4 defColor{0.85f, 0.85f, 0.85f, 1.0f};                // the unnamed materials in the default paint
    engine::Handle<engine::GameObject> carSounds;                 // "All Audio Sources", found on first use

    void Awake() override;
    void OnEnable() override;

    // Applies the stored paint and company identity; a profile without a company changes nothing.
    void SetBody();
    // Paint with colour or skin `index` (0 to 12) and record it as the bus's choice; any other
    // index is refused without a change.
    void ChangeSkinColor(int index);
    void ChangeSkin(int index);
    // Shows or hides the vehicle's own audio node, when the bus has one.
    void CarSoundSet(bool isActive);
    void DontDestroyOnLoadCar();
    void DestroySelf();

    // ==== driving side (defined in PlayerCarDriving.cpp) ====
    engine::Handle<engine::GameObject> Seats;                // child i: seat group i; its children the seat spots
    engine::Handle<engine::GameObject> copilotSeats;         // turned while the co-driver is out of the seat
    engine::Handle<engine::GameObject> wait_peoplePath;      // the boarding path, points in order
    engine::Handle<engine::GameObject> Luggages;             // child i: the luggage of seat group i
    std::vector<engine::Handle<engine::Animator>> car_anis;  // one per dashboard toggle: "open", "close"
    engine::Handle<engine::Image> wiper;                     // the wiper icon
    engine::Handle<engine::Animator> LeftSignal, RightSignal, Hazard;  // in-cab indicator lamps
    engine::Handle<engine::Image> FuelIcon, Lights, Park2;             // in-cab warning icons
    // Parts that stay off in the showroom and read the road once the bus drives (the road's
    // trigger handler, added with the driving dress).
    std::vector<engine::Handle<engine::Component>> drivingParts;
    // Switches the bus from showroom to driving: the body, the vehicle and the driving parts on.
    // The level wires the vehicle to itself before and takes the bus over after (CarInit).
    void CarActive();
    // ==== end driving side ====

    // Body material name of a bus; materials whose name up to the first space equals it (or is
    // empty) take the paint. Empty for an index outside the catalogue.
    static std::string BodyMaterialName(int bus);
    // A material's name up to the first space ("M_K9_1 (Instance)" -> "M_K9_1").
    static std::string MaterialBaseName(const std::string& name);
    static constexpr int kPaintChoices = 13;  // skins and colours 0 to 12

private:
    static glm::vec4 swatchColor(int index);
    static glm::vec4 ownColor(int bus);
    static void redrawGarageMarks();
};

// The palette a main menu gives while it is there (its own swatches, bus colours and logos, which
// the garage may change); the bus reads it before the fallbacks of BusPalette.
struct ShowroomPalette {
    engine::Handle<engine::Component> owner;  // the menu: its palette counts while it lives
    const std::vector<glm::vec4>* swatches = nullptr;
    const std::vector<glm::vec4>* ownColors = nullptr;
    const std::vector<std::string>* logos = nullptr;
    const ShowroomPalette* get() const { return owner && swatches && ownColors && logos ? this : nullptr; }
};

// The palette the paint falls back on when no main menu is there to give its own (a bus dressed in
// a level scene): the same values the showroom gives the menu.
struct BusPalette {
    static const std::vector<glm::vec4>& Swatches();   // colour k at entry k; entry 0 unused
    static const std::vector<glm::vec4>& OwnColors();  // each bus's own colour
    static std::string LogoSprite(int icon);           // company logo k

    static inline ShowroomPalette showroom;  // the main menu's own, while there is one
};
