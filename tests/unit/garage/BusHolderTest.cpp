// The bus holder: which model stands on the showroom point, the selection it records, the
// showroom camera's field of view, and its survival across scenes.
#include <algorithm>

#include "tests/unit/garage/GarageTestSupport.h"

namespace {

using garagetest::GarageTest;
using garagetest::runSeconds;

// Runs the bus holder in a loaded garage and reads the results from shared state:
// GameTempDate.carIndex, PlayerCtr::Instance and the showroom camera. The helpers look up the
// current instance on each call, so they need loadGarage first and follow a holder that has been
// replaced. The tests go from the first display through changes of bus and refused indices to the
// holder's life across scenes.
class BusHolderTest : public GarageTest {
protected:
    static BusHolder* holder() { return BusHolder::Instance.get(); }
    static engine::GameObject* model(int bus) { return holder()->Cars[static_cast<size_t>(bus)].get(); }
    static float fov() { return MainUICtr::Instance->showCamera->fieldOfView; }
};

TEST_F(BusHolderTest, TheMenuStartShowsTheSelectedBusOnThePoint) {
    // The choice has to be made before loading, because the holder shows the selected bus as the
    // menu starts.
    GameTempDate.carIndex = 6;
    loadGarage();
    EXPECT_EQ(holder()->playerCar.get(), model(6));
    EXPECT_TRUE(model(6)->activeSelf());
    EXPECT_EQ(model(6)->transform.position(), holder()->CarShowPoint->transform.position());
    EXPECT_EQ(PlayerCtr::Instance.get(), model(6)->GetComponent<PlayerCtr>());
    runSeconds(1.1);
    EXPECT_FLOAT_EQ(fov(), 32.0f);
}

TEST_F(BusHolderTest, ChangingTheBusShowsOnlyTheNewOneAndSelectsIt) {
    loadGarage();
    holder()->ChangeCar(7);
    EXPECT_EQ(GameTempDate.carIndex, 7);
    EXPECT_EQ(holder()->playerCar.get(), model(7));
    for (int bus = 0; bus < 15; ++bus) EXPECT_EQ(model(bus)->activeSelf(), bus == 7) << bus;
    EXPECT_EQ(model(7)->transform.position(), holder()->CarShowPoint->transform.position());
    EXPECT_EQ(PlayerCtr::Instance.get(), model(7)->GetComponent<PlayerCtr>());
}

TEST_F(BusHolderTest, TheShowroomCameraMovesToEachBusFieldOfViewOverOneSecond) {
    loadGarage();
    runSeconds(1.1);
    const float expected[15] = {23, 27, 24, 28, 28, 20, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    EXPECT_FLOAT_EQ(fov(), expected[0]);
    // This order makes the field of view both fall and rise: 23 to 20, 27, 32, 24 and back to 23.
    for (int bus : {5, 1, 14, 2, 0}) {
        const float from = fov();
        holder()->ChangeCar(bus);
        runSeconds(0.5);
        const float half = fov();
        // A value strictly between the two ends shows a gradual move, without fixing the easing
        // curve.
        EXPECT_TRUE((half > std::min(from, expected[bus]) && half < std::max(from, expected[bus])) ||
                    from == expected[bus])
            << "half way to bus " << bus << ": " << half;
        // Together with the first half this makes 1.05 s, just past the one-second move.
        runSeconds(0.55);
        EXPECT_FLOAT_EQ(fov(), expected[bus]) << "bus " << bus;
    }
}

TEST_F(BusHolderTest, TheSelectedIndexOrOneOutsideTheCatalogueChangesNothing) {
    loadGarage();
    // Not even re-showing the model: one that was hidden stays hidden.
    model(0)->SetActive(false);
    holder()->ChangeCar(0);
    EXPECT_FALSE(model(0)->activeSelf());
    model(0)->SetActive(true);
    // Valid indices run from 0 to 14, so -1 and 15 are the nearest ones outside.
    for (int bad : {-1, 15, 99}) {
        holder()->ChangeCar(bad);
        EXPECT_EQ(GameTempDate.carIndex, 0) << bad;
        EXPECT_TRUE(model(0)->activeSelf()) << bad;
    }
}

TEST_F(BusHolderTest, TheHolderOutlivesTheMenuUntilItDestroysItself) {
    loadGarage();
    // Handles can be tested after their object is destroyed, which a raw pointer does not allow.
    engine::Handle<BusHolder> first(holder());
    engine::Handle<engine::GameObject> bus(model(0));
    // The new scene makes only a ground object, so a holder found afterwards must be the old one.
    engine::SceneManager::Register("Elsewhere", 93, [](engine::Scene& s) { s.CreateObject("ground"); });
    engine::SceneManager::LoadScene("Elsewhere");
    garagetest::runFrames(2);
    ASSERT_TRUE(first);
    EXPECT_TRUE(bus);
    EXPECT_EQ(first->gameObject()->scene(), engine::SceneManager::PersistentScene());
    first->DestroySelf();
    // Running a frame first means the test does not require the destruction to be immediate.
    garagetest::runFrames(1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(bus);
}

TEST_F(BusHolderTest, ANewMenuLeavesOneHolder) {
    loadGarage();
    engine::Handle<BusHolder> first(holder());
    loadGarage();
    EXPECT_FALSE(first) << "a holder left behind goes when the next menu brings its own";
    ASSERT_TRUE(holder());
    int holders = 0;
    // Only root objects are searched, and isAlive leaves out those already destroyed but still
    // listed.
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& root : s->roots())
            if (root->isAlive() && root->GetComponent<BusHolder>()) ++holders;
    EXPECT_EQ(holders, 1);
}

}  // namespace
