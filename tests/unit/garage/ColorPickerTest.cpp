// The free colour picker: the hue a slider value picks, the shade square, and the marker that
// stays on the square and shows the colour under it.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "game/menu/ColorPicker.h"
#include "tests/unit/garage/GarageTestSupport.h"

namespace {

void expectColour(glm::vec4 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 0.02f) << what;
    EXPECT_NEAR(actual.g, expected.g, 0.02f) << what;
    EXPECT_NEAR(actual.b, expected.b, 0.02f) << what;
}

TEST(ColorPicker, TheHueStripRunsRedGreenBlueAndBackToRed) {
    ColorRGB strip;
    strip.height = 301;  // rows 0, 100, 200 and 300 are the corners of the three parts
    strip.Rebuild();
    struct Case {
        float v;
        glm::vec3 hue;
    };
    const Case cases[] = {{1.0f, {1, 0, 0}}, {2.0f / 3.0f, {0, 1, 0}},       {1.0f / 3.0f, {0, 0, 1}},
                          {0.0f, {1, 0, 0}}, {5.0f / 6.0f, {0.5f, 0.5f, 0}}, {0.5f, {0, 0.5f, 0.5f}}};
    for (const Case& c : cases) expectColour(strip.HueAt(c.v), c.hue, "v = " + std::to_string(c.v));
}

TEST(ColorPicker, TheRowIsTruncatedNotRounded) {
    ColorRGB strip;
    strip.height = 4;  // rows: red, green, blue, red
    strip.Rebuild();
    expectColour(strip.HueAt(0.4f), {0, 1, 0}, "(1 - 0.4) * 3 = 1.8 gives row 1");
    expectColour(strip.HueAt(0.7f), {1, 0, 0}, "(1 - 0.7) * 3 = 0.9 gives row 0");
}

TEST(ColorPicker, TheSquareBlendsFromWhiteToTheHueAndDownToBlack) {
    const PickerTexture t = ColorPanel::MakeSquare(256, 256, {0, 0, 1, 1});
    expectColour(t.at(0, 255), {1, 1, 1}, "top left");
    expectColour(t.at(255, 255), {0, 0, 1}, "top right");
    expectColour(t.at(0, 0), {0, 0, 0}, "bottom left");
    expectColour(t.at(255, 0), {0, 0, 0}, "bottom right");
    expectColour(t.at(255, 127), {0, 0, 127.0f / 255.0f}, "half way down the hue edge");
}

class ColorPickerScene : public garagetest::GarageTest {
protected:
    ColorManager* picker() { return find("ColorPicker")->GetComponent<ColorManager>(); }
};

TEST_F(ColorPickerScene, TheMarkerStaysOnTheSquareAndThePreviewFollowsIt) {
    loadGarage();
    MainUICtr::Instance->OpenGarage();
    garagetest::runFrames(1);
    ColorManager* m = picker();
    ASSERT_TRUE(m && m->circle && m->colorShow);
    struct Step {
        glm::vec2 drag;  // screen units, y down
        glm::vec2 at;
        glm::vec3 shown;
    };
    const Step steps[] = {
        {{-1000, 0}, {0, 255}, {1, 1, 1}},     // to the white edge
        {{0, 5000}, {0, 0}, {0, 0, 0}},        // down to black
        {{255, -255}, {255, 255}, {1, 0, 0}},  // the hue corner of the red square
        {{500, -500}, {255, 255}, {1, 0, 0}},
    };
    for (const Step& s : steps) {
        engine::EventSystem::Drag(m->circle->gameObject(), s.drag);
        EXPECT_EQ(m->circle->position, s.at);
        expectColour(m->colorShow->color, s.shown, "after a drag");
    }
    // Another hue re-reports the marker, so the preview takes the new colour at once.
    m->slider->SetValue(1.0f / 3.0f);
    expectColour(m->colorShow->color, {0, 0, 1}, "blue");
    // A drag on the square itself is not held to the square.
    engine::EventSystem::Drag(m->panel->gameObject(), {40, 0});
    EXPECT_EQ(m->circle->position, glm::vec2(295, 255));
}

TEST_F(ColorPickerScene, SpaceGivesTheSquareARandomEndColour) {
    loadGarage();
    MainUICtr::Instance->OpenGarage();
    garagetest::runFrames(1);
    ColorManager* m = picker();
    const glm::vec4 before = m->panel->endColor;
    engine::Input::SetKey("space", true);
    garagetest::runFrames(1);
    engine::Input::SetKey("space", false);
    EXPECT_NE(m->panel->endColor, before);
    EXPECT_EQ(m->colorShow->color, m->panel->square.at(255, 255)) << "the marker sits in the hue corner";
}

}  // namespace
