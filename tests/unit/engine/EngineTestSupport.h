// A scene per test, built by a lambda, and a way to run frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace enginetest {

constexpr float kDt = 1.0f / 60.0f;

inline void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Frame(kDt);
}
inline void runSeconds(double s) { runFrames(static_cast<int>(s * 60.0 + 0.5)); }

// Loads a scene built by `build` and returns it once the load happened.
inline engine::Scene* loadScene(const std::function<void(engine::Scene&)>& build, const char* name = "Test",
                                int index = 90) {
    engine::SceneManager::Register(name, index, build);
    engine::SceneManager::LoadScene(name);
    engine::Engine::Frame(kDt);
    return engine::SceneManager::GetActiveScene();
}

class EngineTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
};

}  // namespace enginetest
