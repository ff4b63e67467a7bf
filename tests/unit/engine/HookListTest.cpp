// The frame loop calls each hook on the components that override it and are on, in the order the
// components were made, whatever order they were switched on and off in, and follows changes made
// by the hooks themselves within the same pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Object.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::loadScene;
using enginetest::runFrames;

namespace {

std::vector<std::string> calls;

// Says "<name>.<hook>" for every hook it gets; `onUpdate` runs inside its Update.
class Ticker : public Component {
    ENGINE_COMPONENT(Ticker)
public:
    std::string label;
    std::function<void()> onUpdate;
    void FixedUpdate() override { calls.push_back(label + ".Fixed"); }
    void Update() override {
        calls.push_back(label + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { calls.push_back(label + ".Late"); }
};

// Overrides Update alone: it is in no other list.
class UpdateOnly : public Component {
    ENGINE_COMPONENT(UpdateOnly)
public:
    std::string label;
    void Update() override { calls.push_back(label + ".Update"); }
};

std::vector<std::string> only(const std::string& hook) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.size() > hook.size() && c.compare(c.size() - hook.size(), hook.size(), hook) == 0)
            out.push_back(c.substr(0, c.find('.')));
    return out;
}

class HookListTest : public EngineTest {
public:
    std::vector<Ticker*> t;  // A, B, C, D, E in creation order
    GameObject* holderOfD = nullptr;
    void make() {
        calls.clear();
        loadScene([this](Scene& s) {
            for (const char* name : {"A", "B", "C", "D", "E"}) {
                GameObject* g = s.CreateObject(name);
                Ticker* k = g->AddComponent<Ticker>();
                k->label = name;
                t.push_back(k);
                if (std::string(name) == "D") holderOfD = g;
            }
        });
        runFrames(1);
        calls.clear();
    }

protected:
    void SetUp() override { make(); }
};

TEST_F(HookListTest, SwitchedOffAndOnInAnyOrderTheyAreCalledInCreationOrder) {
    struct Step {
        const char* what;
        std::function<void(HookListTest&)> change;
        std::vector<std::string> updates;
    };
    const std::vector<Step> steps = {
        {"all on", [](HookListTest&) {}, {"A", "B", "C", "D", "E"}},
        {"C and A disabled",
         [](HookListTest& x) { x.t[2]->setEnabled(false), x.t[0]->setEnabled(false); },
         {"B", "D", "E"}},
        {"C, then A enabled again",
         [](HookListTest& x) { x.t[2]->setEnabled(true), x.t[0]->setEnabled(true); },
         {"A", "B", "C", "D", "E"}},
        {"D's object deactivated", [](HookListTest& x) { x.holderOfD->SetActive(false); }, {"A", "B", "C", "E"}},
        {"E disabled, D's object active again",
         [](HookListTest& x) { x.t[4]->setEnabled(false), x.holderOfD->SetActive(true); },
         {"A", "B", "C", "D"}},
        {"B destroyed (gone at the end of that frame), E enabled",
         [](HookListTest& x) { Destroy(x.t[1]), runFrames(1), x.t[4]->setEnabled(true); },
         {"A", "C", "D", "E"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*this);
        calls.clear();
        runFrames(1);
        EXPECT_EQ(only(".Update"), s.updates);
        EXPECT_EQ(only(".Late"), s.updates);
        EXPECT_EQ(only(".Fixed"), s.updates);
    }
}

// Within one pass: a component switched off before its turn is passed by, one switched on ahead
// of the pass gets its turn, one behind it waits for the next frame, a new one waits too.
TEST_F(HookListTest, ChangesMadeByAHookDuringThePassAreFollowed) {
    t[2]->setEnabled(false);  // C off
    runFrames(1);
    UpdateOnly* made = nullptr;
    t[1]->onUpdate = [&] {        // B, in its Update:
        t[3]->setEnabled(false);  // D off before its turn
        t[2]->setEnabled(true);   // C on, ahead of the pass
        t[0]->setEnabled(false);  // A off, already called
        made = t[1]->gameObject()->AddComponent<UpdateOnly>();
        made->label = "F";
        t[1]->onUpdate = nullptr;
    };
    calls.clear();
    runFrames(1);
    EXPECT_EQ(only(".Update"), (std::vector<std::string>{"A", "B", "C", "E"}));
    EXPECT_EQ(only(".Late"), (std::vector<std::string>{"B", "C", "E"}));
    calls.clear();
    runFrames(1);
    EXPECT_EQ(only(".Update"), (std::vector<std::string>{"B", "C", "E", "F"}));
    EXPECT_EQ(only(".Late"), (std::vector<std::string>{"B", "C", "E"})) << "F overrides Update alone";
}

// A component that goes with its object while it is on leaves the lists with it.
TEST_F(HookListTest, AComponentFreedWhileOnLeavesTheLists) {
    {
        auto loose = std::make_unique<GameObject>("Loose");  // outside any scene
        loose->AddComponent<UpdateOnly>()->label = "L";
        calls.clear();
        runFrames(1);
        EXPECT_EQ(only(".Update"), (std::vector<std::string>{"A", "B", "C", "D", "E", "L"}));
    }
    calls.clear();
    runFrames(1);
    EXPECT_EQ(only(".Update"), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

}  // namespace
