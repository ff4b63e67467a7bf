// Number plates: every plate of one object shows the same random five-digit number.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class CarNbCtr : public engine::Component {
    ENGINE_COMPONENT(CarNbCtr)
public:
    std::vector<engine::Handle<engine::Text>> noText;

    void Awake() override;
};
