// The bus holder: which model stands on the showroom point, and its survival across scenes.
#include "game/bus/BusHolder.h"

#include "engine/Log.h"
#include "game/data/GameTempDate.h"
#include "game/data/EventCtrl.h"

void BusHolder::Awake() {
    // Each main menu brings its own holder. A level hands the old one back with DestroySelf; one
    // that is still around (a level left some other way) would carry a second set of buses.
    if (BusHolder* old = Instance.get(); old && old != this) engine::Destroy(old->gameObject());
    engine::DontDestroyOnLoad(gameObject());
    Instance = this;
}

void BusHolder::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void BusHolder::showOnPoint(engine::GameObject* model) {
    if (!model) return;
    if (CarShowPoint) model->transform.setPosition(CarShowPoint->transform.position());
    model->SetActive(true);
}

void BusHolder::CarInit() {
    const int bus = GameTempDate.carIndex;
    if (bus < 0 || bus >= static_cast<int>(Cars.size()) || !Cars[static_cast<size_t>(bus)]) {
        engine::Log::Info("CarInit: no bus model {}", bus);
        return;
    }
    playerCar = Cars[static_cast<size_t>(bus)];
    showOnPoint(playerCar.get());
    EventCtrl::Instance().DispatchEvent(EventCtrlType::BusShown);
}

void BusHolder::ChangeCar(int carIndex) {
    if (carIndex == GameTempDate.carIndex) return;
    if (carIndex < 0 || carIndex >= static_cast<int>(Cars.size()) || !Cars[static_cast<size_t>(carIndex)]) {
        engine::Log::Info("ChangeCar: no bus model {}", carIndex);
        return;
    }
    for (auto& model : Cars)
        if (model) model->SetActive(false);
    GameTempDate.carIndex = carIndex;
    playerCar = Cars[static_cast<size_t>(carIndex)];
    showOnPoint(playerCar.get());
    EventCtrl::Instance().DispatchEvent(EventCtrlType::BusShown);
}

void BusHolder::DestroySelf() { engine::Destroy(gameObject()); }
