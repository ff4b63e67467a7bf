// The collision report, the spark pool, body damage and its repair.
#include <gtest/gtest.h>

#include <vector>

#include "BusFixture.h"
#include "engine/Scene.h"

using namespace bustest;
using namespace vehicle;

namespace {
// Checks what an impact does to the bus: the report, the spark, the dent and the repair. Most
// tests call ReportCollision directly with a point, a direction, a layer and a speed in km/h; the
// wall test lets the physics produce the contact. A hit counts only if it reaches the threshold,
// its layer is in the mask and a spark is free; otherwise the call returns false and onCollision
// stays silent. Damage gives the body a different mesh, and a repair puts the original one back.
const glm::vec3 kFront{1.0f, 1.0f, 6.4f};  // near the front right lower corner of the body
const glm::vec3 kBackwards{0, 0, -1};
}  // namespace

TEST_F(BusTest, CollisionReportNeedsTheThresholdAndADamagingLayer) {
    std::vector<float> told;
    bus->onCollision = [&](float kmh) { told.push_back(kmh); };
    bus->damageThreshold = 10.0f;
    // Each bit stands for a layer number, so this mask accepts layers 8 and 9 only.
    bus->damageLayers = (1 << 8) | (1 << 9);
    // No frame runs between the rows, so used sparks stay busy. A pool larger than the table keeps
    // a refusal from being caused by a lack of sparks.
    bus->sparkPoolSize = 10;
    struct Case {
        const char* what;
        int layer;
        float kmh;
        bool reported;
    };
    const Case cases[] = {
        {"just below the threshold", 8, 9.9f, false},
        {"at the threshold", 8, 10.0f, true},
        {"well above", 9, 45.0f, true},
        {"layer that does not damage", 0, 45.0f, false},
        {"no such layer", 40, 45.0f, false},
    };
    for (const Case& c : cases) {
        told.clear();
        EXPECT_EQ(bus->ReportCollision(kFront, kBackwards, c.layer, c.kmh), c.reported) << c.what;
        EXPECT_EQ(told.size(), c.reported ? 1u : 0u) << c.what;
        if (c.reported) {
            EXPECT_FLOAT_EQ(told[0], c.kmh) << c.what;
        }
    }
}

TEST_F(BusTest, NoReportWhileEverySparkIsBusy) {
    int told = 0;
    bus->onCollision = [&](float) { ++told; };
    ASSERT_EQ(bus->sparkPoolSize, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bus->ReportCollision(kFront, kBackwards, 0, 30.0f)) << i;
    EXPECT_EQ(bus->busySparks(), 3);
    EXPECT_FALSE(bus->ReportCollision(kFront, kBackwards, 0, 30.0f)) << "pool busy";
    EXPECT_EQ(told, 3);
    const engine::GameObject* sparks = bus->sparkRoot.get();
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(sparks->child(0)->activeSelf());
    EXPECT_NEAR(sparks->child(0)->transform.position().z, kFront.z, 1e-4f) << "placed at the impact";
    // Sparks are freed by time passing, so the wait runs slightly past their lifetime before the
    // pool is tried again.
    seconds(bus->sparkLifetime + 0.1);
    EXPECT_EQ(bus->busySparks(), 0);
    EXPECT_FALSE(sparks->child(0)->activeSelf());
    EXPECT_TRUE(bus->ReportCollision(kFront, kBackwards, 0, 30.0f));
    EXPECT_EQ(told, 4);
}

TEST_F(BusTest, DrivingIntoAWallReportsOnceWithTheImpactSpeed) {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    engine::GameObject* wall = scene->CreateObject("Wall");
    // The layer has to match the bit set in damageLayers below, or hitting the wall would go
    // unreported.
    wall->layer = 9;
    wall->transform.localPosition = {0, 2, 60};
    wall->AddComponent<engine::BoxCollider>()->size = {20, 4, 1};
    std::vector<float> told;
    bus->onCollision = [&](float kmh) { told.push_back(kmh); };
    bus->damageLayers = 1 << 9;
    bus->StartEngine();
    bus->SetDriveInput(1.0f, 0.0f, 0.0f);
    float before = 0.0f;
    // Stops at the first report or after 1200 frames, which is 20 s. The speed is saved before
    // each frame because the frame with the impact may already slow the bus.
    for (int i = 0; i < 60 * 20 && told.empty(); ++i) {
        before = bus->speed;
        engine::Engine::Frame(kDt);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NEAR(told[0], before, 3.0f);
    EXPECT_GT(told[0], 20.0f);
    bus->SetDriveInput(0.0f, 1.0f, 0.0f);
    seconds(2.0);
    EXPECT_EQ(told.size(), 1u) << "resting against the wall is not a new impact";
    EXPECT_GT(bus->damage, 0.0f);
}

TEST_F(BusTest, DamageDentsTheBodyAndTheRepairRoutineRestoresIt) {
    engine::GameObject* shell = bus->gameObject()->Find("carBody/Body");
    ASSERT_NE(shell, nullptr);
    auto* body = shell->GetComponent<engine::MeshRenderer>();
    // Keeps hold of the undamaged mesh; the checks below compare which mesh is in use, not its
    // contents.
    const engine::MeshPtr original = body->mesh;
    ASSERT_EQ(original->shape, engine::MeshShape::Box);

    bus->ReportCollision(kFront, kBackwards, 0, 40.0f);
    ASSERT_NE(body->mesh, original);
    EXPECT_EQ(body->mesh->shape, engine::MeshShape::Custom);
    EXPECT_GT(body->mesh->version, 0);
    // The shell is the unit box scaled to the body: every vertex starts on a corner.
    const glm::vec3 size = shell->transform.localScale;
    float deepest = 0.0f;
    int moved = 0;
    for (const glm::vec3& p : body->mesh->positions) {
        // The signs of a vertex tell which corner it came from, as long as the dent doesn't push
        // it across the centre. For example, (0.45, -0.5, 0.48) belongs to (0.5, -0.5, 0.5).
        // Multiplying the offset by the size turns it into metres.
        const glm::vec3 corner = glm::sign(p) * 0.5f;
        const float metres = glm::length((p - corner) * size);
        deepest = std::max(deepest, metres);
        moved += metres > 1e-4f;
    }
    EXPECT_EQ(moved, 3) << "the three faces' copies of the hit corner";
    EXPECT_GT(deepest, 0.1f);
    EXPECT_LE(deepest, bus->maxDeformation + 1e-3f);
    EXPECT_FALSE(bus->repaired);

    bus->Repair();
    EXPECT_NE(body->mesh, original) << "the routine repairs only when asked to";
    // Repair needs the request flag: the call above, without it, left the dented mesh in place. On
    // success it sets `repaired` and clears the request.
    bus->repaired = false;
    bus->repairNow = true;
    bus->Repair();
    EXPECT_EQ(body->mesh, original);
    EXPECT_TRUE(bus->repaired);
    EXPECT_FALSE(bus->repairNow);
    EXPECT_EQ(bus->damage, 0.0f);
    for (const auto* wheel : {"Wheels/FL/Tyre", "Wheels/RR/Tyre"})
        EXPECT_EQ(bus->gameObject()->Find(wheel)->GetComponent<engine::MeshRenderer>()->mesh->shape,
                  engine::MeshShape::Cylinder)
            << "wheels keep their shape";
}
