// The icon chooser of the creation panel: one grid that shows either the company icons or the
// player icons, with a frame around the chosen one.
#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class Mui_IconChooseView : public engine::Component {
    ENGINE_COMPONENT(Mui_IconChooseView)
public:
    static inline engine::Handle<Mui_IconChooseView> Instance;

    engine::Handle<engine::Text> infotext;  // the chooser's title
    // The icon grid: its first child "Icon_0" is the entry template; an entry's child 0 is its
    // icon and the entry's own image is its frame.
    engine::Handle<engine::GameObject> Content;

    void Awake() override;
    // Each opening fills the grid with the list that the menu's icon choice is about.
    void OnEnable() override;
    void OnDestroy() override;

    void ResetIcon(const std::vector<std::string>& list);
    void ChangeChoose(int n);

    static constexpr glm::vec4 kChosenFrame{1.0f, 0.92f, 0.016f, 1.0f};  // the engine's standard yellow
    static constexpr glm::vec4 kOtherFrame{0.0f, 0.0f, 0.0f, 1.0f};
};
