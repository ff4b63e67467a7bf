// What the renderer is given each frame: the walk of the scenes is kept between frames, and the
// snapshot still shows every object that comes, goes, moves or changes what it draws.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <algorithm>

#include "../engine/EngineTestSupport.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "frontend/SceneRenderer.h"

using namespace engine;

namespace {

MeshRenderer* drawn(GameObject* g, MeshShape shape = MeshShape::Box) {
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = SharedShape(shape);
    return r;
}

class SceneSnapshotTest : public enginetest::EngineTest {
protected:
    frontend::SceneSnapshot take() { return snapshots.take(SceneManager::LoadedScenes()); }
    // Where the snapshot has something drawn with this mesh, or -1.
    static float xOf(const frontend::SceneSnapshot& s, const MeshPtr& mesh) {
        for (const auto& it : s.items)
            if (it.mesh == mesh) return it.model[3][0];
        return -1.0f;
    }
    frontend::SceneSnapshots snapshots;
};

TEST_F(SceneSnapshotTest, FollowsObjectsThatComeGoMoveAndChangeTheirLooks) {
    GameObject *street = nullptr, *car = nullptr, *ui = nullptr;
    MeshRenderer* wheel = nullptr;
    enginetest::loadScene([&](Scene& s) {
        street = s.CreateObject("Street");
        drawn(street->CreateChild("kerb"));
        car = street->CreateChild("car");
        car->transform.localPosition.x = 5.0f;
        wheel = drawn(car->CreateChild("wheel"), MeshShape::Cylinder);
        ui = s.CreateObject("Canvas");
        ui->AddComponent<Canvas>();
        drawn(ui->CreateChild("not a scene thing"));
        s.CreateObject("Sun")->AddComponent<Light>()->intensity = 0.7f;
    });
    EXPECT_EQ(take().items.size(), 2u);
    EXPECT_FLOAT_EQ(xOf(take(), wheel->mesh), 5.0f);

    car->transform.localPosition.x = 9.0f;  // moves every frame; the walk is not made again
    EXPECT_FLOAT_EQ(xOf(take(), wheel->mesh), 9.0f);
    const MeshPtr sphere = SharedShape(MeshShape::Sphere);
    wheel->mesh = sphere;  // a renderer's fields are read each frame
    EXPECT_FLOAT_EQ(xOf(take(), sphere), 9.0f);
    wheel->castShadows = false;
    EXPECT_FALSE(take().items.back().castShadows);
    const MaterialPtr rubber = MakeMaterial("rubber", {0.1f, 0.1f, 0.1f, 1.0f});
    wheel->materials = {nullptr, rubber};  // the first material there is
    EXPECT_EQ(take().items.back().material, rubber);
    wheel->materials.clear();  // the snapshot is written over the last one: nothing of it stays
    EXPECT_EQ(take().items.back().material, nullptr);

    car->SetActive(false);
    EXPECT_EQ(take().items.size(), 1u);
    car->SetActive(true);
    wheel->setEnabled(false);
    EXPECT_EQ(take().items.size(), 1u);
    wheel->setEnabled(true);
    drawn(car->CreateChild("lamp"));
    EXPECT_EQ(take().items.size(), 3u);
    ui->GetComponent<Canvas>()->setEnabled(false);  // no longer an interface tree
    EXPECT_EQ(take().items.size(), 4u);
    Destroy(car);
    enginetest::runFrames(1);
    EXPECT_EQ(take().items.size(), 2u);

    const frontend::SceneSnapshot s = take();
    EXPECT_TRUE(s.hasLight);
    EXPECT_FLOAT_EQ(s.lightIntensity, 0.7f);
}

TEST_F(SceneSnapshotTest, StaticRenderersAreReadWheneverTheScenesObjectsChangeAndOthersEveryFrame) {
    GameObject *city = nullptr, *car = nullptr;
    MeshRenderer *block = nullptr, *empty = nullptr, *wheel = nullptr;
    enginetest::loadScene([&](Scene& s) {
        city = s.CreateObject("City");
        car = s.CreateObject("car");
        wheel = drawn(car, MeshShape::Cylinder);
        block = drawn(city->CreateChild("block"));
        block->isStatic = true;
        block->gameObject()->transform.localPosition.x = 3.0f;
        empty = city->CreateChild("nothing yet")->AddComponent<MeshRenderer>();
        empty->isStatic = true;
    });
    frontend::SceneSnapshot s = take();
    ASSERT_EQ(s.items.size(), 2u) << "a static renderer without a mesh is left out";
    EXPECT_EQ(s.staticItems, 1u);
    EXPECT_EQ(s.items[0].mesh, block->mesh) << "the static items come first";
    EXPECT_FLOAT_EQ(xOf(s, block->mesh), 3.0f);

    const uint64_t version = s.staticVersion;
    EXPECT_NE(version, 0u) << "a snapshot that read its static items says so";
    car->transform.localPosition.x = 7.0f;
    s = take();
    EXPECT_FLOAT_EQ(xOf(s, wheel->mesh), 7.0f) << "the others are read every frame";
    EXPECT_EQ(s.staticVersion, version) << "the static items were not read again";

    // Whatever becomes of a static renderer shows once the scene's objects change.
    const MeshPtr sphere = SharedShape(MeshShape::Sphere);
    empty->mesh = sphere;
    car->CreateChild("lamp");
    s = take();
    EXPECT_EQ(s.staticItems, 2u);
    EXPECT_NE(s.staticVersion, version) << "read again, so the renderer places them anew";
    EXPECT_GE(xOf(s, sphere), 0.0f);
    block->gameObject()->SetActive(false);
    s = take();
    EXPECT_EQ(s.staticItems, 1u);
    EXPECT_LT(xOf(s, block->mesh), 0.0f);
    EXPECT_FLOAT_EQ(xOf(s, wheel->mesh), 7.0f);
}

}  // namespace
#endif
