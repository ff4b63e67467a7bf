// Every scene of the game, registered with the scene manager under its name and build index.
#pragma once

namespace content {

// Registers every scene builder; called at each program start (and in-process restart). With
// `testRoad`, every route build index plays the flat test road's file instead of its city.
void RegisterAllScenes(bool testRoad = false);

// Build index 0: the start scene with the consent view and the loading screen.
void RegisterStartScene();
// Build index 15: the main menu "Scenes/MainUIScene", with the menu's console commands.
void RegisterMainMenuScene();

}  // namespace content
