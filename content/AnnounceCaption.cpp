// The announcement caption of the driving HUD: a dark band low over the road, above the
// dashboard, that shows the words of the announcement being said (hidden between them).
#include "content/LevelParts.h"
#include "content/UiKit.h"
#include "engine/ui/Widgets.h"

namespace content {

void BuildAnnounceCaption(engine::GameObject* ui) {
    if (!ui) return;
    // Wide enough for the longest route sentence at this size; a subtitle's yellow on black.
    engine::GameObject* box =
        ui::image(ui, "announceCaptionBox", {190, 462, 900, 50}, {0.0f, 0.0f, 0.0f, 0.7f})->gameObject();
    ui::text(box, "announceCaption", {0, 0, 900, 50}, "", 24, {1.0f, 0.86f, 0.3f, 1.0f});
    box->SetActive(false);
}

}  // namespace content
