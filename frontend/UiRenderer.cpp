// Interface drawing.
#include "frontend/UiRenderer.h"

#include <SDL2/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "frontend/TextEditing.h"

namespace frontend {

namespace {

// Draws the laid-out interface with one shader and one unit square: each picture, rounded box, rim
// and line of text is a call to quad with other uniforms. draw sets the GL state and walks the
// nodes in order, so later ones cover earlier ones; for each it draws the pictures, then the
// built-in look of widgets, then the text. Lists of expanded drop-downs wait until all nodes are
// done, as they lie on top. draw leaves the current node's uprightness and alpha in members that
// text reads, and records the texts and controls it drew. init must have succeeded before draw,
// and both need a current GL context.
const char* kUiVs = R"(#version 330 core
layout(location=0) in vec2 aPos;
uniform vec4 uRect;
uniform vec4 uUv;
uniform vec2 uScreen;
uniform mat3 uXform;
out vec2 vUv; out vec2 vLocal;
void main() {
    vec2 p = (uXform * vec3(uRect.xy + aPos * uRect.zw, 1.0)).xy;
    vLocal = aPos * uRect.zw;
    vUv = mix(uUv.xy, uUv.zw, aPos);
    gl_Position = vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0);
})";

// d is the distance to the rounded edge in pixels, negative inside. For a 100 x 40 box with radius
// 8, the middle of the left side has q = (8, -12) and d = 0, so half coverage; two pixels further
// in, d = -2 and coverage is full. The rim reaches about uBorder pixels inward from the edge.
// vLocal is taken before the transform, so corners turn and scale with the element.
const char* kUiFs = R"(#version 330 core
in vec2 vUv; in vec2 vLocal;
uniform sampler2D uTex;
uniform int uUseTex;
uniform vec4 uColor, uBorderColor;
uniform vec2 uSize;
uniform float uRadius, uBorder;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uUseTex == 1) c *= texture(uTex, vUv);
    if (uRadius > 0.0 || uBorder > 0.0) {
        // Rounded box: distance to the edge, for a soft corner and an optional rim.
        vec2 h = uSize * 0.5;
        vec2 q = abs(vLocal - h) - (h - vec2(uRadius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
        float inside = clamp(0.5 - d, 0.0, 1.0);
        if (uBorder > 0.0) c = mix(c, uBorderColor, clamp(d + uBorder + 0.5, 0.0, 1.0) * uBorderColor.a);
        c.a *= inside;
    }
    fragColor = c;
})";

glm::vec4 withAlpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// How a selectable tints its own picture: darker while pressed, grey and faded while disabled.
glm::vec4 stateTint(const engine::Selectable* s, glm::vec4 c) {
    // A picture without a widget keeps its own colour.
    if (!s) return c;
    // Tested before pressed, so a disabled widget never looks pressed. Opaque red (1, 0, 0) has
    // grey 0.33, mixes to (0.6, 0.2, 0.2) and ends as (0.45, 0.15, 0.15) with alpha 0.7.
    if (!s->IsInteractable()) {
        const float grey = (c.r + c.g + c.b) / 3.0f;
        return {glm::mix(glm::vec3(c), glm::vec3(grey), 0.6f) * 0.75f, c.a * 0.7f};
    }
    if (s->pressed) return {glm::vec3(c) * 0.72f, c.a};
    return c;
}

// Half the height in reference units: a widget 30 high gets 15. Callers multiply by the window
// scale afterwards, so the limits of 10 and 40 hold in reference units.
int widgetFontSize(const engine::UiRect& r) { return std::clamp(static_cast<int>(std::lround(r.h * 0.5f)), 10, 40); }

// Whether the element itself gets the pointer's events: a widget, or a behaviour of the game's own.
bool takesPointer(const engine::GameObject* g) {
    // Unlike the hit test, this also counts a behaviour on an object with children.
    for (auto& c : g->components())
        if (c->isAlive() && c->enabled() &&
            (dynamic_cast<const engine::Selectable*>(c.get()) || !isEngineDataComponent(*c)))
            return true;
    return false;
}

// Looks at direct children only; a picture deeper down does not count.
bool hasChildPicture(const engine::GameObject* g) {
    for (int i = 0; i < g->childCount(); ++i)
        if (auto* img = g->child(i)->GetComponent<engine::Image>(); img && img->enabled()) return true;
    return false;
}

}  // namespace

