// The interface over the 3D view: images, texts, raw images (render targets), and the built-in
// looks of buttons, toggles, sliders, scroll bars, drop-downs and input fields, with their
// pressed, disabled and selected states.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/GlCommon.h"
#include "frontend/TextRenderer.h"
#include "frontend/UiLayout.h"

namespace frontend {

class UiRenderer {
public:
    bool init(std::string& error);
    void shutdown();
    // Draws the nodes into the bound framebuffer of width x height pixels. `targetTexture`
    // resolves a RawImage's texture name to a render target (0 if none).
    void draw(const std::vector<UiNode>& nodes, int width, int height, TextRenderer& text, TextureCache& textures,
              const std::function<GLuint(const std::string&)>& targetTexture);

    // A text as the last draw put it on the screen: the box of its ink line(s), in pixels.
    struct DrawnText {
        std::string text;
        float x, y, w, h;
    };
    // The upright, visible texts of the last draw, in draw order (for layout checks).
    const std::vector<DrawnText>& lastTexts() const { return drawnTexts_; }
    // A control as the last draw put it on the screen: its object's name and its box, in pixels.
    struct DrawnControl {
        std::string name;
        float x, y, w, h;
    };
    // The controls of the last draw that show a face, upright and visible, in draw order: what
    // takes the pointer (a widget, or an element with a behaviour of the game's own, such as a
    // pedal or a touch button) and draws a picture or a widget's look. Invisible touch surfaces
    // (a look-around pad, a clear hit area over a picture) are left out.
    const std::vector<DrawnControl>& lastControls() const { return drawnControls_; }

private:
    void quad(float x, float y, float w, float h, glm::vec4 color, GLuint tex = 0, glm::vec4 uv = {0, 0, 1, 1},
              float radius = 0.0f, float border = 0.0f, glm::vec4 borderColor = {0, 0, 0, 0});
    void text(TextRenderer& tr, const std::string& s, const engine::UiRect& rectPx, int pixelSize, glm::vec4 color,
              int halign, int valign, bool wrap);
    const TextureRecipe& recipe(const std::string& sprite);
    void setTransform(const glm::mat3& pixelsToScreen);  // the current element's turn and scale  // what a sprite id
                                                         // draws as, remembered
    Program program_;
    std::unordered_map<std::string, TextureRecipe> recipes_;
    GLuint vao_ = 0, vbo_ = 0;
    int width_ = 0, height_ = 0;
    UiScale scale_;
    bool upright_ = true;  // the element being drawn is not turned or scaled
    float alpha_ = 1.0f;   // its opacity
    std::vector<DrawnText> drawnTexts_;
    std::vector<DrawnControl> drawnControls_;
};

}  // namespace frontend
