// The main-menu controller: profile header, currency bar, reward pop-ups, button dispatch,
// route map, garage, gift codes and company profile. Its operations are defined in one file per
// module (MainUICtr.cpp, RouteMap.cpp, Garage.cpp, GiftCodes.cpp, CompanyProfile.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Widgets.h"

class MainUICtr : public engine::Component {
public:
    static inline engine::Handle<MainUICtr> Instance;

    // ==== menu: fields and operations of the menu, route map, gift codes and profile ====
    // ==== end menu ====

    // ==== garage: fields and operations of the bus selection and garage (Garage.cpp) ====
    // ==== end garage ====
};
