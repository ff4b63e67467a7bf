// Builders of the driving levels: the level frame every level has and the driving interface.
#pragma once

#include "engine/Object.h"
#include "engine/Scene.h"

class Game_Manager;
class LevelCtr;
class PlayerCtr;
namespace traffic {
class TrafficController;
}

namespace content {

// What BuildLevelFrame made, for the world to build around: the level root "LevelCtr" with its
// controller, the two bays (at the origin until the world places them), the waiting passengers
// (four figures), the templates, the traffic controller (no lanes yet) and the level's own bus.
struct LevelFrame {
    engine::GameObject* root = nullptr;
    LevelCtr* level = nullptr;
    Game_Manager* gm = nullptr;
    engine::GameObject* stopBay = nullptr;
    engine::GameObject* endBay = nullptr;
    engine::GameObject* waitPeople = nullptr;
    engine::GameObject* templates = nullptr;
    traffic::TrafficController* traffic = nullptr;
    engine::GameObject* standInBus = nullptr;
};

// Builds what every level has, whatever its world: the controller with its sounds and templates,
// the light, the bays, the service signs, the bus spot, the waiting passengers, the cameras and
// mini-map, the driving interface, the traffic controller and a bus of the level's own for a level
// loaded without a main menu before it. Changes no game state.
LevelFrame BuildLevelFrame(engine::Scene& scene, int buildIndex);

// The driving interface prefab: fills `playUi` (an empty, switched-off node) with the driving HUD,
// the pre-drive panel, the item shop, the video reward panel and the pop-up layer.
void BuildPlayUI(engine::GameObject* playUi, Game_Manager& level);
// The announcement caption ("announceCaptionBox" with its text "announceCaption"), hidden.
void BuildAnnounceCaption(engine::GameObject* playUi);

// The key help overlay "keyHelp" under `ui`, hidden: every key and controller button of a level.
engine::GameObject* BuildKeyHelp(engine::GameObject* ui);

}  // namespace content