bool UiRenderer::init(std::string& error) {
    // Built first, so that a shader error returns before any GL buffer is made.
    if (!program_.build(kUiVs, kUiFs, error)) return false;
    // Two triangles over the square from 0 to 1. The shader stretches them to uRect, so this
    // buffer never changes.
    const float quadVerts[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVerts, quadVerts, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound here, which is why draw binds only vao_.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void UiRenderer::shutdown() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    // With the ids at zero, a second call deletes no buffers again.
    vao_ = vbo_ = 0;
    program_.destroy();
}

void UiRenderer::quad(float x, float y, float w, float h, glm::vec4 color, GLuint tex, glm::vec4 uv, float radius,
                      float border, glm::vec4 borderColor) {
    // A clear fill alone is no reason to skip: frames and the selection ring pass one and show
    // just their rim.
    if (w <= 0 || h <= 0 || (color.a <= 0.002f && (border <= 0 || borderColor.a <= 0.002f))) return;
    glUniform4f(program_.uniform("uRect"), x, y, w, h);
    glUniform4fv(program_.uniform("uUv"), 1, glm::value_ptr(uv));
    glUniform4fv(program_.uniform("uColor"), 1, glm::value_ptr(color));
    glUniform1i(program_.uniform("uUseTex"), tex ? 1 : 0);
    glUniform2f(program_.uniform("uSize"), w, h);
    // A radius above half the shorter side would turn the shader's inner box inside out: for 100 x
    // 10 a radius of 14 becomes 5.
    radius = std::min(radius, std::min(w, h) * 0.5f);
    glUniform1f(program_.uniform("uRadius"), radius);
    glUniform1f(program_.uniform("uBorder"), border);
    glUniform4fv(program_.uniform("uBorderColor"), 1, glm::value_ptr(borderColor));
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// glm stores matrices by column as GL does, hence no transposing. The program must be in use.
void UiRenderer::setTransform(const glm::mat3& m) {
    glUniformMatrix3fv(program_.uniform("uXform"), 1, GL_FALSE, glm::value_ptr(m));
}

// The recipe is worked out once per sprite name and kept, as draw asks for it every frame.
const TextureRecipe& UiRenderer::recipe(const std::string& sprite) {
    auto it = recipes_.find(sprite);
    if (it == recipes_.end()) it = recipes_.emplace(sprite, recipeFor(sprite)).first;
    return it->second;
}

void UiRenderer::text(TextRenderer& tr, const std::string& s, const engine::UiRect& r, int pixelSize, glm::vec4 color,
                      int halign, int valign, bool wrap) {
    if (s.empty() || color.a <= 0.002f) return;
    // A box no wider than the font size is not wrapped, since there would be hardly room for one
    // character per line; 0 asks for no width limit.
    const int wrapWidth = wrap && r.w > pixelSize ? static_cast<int>(r.w) : 0;
    const TextRenderer::Texture* t = tr.get(s, pixelSize, wrapWidth, halign == 1 ? 1 : 0);
    if (!t) return;
    const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
    float x = halign == 1 ? r.x + (r.w - tw) * 0.5f : r.x;
    // valign is 0 for top, 1 for middle and anything else for bottom; halign is 1 for centre,
    // otherwise left.
    float y = valign == 0 ? r.y : valign == 1 ? r.y + (r.h - th) * 0.5f : r.y + r.h - th;
    // The texture is drawn at its own size, so whole pixel positions keep the linear filter from
    // blurring upright text.
    quad(std::round(x), std::round(y), tw, th, color, t->id);
    // For a turned element x and y are in its own frame and not window positions, so it is not
    // recorded.
    if (upright_ && alpha_ > 0.5f) drawnTexts_.push_back({s, std::round(x), std::round(y), tw, th});
}

void UiRenderer::draw(const std::vector<UiNode>& nodes, int width, int height, TextRenderer& tr, TextureCache& textures,
                      const std::function<GLuint(const std::string&)>& targetTexture) {
    width_ = width;
    height_ = height;
    scale_ = UiScale::forWindow(width, height);
    // Both records describe the latest draw only.
    drawnTexts_.clear();
    drawnControls_.clear();
    const float k = scale_.scale;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target keeps its coverage: 0.5 over an opaque 1.0
    // gives 0.5 + 0.5 = 1.0, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(program_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program_.uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);

    // Reference units to window pixels. In a 1280 x 960 window k is 1 and the offset (0, 120), so
    // a corner at (100, 40) lands on (100, 160).
    auto px = [&](const engine::UiRect& r) {
        const glm::vec2 p = scale_.toPixels({r.x, r.y});
        return engine::UiRect{p.x, p.y, r.w * k, r.h * k};
    };
    const engine::GameObject* selected = engine::EventSystem::currentSelectedGameObject();
    // The caret is on for 530 ms and off for 530 ms, by the clock since SDL started and not since
    // the field got focus.
    const bool caretOn = (SDL_GetTicks() / 530) % 2 == 0;
    // Points into `nodes`, which stays unchanged during this call.
    std::vector<const UiNode*> openDropdowns;

    for (const UiNode& n : nodes) {
        engine::GameObject* g = n.object;
        // An upright element is drawn where it lies; a turned or scaled one in its own units,
        // carried onto the screen by its transform.
        const bool upright = isUpright(n.transform);
        // Set before anything of this node is drawn, because text reads both.
        upright_ = upright;
        alpha_ = n.alpha;
        // A turned element starts at (0, 0) in its own size times k, as its n.rect is just the box
        // around it. Both cases are therefore in pixel-sized units, and radii, rims and fonts
        // below need no second formula.
        const engine::UiRect r =
            upright ? px(n.rect) : engine::UiRect{0, 0, n.object->rect.w * k, n.object->rect.h * k};
        if (upright) {
            setTransform(glm::mat3(1.0f));
        } else {
            // mat3(k) has k on the whole diagonal; the new third column brings in the offset and
            // puts the last entry back to 1, as fromPixels does below.
            glm::mat3 toPixels(k);
            toPixels[2] = glm::vec3(scale_.offset, 1.0f);
            glm::mat3 fromPixels(1.0f / k);
            fromPixels[2][2] = 1.0f;
            // Read from the right: pixel-sized units back to the element's own, then to its place
            // on the reference screen, then to window pixels.
            setTransform(toPixels * n.transform * fromPixels);
        }
        const float a = n.alpha;
        // An expanded drop-down this faint is skipped as well, so its list is not drawn either.
        if (a <= 0.002f) continue;
        auto* sel = g->GetComponent<engine::Selectable>();
        auto* image = g->GetComponent<engine::Image>();
        auto* raw = g->GetComponent<engine::RawImage>();
        // A widget with an enabled picture mostly does without the built-in look drawn further
        // down.
        const bool hasPicture = (image && image->enabled()) || (raw && raw->enabled());
        // Recorded are upright controls that can be seen: with a picture that is not nearly clear,
        // or a widget without a picture, which gets the built-in look.
        if (upright && a > 0.5f && takesPointer(g) &&
            ((image && image->enabled() && image->color.a > 0.05f) || (raw && raw->enabled()) || (sel && !hasPicture)))
            drawnControls_.push_back({g->name, r.x, r.y, r.w, r.h});

        if (image && image->enabled()) {
            // The widget's state tints the image's own colour first; the group alpha comes on top.
            const glm::vec4 c = withAlpha(stateTint(sel, image->color), a);
            const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            // An image without a sprite has no recipe and no texture and ends as a plain coloured
            // box. The order of the cases below matters: the first four ignore the fill amount.
            const TextureRecipe* look = image->sprite.empty() ? nullptr : &recipe(image->sprite);
            const GLuint tex = look ? textures.get(image->sprite, true) : 0;
            if (look && look->kind == TextureKind::Panel) {
                // Panels keep round corners at any size; one that covers the screen is a plain backdrop.
                const bool backdrop =
                    n.rect.w >= engine::Canvas::kReferenceWidth - 1 && n.rect.h >= engine::Canvas::kReferenceHeight - 1;
                // The rim is the panel's colour moved 30% towards white, so 0.5 becomes 0.65, at
                // 80% of its alpha.
                const glm::vec4 rim = withAlpha(glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1.0f), 0.3f), c.a), 0.8f);
                quad(r.x, r.y, r.w, r.h, c, tex, {0, 0, 1, 1}, backdrop ? 0.0f : 14 * k, backdrop ? 0.0f : 2 * k, rim);
            } else if (look && look->kind == TextureKind::Frame) {
                // The fill is clear and the image's colour goes to the rim, so what lies under the
                // frame shows through.
                quad(r.x, r.y, r.w, r.h, {0, 0, 0, 0}, 0, {0, 0, 1, 1}, 10 * k, 3 * k, c);
            } else if (look && look->kind == TextureKind::Icon && look->icon == "shade") {
                // The tint is the hue; the picture of white and black goes over it as it is.
                quad(r.x, r.y, r.w, r.h, c);
                quad(r.x, r.y, r.w, r.h, {1, 1, 1, c.a}, tex);
            } else if (look && look->keepAspect && std::fabs(r.w - r.h) > 1.0f) {
                // The largest centred square: in a box of 100 x 40 the picture is 40 x 40 and
                // starts 30 from the left.
                const float side = std::min(r.w, r.h);
                quad(r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side, c, tex);
            } else if (fill < 1.0f && r.h > r.w * 1.2f) {
                // A tall gauge (the accelerator pedal) fills from the bottom up.
                quad(r.x, r.y + r.h * (1.0f - fill), r.w, r.h * fill, c, tex, {0, 1.0f - fill, 1, 1});
            } else {
                // Width and texture range shrink together, so a fill of 0.25 shows the left
                // quarter of the picture instead of squeezing all of it.
                quad(r.x, r.y, r.w * fill, r.h, c, tex, {0, 0, fill, 1});
            }
        }
        if (raw && raw->enabled()) {
            // A render target of that name comes first; the texture cache is asked only when there
            // is none. With no name at all the box is drawn in plain colour.
            GLuint tex = raw->texture.empty() ? 0 : targetTexture(raw->texture);
            glm::vec4 uv{0, 1, 1, 0};  // render targets are stored bottom row first
            if (!tex && !raw->texture.empty()) {
                tex = textures.get(raw->texture, true);
                uv = {0, 0, 1, 1};
            }
            quad(r.x, r.y, r.w, r.h, withAlpha(raw->color, a), tex, uv);
        }

        if (auto* b = g->GetComponent<engine::Button>(); b && b->enabled() && !hasPicture) {
            quad(r.x, r.y, r.w, r.h, withAlpha(stateTint(b, {0.95f, 0.96f, 0.98f, 1}), a), 0, {0, 0, 1, 1}, 8 * k,
                 1.5f * k, withAlpha({0.55f, 0.6f, 0.68f, 1}, a));
        }
        if (auto* t = g->GetComponent<engine::Toggle>(); t && t->enabled() && !hasPicture && !t->graphic) {
            // The box is a square of at most 28 reference units at the left, centred in height.
            const float box = std::min(r.h, 28 * k);
            const float by = r.y + (r.h - box) * 0.5f;
            quad(r.x, by, box, box, withAlpha(stateTint(t, {1, 1, 1, 1}), a), 0, {0, 0, 1, 1}, 4 * k, 1.5f * k,
                 withAlpha({0.45f, 0.5f, 0.58f, 1}, a));
            // The mark is inset by 22% on each side: 0.22 + 0.56 + 0.22 = 1.
            if (t->isOn)
                quad(r.x + box * 0.22f, by + box * 0.22f, box * 0.56f, box * 0.56f,
                     withAlpha(stateTint(t, {0.16f, 0.55f, 0.95f, 1}), a), 0, {0, 0, 1, 1}, 2 * k);
        }
        // A slider with pictures of its own (a pedal or a lever with its fill) shows those alone.
        if (auto* s = g->GetComponent<engine::Slider>(); s && s->enabled() && !(hasPicture && hasChildPicture(g))) {
            const float span = s->maxValue - s->minValue;
            // Equal minimum and maximum would divide by zero, so the knob then rests at the left
            // end. From 0 to 10, a value of 2.5 gives 0.25.
            const float t = span != 0 ? std::clamp((s->value - s->minValue) / span, 0.0f, 1.0f) : 0.0f;
            const float th = std::max(4 * k, r.h * 0.3f), ty = r.y + (r.h - th) * 0.5f;
            quad(r.x, ty, r.w, th, withAlpha(stateTint(s, {0.78f, 0.8f, 0.84f, 1}), a), 0, {0, 0, 1, 1}, th * 0.5f);
            quad(r.x, ty, r.w * t, th, withAlpha(stateTint(s, {0.16f, 0.55f, 0.95f, 1}), a), 0, {0, 0, 1, 1},
                 th * 0.5f);
            // The knob is centred on the end of the filled part, so at both ends half of it
            // reaches beyond the rectangle.
            const float knob = std::max(r.h * 0.9f, 10 * k);
            quad(r.x + r.w * t - knob * 0.5f, r.y + (r.h - knob) * 0.5f, knob, knob,
                 withAlpha(stateTint(s, {1, 1, 1, 1}), a), 0, {0, 0, 1, 1}, knob * 0.5f, 1.5f * k,
                 withAlpha({0.4f, 0.45f, 0.55f, 1}, a));
        }
        if (auto* sb = g->GetComponent<engine::Scrollbar>(); sb && sb->enabled()) {
            quad(r.x, r.y, r.w, r.h, withAlpha({0.85f, 0.86f, 0.9f, 0.8f}, a), 0, {0, 0, 1, 1}, 4 * k);
            // At least 5% of the length, so the handle stays visible however long the content.
            const float size = std::clamp(sb->size, 0.05f, 1.0f), v = std::clamp(sb->value, 0.0f, 1.0f);
            const glm::vec4 hc = withAlpha(stateTint(sb, {0.5f, 0.55f, 0.63f, 1}), a);
            if (sb->vertical) {
                // Value 1 is the top. In a bar 200 high with size 0.25 the handle is 50 high and
                // starts at 0 for value 1 and at 150 for value 0.
                const float hh = r.h * size;
                quad(r.x, r.y + (r.h - hh) * (1.0f - v), r.w, hh, hc, 0, {0, 0, 1, 1}, 4 * k);
            } else {
                const float hw = r.w * size;
                quad(r.x + (r.w - hw) * v, r.y, hw, r.h, hc, 0, {0, 0, 1, 1}, 4 * k);
            }
        }
        if (auto* dd = g->GetComponent<engine::Dropdown>(); dd && dd->enabled()) {
            if (!hasPicture)
                quad(r.x, r.y, r.w, r.h, withAlpha(stateTint(dd, {1, 1, 1, 1}), a), 0, {0, 0, 1, 1}, 6 * k, 1.5f * k,
                     withAlpha({0.55f, 0.6f, 0.68f, 1}, a));
            const int fs = static_cast<int>(std::lround(widgetFontSize(n.rect) * k));
            // A value outside the options shows no label, only the arrow.
            if (dd->value >= 0 && dd->value < static_cast<int>(dd->options.size()))
                text(tr, dd->options[static_cast<size_t>(dd->value)], {r.x + 10 * k, r.y, r.w - 40 * k, r.h}, fs,
                     withAlpha({0.1f, 0.1f, 0.12f, 1}, a), 0, 1, false);
            text(tr, dd->expanded ? "▲" : "▼", {r.x + r.w - 30 * k, r.y, 24 * k, r.h}, fs,
                 withAlpha({0.3f, 0.33f, 0.4f, 1}, a), 1, 1, false);
            // Its list is drawn after the loop, or later nodes would cover it.
            if (dd->expanded) openDropdowns.push_back(&n);
        }
        if (auto* in = g->GetComponent<engine::InputField>(); in && in->enabled()) {
            if (!hasPicture)
                quad(r.x, r.y, r.w, r.h, withAlpha(stateTint(in, {1, 1, 1, 1}), a), 0, {0, 0, 1, 1}, 6 * k, 2 * k,
                     withAlpha(in->focused ? glm::vec4(0.16f, 0.55f, 0.95f, 1) : glm::vec4(0.6f, 0.63f, 0.7f, 1), a));
            const int fs = static_cast<int>(std::lround(widgetFontSize(n.rect) * k));
            const engine::UiRect inner{r.x + 10 * k, r.y, r.w - 20 * k, r.h};
            const std::string shown = editingDisplay(in->text, in->composition);
            float caretX = inner.x;
            if (shown.empty()) {
                // In a focused empty field the placeholder and the caret take turns, so they do
                // not overlap.
                if (!in->focused || !caretOn)
                    text(tr, in->placeholder, inner, fs, withAlpha({0.55f, 0.57f, 0.62f, 1}, a), 0, 1, false);
            } else {
                text(tr, shown, inner, fs, withAlpha({0.08f, 0.08f, 0.1f, 1}, a), 0, 1, false);
                // Same text, size, wrap and alignment as the call above, so this is a cache
                // lookup, made for the width that places the caret.
                const auto* whole = tr.get(shown, fs, 0, 0);
                caretX += whole ? static_cast<float>(whole->width) : 0.0f;
                if (!in->composition.empty() && whole) {
                    // The IME text not yet committed is underlined, as input methods show it.
                    const auto* committed = in->text.empty() ? nullptr : tr.get(utf8Sanitize(in->text), fs, 0, 0);
                    // The line starts where the committed text ends: with 60 of 100 pixels
                    // committed it begins at 60 and is 40 long. With nothing committed it begins
                    // at the left.
                    const float from = inner.x + (committed ? static_cast<float>(committed->width) : 0.0f);
                    quad(from, r.y + r.h * 0.5f + fs * 0.6f, caretX - from, std::max(1.0f, 1.5f * k),
                         withAlpha({0.1f, 0.1f, 0.12f, 1}, a));
                }
            }
            if (in->focused && caretOn)
                quad(caretX + 1, r.y + r.h * 0.5f - fs * 0.6f, std::max(1.0f, 2 * k), fs * 1.2f,
                     withAlpha({0.1f, 0.1f, 0.12f, 1}, a));
        }
        // The ring lies 2 reference units outside the widget on every side, with a clear fill, so
        // it does not cover the widget.
        if (sel && g == selected && sel->IsInteractable() && r.w > 0 && r.h > 0)
            quad(r.x - 2 * k, r.y - 2 * k, r.w + 4 * k, r.h + 4 * k, {0, 0, 0, 0}, 0, {0, 0, 1, 1}, 6 * k, 2 * k,
                 withAlpha({1.0f, 0.85f, 0.3f, 0.85f}, a));

        if (auto* t = g->GetComponent<engine::Text>(); t && t->enabled() && !t->text.empty()) {
            // At least one pixel, however small the window makes the text.
            const int fs = std::max(1, static_cast<int>(std::lround(static_cast<float>(t->fontSize) * k)));
            // Codes for text's halign and valign. An alignment without a case below stays centred
            // both ways.
            int h = 1, v = 1;
            switch (t->alignment) {
                case engine::TextAnchor::UpperLeft:
                    h = 0;
                    v = 0;
                    break;
                case engine::TextAnchor::UpperCenter:
                    h = 1;
                    v = 0;
                    break;
                case engine::TextAnchor::MiddleLeft:
                    h = 0;
                    v = 1;
                    break;
                case engine::TextAnchor::MiddleCenter:
                    h = 1;
                    v = 1;
                    break;
                case engine::TextAnchor::LowerCenter:
                    h = 1;
                    v = 2;
                    break;
            }
            text(tr, t->text, r, fs, withAlpha(t->color, a), h, v, true);
        }
    }

    // The last node may have left a turned transform, while the lists are placed straight in
    // window pixels.
    setTransform(glm::mat3(1.0f));
    for (const UiNode* n : openDropdowns) {
        auto* dd = n->object->GetComponent<engine::Dropdown>();
        // hitTest uses the same function, so the row drawn under the pointer is the row that gets
        // picked.
        const auto rects = dropdownOptionRects(n->rect, static_cast<int>(dd->options.size()));
        const int fs = static_cast<int>(std::lround(widgetFontSize(n->rect) * k));
        for (size_t i = 0; i < rects.size(); ++i) {
            const engine::UiRect r = px(rects[i]);
            // The row of the chosen value is tinted light blue. Rows are opaque whatever the alpha
            // of the groups above the drop-down.
            const bool current = static_cast<int>(i) == dd->value;
            quad(r.x, r.y, r.w, r.h, current ? glm::vec4(0.85f, 0.92f, 1, 1) : glm::vec4(1, 1, 1, 1), 0, {0, 0, 1, 1},
                 0, 1 * k, {0.8f, 0.82f, 0.86f, 1});
            text(tr, dd->options[i], {r.x + 10 * k, r.y, r.w - 20 * k, r.h}, fs, {0.1f, 0.1f, 0.12f, 1}, 0, 1, false);
        }
    }
    glBindVertexArray(0);
    // Only blending and the vertex array are put back. Depth test, culling and scissor test stay
    // off, so drawing that needs them must enable them itself.
    glDisable(GL_BLEND);
}

}  // namespace frontend
