// Delayed calls as routines.
#include "game/data/Tool.h"

engine::Routine Tool::DelayFuc(std::function<void()> action, float delay) {
    co_await engine::Wait(delay);
    if (action) action();
}
