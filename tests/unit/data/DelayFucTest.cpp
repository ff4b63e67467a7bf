// Delayed calls: they wait game time, stand still while paused and die with the object that runs them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/data/Tool.h"

namespace {

// An empty component that exists to own the coroutines under test. SetUp loads a scene carrying
// one, each test starts a delay on it, and runFor steps the engine by whole frames until `runs`
// can be checked.
class Holder : public engine::Component {};

constexpr float kFrame = 1.0f / 60.0f;

// Rounds to the nearest frame, because kFrame is a float slightly above 1/60: 2.6 seconds divides
// to about 155.99999, which would be cut to 155 without the added 0.5.
void runFor(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) engine::Engine::Frame(kFrame);
}

class DelayFucTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Register("delay-test", 99,
                                       [](engine::Scene& s) { s.CreateObject("holder")->AddComponent<Holder>(); });
        ASSERT_TRUE(engine::SceneManager::LoadScene("delay-test"));
        engine::Engine::Frame(kFrame);
        engine::GameObject* g = engine::SceneManager::GetActiveScene()->FindObject("holder");
        ASSERT_NE(g, nullptr);
        holder = g->GetComponent<Holder>();
        ASSERT_NE(holder, nullptr);
        engine::Engine::Frame(kFrame);  // Start has run
    }
    void TearDown() override { engine::Engine::Shutdown(); }
    Holder* holder = nullptr;
    int runs = 0;
};

TEST_F(DelayFucTest, RunsOnceAfterItsDelayOfGameTime) {
    holder->StartCoroutine(Tool::DelayFuc([this] { ++runs; }, 2.7f));
    runFor(2.6);
    EXPECT_EQ(runs, 0);
    // Goes from frame 156 to frame 168, so game time moves from 2.6 to 2.8 seconds and crosses the
    // 2.7 mark.
    runFor(0.2);
    EXPECT_EQ(runs, 1);
    runFor(3.0);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayFucTest, StandsStillWhileTheGameIsPaused) {
    holder->StartCoroutine(Tool::DelayFuc([this] { ++runs; }, 1.0f));
    engine::Time::timeScale = 0.0f;
    // These 600 frames run at scale zero and add no game time, so the delay must still have its
    // full second left afterwards.
    runFor(10.0);
    EXPECT_EQ(runs, 0);
    engine::Time::timeScale = 1.0f;
    runFor(0.9);
    EXPECT_EQ(runs, 0);
    runFor(0.2);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayFucTest, NeverRunsWhenItsOwnerGoesFirst) {
    struct Case {
        const char* name;
        std::function<void(Holder*)> endOwner;
    };
    const Case cases[] = {
        {"owner destroyed", [](Holder* h) { engine::Destroy(h->gameObject()); }},
        {"owner stops all its routines", [](Holder* h) { h->StopAllCoroutines(); }},
        {"the scene is replaced", [](Holder*) { engine::SceneManager::LoadScene("delay-test"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp once, so each case first shuts that engine down and then
        // builds a new scene and holder.
        TearDown();
        SetUp();
        runs = 0;
        // The callback captures the fixture, not the holder, so `runs` can still be read once the
        // owner is gone. About 0.3 seconds of the delay remain when endOwner acts.
        holder->StartCoroutine(Tool::DelayFuc([this] { ++runs; }, 0.5f));
        runFor(0.2);
        c.endOwner(holder);
        runFor(2.0);
        EXPECT_EQ(runs, 0);
    }
}

}  // namespace
