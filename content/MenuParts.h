// Builders of the main menu's parts, called by the main-menu scene builder.
#pragma once

#include "engine/Object.h"
#include "engine/Scene.h"

class MainUICtr;

namespace content {

// The bus selection and garage interface under the menu's canvas, with their fields on `ctr`.
void BuildGarageUi(engine::GameObject* canvas, MainUICtr* ctr);
// The showroom: the 3D paint view, its camera, the bus holder with the 15 bus models.
void BuildShowroom(engine::Scene& scene, MainUICtr* ctr);
// The video reward panel "GetCoins" under a canvas (the menu's, and later a level's).
engine::GameObject* BuildGetCoins(engine::GameObject* canvas);
// Fill the menu's stand-in panels with the sign-in and the lucky wheel.
void BuildSignPanel(engine::GameObject* signPanel);
void BuildLotteryPanel(engine::GameObject* lotteryPanel);

}  // namespace content
