// Screen-space edge smoothing.
#include "frontend/EdgeSmoothing.h"

namespace frontend {

namespace {
const char* kVs = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// The smoothing itself, shared by the pass into a framebuffer and the pass into a picture buffer.
const char* kSmooth = R"(
uniform sampler2D uSource;
uniform vec2 uTexel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float lumaAt(ivec2 px) { return luma(texelFetch(uSource, clamp(px, ivec2(0), textureSize(uSource, 0) - 1), 0).rgb); }
// The pixel `m` at `uv` by the brightness of its four diagonal neighbours.
vec3 smoothedBy(vec3 m, vec2 uv, float lNW, float lNE, float lSW, float lSE) {
    float lM = luma(m);
    float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (hi - lo < max(0.0312, hi * 0.125)) return m;
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uSource, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uSource, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uSource, uv - dir * 0.5).rgb + texture(uSource, uv + dir * 0.5).rgb);
    float lb = luma(b);
    return (lb < lo || lb > hi) ? a : b;
}
vec3 smoothed(ivec2 px, vec2 uv) {
    // The neighbourhood lies on whole pixels: plain fetches, no filtering (cheap on a software renderer).
    return smoothedBy(texelFetch(uSource, px, 0).rgb, uv, lumaAt(px + ivec2(-1, -1)), lumaAt(px + ivec2(1, -1)),
                      lumaAt(px + ivec2(-1, 1)), lumaAt(px + ivec2(1, 1)));
}
)";

const char* kFs = R"(
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(smoothed(ivec2(gl_FragCoord.xy), vUv), 1.0); }
)";

// Into the window copy's picture: smoothed (or not), the interface laid over it (its colours
// already weighed by its coverage, as its blending leaves them on a clear picture), one packed
// pixel each, top row first, in the byte order of the window's pixels.
const char* kComposed = R"(
uniform sampler2D uOverlay;
uniform bool uSmooth;
uniform int uWidth;
uniform int uHeight;
uint composed(vec3 scene, ivec2 px) {
    vec4 ui = texelFetch(uOverlay, px, 0);
    vec3 c = clamp(ui.rgb + scene * (1.0 - ui.a), 0.0, 1.0);
    return packUnorm4x8(vec4(c.b, c.g, c.r, 1.0));
}
)";
const char* kCompositeFs = R"(
in vec2 vUv;
layout(std430, binding = 0) writeonly buffer Picture { uint pixels[]; };
void main() {
    ivec2 px = ivec2(gl_FragCoord.xy);
    vec3 scene = uSmooth ? smoothed(px, vUv) : texelFetch(uSource, px, 0).rgb;
    pixels[(uHeight - 1 - px.y) * uWidth + px.x] = composed(scene, px);
}
)";

// The same four pixels of a row at a time, for a picture as wide as a multiple of four: the
// neighbours' brightness is read once for the four, and they are written as one. A software
// rasterizer writes a storage buffer pixel by pixel, which then costs it a quarter.
const char* kCompositeFourFs = R"(
layout(std430, binding = 0) writeonly buffer Picture { uvec4 fours[]; };
void main() {
    ivec2 first = ivec2(int(gl_FragCoord.x) * 4, int(gl_FragCoord.y));
    float below[6], above[6];
    for (int i = 0; i < 6; ++i) {
        below[i] = lumaAt(first + ivec2(i - 1, -1));
        above[i] = lumaAt(first + ivec2(i - 1, 1));
    }
    uint c[4];
    for (int k = 0; k < 4; ++k) {
        ivec2 px = first + ivec2(k, 0);
        vec3 m = texelFetch(uSource, px, 0).rgb;
        vec3 scene = uSmooth ? smoothedBy(m, (vec2(px) + 0.5) * uTexel, below[k], below[k + 2], above[k], above[k + 2]) : m;
        c[k] = composed(scene, px);
    }
    fours[((uHeight - 1 - first.y) * uWidth + first.x) / 4] = uvec4(c[0], c[1], c[2], c[3]);
}
)";
}  // namespace

bool EdgeSmoothing::init(std::string& error) {
    const std::string vs = std::string("#version 330 core\n") + kVs;
    if (!program_.build(vs.c_str(), (std::string("#version 330 core\n") + kSmooth + kFs).c_str(), error)) return false;
    glGenVertexArrays(1, &vao_);
    // The pass into a picture buffer takes storage buffers in fragment shaders (OpenGL 4.3).
    if (epoxy_gl_version() >= 43) {
        std::string why;
        const std::string fs = std::string("#version 430 core\n") + kSmooth + kComposed + kCompositeFs;
        if (composite_.build(vs.c_str(), fs.c_str(), why)) glGenFramebuffers(1, &emptyFbo_);
        const std::string four = std::string("#version 430 core\n") + kSmooth + kComposed + kCompositeFourFs;
        if (emptyFbo_ && !compositeFour_.build(vs.c_str(), four.c_str(), why)) compositeFour_.destroy();
    }
    return true;
}

void EdgeSmoothing::shutdown() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (emptyFbo_) glDeleteFramebuffers(1, &emptyFbo_);
    vao_ = emptyFbo_ = 0;
    emptyWidth_ = emptyHeight_ = 0;
    program_.destroy();
    composite_.destroy();
    compositeFour_.destroy();
}

// What both passes set up: the whole screen, no depth, blending or scissor, `p` reading `source`.
void EdgeSmoothing::begin(Program& p, GLuint source, int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    p.use();
    glUniform1i(p.uniform("uSource"), 0);
    glUniform2f(p.uniform("uTexel"), 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
}

void EdgeSmoothing::drawScreen() const {
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void EdgeSmoothing::apply(GLuint source, int width, int height) {
    begin(program_, source, width, height);
    drawScreen();
}

bool EdgeSmoothing::canComposite() const { return emptyFbo_ != 0; }

void EdgeSmoothing::composite(GLuint source, bool smooth, GLuint overlay, GLuint pixels, int width, int height) {
    if (!emptyFbo_) return;
    // A fragment a pixel, or four of a row where the width allows.
    const bool fours = compositeFour_.id() != 0 && width % 4 == 0;
    Program& p = fours ? compositeFour_ : composite_;
    const int columns = fours ? width / 4 : width;
    // A framebuffer without pictures of its own: the pass writes only the buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, emptyFbo_);
    if (columns != emptyWidth_ || height != emptyHeight_) {
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_WIDTH, columns);
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_HEIGHT, height);
        emptyWidth_ = columns;
        emptyHeight_ = height;
    }
    begin(p, source, width, height);
    glViewport(0, 0, columns, height);
    glUniform1i(p.uniform("uOverlay"), 1);
    glUniform1i(p.uniform("uSmooth"), smooth ? 1 : 0);
    glUniform1i(p.uniform("uWidth"), width);
    glUniform1i(p.uniform("uHeight"), height);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, overlay);
    glActiveTexture(GL_TEXTURE0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, pixels);
    drawScreen();
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace frontend
