// The scene list of the build.
#include "content/Content.h"

#include "content/LevelParts.h"
#include "content/RouteScenes.h"
#include "engine/render/PictureColours.h"
#include "game/level/DrivingInterface.h"
#include "game/level/Game_Manager.h"
#include "game/platform/ConsoleExtensions.h"
#include "game/autopilot/Autopilot.h"
#include "game/bus/PlayerCtr.h"

namespace content {

namespace {

// What the headless demo does once it reached the main menu: the first Beijing route, driven by
// the autopilot from the pre-drive panel to the terminal.
void addDemoDrive() {
    static const bool added = [] {
        for (const char* step :
             {"level 1", "until scene 1 30", "frames 2", "autopilot on", "until state 3 600", "until state 6 900",
              "until active resultPanel 10", "get kcCoin", "text totalCoinsText", "click ctnGame",
              "until scene Scenes/MainUIScene 30", "get money"})
            ConsoleExtensions::AddDemoStep(step);
        return true;
    }();
    (void)added;
}

}  // namespace

void RegisterAllScenes(bool testRoad) {
    DrivingInterface::RegisterPrefab(BuildPlayUI);
    // The bus icons of the menus and the HUD wear each model's own body colour.
    engine::PictureColours::Set("bus", BusPalette::OwnColors());
    RegisterStartScene();
    RegisterMainMenuScene();
    if (testRoad)
        RegisterTestRoutes();
    else
        RegisterRouteScenes();
    Game_Manager::RegisterConsoleFields();
    Game_Manager::RegisterAidsConsole();
    Autopilot::RegisterConsole();
    addDemoDrive();
}

}  // namespace content
