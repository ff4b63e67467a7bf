// The 15 bus models as the game uses them: the parts the boarding, the dashboard and the paint
// look up, seats that grow with the bus, the co-driver of buses 3 and 4, handling that fits the
// size, moving doors and wipers, passenger figures that walk and sit, and a drive into the pickup
// bay with boarding on a real route for every model.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/BusModels.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "vehicle/DashboardObjects.h"
#include "vehicle/VehicleController.h"

namespace {

using engine::GameObject;
using worldtest::runFrames;
using worldtest::WorldTest;

constexpr int kBuses = 15;

int spotCount(const PlayerCtr& bus) {
    int n = 0;
    for (auto& group : bus.Seats->children()) n += group->childCount();
    return n;
}

// Every model built and dressed for driving in one scene, side by side.
class BusYard : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::SceneManager::Register("BusYard", 16, [this](engine::Scene& s) {
            GameObject* yard = s.CreateObject("yard");
            for (int b = 0; b < kBuses; ++b) {
                GameObject* bus = content::BuildBusModel(b, yard);
                bus->transform.localPosition = {8.0f * b, 0.0f, 0.0f};
                bus->SetActive(true);
                buses.push_back(bus);
            }
        });
        engine::SceneManager::LoadScene(16);
        runFrames(1);
    }
    PlayerCtr* dressed(int b) {
        auto* ctr = buses[static_cast<size_t>(b)]->GetComponent<PlayerCtr>();
        EXPECT_TRUE(content::DressBusForDriving(buses[static_cast<size_t>(b)], ctr)) << b;
        return ctr;
    }
    std::vector<GameObject*> buses;
};

TEST_F(BusYard, EveryModelHasThePartsTheGameLooksUp) {
    for (int b = 0; b < kBuses; ++b) {
        SCOPED_TRACE("bus " + std::to_string(b));
        GameObject* bus = buses[static_cast<size_t>(b)];
        EXPECT_EQ(bus->name, "Cars_" + std::to_string(b));
        EXPECT_EQ(content::BusModelIndex(bus), b);
        PlayerCtr* ctr = dressed(b);
        ASSERT_TRUE(ctr);
        // The paint: the body material shows first on some panels, an unnamed one takes the trim;
        // glass and tyres are named and keep their look.
        bool bodyFirst = false, unnamed = false;
        for (auto& r : ctr->carbodymr) {
            ASSERT_TRUE(r);
            ASSERT_FALSE(r->materials.empty());
            bodyFirst =
                bodyFirst || PlayerCtr::MaterialBaseName(r->materials[0]->name) == PlayerCtr::BodyMaterialName(b);
            for (auto& m : r->materials) unnamed = unnamed || PlayerCtr::MaterialBaseName(m->name).empty();
            for (auto& m : r->materials) EXPECT_NE(m->name, "glass");
        }
        EXPECT_TRUE(bodyFirst && unnamed);
        std::vector<engine::MeshRenderer*> all;
        bus->GetComponentsInChildren<engine::MeshRenderer>(all);
        std::set<std::string> names;
        for (auto* r : all) names.insert(r->materials.empty() ? "" : r->materials[0]->name);
        EXPECT_TRUE(names.count("glass") && names.count("tyre"));

        // Seat groups with empty spots inside the body, a boarding path of steps longer than one
        // walking step, luggage for every group, hidden until its passenger boards.
        const vehicle::BusModel m = content::BusHandling(b);
        ASSERT_TRUE(ctr->Seats);
        ASSERT_GE(ctr->Seats->childCount(), 3);
        for (auto& group : ctr->Seats->children()) {
            ASSERT_GE(group->childCount(), 2);
            for (auto& spot : group->children()) {
                EXPECT_EQ(spot->childCount(), 0) << spot->name;
                const glm::vec3 p = bus->transform.InverseTransformPoint(spot->transform.position());
                EXPECT_LT(std::abs(p.x), m.width / 2) << spot->name;
                EXPECT_LT(std::abs(p.z), m.length / 2) << spot->name;
            }
        }
        ASSERT_TRUE(ctr->wait_peoplePath);
        ASSERT_GE(ctr->wait_peoplePath->childCount(), 4);
        for (int i = 1; i < ctr->wait_peoplePath->childCount(); ++i)
            EXPECT_GT(glm::distance(ctr->wait_peoplePath->child(i)->transform.position(),
                                    ctr->wait_peoplePath->child(i - 1)->transform.position()),
                      0.1f);
        ASSERT_TRUE(ctr->Luggages);
        EXPECT_EQ(ctr->Luggages->childCount(), ctr->Seats->childCount());
        for (auto& bag : ctr->Luggages->children()) EXPECT_FALSE(bag->activeSelf());

        // The four toggles each move a part; the co-driver's node with its door walk on its
        // parent; the plates, the company's spots, the cab and the audio node.
        ASSERT_EQ(ctr->car_anis.size(), 4u);
        std::vector<content::BusPartMotion*> parts;
        bus->GetComponentsInChildren<content::BusPartMotion>(parts);
        for (auto& a : ctr->car_anis) {
            ASSERT_TRUE(a);
            EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](auto* p) { return p->source.get() == a.get(); }));
        }
        ASSERT_TRUE(ctr->copilot);
        ASSERT_TRUE(ctr->copilot->gameObject()->parent()->GetComponent<engine::Animator>());
        EXPECT_EQ(ctr->copilot->gameObject()->GetComponent<content::FigurePose>() != nullptr, b == 3 || b == 4)
            << "a co-driver rides on buses 3 and 4 only";
        EXPECT_TRUE(ctr->copilotSeats);
        EXPECT_GE(ctr->carID.size(), 2u);
        EXPECT_FALSE(ctr->cmpImg.empty());
        EXPECT_FALSE(ctr->cmpname.empty());
        EXPECT_TRUE(ctr->wiper && ctr->LeftSignal && ctr->RightSignal && ctr->Hazard && ctr->FuelIcon);
        EXPECT_TRUE(bus->Find("All Audio Sources"));
        auto* v = bus->GetComponent<vehicle::VehicleController>();
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->enabled()) << "off until the bus starts driving";
        ASSERT_EQ(v->wheels.size(), 4u);
        for (auto& w : v->wheels) EXPECT_TRUE(w.visual) << w.name;
        ASSERT_TRUE(v->cabPoint);
        const glm::vec3 eyes = v->cabPoint->transform.localPosition;
        EXPECT_LT(eyes.x, 0.0f) << "the driver sits on the left";
        EXPECT_GT(eyes.y, 1.5f);
        EXPECT_LT(eyes.y, m.height);
        // Dressing twice adds nothing.
        const int groups = ctr->Seats->childCount();
        EXPECT_TRUE(content::DressBusForDriving(bus, ctr));
        EXPECT_EQ(ctr->Seats->childCount(), groups);
        std::vector<vehicle::VehicleController*> controllers;
        bus->GetComponentsInChildren<vehicle::VehicleController>(controllers);
        EXPECT_EQ(controllers.size(), 1u);
    }
}

