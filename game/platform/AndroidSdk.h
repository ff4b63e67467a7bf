// Signs the player in with the native activity when its scene object is created.
#pragma once

#include "engine/Object.h"

class AndroidSdk : public engine::Component {
    ENGINE_COMPONENT(AndroidSdk)
public:
    void Awake() override;
};

// The current native activity (the engine's player activity on a phone; a stand-in here).
struct NativeActivity {
    static void Login();
};
