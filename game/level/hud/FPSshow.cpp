// The frame-rate overlay.
#include "game/level/hud/FPSshow.h"

#include <fmt/format.h>

#include "engine/ui/Widgets.h"
#include "game/level/hud/FPSDisplay.h"

// Keeps a smoothed frame time and shows it as text on its own object. Awake makes sure the Text
// exists, Update feeds the smoothing, and each OnGUI pass sets the label's rectangle, size, colour
// and wording anew, so outside changes to them do not last.
void FPSshow::Awake() {
    if (!gameObject()->GetComponent<engine::Text>()) gameObject()->AddComponent<engine::Text>();
}

void FPSshow::Update() { deltaTime = SmoothFrameTime(deltaTime, FrameTimeSource::Read()); }

std::string FPSshow::Label(float seconds) {
    // Zero is the value before the first Update, and the rate below would divide by it.
    if (seconds <= 0.0f) return fmt::format("{:.1f} ms (Infinity fps)", seconds * 1000.0f);
    return fmt::format("{:.1f} ms ({:.0f} fps)", seconds * 1000.0f, 1.0f / seconds);
}

void FPSshow::OnGUI() {
    engine::Text* label = gameObject()->GetComponent<engine::Text>();
    if (!label) return;
    // Sized from the screen's height, as on a phone of any resolution.
    constexpr int w = static_cast<int>(engine::Canvas::kReferenceWidth);
    constexpr int h = static_cast<int>(engine::Canvas::kReferenceHeight);
    gameObject()->rect = {50.0f, 0.0f, static_cast<float>(w), static_cast<float>(h * 2 / 150)};
    label->fontSize = h * 2 / 60;
    label->color = {1.0f, 0.92f, 0.016f, 1.0f};
    label->alignment = engine::TextAnchor::UpperLeft;
    label->text = Label(deltaTime);
}