TEST_F(BusYard, SeatsGrowWithTheBusAndTheCoachOutweighsTheMinibus) {
    struct Row {
        float length;
        int spots;
        int bus;
    };
    std::vector<Row> rows;
    std::set<float> masses;
    for (int b = 0; b < kBuses; ++b) {
        const vehicle::BusModel m = content::BusHandling(b);
        rows.push_back({m.length, spotCount(*dressed(b)), b});
        masses.insert(m.mass);
        EXPECT_GE(m.topSpeed, 90.0f) << b;
        EXPECT_GE(m.brakeForce / m.mass, 5.0f) << "bus " << b << " stops like the others";
        EXPECT_GE(m.maxEngineForce / m.mass, 1.5f) << "bus " << b << " pulls away like the others";
        EXPECT_GT(m.wheelbase, 0.5f * m.length) << b;
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.length < b.length; });
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i].spots, rows[i - 1].spots)
            << "bus " << rows[i].bus << " is longer than bus " << rows[i - 1].bus;
    EXPECT_GT(rows.back().spots, 2 * rows.front().spots);
    const vehicle::BusModel mini = content::BusHandling(0), coach = content::BusHandling(14);
    EXPECT_GT(coach.mass, 2.0f * mini.mass);
    EXPECT_GT(coach.length, mini.length + 5.0f);
    EXPECT_GT(coach.height, mini.height);
    EXPECT_GE(masses.size(), 12u) << "each model its own weight";
}

