// The big-map drag.
#include "game/level/hud/MiniMapMove.h"

#include "engine/render/RenderData.h"
#include "game/level/Game_Manager.h"

namespace {
// Turns pointer movement into steps of the mini-map camera. Press stores a start point; each Drag
// moves by the difference and makes the current point the new start. Events bring only deltas, so
// pointer_ sums them from zero at each press.
engine::Camera* mapCamera() {
    Game_Manager* gm = Game_Manager::Instance.get();
    return gm ? gm->Player_CarData.MiniMapCamera.get() : nullptr;
}
}  // namespace

void MiniMapMove::Awake() {
    if (engine::Camera* cam = mapCamera()) cam->transform().localPosition = {0.0f, kHomeHeight, 0.0f};
}

void MiniMapMove::Press(glm::vec2 pointer) { startPos = pointer; }

void MiniMapMove::Drag(glm::vec2 pointer) {
    // Up the screen (y falling) is north, +z, on the map.
    offsetPos = {pointer.x - startPos.x, 0.0f, -(pointer.y - startPos.y)};
    // A drag 3 units right and 4 up gives offsetPos (3, 0, 4) and a step of (6, 0, 8).
    if (engine::Camera* cam = mapCamera()) cam->transform().Translate(offsetPos * kStepScale);
    startPos = pointer;
}

void MiniMapMove::Release(glm::vec2 pointer) { startPos = pointer; }

void MiniMapMove::OnPointerDown() {
    pointer_ = glm::vec2(0.0f);
    Press(pointer_);
}

void MiniMapMove::OnDrag(glm::vec2 delta) {
    pointer_ += delta;
    Drag(pointer_);
}

void MiniMapMove::OnPointerUp() { Release(pointer_); }
