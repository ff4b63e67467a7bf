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
// Every route build index (RouteBuildIndices) on the flat test road, "Scenes/TestRoute<N>", each
// with its route's own table row: what `--test-road` plays instead of the cities.
void RegisterTestRoutes();

}  // namespace content
