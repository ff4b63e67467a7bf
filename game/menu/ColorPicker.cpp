// The free colour picker of the garage's paint view.
#include "game/menu/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Random.h"

// Computes a hue strip and a shade square as pixel arrays and looks colours up in them. The
// slider's value picks a hue from the strip, the square is rebuilt around that hue, and the pixel
// under the marker goes to the preview swatch. Each change of hue or marker position therefore
// ends in ReportPosition, which reads the square as it stands at that moment.
glm::vec4 PickerTexture::at(int x, int y) const {
    // Must come before the clamps: with a width of 0 the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (width <= 0 || height <= 0 || pixels.empty()) return glm::vec4(0, 0, 0, 1);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<size_t>(y * width + x)];
}

// ---- hue strip ----------------------------------------------------------------------------

PickerTexture ColorRGB::MakeStrip(int h) {
    PickerTexture t;
    t.width = 1;
    // At least two rows, or the division by height - 1 below would be by zero.
    t.height = std::max(h, 2);
    t.pixels.resize(static_cast<size_t>(t.height));
    for (int r = 0; r < t.height; ++r) {
        const float pos = 3.0f * static_cast<float>(r) / static_cast<float>(t.height - 1);
        // With 256 rows, row 85 gives pos 1.0, so part 1 and pure green. The top row gives pos
        // 3.0, which the cap keeps in part 2 with f = 1, red again.
        const int part = std::min(static_cast<int>(pos), 2);
        const float f = pos - static_cast<float>(part);
        glm::vec4 c{0, 0, 0, 1};
        if (part == 0)
            c = {1 - f, f, 0, 1};  // red to green
        else if (part == 1)
            c = {0, 1 - f, f, 1};  // green to blue
        else
            c = {f, 0, 1 - f, 1};  // blue back to red
        t.pixels[static_cast<size_t>(r)] = c;
    }
    return t;
}

void ColorRGB::Rebuild() { strip = MakeStrip(height); }

glm::vec4 ColorRGB::HueAt(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    // The strip is read from the top down: with 256 rows, v = 0 reads row 255, v = 0.5 row 127 and
    // v = 1 row 0.
    const int row = static_cast<int>((1.0f - v) * static_cast<float>(strip.height - 1));
    return strip.at(0, row);
}

// ---- shade square -------------------------------------------------------------------------

PickerTexture ColorPanel::MakeSquare(int w, int h, glm::vec4 end) {
    PickerTexture t;
    t.width = std::max(w, 2);
    t.height = std::max(h, 2);
    t.pixels.resize(static_cast<size_t>(t.width * t.height));
    const glm::vec3 white(1.0f);
    const glm::vec3 hue(end);
    for (int y = 0; y < t.height; ++y) {
        const float shade = static_cast<float>(y) / static_cast<float>(t.height - 1);
        for (int x = 0; x < t.width; ++x) {
            const float s = static_cast<float>(x) / static_cast<float>(t.width - 1);
            // With red as the end colour, the top-right pixel is pure red, the top-left white and
            // the whole bottom row black.
            const glm::vec3 c = (white + (hue - white) * s) * shade;
            t.pixels[static_cast<size_t>(y * t.width + x)] = glm::vec4(c, 1.0f);
        }
    }
    return t;
}

void ColorPanel::SetEndColor(glm::vec4 c) {
    endColor = c;
    square = MakeSquare(width, height, c);
    // The window draws the square in its end colour; the pixels are what the marker reads.
    if (auto* img = gameObject()->GetComponent<engine::Image>()) img->color = c;
}

void ColorPanel::Update() {
    if (!engine::Input::GetKeyDown("space")) return;
    SetEndColor({engine::Random::value(), engine::Random::value(), engine::Random::value(), 1.0f});
    // The marker has not moved, but the pixel under it has changed.
    if (manager && manager->circle) manager->ReportPosition(manager->circle->position);
}

void ColorPanel::OnDrag(glm::vec2 delta) {
    // A drag on the square carries the marker along with the pointer, off the edge if need be.
    if (!manager || !manager->circle) return;
    ColorCircle* c = manager->circle.get();
    // Screen y runs down and the square's y runs up, so a drag of (5, 10) takes the marker from
    // (100, 100) to (105, 90).
    c->MoveTo(c->position + glm::vec2(delta.x, -delta.y));
}

// ---- marker -------------------------------------------------------------------------------

void ColorCircle::place() {
    engine::GameObject* g = gameObject();
    g->rect.x = position.x - g->rect.w / 2;
    // Turns the height above the bottom into a distance from the top and centres the marker on it:
    // in an area 256 high, y = 255 with a marker 20 high gives -10.
    g->rect.y = static_cast<float>(areaHeight - 1) - position.y - g->rect.h / 2;
}

void ColorCircle::OnDrag(glm::vec2 delta) {
    position += glm::vec2(delta.x, -delta.y);
    // This also brings back a marker that MoveTo left outside: from x = 300, a drag of -10 ends at
    // 255.
    position.x = std::clamp(position.x, 0.0f, static_cast<float>(areaWidth - 1));
    position.y = std::clamp(position.y, 0.0f, static_cast<float>(areaHeight - 1));
    place();
    if (manager) manager->ReportPosition(position);
}

void ColorCircle::MoveTo(glm::vec2 p) {
    position = p;
    place();
    if (manager) manager->ReportPosition(position);
}

// ---- wiring -------------------------------------------------------------------------------

void ColorManager::Start() {
    if (slider) {
        slider->onValueChanged.AddListener(this, &ColorManager::OnHueChanged);
        // The listener only hears later changes, so the slider's starting value is applied here.
        OnHueChanged(slider->value);
    }
}

void ColorManager::OnHueChanged(float v) {
    // The square has to be rebuilt before the report, or the swatch would show a pixel of the old
    // hue.
    if (hue && panel) panel->SetEndColor(hue->HueAt(v));
    if (circle) ReportPosition(circle->position);
}

void ColorManager::ReportPosition(glm::vec2 p) {
    if (!panel || !colorShow) return;
    // A marker off the square reads the nearest edge pixel, since at() clamps.
    colorShow->color = panel->square.at(static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)));
}
