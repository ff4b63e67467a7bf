// The panel toggle.
#include "game/level/hud/FpsCameraInfoChange.h"

// Flips the panel's own active flag; an unset handle does nothing.
void FpsCameraInfoChange::openOrCloseView() {
    if (engine::GameObject* panel = setPanel.get()) panel->SetActive(!panel->activeSelf());
}
