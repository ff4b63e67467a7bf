// A roadside sign of a service stop that the driver can tap: it asks whether to stop there
// (the service stop's confirmation box).
#pragma once

#include "engine/Object.h"

class ServiceStopSign : public engine::Component {
    ENGINE_COMPONENT(ServiceStopSign)
public:
    int stopType = 0;  // 0 gas station, 1 rest area, 2 repair station

    // Bound to the sign's button.
    void Ask();
};
