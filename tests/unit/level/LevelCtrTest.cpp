// The level root: one driving interface instantiated from its prefab, and the bus the main menu
// carried over placed under the root.
#include "LevelTestSupport.h"

#include "content/BusModels.h"
#include "game/level/DrivingInterface.h"
#include "game/level/LevelCtr.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

namespace leveltest {
namespace {

class LevelCtrTest : public LevelTest {
protected:
    // A main menu as far as the level needs one: the bus holder with bus 0 shown.
    void menuWithHolder() {
        // Stands in for the real menu with two buses under one holder. The order matters: the
        // scene is loaded, a frame lets it come up, CarInit then sets playerCar, and only after
        // that can the bus be marked to outlive the menu scene.
        engine::SceneManager::Register("Scenes/MainUIScene", 15, [](engine::Scene& s) {
            engine::GameObject* holderObj = s.CreateObject("BusHolder");
            auto* holder = holderObj->AddComponent<BusHolder>();
            for (int b = 0; b < 2; ++b) holder->Cars.emplace_back(content::BuildBusModel(b, holderObj));
        });
        engine::SceneManager::LoadScene(15);
        runFrames(1);
        BusHolder::Instance->CarInit();
        BusHolder::Instance->playerCar->GetComponent<PlayerCtr>()->DontDestroyOnLoadCar();
    }
    // Walks every loaded scene depth first with its own stack. Only living objects that are active
    // in the hierarchy count, so a hidden or already destroyed copy does not raise the number.
    static int countNamed(const std::string& name) {
        int n = 0;
        for (engine::Scene* s : engine::SceneManager::LoadedScenes())
            for (auto& r : s->roots()) {
                std::vector<engine::GameObject*> stack{r.get()};
                while (!stack.empty()) {
                    engine::GameObject* g = stack.back();
                    stack.pop_back();
                    if (g->isAlive() && g->name == name && g->activeInHierarchy()) ++n;
                    for (auto& c : g->children()) stack.push_back(c.get());
                }
            }
        return n;
    }
};

TEST_F(LevelCtrTest, InstantiatesOneInterfaceAndTakesTheCarriedBus) {
    menuWithHolder();
    // Kept as a plain pointer before the level loads, so that the later checks prove it is the
    // same object and not a new bus of the same kind.
    engine::GameObject* carried = BusHolder::Instance->playerCar.get();
    load(1, 0);
    ASSERT_NE(gm, nullptr);
    engine::GameObject* root = gm->gameObject()->parent();
    EXPECT_EQ(carried->parent(), root) << "the carried bus lives with the level";
    EXPECT_EQ(PlayerCtr::Instance->gameObject(), carried);
    EXPECT_EQ(countNamed("ctngame"), 1) << "one interface in play";
    // The controller's references point into the interface under the level root.
    ASSERT_TRUE(gm->time);
    EXPECT_TRUE(gm->time->gameObject()->activeInHierarchy());
    // The pop-up sits two levels below the root. A reference into some other copy of the interface
    // would fail here even if it were valid in itself.
    EXPECT_EQ(gm->TpopUp.Pop_Up->parent()->parent(), root);
    click("ctngame");
    EXPECT_FALSE(shown("startInfoUpdate"));
    // One second of play shows that the clock writes to the text the controller refers to, and not
    // merely that the reference is set.
    runSeconds(1);
    EXPECT_EQ(gm->time->text, "00:00:01");
    EXPECT_EQ(findAny("Directional Light")->transform.localEulerAngles, glm::vec3(61, -194, 22));
}

TEST_F(LevelCtrTest, TheCarriedBusIsDressedAndTheStandInGoes) {
    menuWithHolder();
    load(1, 0);
    EXPECT_EQ(countNamed("ctngame"), 1);
    EXPECT_TRUE(gm->time);
    EXPECT_EQ(findAny("StandInBus"), nullptr) << "the carried bus drives, the stand-in goes";
    EXPECT_NE(PlayerCtr::Instance->Seats.get(), nullptr) << "the carried bus is dressed for driving";
}

TEST_F(LevelCtrTest, ALevelOnItsOwnDrivesItsStandInBus) {
    load(1, 0);
    engine::GameObject* bus = findAny("StandInBus");
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->activeInHierarchy());
    EXPECT_EQ(PlayerCtr::Instance->gameObject(), bus);
}

}  // namespace
}  // namespace leveltest
