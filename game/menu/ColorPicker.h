// The garage's free colour picker: a hue strip, a shade square and a draggable marker whose colour
// shows in a preview swatch. Nothing else in the game reads the picked colour.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class ColorManager;

// A texture the picker computes itself, row 0 at the bottom.
struct PickerTexture {
    int width = 0;
    int height = 0;
    std::vector<glm::vec4> pixels;
    glm::vec4 at(int x, int y) const;  // clamped to the texture
};

// The hue strip: red to green to blue and back to red in three equal parts from bottom to top.
class ColorRGB : public engine::Component {
    ENGINE_COMPONENT(ColorRGB)
public:
    int height = 256;
    PickerTexture strip;
    void Awake() override { Rebuild(); }
    void Rebuild();
    // The hue a slider value (0..1) picks: column 0, row (1 - v) * (height - 1) truncated.
    glm::vec4 HueAt(float v) const;
    static PickerTexture MakeStrip(int height);
};

// The shade square: white to the end colour along x, towards black along y (black at the bottom).
class ColorPanel : public engine::Component {
    ENGINE_COMPONENT(ColorPanel)
public:
    int width = 256;
    int height = 256;
    glm::vec4 endColor{1, 0, 0, 1};
    PickerTexture square;
    engine::Handle<ColorManager> manager;

    void Awake() override { SetEndColor(endColor); }
    void Update() override;  // space: a random end colour
    void OnDrag(glm::vec2 delta) override;
    // Rebuilds and applies the square at once.
    void SetEndColor(glm::vec4 c);
    static PickerTexture MakeSquare(int width, int height, glm::vec4 endColor);
};

// The marker on the square, in the square's pixels from its bottom-left corner.
class ColorCircle : public engine::Component {
    ENGINE_COMPONENT(ColorCircle)
public:
    int areaWidth = 256;
    int areaHeight = 256;
    glm::vec2 position{255, 255};
    engine::Handle<ColorManager> manager;

    // Follows a drag in screen units (y down), kept on the square.
    void OnDrag(glm::vec2 delta) override;
    // Moves without the clamp (a press on the square itself).
    void MoveTo(glm::vec2 p);
    void place();
};

// Wires the parts together and shows the colour under the marker in `colorShow`.
class ColorManager : public engine::Component {
    ENGINE_COMPONENT(ColorManager)
public:
    engine::Handle<ColorRGB> hue;
    engine::Handle<ColorPanel> panel;
    engine::Handle<ColorCircle> circle;
    engine::Handle<engine::Slider> slider;
    engine::Handle<engine::Image> colorShow;

    void Start() override;
    void OnHueChanged(float v);
    // The marker's position is reported after every move: the preview takes that pixel's colour.
    void ReportPosition(glm::vec2 p);
};
