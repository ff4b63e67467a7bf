// Every scene of the game, registered with the scene manager under its name and build index.
#pragma once

namespace content {

// Registers every scene builder; called at each program start (and in-process restart). With
// `testRoad`, every route build index keeps the flat test road instead of its city.
void RegisterAllScenes(bool testRoad = false);

// Build index 0: the start scene with the consent view and the loading screen.
void RegisterStartScene();
// Build index 15: the main menu "Scenes/MainUIScene", with the menu's console commands.
void RegisterMainMenuScene();
// Build indices 1-14, 17-28, 29-40: stand-in route scenes until the level scenes exist; the level
// scenes' own registration replaces this call.
void RegisterLevelStandIns();
// Build indices 1-14, 17-28, 29-40: the test route with each route's own table row, registered
// after the stand-ins so that it replaces them; also the level's console fields and commands.
void RegisterTestRoutes();

}  // namespace content
