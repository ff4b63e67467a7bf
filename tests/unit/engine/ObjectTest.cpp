// Objects, components, handles, instantiate, destroy and the life cycle order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Object.h"

using namespace engine;
using namespace enginetest;

namespace {
// The list is one static shared by every Recorder, so it outlives scenes and tests. SetUp empties
// it, otherwise a test would also see the calls of the one before it.
std::vector<std::string> calls;

// Each hook appends its tag and name, so the order of entries in the list is the order in which
// the engine made the calls.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)
public:
    std::string tagName = "r";
    // The instantiate test points this once inside the copied subtree and once outside it.
    Handle<GameObject> buddy;
    void Awake() override { calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { calls.push_back(tagName + ".OnEnable"); }
    void Start() override { calls.push_back(tagName + ".Start"); }
    void Update() override { calls.push_back(tagName + ".Update"); }
    void LateUpdate() override { calls.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(tagName + ".OnDestroy"); }
};

class ObjectTest : public EngineTest {
protected:
    void SetUp() override { calls.clear(); }
};
}  // namespace

TEST_F(ObjectTest, LifeCycleRunsInOrderAndBuilderFieldsArePresentAtAwake) {
    std::string seenAtAwake;
    // Copies its field out during Awake, which makes the moment of Awake observable. The target
    // string belongs to the test and must still exist when Awake runs.
    struct Reader : Component {
        std::string* out;
        std::string value;
        explicit Reader(std::string* o) : out(o) {}
        void Awake() override { *out = value; }
    };
    loadScene([&](Scene& s) {
        auto* g = s.CreateObject("A");
        auto* r = g->AddComponent<Recorder>();
        r->tagName = "a";
        auto* reader = g->AddComponent<Reader>(&seenAtAwake);
        // This assignment comes after AddComponent has returned. An Awake run inside AddComponent
        // would copy the value too early, so the test passes only if Awake waits until the builder
        // has set its fields.
        reader->value = "set by the builder";
    });
    EXPECT_EQ(seenAtAwake, "set by the builder");
    runFrames(1);
    const std::vector<std::string> expected{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"};
    EXPECT_EQ(calls, expected);
}

TEST_F(ObjectTest, InactiveObjectsAwakeOnlyWhenActivated) {
    GameObject* g = nullptr;
    loadScene([&](Scene& s) {
        g = s.CreateObject("Panel");
        // Deactivated before the component is added, so the recorder never sits on an active
        // object while the scene is built.
        g->SetActive(false);
        g->AddComponent<Recorder>()->tagName = "p";
    });
    runFrames(2);
    EXPECT_TRUE(calls.empty());
    g->SetActive(true);
    // No frame runs between the activation and this check, so both calls must come from within
    // SetActive. Start is not among them yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g->SetActive(false);
    EXPECT_EQ(calls.back(), "p.OnDisable");
}

TEST_F(ObjectTest, DestroyHappensAtEndOfFrameAndHandlesReadNull) {
    GameObject* g = nullptr;
    loadScene([&](Scene& s) {
        g = s.CreateObject("Doomed");
        g->AddComponent<Recorder>()->tagName = "d";
    });
    // The raw pointer must not be used once the frame has ended, so the checks after it go through
    // handles taken beforehand and a lookup by name.
    Handle<GameObject> h(g);
    Handle<Recorder> rh(g->GetComponent<Recorder>());
    Destroy(g);
    EXPECT_TRUE(h);  // still there until the frame ends
    runFrames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(rh);
    EXPECT_TRUE(h == nullptr);
    EXPECT_EQ(calls.back(), "d.OnDestroy");
    EXPECT_EQ(FindObject("Doomed"), nullptr);
}

TEST_F(ObjectTest, InstantiateClonesSubtreeAndPointsInnerHandlesAtTheClone) {
    GameObject* tmpl = nullptr;
    GameObject* outside = nullptr;
    loadScene([&](Scene& s) {
        outside = s.CreateObject("Outside");
        tmpl = s.CreateObject("load_1");
        auto* label = tmpl->CreateChild("Label");
        auto* r = tmpl->AddComponent<Recorder>();
        r->tagName = "card";
        r->buddy = label;
        auto* r2 = label->AddComponent<Recorder>();
        r2->tagName = "label";
        r2->buddy = outside;
    });
    // Loading the scene woke the template's own recorders. Clearing here leaves only the calls
    // made for the copy.
    calls.clear();
    GameObject* copy = Instantiate(tmpl, outside);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), outside);
    EXPECT_EQ(copy->name, "load_1");
    auto* rc = copy->GetComponent<Recorder>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->buddy.get(), copy->Find("Label"));  // inner reference follows the clone
    EXPECT_EQ(copy->Find("Label")->GetComponent<Recorder>()->buddy.get(), outside);  // outer stays
    // The copied tags show in the calls, so fields are copied before Awake runs. The parent gets
    // both of its calls before the child gets its first.
    EXPECT_EQ(calls, (std::vector<std::string>{"card.Awake", "card.OnEnable", "label.Awake", "label.OnEnable"}));
}