TEST_F(BusYard, TogglesOpenAndCloseTheirParts) {
    PlayerCtr* city = dressed(6);  // two doors
    PlayerCtr* van = dressed(1);   // one sliding door and a rear door
    for (PlayerCtr* ctr : {city, van}) {
        std::vector<content::BusPartMotion*> parts;
        ctr->gameObject()->GetComponentsInChildren<content::BusPartMotion>(parts);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(ctr->name() + " toggle " + std::to_string(i));
            engine::Animator* a = ctr->car_anis[static_cast<size_t>(i)].get();
            content::BusPartMotion* part =
                *std::find_if(parts.begin(), parts.end(), [&](auto* p) { return p->source.get() == a; });
            const glm::vec3 closedPos = part->transform().localPosition, closedRot = part->transform().localEulerAngles;
            a->Play("open");
            runFrames(120);
            const bool moved = glm::distance(part->transform().localPosition, closedPos) > 0.05f ||
                               glm::distance(part->transform().localEulerAngles, closedRot) > 5.0f;
            EXPECT_TRUE(moved);
            a->Play("close");
            runFrames(120);
            EXPECT_LT(glm::distance(part->transform().localPosition, closedPos), 1e-3f);
            EXPECT_LT(glm::distance(part->transform().localEulerAngles, closedRot), 1e-2f);
        }
    }
}

// The cab's lamps light only while what they show is on: the indicator and hazard lamps in the lit
// half of the blink while the dashboard blinks them, dark in the other half; the door lamps while
// their door is open; the handbrake's warning lamp in the display's lit colour while it holds.
TEST_F(BusYard, CabLampsLightOnlyWhileWhatTheyShowIsOn) {
    using vehicle::IndicatorMode;
    struct Case {
        const char* name;
        IndicatorMode mode;
        bool frontDoor, left, hazard, right;
    };
    const Case cases[] = {
        {"all off", IndicatorMode::Off, false, false, false, false},
        {"left, front door open", IndicatorMode::Left, true, true, false, false},
        {"right", IndicatorMode::Right, false, false, false, true},
        {"hazard", IndicatorMode::Hazard, false, true, true, true},
    };
    PlayerCtr* ctr = dressed(9);
    GameObject* bus = ctr->gameObject();
    auto* look = bus->GetComponent<content::BusLook>();
    auto* v = bus->GetComponent<vehicle::VehicleController>();
    ASSERT_TRUE(look && v);
    auto signalLit = [&](const char* name) {
        for (const auto& s : look->signalLamps)
            if (s.lamp && s.lamp->gameObject()->name == name) return s.lamp->materials[0] == s.on;
        ADD_FAILURE() << "no lamp " << name;
        return false;
    };
    auto doorLit = [&](size_t i) { return look->doorLamps.at(i)->materials[0] == look->doorOn; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->indicator = c.mode;
        ctr->car_anis[2]->Play(c.frontDoor ? "open" : "close");
        for (int half = 0; half < 2; ++half) {
            const bool wantOn = half == 0;  // first the lit half of the blink, then the dark one
            for (int i = 0; i < 90; ++i) {
                runFrames(1);
                if (c.mode == IndicatorMode::Off || v->indicatorLampOn() == wantOn) break;
            }
            EXPECT_EQ(signalLit("LeftSignal"), c.left && wantOn) << "half " << half;
            EXPECT_EQ(signalLit("Hazard"), c.hazard && wantOn) << "half " << half;
            EXPECT_EQ(signalLit("RightSignal"), c.right && wantOn) << "half " << half;
            EXPECT_EQ(doorLit(0), c.frontDoor);
            EXPECT_FALSE(doorLit(1)) << "the rear door stays shut";
        }
    }
    GameObject* park = bus->FindDeep("Park2Lamp");
    ASSERT_TRUE(park);
    auto* display = bus->FindDeep("cabIcons")->GetComponent<vehicle::DashboardObjects>();
    ASSERT_TRUE(display);
    EXPECT_EQ(park->GetComponent<engine::MeshRenderer>()->materials[0]->color, display->darkColor);
    v->handbrakeInput = 1.0f;
    runFrames(1);
    EXPECT_EQ(park->GetComponent<engine::MeshRenderer>()->materials[0]->color, display->litColor);
}

// The speedometer is numbered every 20 km/h up to its last mark, the fuel gauge from E to F, all
// drawn by the text renderer.
TEST_F(BusYard, DialsCarryTheirNumbers) {
    struct Case {
        int bus;
        int top;  // km/h at the speedometer's last mark
    };
    for (const Case c : {Case{9, 120}, Case{14, 140}}) {
        SCOPED_TRACE("bus " + std::to_string(c.bus));
        GameObject* bus = dressed(c.bus)->gameObject();
        std::vector<std::string> numbers;
        for (int i = 0;; ++i) {
            GameObject* n = bus->FindDeep("speedometer_number_" + std::to_string(i));
            if (!n) break;
            numbers.push_back(n->GetComponent<engine::MeshRenderer>()->materials[0]->texture);
        }
        std::vector<std::string> want;
        for (int v = 0; v <= c.top; v += 20) want.push_back(content::BusLook::SignTexture(std::to_string(v)));
        EXPECT_EQ(numbers, want);
        EXPECT_EQ(bus->FindDeep("fuelGauge_number_0")->GetComponent<engine::MeshRenderer>()->materials[0]->texture,
                  content::BusLook::SignTexture("E"));
        EXPECT_EQ(bus->FindDeep("fuelGauge_number_1")->GetComponent<engine::MeshRenderer>()->materials[0]->texture,
                  content::BusLook::SignTexture("F"));
    }
}

