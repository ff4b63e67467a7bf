// The event bus: listener identity, registration order, removal, and changes made during a dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "game/data/EventCtrl.h"
#include "tests/support/GameTest.h"

namespace {

using L = EventCtrl::Listener;

// A listener stub that writes "name.method" into a list shared through `calls`, so one vector
// shows both who was called and in what order. The tests register such stubs on the bus, dispatch
// a key and compare the list. `calls` must be set before a dispatch reaches the stub.
struct Panel {
    std::vector<std::string>* calls = nullptr;
    std::string name;
    void ResetPanel() { calls->push_back(name + ".ResetPanel"); }
    void Other() { calls->push_back(name + ".Other"); }
};

// `bus` refers to the one shared instance, not to a bus built for the test. `calls` is a member so
// that lambdas capturing `this` can record into the same list as the panels.
class EventCtrlTest : public testsupport::GameTest {
protected:
    EventCtrl& bus = EventCtrl::Instance();
    std::vector<std::string> calls;
};

// Pins the numeric value of each key listed here. Inserting a new key before GameOver, for
// example, would move it from 1 to 2 and fail, so new keys belong after the existing ones.
TEST_F(EventCtrlTest, TheEventKeysKeepTheirNumbers) {
    EXPECT_EQ(static_cast<int>(EventCtrlType::StartGame), 0);
    EXPECT_EQ(static_cast<int>(EventCtrlType::GameOver), 1);
    EXPECT_EQ(static_cast<int>(EventCtrlType::minimapsScale), 2);
    EXPECT_EQ(static_cast<int>(EventCtrlType::videoAD_over), 3);
    EXPECT_EQ(static_cast<int>(EventCtrlType::UpdateCoin), 4);
    EXPECT_EQ(static_cast<int>(EventCtrlType::BusShown), 5);
    EXPECT_EQ(static_cast<int>(EventCtrlType::BusPaintChanged), 6);
}

// Equality decides what PopListener removes, so it has to hold between listeners built separately.
// Of compares the object and the method; Make compares the owner's address and the tag.
TEST_F(EventCtrlTest, ListenersAreEqualByObjectAndMethod) {
    Panel a{&calls, "a"}, b{&calls, "b"};
    int owner = 0, other = 0;
    struct Case {
        const char* name;
        L x, y;
        bool equal;
    };
    // In the "same owner and tag" case the two lambdas are different types and still count as
    // equal: the callable plays no part in the comparison.
    const Case cases[] = {
        {"same object and method, made twice", L::Of(&a, &Panel::ResetPanel), L::Of(&a, &Panel::ResetPanel), true},
        {"other object", L::Of(&a, &Panel::ResetPanel), L::Of(&b, &Panel::ResetPanel), false},
        {"other method", L::Of(&a, &Panel::ResetPanel), L::Of(&a, &Panel::Other), false},
        {"same owner and tag", L::Make(&owner, "refresh", [] {}), L::Make(&owner, "refresh", [] {}), true},
        {"other tag", L::Make(&owner, "refresh", [] {}), L::Make(&owner, "redraw", [] {}), false},
        {"other owner", L::Make(&owner, "refresh", [] {}), L::Make(&other, "refresh", [] {}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.x == c.y, c.equal) << c.name;
}

// The bus does not merge duplicates, so adds and pops must be paired. The list goes from two
// entries to one to none, and a further pop on the empty list is harmless.
TEST_F(EventCtrlTest, TwiceRegisteredIsCalledTwiceAndOnePopLeavesOne) {
    Panel a{&calls, "a"};
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    bus.PopListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(calls.size(), 1u);

    calls.clear();
    bus.PopListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.PopListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));  // finds nothing
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(bus.HasKey(EventCtrlType::UpdateCoin));  // the key stays, its list is empty
}

TEST_F(EventCtrlTest, PopRemovesTheLastEqualRegistration) {
    Panel a{&calls, "a"}, b{&calls, "b"};
    int tagOwner = 0;
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.AddListener(EventCtrlType::UpdateCoin, L::Make(&tagOwner, "t", [this] { calls.push_back("t"); }));
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&b, &Panel::ResetPanel));
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    // The list is a, t, b, a at this point. Removing the last match leaves a, t, b; removing the
    // first would leave t, b, a and change the call order.
    bus.PopListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.ResetPanel", "t", "b.ResetPanel"}));
}

TEST_F(EventCtrlTest, KeysWithoutListenersDoNothing) {
    Panel a{&calls, "a"};
    bus.DispatchEvent(EventCtrlType::minimapsScale);
    // Popping from a key that was never registered must not create it, which the HasKey check
    // confirms.
    bus.PopListener(EventCtrlType::GameOver, L::Of(&a, &Panel::ResetPanel));
    EXPECT_FALSE(bus.HasKey(EventCtrlType::GameOver));
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&a, &Panel::ResetPanel));
    bus.DispatchEvent(EventCtrlType::minimapsScale);
    EXPECT_TRUE(calls.empty());
}

// A dispatch calls the listeners that were registered when it began. The changer is registered
// first, so the victim is still waiting for its turn when it is popped, and it gets called once
// more all the same.
TEST_F(EventCtrlTest, ChangesDuringADispatchCountFromTheNextOne) {
    Panel late{&calls, "late"}, victim{&calls, "victim"};
    int owner = 0;
    bool changed = false;
    bus.AddListener(EventCtrlType::UpdateCoin, L::Make(&owner, "changer", [&] {
                        calls.push_back("changer");
                        // Without this guard the second dispatch would add `late` again and the
                        // list would keep growing.
                        if (changed) return;
                        changed = true;
                        bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&late, &Panel::ResetPanel));
                        bus.PopListener(EventCtrlType::UpdateCoin, L::Of(&victim, &Panel::ResetPanel));
                    }));
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&victim, &Panel::ResetPanel));

    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "victim.ResetPanel"}));
    calls.clear();
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "late.ResetPanel"}));
}

TEST_F(EventCtrlTest, AnInheritedMethodIdentifiesTheListenerToo) {
    struct Screen : Panel {};
    Screen s;
    s.calls = &calls;
    s.name = "menu";
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&s, &Panel::ResetPanel));
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    // Screen inherits ResetPanel without overriding it, so &Screen::ResetPanel and
    // &Panel::ResetPanel name the same member. The pop must therefore find the registration made
    // with the other spelling.
    bus.PopListener(EventCtrlType::UpdateCoin, L::Of(&s, &Screen::ResetPanel));
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(calls, (std::vector<std::string>{"menu.ResetPanel"}));
}

TEST_F(EventCtrlTest, ADestroyedSceneObjectIsNotCalled) {
    struct Shop : engine::Trackable {
        int refreshed = 0;
        void ResetPanel() { ++refreshed; }
    } shop;
    bus.AddListener(EventCtrlType::UpdateCoin, L::Of(&shop, &Shop::ResetPanel));
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    // The object is marked destroyed but is still alive on the stack, so its counter can be read
    // after the second dispatch. Nobody pops the listener: the bus itself has to skip it.
    shop.markDestroyed();
    bus.DispatchEvent(EventCtrlType::UpdateCoin);
    EXPECT_EQ(shop.refreshed, 1);
}

}  // namespace
