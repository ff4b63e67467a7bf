// The 38 route scenes: each build index of the three level tables loads its route file and builds
// the city around the level's controller, interface and bus.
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

// What a route whose file cannot be read loads instead: the message naming the file and the
// fault, and the way back to the main menu.
void BuildBrokenRouteScene(engine::Scene& scene, int buildIndex, const std::string& error);

}  // namespace content
