// Where interface elements sit on the screen and which one the pointer is over. Pure scene-tree
// reading: no window or GL needed, so the hit rules are tested headless.
#pragma once

#include <glm/glm.hpp>
#include <glm/mat3x3.hpp>
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"

namespace frontend {

// Reference units (1280 x 720) to window pixels: one uniform scale, centred, so that the
// interface keeps its proportions in any window shape.
struct UiScale {
    float scale = 1.0f;
    glm::vec2 offset{0.0f};
    static UiScale forWindow(int pixelWidth, int pixelHeight);
    glm::vec2 toPixels(glm::vec2 ref) const { return ref * scale + offset; }
    glm::vec2 toReference(glm::vec2 px) const { return (px - offset) / scale; }
    // The window's room beyond the reference screen, in reference units (both sides together):
    // a 4:3 window has room above and below, a wide one at the sides.
    glm::vec2 spread() const { return scale > 0.0f ? offset * 2.0f / scale : glm::vec2(0.0f); }
};

// Where the interface may use the window's room beyond the reference screen (UiScale::spread):
// each element placed straight on the screen (on a canvas, or on a container that covers the
// screen) keeps to the corner, edge or middle of the third it lies in, and an element that covers
// the screen (a backdrop, the dimming under a panel) stretches over the whole window. Zero, the
// default, lays out on the reference screen alone.
void setScreenSpread(glm::vec2 spread);
glm::vec2 screenSpread();

// One drawn element, in draw order (later on top).
struct UiNode {
    engine::GameObject* object = nullptr;
    // Absolute, reference units, top-left origin: where the element lies on the screen (for a
    // turned element, the box around it).
    engine::UiRect rect;
    // The element's own units (0..w, 0..h from its top-left corner) to the screen's: its place,
    // and the offset, turn and scale of its transform and those above it, about their centres.
    glm::mat3 transform{1.0f};
    float alpha = 1.0f;    // product of the CanvasGroup alphas above it
    bool raycasts = true;  // false inside a group that does not block raycasts
};

// Every active element under the top-level Canvases of the scenes, the Canvases ordered by
// sortingOrder (stable, so equal orders keep scene order), each tree depth first.
std::vector<UiNode> collectUi(const std::vector<engine::Scene*>& scenes);
void collectUiFrom(engine::GameObject* root, std::vector<UiNode>& out);  // below one Canvas object
// True when the transform only moves (the element is drawn upright at its size).
bool isUpright(const glm::mat3& m);

// The option rectangles of an expanded drop-down: below it, or above when they would leave the screen.
std::vector<engine::UiRect> dropdownOptionRects(const engine::UiRect& box, int optionCount);

struct UiHit {
    engine::GameObject* hit = nullptr;       // the topmost element under the pointer that takes rays
    engine::GameObject* receiver = nullptr;  // who gets the pointer events (null: the hit only blocks)
    engine::GameObject* dropdown = nullptr;  // an expanded drop-down whose list was hit
    int dropdownOption = -1;                 // the option under the pointer, -1 outside the list
};

// Topmost first. An element takes rays when it has a size and holds a raycast-target graphic, a
// selectable widget, or a behaviour of the game's own and no children (a panel's controller on a
// container, sized to the screen, would otherwise catch every click meant for the screen under it). The receiver is the
// nearest object at or above the hit with a selectable widget, else with a behaviour of its own. An expanded drop-down
// list lies above everything: a click outside it only closes it (the hit is the drop-down, option -1).
UiHit hitTest(const std::vector<UiNode>& nodes, glm::vec2 point);

// Value of a slider whose track spans `track` for a pointer at x (reference units).
float sliderValueAt(const engine::UiRect& track, float x, float minValue, float maxValue);
// A slider much taller than wide (the accelerator pedal) runs from its foot (min) to its top (max).
bool sliderRunsUp(const engine::UiRect& track);
// The value under a pointer at `point`, along the slider's length whichever way it runs.
float sliderValueAt(const engine::UiRect& track, glm::vec2 point, float minValue, float maxValue);

// True for components that the engine draws or keeps as data, false for behaviours of the game.
bool isEngineDataComponent(const engine::Component& c);

}  // namespace frontend
