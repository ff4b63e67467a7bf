// What the engine keeps worked out between frames — world matrices, whether an object is active in
// the hierarchy, the mark of the scenes' structure — follows every change made to the public fields, to the parents and
// to the flags.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "EngineTestSupport.h"
#include "engine/Object.h"
#include "engine/render/RenderData.h"

using namespace engine;
using namespace enginetest;

namespace {

// The world matrix from the fields alone, nothing cached.
glm::mat4 reference(const GameObject* g) {
    glm::mat4 m(1.0f);
    for (const GameObject* p = g; p; p = p->parent()) {
        const Transform& t = p->transform;
        const glm::mat4 local = glm::scale(
            glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(eulerToQuat(t.localEulerAngles)),
            t.localScale);
        m = local * m;
    }
    return m;
}

void expectSamePose(const GameObject* g) {
    const glm::vec3 want = glm::vec3(reference(g)[3]);
    const glm::vec3 got = g->transform.position();
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

class CacheTest : public EngineTest {};

}  // namespace

TEST_F(CacheTest, WorldPoseFollowsEveryChangeOfTheChain) {
    GameObject *top = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
    loadScene([&](Scene& s) {
        top = s.CreateObject("top");
        mid = top->CreateChild("mid");
        leaf = mid->CreateChild("leaf");
        other = s.CreateObject("other");
        mid->transform.localPosition = {0, 0, 10};
        leaf->transform.localPosition = {1, 0, 0};
        other->transform.localPosition = {100, 0, 0};
    });
    // Each step changes one thing after the pose was read (and so cached).
    const std::vector<std::function<void()>> steps = {
        [&] {
            top->transform.localPosition = {5, 0, 0};
        },  // a grandparent moves
        [&] {
            top->transform.localEulerAngles = {0, 90, 0};
        },  // ... turns
        [&] {
            mid->transform.localScale = {2, 2, 2};
        },  // a parent grows
        [&] {
            leaf->transform.localPosition = {0, 3, 0};
        },                                       // the leaf itself moves
        [&] { leaf->SetParent(other, false); },  // moved under another root
        [&] {
            other->transform.localEulerAngles = {0, -45, 0};
        },                                    // ... which turns
        [&] { leaf->SetParent(mid, true); },  // back, keeping its place
        [&] {
            mid->transform.setPosition({-3, 1, 7});
        },  // a parent put by world pose
        [&] {
            mid->transform.setRotation(eulerToQuat({10, 20, 30}));
        },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        expectSamePose(leaf);
        steps[i]();
        expectSamePose(leaf);
        expectSamePose(mid);
    }
    // Kept-place reparenting really kept it.
    const glm::vec3 before = leaf->transform.position();
    leaf->SetParent(top, true);
    EXPECT_NEAR(glm::distance(leaf->transform.position(), before), 0.0f, 1e-3f);
}

TEST_F(CacheTest, ActiveInHierarchyFollowsFlagsAndParents) {
    GameObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    loadScene([&](Scene& s) {
        a = s.CreateObject("a");
        b = a->CreateChild("b");
        c = b->CreateChild("c");
        d = s.CreateObject("d");
    });
    EXPECT_TRUE(c->activeInHierarchy());
    a->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_TRUE(d->activeInHierarchy());
    c->SetParent(d);  // out from under the switched-off root
    EXPECT_TRUE(c->activeInHierarchy());
    d->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    c->SetParent(b);
    a->SetActive(true);
    EXPECT_TRUE(c->activeInHierarchy());
    b->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(a->activeInHierarchy());
    GameObject* e = c->CreateChild("e");  // a new child of an inactive chain
    EXPECT_FALSE(e->activeInHierarchy());
    b->SetActive(true);
    EXPECT_TRUE(e->activeInHierarchy());
}

// What a walk of the scenes finds is kept while StructureEpoch stands still, so every change of
// which objects and components there are, where they hang and whether they are on must move it,
// and the changes a frame makes all the time (poses, fields) must not.
TEST_F(CacheTest, StructureEpochMovesWithWhatAWalkFindsAndOnlyWithThat) {
    GameObject *a = nullptr, *b = nullptr;
    loadScene([&](Scene& s) {
        a = s.CreateObject("a");
        b = a->CreateChild("b");
    });
    MeshRenderer* r = b->AddComponent<MeshRenderer>();
    struct Case {
        const char* change;
        std::function<void()> make;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"a new root", [&] { SceneManager::GetActiveScene()->CreateObject("c"); }, true},
        {"a new child", [&] { a->CreateChild("d"); }, true},
        {"a new component", [&] { a->AddComponent<MeshRenderer>(); }, true},
        {"switching an object off", [&] { b->SetActive(false); }, true},
        {"switching it on again", [&] { b->SetActive(true); }, true},
        {"a component switched off", [&] { r->setEnabled(false); }, true},
        {"and on", [&] { r->setEnabled(true); }, true},
        {"a new parent", [&] { b->SetParent(nullptr); }, true},
        {"the old parent again", [&] { b->SetParent(a); }, true},
        {"a child made the last one", [&] { a->child(0)->SetAsLastSibling(); }, true},
        {"a component destroyed", [&] { Destroy(a->GetComponent<MeshRenderer>()); }, true},
        {"an object destroyed", [&] { Destroy(a->FindDeep("d")); }, true},
        {"a moved object", [&] { b->transform.localPosition.x += 3.0f; }, false},
        {"a turned and scaled one", [&] { b->transform.localEulerAngles.y += 10.0f, b->transform.localScale *= 2.0f; },
         false},
        {"a renderer's fields",
         [&] { r->castShadows = false, r->drawDistance = 50.0f, r->mesh = SharedShape(MeshShape::Box); }, false},
        {"an object's layer and name", [&] { b->layer = 8, b->name = "renamed"; }, false},
        {"a frame with nothing made or destroyed", [&] { runFrames(1); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t before = StructureEpoch();
        c.make();
        runFrames(1);  // destruction takes effect at the end of the frame
        const uint64_t after = StructureEpoch();
        EXPECT_EQ(after != before, c.moves) << c.change;
    }
}
