// The quality level sets the traffic's numbers and radii and the driving camera's far clip; the
// rendering quality sets shadows, anti-aliasing and filtering.
#include <tuple>

#include "AidsTestSupport.h"

namespace aidstest {
namespace {

struct TrafficRow {
    int quality;
    int cars;
    float farClip, interval, activation, spawn;
};
// The index of a row equals its quality number. Whole numbers may stand in the float columns
// despite the braces because they are constants that a float holds exactly.
constexpr TrafficRow kTable[] = {
    {0, 8, 450, 4, 150, 200},  {1, 10, 500, 4, 180, 300}, {2, 15, 600, 3, 180, 350},
    {3, 20, 700, 3, 180, 400}, {4, 25, 800, 2, 200, 400}, {5, 25, 1000, 2, 200, 400},
};

// Everything the quality level sets, in one comparable value.
auto applied(const Game_Manager* gm) {
    // The traffic controller is used without a null check, so this may be called only in a level
    // that has traffic. The far clip is element 7, which a test below picks out by that index.
    const traffic::TrafficController* t = traffic::TrafficController::Instance.get();
    return std::make_tuple(t->poolSize, t->density, t->spawnInterval, t->minSpawnDistance, t->headlightCullDistance,
                           t->activationRadius, t->spawnRadius, gm->Player_CarData.m_camera->farClipPlane);
}

TEST_F(AidsTest, EachQualityLevelReachesTheTrafficAndTheDrivingCamera) {
    ASSERT_TRUE(load());
    ASSERT_TRUE(traffic());
    for (const TrafficRow& r : kTable) {
        GameTempDate.Qualityvalue = r.quality;
        gm->QualityvalueSetting();
        // The spawn distance of 40 and the headlight distance of 100 are the same at each level,
        // so the table has no column for them.
        EXPECT_EQ(applied(gm),
                  std::make_tuple(r.cars, r.cars, r.interval, 40.0f, 100.0f, r.activation, r.spawn, r.farClip))
            << "quality " << r.quality;
    }
}

TEST_F(AidsTest, Quality4And5DifferOnlyInTheFarClip) {
    ASSERT_TRUE(load());
    GameTempDate.Qualityvalue = 4;
    gm->QualityvalueSetting();
    auto four = applied(gm);
    GameTempDate.Qualityvalue = 5;
    gm->QualityvalueSetting();
    auto five = applied(gm);
    EXPECT_EQ(std::get<7>(four), 800.0f);
    EXPECT_EQ(std::get<7>(five), 1000.0f);
    // With the far clips made equal, any other difference between the two levels would show in the
    // comparison.
    std::get<7>(four) = std::get<7>(five);
    EXPECT_EQ(four, five);
}

TEST_F(AidsTest, AQualityOutsideTheTableChangesNothing) {
    ASSERT_TRUE(load());
    GameTempDate.Qualityvalue = 2;
    gm->QualityvalueSetting();
    const auto before = applied(gm);
    // -1 and 6 are the nearest numbers outside the table's 0 to 5. The values of level 2 must
    // survive all three.
    for (int q : {-1, 6, 40}) {
        GameTempDate.Qualityvalue = q;
        gm->QualityvalueSetting();
        EXPECT_EQ(applied(gm), before) << q;
    }
}

TEST_F(AidsTest, LevelStartCentresTheTrafficOnTheBusAtTheChosenQuality) {
    // Set before the load because the level start applies the quality by itself; the test does not
    // call QualityvalueSetting.
    GameTempDate.Qualityvalue = 3;
    ASSERT_TRUE(load(true));
    traffic::TrafficController* t = traffic();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->center.get(), PlayerCtr::Instance->car.get());
    EXPECT_EQ(applied(gm), std::make_tuple(20, 20, 3.0f, 40.0f, 100.0f, 180.0f, 400.0f, 700.0f));
    runSeconds(20.0);
    EXPECT_GT(t->activeCount(), 0) << "the side road fills with cars";
    EXPECT_LE(t->activeCount(), 20);
    const glm::vec3 busAt = PlayerCtr::Instance->car->transform.position();
    // The pool also holds cars that are switched off, and those may be anywhere, so only active
    // ones are measured.
    for (auto& h : t->cars())
        if (traffic::TrafficCar* car = h.get(); car && car->gameObject()->activeSelf()) {
            const glm::vec3 d = car->transform().position() - busAt;
            // Height is left out of the distance. 180 is the activation radius of level 3, with
            // one unit of slack.
            EXPECT_LE(glm::length(glm::vec2(d.x, d.z)), 180.0f + 1.0f);
            EXPECT_EQ(car->gameObject()->layer, 30) << "the toll gates know traffic by its layer";
        }
}

TEST_F(AidsTest, PickingAQualityInTheSettingsReappliesTheTable) {
    ASSERT_TRUE(load(true));
    click("SettingPanel");
    engine::GameObject* drop = findAny("QualitySet");
    ASSERT_TRUE(drop && drop->activeInHierarchy());
    // The dropdown's index is the quality number itself, and changing it applies the table at
    // once.
    drop->GetComponent<engine::Dropdown>()->SetValue(4);
    EXPECT_EQ(GameTempDate.Qualityvalue, 4);
    EXPECT_EQ(traffic()->poolSize, 25);
    EXPECT_EQ(drivingCamera()->farClipPlane, 800.0f);
}

TEST_F(AidsTest, ALevelWithoutTrafficLeavesTheViewDistanceAlone) {
    engine::SceneManager::Register("Bare", 50, [](engine::Scene& s) {
        engine::GameObject* root = s.CreateObject("root");
        auto* level = root->CreateChild("Game_Manager")->AddComponent<Game_Manager>();
        auto* cam = root->CreateChild("m_camera")->AddComponent<engine::Camera>();
        // No row of the table has 123, so the value proves that the camera was not touched.
        cam->farClipPlane = 123.0f;
        level->Player_CarData.m_camera = cam;
    });
    GameTempDate.Qualityvalue = 5;
    engine::SceneManager::LoadScene("Bare");
    runFrames(2);
    gm = Game_Manager::Instance.get();
    ASSERT_TRUE(gm);
    EXPECT_EQ(traffic(), nullptr);
    EXPECT_EQ(drivingCamera()->farClipPlane, 123.0f) << "the level start skips the quality";
    gm->QualityvalueSetting();  // as the settings panel does: the view distance still follows
    EXPECT_EQ(drivingCamera()->farClipPlane, 1000.0f);
}

TEST_F(AidsTest, RenderingQualityTypes) {
    using engine::QualitySettings;
    ASSERT_TRUE(load());
    struct Case {
        int type;
        int shadows;
        float distance;
        int samples;
        int anisotropic;
    };
    // Types 3 and -1 are unknown and get the same values as type 1.
    const Case cases[] = {{2, 2, 60, 4, 2}, {0, 0, 0, 0, 0}, {1, 1, 60, 2, 1}, {3, 1, 60, 2, 1}, {-1, 1, 60, 2, 1}};
    for (const Case& c : cases) {
        gm->GameQualitySettings(c.type);
        EXPECT_EQ(QualitySettings::shadows, c.shadows) << c.type;
        EXPECT_EQ(QualitySettings::shadowDistance, c.distance) << c.type;
        EXPECT_EQ(QualitySettings::antiAliasing, c.samples) << c.type;
        EXPECT_EQ(Game_Manager::anisotropicFiltering, c.anisotropic) << c.type;
    }
}

}  // namespace
}  // namespace aidstest