TEST_F(BusYard, PassengerFiguresStandWalkAndSit) {
    GameObject* yard = engine::FindObject("yard");
    GameObject* g = content::BuildPassengerFigure(yard, "figure", {1, 0, 0, 1}, "Idle");
    auto* anim = g->GetComponent<engine::Animator>();
    auto* pose = g->GetComponent<content::FigurePose>();
    ASSERT_TRUE(anim && pose);
    EXPECT_EQ(anim->currentState, "Idle");
    struct Case {
        const char* state;
        float hip;
        bool thighForward;
        bool castsShadows;  // seated, under the bus's roof, it sits in the roof's shadow
    };
    const Case cases[] = {{"Idle", content::FigurePose::kStandingHip, false, true},
                          {"Sitting", content::FigurePose::kSeatHeight, true, false},
                          {"stand_iedl", content::FigurePose::kStandingHip, false, true},
                          {"Walk", content::FigurePose::kStandingHip, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        anim->Play(c.state);
        runFrames(3);
        EXPECT_FLOAT_EQ(pose->pelvis->transform.localPosition.y, c.hip);
        EXPECT_EQ(std::abs(pose->hipL->transform.localEulerAngles.x) > 80.0f, c.thighForward);
        // ... and the map, seeing the roof from above, leaves it out.
        for (engine::MeshRenderer* r : g->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            EXPECT_EQ(r->castShadows, c.castsShadows) << r->gameObject()->name;
            EXPECT_EQ(r->gameObject()->layer, c.castsShadows ? 0 : content::kBusInsideLayer) << r->gameObject()->name;
        }
    }
    // Walking swings the legs to and fro; a seated copy keeps its pose.
    anim->Play("Walk");
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        lo = std::min(lo, pose->hipL->transform.localEulerAngles.x);
        hi = std::max(hi, pose->hipL->transform.localEulerAngles.x);
    }
    EXPECT_LT(lo, -15.0f);
    EXPECT_GT(hi, 15.0f);
    anim->Play("Sitting");
    runFrames(1);
    GameObject* copy = engine::Instantiate(g, yard);
    runFrames(2);
    auto* copied = copy->GetComponent<content::FigurePose>();
    EXPECT_EQ(copied->pelvis->parent(), copy) << "the copy poses its own limbs";
    EXPECT_FLOAT_EQ(copied->pelvis->transform.localPosition.y, content::FigurePose::kSeatHeight);
}

// Each model on a real route: the route driver takes it into the pickup bay, the passengers board
// and every seat is filled, and it drives off.
class EveryBusOnTheRoad : public WorldTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryBusOnTheRoad, DrivesIntoThePickupBayAndBoards) {
    const int bus = GetParam();
    GameTempDate.carIndex = bus;
    GameTempDate.wait_people = 4;
    Game_Manager* gm = load(7);
    ASSERT_NE(gm, nullptr);
    PlayerCtr* ctr = PlayerCtr::Instance.get();
    ASSERT_TRUE(ctr);
    EXPECT_EQ(content::BusModelIndex(ctr->gameObject()), bus);
    std::string why;
    ASSERT_TRUE(Autopilot::Switch(true, &why)) << why;
    ASSERT_GE(until([&] { return gm->GameState >= 1; }, 120.0), 0.0) << Autopilot::Instance->activity;
    engine::GameObject* bay = findAny("StopBay");
    const glm::vec3 d = busObject()->transform.position() - bay->transform.position();
    EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), content::BusHandling(bus).length / 2.0f + 2.0f);
    ASSERT_GE(until([&] { return gm->GameState >= 3; }, 40.0), 0.0);
    EXPECT_EQ(static_cast<int>(gm->carPeoples.size()), spotCount(*ctr)) << "every seat taken";
    auto* v = busObject()->GetComponent<vehicle::VehicleController>();
    ASSERT_GE(until([&] { return v->speed > 15.0f; }, 30.0), 0.0);
    EXPECT_TRUE(v->isGrounded());
    EXPECT_GT(busObject()->transform.up().y, 0.95f) << "upright";
    EXPECT_EQ(GameTempDate.kcCoin, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, EveryBusOnTheRoad, ::testing::Range(0, kBuses));

}  // namespace
