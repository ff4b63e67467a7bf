// The announcement caption of the driving HUD: a dark strip under the hint line and the
// indicator lamps, like the scrolling sign at the front of a city bus, that shows the words of
// the announcement being said (hidden between them). It keeps clear of the mini-map on the
// left, the service buttons on the right, the centre hint and the road ahead.
#include "content/LevelParts.h"
#include "content/UiKit.h"
#include "engine/ui/Widgets.h"

namespace content {

void BuildAnnounceCaption(engine::GameObject* ui) {
    if (!ui) return;
    // Wide enough for the longest route sentence at this size; the amber of a bus's LED sign.
    engine::GameObject* box =
        ui::image(ui, "announceCaptionBox", {240, 166, 800, 36}, {0.0f, 0.0f, 0.0f, 0.75f})->gameObject();
    ui::text(box, "announceCaption", {0, 0, 800, 36}, "", 22, {1.0f, 0.72f, 0.15f, 1.0f});
    box->SetActive(false);
}

}  // namespace content
