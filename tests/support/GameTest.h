// What the game's tests share: frames at the game's step, the ways the console finds, reads and
// clicks objects, and a fixture that starts every test from a fresh program (the restart resets,
// an in-memory store, a set clock) and leaves nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/store/KeyValueStore.h"

namespace testsupport {

constexpr float kDt = 1.0f / 60.0f;

void runFrames(int n, float dt = kDt);
void runSeconds(double s);

// The first object of that name, in any state.
engine::GameObject* findAny(const std::string& name);
// The first object of that name, in any state; a failure of the test when there is none.
engine::GameObject* findOrFail(const std::string& name);
// The first object of that name that is active in the hierarchy.
engine::GameObject* findShown(const std::string& name);
// Whether the first object of that name is active in the hierarchy.
bool shown(const std::string& name);
// The text of the first object of that name that has one; "<no text NAME>" when none has.
std::string textOf(const std::string& name);
// As the console clicks: the first shown button or toggle of that name; a failure when none.
void click(const std::string& name);
// As a finger taps: the first shown object of that name, whatever it holds; a failure when none.
void tap(const std::string& name);

// The clock every test starts at.
engine::DateTime testStartTime();

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The queries above, for test bodies in any namespace.
    static engine::GameObject* findAny(const std::string& name) { return testsupport::findAny(name); }
    static engine::GameObject* findOrFail(const std::string& name) { return testsupport::findOrFail(name); }
    static engine::GameObject* findShown(const std::string& name) { return testsupport::findShown(name); }
    static bool shown(const std::string& name) { return testsupport::shown(name); }
    static std::string textOf(const std::string& name) { return testsupport::textOf(name); }
    static void click(const std::string& name) { testsupport::click(name); }
    static void tap(const std::string& name) { testsupport::tap(name); }

    std::unique_ptr<engine::KeyValueStore> store;
};

}  // namespace testsupport
