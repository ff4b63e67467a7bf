// Roadside service-stop signs.
#include "game/road/ServiceStopSign.h"

#include "game/level/Game_Manager.h"

// Forwards the tapped sign's stop type to Game_Manager, if one exists.
void ServiceStopSign::Ask() {
    if (Game_Manager* gm = Game_Manager::Instance.get()) gm->ShowPop_UpPanelCheck(stopType);
}