TEST_F(ObjectTest, FindObjectByPathNeedsTheWholeParentChain) {
    loadScene([&](Scene& s) {
        auto* a = s.CreateObject("A");
        a->CreateChild("B")->CreateChild("C")->name = "C";
        // A second "C" without a parent, created later and inactive, gives the filtered lookup
        // below something else to find.
        s.CreateObject("C")->SetActive(false);
    });
    struct Case {
        const char* path;
        bool found;
        const char* parent;
    };
    // A path may start below the root, so "B/C" matches, but each step must be the direct parent:
    // "A/C" fails because B lies between them.
    for (auto c : {Case{"A/B/C", true, "B"}, Case{"B/C", true, "B"}, Case{"X/C", false, ""}, Case{"A/C", false, ""}}) {
        GameObject* g = FindObject(c.path);
        EXPECT_EQ(g != nullptr, c.found) << c.path;
        if (g) {
            EXPECT_EQ(g->parent()->name, c.parent) << c.path;
        }
    }
    // The first match in creation order, with a filter.
    EXPECT_EQ(FindObject("C")->parent()->name, "B");
    // The filter rejects the active nested "C", so the search goes on to the inactive root, whose
    // parent is null.
    EXPECT_EQ(FindObject("C", [](GameObject* g) { return !g->activeInHierarchy(); })->parent(), nullptr);
}

TEST_F(ObjectTest, DontDestroyOnLoadSurvivesASceneChange) {
    GameObject* keep = nullptr;
    GameObject* lose = nullptr;
    loadScene([&](Scene& s) {
        keep = s.CreateObject("Holder");
        lose = s.CreateObject("Local");
    });
    DontDestroyOnLoad(keep);
    // Both handles are taken before the scene change, since the pointer to the lost object cannot
    // be used after it.
    Handle<GameObject> k(keep), l(lose);
    loadScene([](Scene& s) { s.CreateObject("Other"); }, "Second", 91);
    EXPECT_TRUE(k);
    EXPECT_FALSE(l);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
}

TEST_F(ObjectTest, AsyncLoadWaitsForActivation) {
    SceneManager::Register("Menu", 15, [](Scene& s) { s.CreateObject("MenuRoot"); });
    loadScene([](Scene& s) { s.CreateObject("Start"); }, "Start", 0);
    auto op = SceneManager::LoadSceneAsync("Menu");
    ASSERT_TRUE(op);
    // Cleared before the first frame, so the load has no chance to activate. Progress then holds
    // at 0.9 with the old scene still active, however many frames pass.
    op->allowSceneActivation = false;
    runFrames(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Start");
    op->allowSceneActivation = true;
    runFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 15);
    EXPECT_FALSE(SceneManager::LoadScene("NoSuchScene"));
}

TEST_F(ObjectTest, WorldPoseFollowsParents) {
    GameObject *p = nullptr, *c = nullptr;
    loadScene([&](Scene& s) {
        p = s.CreateObject("P");
        c = p->CreateChild("C");
    });
    p->transform.localPosition = {10, 0, 0};
    p->transform.localEulerAngles = {0, 90, 0};
    c->transform.localPosition = {0, 0, 5};
    // The parent's quarter turn about y carries the child's local +z onto world +x, so x is 10 + 5
    // = 15 and z is 0.
    const glm::vec3 w = c->transform.position();
    EXPECT_NEAR(w.x, 15, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    // Takes a world position, which has to be converted back through the parent: the world origin
    // is (0, 0, -10) in the parent's space.
    c->transform.setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(c->transform.position()), 0, 1e-4);
    // The 200 must come back as 200 and not as the equal angle -160.
    const glm::vec3 e = quatToEuler(eulerToQuat({30, 200, 10}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 200, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}
