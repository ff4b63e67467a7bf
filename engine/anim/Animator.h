// Animators play a state by name and remember it; the front end and the tests read the state.
#pragma once

#include <map>
#include <string>

#include "engine/Object.h"

namespace engine {

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    std::string currentState;
    float speed = 1.0f;
    float stateTime = 0.0f;  // seconds in the current state
    std::map<std::string, float> parameters;

    void Play(const std::string& state) {
        currentState = state;
        stateTime = 0.0f;
    }
    void SetFloat(const std::string& k, float v) { parameters[k] = v; }
    void SetBool(const std::string& k, bool v) { parameters[k] = v ? 1.0f : 0.0f; }
    void Update() override;
};

}  // namespace engine
