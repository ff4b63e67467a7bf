// The fuel has one source while the bus drives, its tank: however the fuel is changed, the
// console's `fuel`, the record's field, the gauge on the screen, the tank and the stored key read
// the same percentage.
#include "LevelTestSupport.h"
#include "game/data/FieldRegistry.h"
#include "vehicle/VehicleController.h"

namespace leveltest {
namespace {

class FuelTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        Game_Manager::RegisterConsoleFields();
        load(1, 0);
        ASSERT_NE(gm, nullptr);
        gm->ResetTinfo();
    }
    static int field(const std::string& path) {
        nlohmann::json v;
        std::string error;
        EXPECT_TRUE(FieldRegistry::Get(path, v, error)) << error;
        return v.is_number_integer() ? v.get<int>() : -1;
    }
    int tankPercent() const { return static_cast<int>(gm->vehicleFuel() * 100.0f / gm->vehicleFuelCapacity() + 1e-3f); }
    std::string gaugeText() const {
        gm->Updatethreeinfo();
        engine::Text* t = gm->TpopUp.threeInfo.empty() ? nullptr : gm->TpopUp.threeInfo[0].get();
        return t ? t->text : "<no gauge>";
    }
    int stored() const {
        GameTempDate.SaveAllDate();
        return store->GetInt("tInfopercentageIntArray0");
    }
};

TEST_F(FuelTest, ConsoleFieldGaugeTankAndStoredKeyAgreeHoweverTheFuelChanges) {
    ASSERT_GT(gm->vehicleFuelCapacity(), 0.0f) << "the bus has a tank";
    struct Case {
        const char* how;
        std::function<void(Game_Manager*)> change;
        int percent;
    } cases[] = {
        {"console fuel",
         [](Game_Manager*) {
             std::string e;
             FieldRegistry::Set("fuel", 37, e);
         },
         37},
        {"record field",
         [](Game_Manager*) {
             std::string e;
             FieldRegistry::Set("tInfopercentage[0]", 55, e);
         },
         55},
        {"whole record",
         [](Game_Manager*) {
             std::string e;
             FieldRegistry::Set("tInfopercentage", nlohmann::json::array({64, 90, 90}), e);
         },
         64},
        {"the tank burns down",
         [](Game_Manager* gm) {
             gm->setVehicleFuel(gm->vehicleFuelCapacity() * 0.213f);
             gm->GaugeTick();
         },
         21},
        {"the gas station fills up",
         [](Game_Manager* gm) {
             gm->TpopUp.pType = 0;
             gm->CarREover();
         },
         100},
        {"a fuel can",
         [](Game_Manager* gm) {
             gm->SetFuelPercent(30);
             GameTempDate.reCarByAD = false;
             gm->TpopUp.pType = 3;
             gm->CarREover();
         },
         80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.change(gm);
        EXPECT_EQ(tankPercent(), c.percent);
        EXPECT_EQ(gm->FuelPercent(), c.percent);
        EXPECT_EQ(field("fuel"), c.percent);
        EXPECT_EQ(field("tInfopercentage[0]"), c.percent);
        EXPECT_EQ(gauges()[0], c.percent);
        EXPECT_EQ(gaugeText(), std::to_string(c.percent) + "%");
        EXPECT_EQ(stored(), c.percent);
    }
}

TEST_F(FuelTest, TheTankStartsDrivingWithTheFuelTheRecordCarriedOver) {
    engine::Engine::Shutdown();
    engine::SceneManager::clearRegistry();
    GameTempDate.tInfopercentage = {42, 100, 100};
    load(1, 0);
    ASSERT_NE(gm, nullptr);
    gm->ResetTinfo();
    EXPECT_EQ(tankPercent(), 42);
    EXPECT_EQ(field("fuel"), 42);
}

}  // namespace
}  // namespace leveltest
