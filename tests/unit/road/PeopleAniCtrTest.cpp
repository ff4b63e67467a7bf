// Passenger walkers: the boarding steps and their rate, targets nearer than a step, luggage on
// short paths, the alighting walk to the pavement, and the level's release of the figures.
#include <string>
#include <vector>

#include "RoadTestSupport.h"
#include "game/road/PeopleAniCtr.h"

namespace roadtest {
namespace {

using engine::GameObject;

class WalkerTest : public RoadTest {
protected:
    // The bus at the origin with a boarding path of the given points (bus-local), `groups` seat
    // groups of two spots along +z at x = 3, `bags` luggage objects, and one figure at the origin.
    void build(const std::vector<glm::vec3>& points, int groups = 2, int bags = 2) {
        load([](engine::Scene&, GameObject*) {});
        busObj->transform.setPosition(glm::vec3(0.0f));
        auto* ctr = busObj->GetComponent<PlayerCtr>();
        GameObject* path = busObj->CreateChild("wait_peoplePath");
        for (size_t i = 0; i < points.size(); ++i)
            path->CreateChild("boardPoint_" + std::to_string(i))->transform.localPosition = points[i];
        ctr->wait_peoplePath = path;
        GameObject* seats = busObj->CreateChild("Seats");
        for (int g = 0; g < groups; ++g) {
            GameObject* group = seats->CreateChild("Seats_" + std::to_string(g));
            group->transform.localPosition = {3.0f, 0.0f, 1.0f * g};
            for (int s = 0; s < 2; ++s) group->CreateChild("seat_" + std::to_string(s))->CreateChild("seated");
        }
        ctr->Seats = seats;
        GameObject* luggage = busObj->CreateChild("Luggages");
        for (int b = 0; b < bags; ++b) luggage->CreateChild("Luggage_" + std::to_string(b))->SetActive(false);
        ctr->Luggages = luggage;
        figure = find("Road")->CreateChild("figure");
        figure->AddComponent<engine::Animator>();
        walker = figure->AddComponent<PeopleAniCtr>();
    }
    bool bagShown(int i) { return find("Luggages")->child(i)->activeSelf(); }
    // Runs frames until the figure is gone or `seconds` have passed.
    void walkIn(double seconds = 20.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && figure->activeSelf(); ++i) runFrames(1);
    }
    GameObject* figure = nullptr;
    engine::Handle<PeopleAniCtr> walker;
};

TEST_F(WalkerTest, APointNearerThanOneStepGetsNoStepOfItsOwn) {
    build({{0.05f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}});
    walker->ToMove();
    // The first tick runs at once: it finds no step planned for point 0 and heads for point 1.
    EXPECT_EQ(walker->next_PathPoint, 1);
    EXPECT_EQ(walker->pathSpeedNum, 10);
    EXPECT_NEAR(figure->transform.position().x, 0.1f, 1e-4f);
    EXPECT_EQ(figure->GetComponent<engine::Animator>()->currentState, "Walk");
}

TEST_F(WalkerTest, StopsOneStepShortOfEachPointAndVanishesPastItsSeatGroup) {
    build({{0.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 1.0f}});
    walker->endpath = 1;
    walker->ToMove();
    for (int i = 0; i < 600 && walker->next_PathPoint < 1; ++i) runFrames(1);
    // Retargeted one step before point 0 (at z 0.9), from where it was, to point 1.
    EXPECT_NEAR(figure->transform.position().z, 0.9f, 0.02f);
    EXPECT_NEAR(walker->realNextPointpos.x, 3.0f, 1e-4f);
    walkIn();
    EXPECT_FALSE(figure->activeSelf());
    EXPECT_EQ(walker->next_PathPoint, 3);
    // Its last target was seat group 1.
    EXPECT_NEAR(walker->realNextPointpos.z, 1.0f, 1e-4f);
}

struct Rate {
    const char* name;
    float dt;
    int frames;  // one second
    int steps;   // steps in that second, with the one taken at once
};

class WalkerRateTest : public WalkerTest, public ::testing::WithParamInterface<Rate> {};

TEST_P(WalkerRateTest, StepsEveryTwoHundredthsAtMostOncePerFrame) {
    const Rate r = GetParam();
    build({{20.0f, 0.0f, 0.0f}});
    walker->ToMove();
    runFrames(r.frames, r.dt);
    EXPECT_NEAR(figure->transform.position().x, r.steps * 0.1f, r.steps * 0.002f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WalkerRateTest,
                         ::testing::Values(Rate{"Fps50", 0.02f, 50, 51}, Rate{"Fps20", 0.05f, 20, 21},
                                           Rate{"Fps60", 1.0f / 60.0f, 60, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

// Path length against the luggage: shown on the way in when the walk heads for index 3, hidden on
// the way out when it heads back to path point 3.
struct Luggage {
    int points;
    bool shownBoarding;
    bool hiddenAlighting;
};

class LuggageTest : public WalkerTest, public ::testing::WithParamInterface<Luggage> {};

TEST_P(LuggageTest, ShowsAndHidesByPathLength) {
    const Luggage l = GetParam();
    std::vector<glm::vec3> points;
    for (int i = 0; i < l.points; ++i) points.push_back({0.3f * (i + 1), 0.0f, 0.0f});
    build(points);
    walker->ToMove();
    walkIn();
    ASSERT_FALSE(figure->activeSelf());
    EXPECT_EQ(bagShown(0), l.shownBoarding);

    gm->end_PointPeoplePos = find("Road")->CreateChild("PeopleEndPos");
    gm->end_PointPeoplePos->CreateChild("spot_0")->transform.localPosition = {-0.3f, 0.0f, 0.0f};
    find("Luggages")->child(0)->SetActive(true);
    figure->SetActive(true);
    walker->PeoPleOutCar();
    runSeconds(60.0);
    EXPECT_EQ(figure->GetComponent<engine::Animator>()->currentState, "stand_iedl");
    EXPECT_EQ(bagShown(0), !l.hiddenAlighting);
}

INSTANTIATE_TEST_SUITE_P(PathLengths, LuggageTest,
                         ::testing::Values(Luggage{1, false, false}, Luggage{2, true, false}, Luggage{3, true, false},
                                           Luggage{4, true, true}, Luggage{5, true, true}));

TEST_F(WalkerTest, PassengersBeyondTheLuggageRackShowNoLuggage) {
    build({{0.3f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}, {0.9f, 0.0f, 0.0f}, {1.2f, 0.0f, 0.0f}}, 3, 1);
    walker->endpath = 2;
    walker->ToMove();
    walkIn();
    EXPECT_FALSE(figure->activeSelf());
    EXPECT_FALSE(bagShown(0));
}

TEST_F(WalkerTest, SurplusPassengersShareTheFirstStandingSpot) {
    build({{2.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}}, 4, 4);
    GameObject* spots = find("Road")->CreateChild("PeopleEndPos");
    spots->CreateChild("spot_0")->transform.localPosition = {0.0f, 0.0f, -1.0f};
    spots->CreateChild("spot_1")->transform.localPosition = {0.0f, 0.0f, -3.0f};
    gm->end_PointPeoplePos = spots;
    walker->endpath = 3;
    walker->PeoPleOutCar();
    // It starts at its seat group, with that group's seated passengers hidden.
    EXPECT_NEAR(glm::distance(figure->transform.position(), glm::vec3(3.0f, 0.0f, 3.0f)), 0.0f, 0.2f);
    EXPECT_FALSE(find("Seats_3/seat_0/seated")->activeSelf());
    EXPECT_TRUE(find("Seats_2/seat_0/seated")->activeSelf());
    runSeconds(90.0);
    EXPECT_EQ(walker->endpath, 0);
    EXPECT_EQ(figure->GetComponent<engine::Animator>()->currentState, "stand_iedl");
    EXPECT_LT(glm::distance(figure->transform.position(), glm::vec3(0.0f, 0.0f, -1.0f)), 0.15f);
    EXPECT_TRUE(figure->activeSelf());
}

TEST_F(WalkerTest, AlightingStepsComeOncePerSecond) {
    build({{0.0f, 0.0f, 10.0f}}, 1, 1);
    gm->end_PointPeoplePos = find("Road")->CreateChild("PeopleEndPos");
    gm->end_PointPeoplePos->CreateChild("spot_0");
    walker->PeoPleOutCar();
    const glm::vec3 start = figure->transform.position();  // after the step taken at once
    runSeconds(9.5);
    // One step per second: about 0.9 units in 9.5 seconds.
    EXPECT_NEAR(glm::distance(figure->transform.position(), start), 0.9f, 0.02f);
}

TEST_F(WalkerTest, OverToMoveHidesAWalkingFigureAndLeavesASeatedOneHidden) {
    build({{5.0f, 0.0f, 0.0f}});
    walker->ToMove();
    runSeconds(0.5);
    walker->OverToMove();
    EXPECT_FALSE(figure->activeSelf());
    const glm::vec3 where = figure->transform.position();
    runSeconds(0.5);
    EXPECT_EQ(figure->transform.position(), where);
    walker->OverToMove();
    EXPECT_FALSE(figure->activeSelf());
}

// ---- the level controller's side ------------------------------------------------------------

class LevelWalkersTest : public WalkerTest {
protected:
    void buildWithWaiting(int count) {
        build({{0.3f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}});
        GameObject* waiting = find("Road")->CreateChild("wait_people");
        for (int i = 0; i < count; ++i) {
            GameObject* f = waiting->CreateChild("wait_people_" + std::to_string(i));
            f->transform.localPosition = {-2.0f, 0.0f, 1.0f * i};
            f->AddComponent<engine::Animator>();
        }
        gm->wait_people = waiting;
    }
};

TEST_F(LevelWalkersTest, BoardingGivesEachFigureItsWalkerAndStartsThemOneByOne) {
    buildWithWaiting(2);
    gm->PeoPleToCar();
    runSeconds(1.1);
    auto* first = find("wait_people_0")->GetComponent<PeopleAniCtr>();
    auto* second = find("wait_people_1")->GetComponent<PeopleAniCtr>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->endpath, 0);
    EXPECT_EQ(second->endpath, 1);
    EXPECT_NE(find("wait_people_0")->transform.position(), glm::vec3(-2.0f, 0.0f, 0.0f));
    EXPECT_EQ(find("wait_people_1")->transform.position(), glm::vec3(-2.0f, 0.0f, 1.0f));
}

TEST_F(LevelWalkersTest, AtTheTerminalTheCueReleasesOneFigureEveryTwoSeconds) {
    buildWithWaiting(2);
    gm->end_PointPeoplePos = find("Road")->CreateChild("PeopleEndPos");
    gm->end_PointPeoplePos->CreateChild("spot_0");
    for (auto& f : gm->wait_people->children()) f->SetActive(false);
    find("Road")->CreateChild("cue")->AddComponent<PeopleOutCue>();
    runSeconds(1.0);
    EXPECT_FALSE(find("wait_people_0")->activeSelf()) << "nothing before the doors open at the terminal";
    gm->GameState = 6;
    runSeconds(0.5);
    EXPECT_TRUE(find("wait_people_0")->activeSelf());
    EXPECT_FALSE(find("wait_people_1")->activeSelf());
    EXPECT_LT(glm::distance(find("wait_people_0")->transform.position(), glm::vec3(3.0f, 0.0f, 0.0f)), 0.2f);
    EXPECT_FALSE(find("Seats_0/seat_0/seated")->activeSelf());
    runSeconds(2.0);
    EXPECT_TRUE(find("wait_people_1")->activeSelf());
    EXPECT_EQ(find("wait_people_1")->GetComponent<engine::Animator>()->currentState, "Walk");
}

}  // namespace
}  // namespace roadtest
