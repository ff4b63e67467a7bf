// A button that shows and hides one panel (in the driving HUD: the frame-rate and traffic info).
#pragma once

#include "engine/Object.h"

class FpsCameraInfoChange : public engine::Component {
    ENGINE_COMPONENT(FpsCameraInfoChange)
public:
    engine::Handle<engine::GameObject> setPanel;

    void openOrCloseView();
};
