// The level controller's operations that only the road uses: the alighting release that sends the
// passengers back out of the bus at the terminal.
#include "engine/Routine.h"
#include "game/level/Game_Manager.h"
#include "game/road/PeopleAniCtr.h"

engine::Routine Game_Manager::PeoPleOutCarAni() {
    peopleNum = 0;
    while (wait_people && peopleNum < wait_people->childCount()) {
        if (engine::GameObject* figure = wait_people->child(peopleNum)) {
            figure->SetActive(true);
            auto* walker = figure->GetComponent<PeopleAniCtr>();
            if (!walker) {
                walker = figure->AddComponent<PeopleAniCtr>();
                walker->endpath = peopleNum;
            }
            walker->PeoPleOutCar();
        }
        co_await engine::Wait(2.0);
        peopleNum += 1;
    }
}
