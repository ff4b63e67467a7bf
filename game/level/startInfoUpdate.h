// The pre-drive panel: the bus's condition carried over from earlier levels, and a full restore
// paid with a full-restore kit or, without one, with a rewarded video.
#pragma once

#include "engine/Object.h"

class startInfoUpdate : public engine::Component {
    ENGINE_COMPONENT(startInfoUpdate)
public:
    static inline engine::Handle<startInfoUpdate> Instance;

    // Three rows (fuel, stamina, condition): child 1 a bar, child 2 the value text.
    engine::Handle<engine::GameObject> cartinfo;
    // The restore button: child 0 the kit look (its first child the count), child 1 the video look.
    engine::Handle<engine::GameObject> realinfobtn;

    void Awake() override;
    void OnDestroy() override;
    void click();
    void resetInfo();
    void UpdateBtn();
};
