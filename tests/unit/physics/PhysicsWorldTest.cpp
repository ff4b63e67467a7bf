// The physics world: bodies, triggers, layers, ray casts and the life cycle of colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// Runs a physics world through small scenes and checks body motion, contact callbacks, layer
// filtering, ray casts and how colliders come and go. Most tests build their objects in the
// callback given to load, advance time with frames, and then read transforms, cast rays or count
// the strings that Recorder components append to the shared list heard. The fixture empties that
// list and creates a new world before each test, then shuts the engine down while the world still
// exists. One test drives the world by Step alone, with no scene.
constexpr float kDt = 1.0f / 60.0f;
// Shared by all recorders, so it keeps the order of callbacks across objects. It is cleared in
// SetUp and nowhere else, so counts add up over a whole test.
std::vector<std::string> heard;

// Writes every contact callback it receives as "<own object>.<kind>(<other object>)".
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)
public:
    std::string label;
    void OnTriggerEnter(Collider& other) override { heard.push_back(who() + ".Enter(" + other.name() + ")"); }
    void OnTriggerExit(Collider& other) override { heard.push_back(who() + ".Exit(" + other.name() + ")"); }
    void OnCollisionEnter(Collider& other, float speed) override {
        heard.push_back(who() + ".Hit(" + other.name() + ")");
        lastSpeed = speed;
        // The contact is read inside the callback and its point copied, so a test can check it
        // after the step has ended.
        lastPoint = PhysicsWorld::currentContact().point;
    }
    float lastSpeed = 0.0f;
    glm::vec3 lastPoint{0.0f};

private:
    // The label tells apart two recorders on one object, which would otherwise write identical
    // entries.
    std::string who() const { return label.empty() ? name() : label; }
};

int count(const std::string& entry) {
    int n = 0;
    // The comparison binds tighter than +=, so each exact match adds 1; a partial match adds
    // nothing.
    for (auto& h : heard) n += h == entry;
    return n;
}

// Time advances by a fixed step and not by the wall clock: 60 frames are one simulated second.
void frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(kDt);
}

// Registers the build callback under one fixed name, loads it and runs a frame. Tests use the
// pointers set by the callback as soon as this returns, so the build must have run by then. That
// frame comes on top of those a test counts itself.
Scene* load(const std::function<void(Scene&)>& build) {
    SceneManager::Register("t", 99, build);
    SceneManager::LoadScene("t");
    Engine::Frame(kDt);
    return SceneManager::GetActiveScene();
}

// Without a Rigidbody the result is a static volume; callers add one for a dynamic body and set
// isKinematic for a driven one. The object has no parent, so pos is also its world position. The
// size is the full edge length: height 1 at y = -0.5 puts the top at y = 0.
GameObject* box(Scene& s, const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false) {
    GameObject* g = s.CreateObject(name);
    g->transform.localPosition = pos;
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return g;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        world = std::make_unique<PhysicsWorld>();
    }
    void TearDown() override {
        // Shutdown comes before world.reset(), so the scene's colliders and bodies are taken down
        // while their world is still there.
        Engine::Shutdown();
        SceneManager::clearRegistry();
        world.reset();
        // The ignored layer pair is set through a static call and does not belong to the fixture's
        // world, so it is undone here for the tests that follow.
        PhysicsWorld::IgnoreLayerCollision(3, 4, false);
    }
    std::unique_ptr<PhysicsWorld> world;
};

}  // namespace

