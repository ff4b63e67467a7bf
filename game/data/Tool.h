// Small timing helpers shared by the game's screens.
#pragma once

#include <functional>

#include "engine/Routine.h"

struct Tool {
    // Runs the action once after `delay` seconds of game time (standing still while paused). Start
    // it on the owning component: owner->StartCoroutine(Tool::DelayFuc(...)); if the owner is
    // destroyed or stops its routines first, the action never runs.
    static engine::Routine DelayFuc(std::function<void()> action, float delay);
};
