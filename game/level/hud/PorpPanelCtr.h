// The item shop of the level: buys items with diamonds and shows the stock of each kind.
#pragma once

#include "engine/Object.h"

class PorpPanelCtr : public engine::Component {
    ENGINE_COMPONENT(PorpPanelCtr)
public:
    // One child per item kind in porpsNum order; the stock text is the second child of the
    // second child of child i.
    engine::Handle<engine::GameObject> porppanel;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void ClickBottom();
    void ResetPanel();
    // Diamonds an item costs: 20 for the full-restore kit, 10 for the others.
    static int Price(int item) { return item == 5 ? 20 : 10; }
};