TEST_F(PhysicsTest, DynamicBodyFallsOntoStaticBoxAndComesToRest) {
    GameObject* crate = nullptr;
    load([&](Scene& s) {
        box(s, "Ground", {0, -0.5f, 0}, {20, 1, 20});
        crate = box(s, "Crate", {0, 5, 0}, {1, 1, 1});
        crate->AddComponent<Rigidbody>()->mass = 10;
    });
    // Three seconds: the 4.5 m drop takes about 0.96 s, which leaves two seconds to settle. The
    // ground's top is at y = 0, so a crate of height 1 rests with its centre at 0.5.
    frames(180);
    EXPECT_NEAR(crate->transform.position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(crate->GetComponent<Rigidbody>()->velocity), 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndReportsItsVelocity) {
    GameObject* car = nullptr;
    load([&](Scene& s) {
        car = box(s, "Car", {0, 0, 0}, {2, 1, 4});
        car->AddComponent<Rigidbody>()->isKinematic = true;
    });
    for (int i = 0; i < 30; ++i) {
        car->transform.localPosition.x += 0.1f;  // 6 m/s
        Engine::Frame(kDt);
    }
    EXPECT_NEAR(car->GetComponent<Rigidbody>()->velocity.x, 6.0f, 0.01f);
    RaycastHit hit;
    // After 30 moves the car is at x = 3 and covers 2 to 4. Had the body stayed at the origin,
    // covering -1 to 1, this ray would miss.
    ASSERT_TRUE(world->Raycast({car->transform.position().x, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Car");
}

TEST_F(PhysicsTest, VelocityFieldAndTransformTeleportDriveADynamicBody) {
    GameObject* puck = nullptr;
    load([&](Scene& s) {
        puck = box(s, "Puck", {0, 0, 0}, {1, 1, 1});
        auto* rb = puck->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->velocity = {2, 0, 0};
    });
    frames(60);
    // One second at 2 m/s gives 2 m. The tolerance of 0.1 is three frames of travel, which leaves
    // room for the frame run by load.
    EXPECT_NEAR(puck->transform.position().x, 2.0f, 0.1f);
    auto* rb = puck->GetComponent<Rigidbody>();
    rb->velocity = {0, 0, 0};
    rb->angularVelocity = {0, glm::radians(90.0f), 0};
    // Damping would slow the spin, and the turn would then fall short of 90 degrees.
    rb->angularDamping = 0.0f;
    frames(60);
    EXPECT_NEAR(puck->transform.eulerAngles().y, 90.0f, 1.0f) << "a quarter turn in a second";
    rb->angularVelocity = {0, 0, 0};
    // Writing the transform of a dynamic body moves the body itself. With both velocities at zero,
    // ten more frames must leave it exactly there.
    puck->transform.localPosition = {0, 0, 50};
    puck->GetComponent<Rigidbody>()->velocity = {0, 0, 0};
    frames(10);
    EXPECT_NEAR(puck->transform.position().z, 50.0f, 1e-4f);
    EXPECT_NEAR(puck->transform.position().x, 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, TriggerEnterAndExitReachEveryComponentOfBothObjectsOncePerPair) {
    GameObject* car = nullptr;
    load([&](Scene& s) {
        GameObject* zone = box(s, "Zone", {10, 0, 0}, {4, 4, 4}, true);
        zone->AddComponent<Recorder>()->label = "Zone#1";
        zone->AddComponent<Recorder>()->label = "Zone#2";
        car = box(s, "Car", {0, 0, 0}, {1, 1, 1});
        car->AddComponent<Rigidbody>()->isKinematic = true;
        car->AddComponent<Recorder>();
    });
    // The zone covers x 8 to 12 and the car reaches 0.5 to each side, so they overlap while the
    // car is between 7.5 and 12.5. At 0.2 a frame that is from about frame 38 to frame 63, and the
    // car ends at 20.
    for (int i = 0; i < 100; ++i) {
        car->transform.localPosition.x += 0.2f;  // through the zone and out again
        Engine::Frame(kDt);
    }
    // Three recorders, two on the zone and one on the car, each hear one enter and one exit.
    ASSERT_EQ(heard.size(), 6u);
    for (const char* e : {"Zone#1.Enter(Car)", "Zone#2.Enter(Car)", "Car.Enter(Zone)"}) {
        EXPECT_EQ(count(e), 1) << e;
        // An index below 3 for all three enters means that no exit was written before them.
        EXPECT_LT(std::find(heard.begin(), heard.end(), e) - heard.begin(), 3) << "entries come first";
    }
    for (const char* e : {"Zone#1.Exit(Car)", "Zone#2.Exit(Car)", "Car.Exit(Zone)"}) EXPECT_EQ(count(e), 1) << e;
}

TEST_F(PhysicsTest, EachColliderOfABodyIsAPairOfItsOwnAndTheBodyObjectHearsThem) {
    GameObject* bus = nullptr;
    load([&](Scene& s) {
        GameObject* zone = box(s, "StopCheckPoint", {0, 0, 20}, {6, 4, 2}, true);
        zone->AddComponent<Recorder>();
        bus = s.CreateObject("Bus");
        bus->AddComponent<Rigidbody>()->isKinematic = true;
        bus->AddComponent<Recorder>();
        // The colliders sit on child objects without a body of their own and belong to the bus's
        // Rigidbody. The zone therefore names the child, while the callbacks on the moving side
        // arrive at the bus.
        for (float z : {-2.0f, 2.0f}) {
            GameObject* part = s.CreateObject("carBody", bus);
            part->transform.localPosition = {0, 0, z};
            part->AddComponent<BoxCollider>()->size = {2, 2, 3};
        }
    });
    // The bus ends at z = 22, with the zone covering 19 to 21. The front part then spans 22.5 to
    // 25.5 and is out; the rear part spans 18.5 to 21.5 and still overlaps. One frame more or less
    // changes nothing, but a much longer drive would add the second exit.
    for (int i = 0; i < 88; ++i) {
        bus->transform.localPosition.z += 0.25f;
        Engine::Frame(kDt);
    }
    EXPECT_EQ(count("StopCheckPoint.Enter(carBody)"), 2);
    EXPECT_EQ(count("StopCheckPoint.Exit(carBody)"), 1);  // the front part has left, the rear not yet
    EXPECT_EQ(count("Bus.Enter(StopCheckPoint)"), 2);
}

TEST_F(PhysicsTest, DeactivatedColliderLeavesSilentlyAndEntersAgainWhenActivated) {
    GameObject* zone = nullptr;
    load([&](Scene& s) {
        zone = box(s, "Zone", {0, 0, 0}, {4, 4, 4}, true);
        zone->AddComponent<Recorder>();
        GameObject* car = box(s, "Car", {0, 0, 0}, {1, 1, 1});
        car->AddComponent<Rigidbody>()->isKinematic = true;
    });
    frames(3);
    EXPECT_EQ(count("Zone.Enter(Car)"), 1);
    zone->SetActive(false);
    frames(3);
    zone->SetActive(true);
    frames(3);
    // Deactivation ends the overlap without an exit callback, so code that pairs enters with exits
    // cannot rely on one here. The pair is forgotten all the same, which is why the enter count
    // below reaches 2.
    EXPECT_EQ(count("Zone.Exit(Car)"), 0);
    EXPECT_EQ(count("Zone.Enter(Car)"), 2);
}

TEST_F(PhysicsTest, StaticVolumesAndTwoKinematicSolidsNeverPair) {
    load([&](Scene& s) {
        box(s, "Zone", {0, 0, 0}, {4, 4, 4}, true)->AddComponent<Recorder>();
        box(s, "Wall", {0, 0, 0}, {1, 1, 1})->AddComponent<Recorder>();
        // Both cars stand on the same spot, 10 units from the zone and the wall, so the only
        // overlaps are static with static and kinematic with kinematic.
        for (const char* n : {"CarA", "CarB"}) {
            GameObject* car = box(s, n, {10, 0, 0}, {1, 1, 1});
            car->AddComponent<Rigidbody>()->isKinematic = true;
            car->AddComponent<Recorder>();
        }
    });
    frames(5);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST_F(PhysicsTest, IgnoredLayersNeverPair) {
    PhysicsWorld::IgnoreLayerCollision(3, 4);
    load([&](Scene& s) {
        GameObject* zone = box(s, "Zone", {0, 0, 0}, {4, 4, 4}, true);
        zone->layer = 3;
        zone->AddComponent<Recorder>();
        GameObject* car = box(s, "Car", {0, 0, 0}, {1, 1, 1});
        car->layer = 4;
        car->AddComponent<Rigidbody>()->isKinematic = true;
        // The control: same place and same kind of body as the car, but on a layer that is not
        // ignored. Its enter proves that the zone works and that the layer pair alone silences the
        // car.
        GameObject* other = box(s, "Other", {0, 0, 0}, {1, 1, 1});
        other->layer = 5;
        other->AddComponent<Rigidbody>()->isKinematic = true;
    });
    frames(3);
    EXPECT_EQ(count("Zone.Enter(Car)"), 0);
    EXPECT_EQ(count("Zone.Enter(Other)"), 1);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderItIsAllowedToSee) {
    load([&](Scene& s) {
        box(s, "Zone", {0, 5, 0}, {4, 1, 4}, true);
        box(s, "Roof", {0, 3, 0}, {4, 1, 4})->layer = 2;
        box(s, "Floor", {0, 0, 0}, {4, 1, 4});
    });
    struct Case {
        const char* what;
        int mask;
        QueryTriggers triggers;
        const char* expected;
        float distance;
    };
    // The ray starts at y = 10 and each box is 1 high, so the distances run to the top faces: 10 -
    // 5.5 = 4.5 for the zone, 10 - 3.5 = 6.5 for the roof and 10 - 0.5 = 9.5 for the floor. A mask
    // has one bit per layer; ~(1 << 2) clears the bit of the roof's layer 2.
    const Case cases[] = {
        {"triggers ignored by default", ~0, QueryTriggers::Ignore, "Roof", 6.5f},
        {"triggers when asked", ~0, QueryTriggers::Collide, "Zone", 4.5f},
        {"roof's layer masked out", ~(1 << 2), QueryTriggers::Ignore, "Floor", 9.5f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(world->Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, c.mask, c.triggers)) << c.what;
        EXPECT_EQ(hit.collider->name(), c.expected) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << c.what;
    }
    RaycastHit none;
    EXPECT_FALSE(world->Raycast({0, 10, 0}, {0, 1, 0}, none));
    EXPECT_FALSE(world->Raycast({0, 10, 0}, {0, 0, 0}, none)) << "no direction";
}

TEST_F(PhysicsTest, ColliderIsInTheWorldOnlyWhileItsObjectIsActive) {
    GameObject* pillar = nullptr;
    load([&](Scene& s) {
        pillar = box(s, "Pillar", {0, 0, 0}, {1, 10, 1});
        pillar->SetActive(false);
    });
    RaycastHit hit;
    // The ray runs from x = -5 to 5 along y = 0. No frame passes between most of the changes below
    // and the next cast, so the query itself has to pick them up.
    auto sees = [&] { return world->Raycast({-5, 0, 0}, {1, 0, 0}, hit, 10); };
    EXPECT_FALSE(sees()) << "never activated";
    pillar->SetActive(true);
    EXPECT_TRUE(sees()) << "built on the next query";
    pillar->GetComponent<BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(sees()) << "disabled";
    pillar->GetComponent<BoxCollider>()->setEnabled(true);
    EXPECT_TRUE(sees());
    pillar->transform.localPosition.y = 100.0f;
    EXPECT_FALSE(sees()) << "a static volume follows its transform";
    pillar->transform.localPosition.y = 0.0f;
    EXPECT_TRUE(sees());
    Destroy(pillar);
    // Destroy needs the frame to take effect, unlike the changes above.
    frames(1);
    EXPECT_FALSE(sees()) << "destroyed";
    EXPECT_EQ(world->bodyCount(), 0);
}

TEST_F(PhysicsTest, WorldRunsWithoutAnySceneAndWithoutTheFrameLoop) {
    auto ground = std::make_unique<GameObject>("Ground");
    ground->transform.localPosition = {0, -0.5f, 0};
    ground->AddComponent<BoxCollider>()->size = {10, 1, 10};
    auto ball = std::make_unique<GameObject>("Ball");
    ball->transform.localPosition = {0, 2, 0};
    ball->AddComponent<BoxCollider>();
    ball->AddComponent<Rigidbody>();
    auto* ear = ball->AddComponent<Recorder>();
    // No scene holds these objects; the test owns them, and stepping the world directly is enough
    // to move them. Two seconds cover the fall and the settling.
    for (int i = 0; i < 120; ++i) world->Step(kDt);
    EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.05f);
    EXPECT_EQ(count("Ball.Hit(Ground)"), 1);
    // Speed at impact after falling 1.5 m.
    EXPECT_NEAR(ear->lastSpeed, std::sqrt(2 * 9.81f * 1.5f), 0.35f);
    EXPECT_NEAR(ear->lastPoint.y, 0.0f, 0.1f);
    // Destroying the object takes its body out of the world at once, with no step in between; the
    // ground is the one that remains.
    ball.reset();
    EXPECT_EQ(world->bodyCount(), 1);
}

TEST_F(PhysicsTest, MeshColliderUsesTheMeshTriangles) {
    load([&](Scene& s) {
        GameObject* ramp = s.CreateObject("Ramp");
        auto mesh = std::make_shared<Mesh>();
        mesh->shape = MeshShape::Custom;
        mesh->positions = {{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}};
        // Four positions allow indices 0 to 3, so 7, 8, 9 point outside the list. The two good
        // triangles share the diagonal from corner 0 to corner 2 and wind so that they face up.
        mesh->indices = {0, 2, 1, 0, 3, 2, 7, 8, 9};  // the last triangle is broken and is left out
        ramp->AddComponent<MeshCollider>()->mesh = mesh;
    });
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The ramp rises from y = 0 at z = -5 to y = 2 at z = 5, so it is 1 high at z = 0. The ray
    // meets the edge shared by both triangles, where they agree on the height.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.collider->name(), "Ramp");
}

TEST_F(PhysicsTest, TwoRunsOfTheSameSceneEndBitForBit) {
    auto run = [&] {
        GameObject* last = nullptr;
        load([&](Scene& s) {
            box(s, "Ground", {0, -0.5f, 0}, {20, 1, 20});
            for (int i = 0; i < 5; ++i) {
                // Each crate is shifted by 0.3 and 0.2 against the one below and starts 0.1 above
                // it, so the pile lands with many off-centre contacts, where a difference in
                // solving order would show.
                last = box(s, "Crate", {0.3f * i, 1.0f + 1.1f * i, 0.2f * i}, {1, 1, 1});
                last->AddComponent<Rigidbody>();
            }
        });
        frames(120);
        // Copied by value, since Shutdown takes the crate away before the position is returned.
        const glm::vec3 p = last->transform.position();
        Engine::Shutdown();
        world = std::make_unique<PhysicsWorld>();
        return p;
    };
    const glm::vec3 a = run();
    const glm::vec3 b = run();
    // Exact equality on purpose: a tolerance would hide small differences between the runs.
    EXPECT_EQ(a, b);
}

TEST_F(PhysicsTest, WithoutItsBodyAColliderStaysAsAStaticVolume) {
    GameObject* crate = nullptr;
    load([&](Scene& s) {
        box(s, "Ground", {0, -0.5f, 0}, {20, 1, 20});
        crate = box(s, "Crate", {0, 5, 0}, {1, 1, 1});
        crate->AddComponent<Rigidbody>();
    });
    frames(30);
    // Makes sure the crate was really falling. Half a second drops it by about 1.2 m, still far
    // above the ground, so its later standstill cannot be the ground's doing.
    ASSERT_LT(crate->transform.position().y, 5.0f);
    Destroy(crate->GetComponent<Rigidbody>());
    frames(1);  // gone at the end of this frame
    const float y = crate->transform.position().y;
    frames(30);
    EXPECT_EQ(crate->transform.position().y, y) << "no longer falls";
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// A static volume whose parent is moved between steps is met where it is now, not where it was.
TEST_F(PhysicsTest, AStaticColliderMovedByItsParentIsMetWhereItIsNow) {
    GameObject *holder = nullptr, *crate = nullptr;
    load([&](Scene& s) {
        holder = s.CreateObject("Holder");
        GameObject* shelf = holder->CreateChild("Shelf");
        shelf->AddComponent<BoxCollider>()->size = {4, 1, 4};
        crate = box(s, "Crate", {20, 5, 0}, {1, 1, 1});
        crate->AddComponent<Rigidbody>()->mass = 10;
    });
    frames(2);
    // Only the parent's transform is written; the shelf's own local values stay the same. Its top
    // is at y = 0.5, so the crate must come to rest at 1.0. If the shelf were still met at x = 0,
    // the crate would fall past.
    holder->transform.localPosition = {20, 0, 0};  // the shelf now stands under the crate
    frames(120);
    EXPECT_NEAR(crate->transform.position().y, 1.0f, 0.05f);
}

// Many volumes under one ancestor (the physics sync checks a shared parent once a step): a move of
// any ancestor, by position, turn or scale, is seen by every volume below it on the next step.
TEST_F(PhysicsTest, EveryStaticColliderBelowAMovedAncestorIsMetWhereItIsNow) {
    struct Case {
        const char* what;
        int depth;  // which ancestor moves: 0 the top, 2 the volumes' own parent
        glm::vec3 position, euler, scale;
        glm::vec3 expect;  // where the volume at local (2, 0, 0) of the block ends up
    };
    // Each case changes one part of one ancestor's transform. A 90 degree turn about y takes (2,
    // 0, 0) to (0, 0, -2), and a scale of 3 along x takes it to (6, 0, 0).
    const Case cases[] = {
        {"top moved", 0, {30, 0, 0}, {0, 0, 0}, {1, 1, 1}, {32, 0, 0}},
        {"middle turned", 1, {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, -2}},
        {"own parent scaled", 2, {0, 0, 0}, {0, 0, 0}, {3, 1, 1}, {6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* chain[3] = {};
        load([&](Scene& s) {
            chain[0] = s.CreateObject("Top");
            chain[1] = chain[0]->CreateChild("Middle");
            chain[2] = chain[1]->CreateChild("Block");
            for (int i = 0; i < 6; ++i) {
                GameObject* v = chain[2]->CreateChild("V" + std::to_string(i));
                // V0 stands at x = 2; the others start at -23 and go down to -35 in steps of 3,
                // which keeps them out of the way of the rays.
                v->transform.localPosition = {i == 0 ? 2.0f : -20.0f - 3.0f * i, 0, 0};
                v->AddComponent<BoxCollider>()->size = {1, 1, 1};
            }
        });
        frames(3);
        RaycastHit hit;
        ASSERT_TRUE(world->Raycast({2, 10, 0}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider->name(), "V0");
        Transform& t = chain[c.depth]->transform;
        t.localPosition = c.position;
        t.localEulerAngles = c.euler;
        t.localScale = c.scale;
        frames(1);
        // Passes on a miss as well as on a hit of another volume. The collider is read only if the
        // ray hit, thanks to the short circuit.
        EXPECT_FALSE(world->Raycast({2, 10, 0.01f}, {0, -1, 0}, hit) && hit.collider->name() == "V0")
            << "still at the old place";
        ASSERT_TRUE(world->Raycast(c.expect + glm::vec3(0, 10, 0), {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider->name(), "V0");
        // The next case uses the same world, so this scene is taken down before another is built.
        Engine::Shutdown();
        SceneManager::clearRegistry();
    }
}

// A mesh volume without its own mesh takes its renderer's: a new mesh on the renderer is a new shape.
TEST_F(PhysicsTest, AMeshColliderFollowsItsRenderersMesh) {
    MeshRenderer* renderer = nullptr;
    load([&](Scene& s) {
        GameObject* g = s.CreateObject("Slab");
        renderer = g->AddComponent<MeshRenderer>();
        renderer->mesh = SharedShape(MeshShape::Box);
        g->AddComponent<MeshCollider>();
    });
    frames(1);
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    auto ramp = std::make_shared<Mesh>();
    ramp->shape = MeshShape::Custom;
    ramp->positions = {{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}};
    ramp->indices = {0, 2, 1, 0, 3, 2};
    // Only the renderer's pointer changes; the collider is not touched. The height under the ray
    // tells which shape is in use: 0.5 for the box's top, 1.0 for the middle of the ramp.
    renderer->mesh = ramp;
    frames(1);
    ASSERT_TRUE(world->Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

// A volume moved under another parent (its own fields unchanged) is met below its new parent,
// and one that was not moved stays where it is.
TEST_F(PhysicsTest, AStaticColliderGivenAnotherParentIsMetBelowIt) {
    GameObject *a = nullptr, *b = nullptr, *moved = nullptr;
    load([&](Scene& s) {
        a = s.CreateObject("A");
        b = s.CreateObject("B");
        b->transform.localPosition = {40, 0, 0};
        moved = a->CreateChild("Moved");
        moved->AddComponent<BoxCollider>()->size = {1, 1, 1};
        GameObject* stays = a->CreateChild("Stays");
        stays->transform.localPosition = {0, 0, 10};
        stays->AddComponent<BoxCollider>()->size = {1, 1, 1};
    });
    frames(2);
    // The local position stays (0, 0, 0), so the volume goes from x = 0 to the new parent's x =
    // 40. The casts below check the new place, the empty old one and the sibling left at z = 10.
    moved->SetParent(b);
    frames(1);
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({40, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Moved");
    EXPECT_FALSE(world->Raycast({0, 10, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(world->Raycast({0, 10, 10}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Stays");
}
