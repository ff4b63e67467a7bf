// The 38 route scenes: each build index of the three level tables loads its route file and builds
// the city around the level's controller, interface and bus; with `--test-road` every one of them
// loads the flat test road's file instead.
#pragma once

#include "content/RouteFile.h"
#include "engine/Scene.h"

namespace content {

// Registers the route scene of every route build index (RouteBuildIndices).
void RegisterRouteScenes();

// Builds the scene of a route that was read: the level (controller, interface, cameras, bus),
// the ground, roads, junctions, traffic lanes, zones, bays, station set-ups, driving path,
// waiting passengers and scenery.
void BuildRouteScene(engine::Scene& scene, const RouteFile& route);

// The route's signalled junctions (BuildJunction, as wide as their widest arm) under a
// "Junctions" child of `city`.
void BuildRouteJunctions(engine::GameObject* city, const RouteFile& route);

// What a route whose file cannot be read loads instead: the message naming the file and the
// fault, and the way back to the main menu.
void BuildBrokenRouteScene(engine::Scene& scene, int buildIndex, const std::string& error);

// The level of build index `buildIndex` on the flat test road: its file (read at every load) built
// as that level's world, or the broken-route scene when the file cannot be read.
void BuildTestRoute(engine::Scene& scene, int buildIndex);

// Every route build index on the flat test road, "Scenes/TestRoute<N>", each with its route's own
// table row: what `--test-road` plays instead of the cities.
void RegisterTestRoutes();

}  // namespace content
