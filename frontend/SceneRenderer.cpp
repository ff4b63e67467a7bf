// Scene rendering with OpenGL 3.3 core.
#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/ui/Widgets.h"

namespace frontend {

namespace {

const char* kLitVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 iModel0;
layout(location=4) in vec4 iModel1;
layout(location=5) in vec4 iModel2;
layout(location=6) in vec4 iModel3;
layout(location=7) in vec3 iNormal0;
layout(location=8) in vec3 iNormal1;
layout(location=9) in vec3 iNormal2;
layout(location=10) in vec4 iColor;
uniform mat4 uViewProj, uLightViewProj;
out vec3 vNormal; out vec2 vUv; out vec4 vLight; out vec3 vWorld; flat out vec4 vColor;
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = iColor;
    vUv = aUv;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
})";

// The lit shader's body, built once for each combination of what a draw needs (see LitVariant):
// a rasterizer on the processor works out both sides of every branch, so the choices are made
// when the shader is compiled, not per pixel.
const char* kLitFs = R"(
in vec3 vNormal; in vec2 vUv; in vec4 vLight; in vec3 vWorld; flat in vec4 vColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uToLight, uLightColor, uAmbient, uCamPos, uFogColor;
uniform float uFogDensity, uShadowTexel, uFogStart, uFogEnd;
out vec4 fragColor;
#if SHADOWS != 0
float shadowAt(float ndotl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0004 + 0.0012 * (1.0 - ndotl);
#if SHADOWS == 1
    return texture(uShadow, vec3(p.xy, p.z - bias));
#else
    float s = 0.0;
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2)
            s += texture(uShadow, vec3(p.xy + vec2(i, j) * uShadowTexel * 0.75, p.z - bias));
    return s * 0.25;
#endif
}
#endif
void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTex, vUv);
#endif
#if EMISSIVE
    vec3 c = base.rgb;
#else
    vec3 n = normalize(vNormal);
    if (dot(n, uCamPos - vWorld) < 0.0) n = -n;  // a thin surface seen from its back
    float ndotl = max(dot(n, uToLight), 0.0);
#if SHADOWS != 0
    float sh = ndotl > 0.0 ? shadowAt(ndotl) : 1.0;
#else
    float sh = 1.0;
#endif
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    vec3 c = base.rgb * (ambient + uLightColor * ndotl * sh);
#endif
#if FOG == 1
    float d = length(vWorld - uCamPos) * uFogDensity;
    c = mix(uFogColor, c, clamp(exp(-d * d), 0.0, 1.0));
#elif FOG == 2
    // Haze that thickens towards the far clip, where things meet the sky's horizon colour.
    float t = clamp((length(vWorld - uCamPos) - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0);
    c = mix(c, uFogColor, t * t * (3.0 - 2.0 * t));
#endif
    fragColor = vec4(c, base.a);
})";

const char* kDepthVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iModel0;
layout(location=4) in vec4 iModel1;
layout(location=5) in vec4 iModel2;
layout(location=6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); })";

const char* kDepthFs = R"(#version 330 core
void main() {})";

const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
})";

const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith, uHorizon, uGround, uToLight;
uniform int uClouds;
uniform sampler2D uCloudTex;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c;
    if (dir.y >= 0.0) {
        c = mix(uHorizon, uZenith, sqrt(dir.y));
        if (uClouds == 1 && dir.y > 0.02) {
            // Fair-weather clouds on a plane high above, thinning towards the horizon.
            vec2 p = dir.xz / (dir.y + 0.08) * 0.12;
            float n = texture(uCloudTex, p).r;
            float cover = smoothstep(0.55, 0.8, n) * smoothstep(0.02, 0.2, dir.y);
            c = mix(c, mix(vec3(1.0), uHorizon, 0.25), cover * 0.85);
        }
    } else {
        c = mix(uHorizon, uGround, clamp(-dir.y * 2.0, 0.0, 1.0) * 0.35);
    }
    // Haze: the horizon band whitens, most towards the sun.
    float sun = max(dot(dir, uToLight), 0.0);
    c = mix(c, uHorizon * 1.04 + vec3(0.04, 0.03, 0.0) * sun, exp(-abs(dir.y) * 14.0) * 0.6);
    // The sun's disc and glow: sun to the 900th, 60th and 6th power by squaring (a software
    // rasterizer works a pow out as a logarithm and an exponential, for every sky pixel).
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
    float s128 = s32 * s32 * s32 * s32, s256 = s128 * s128, s512 = s256 * s256;
    float s60 = s32 * s16 * s8 * s4, s900 = s512 * s256 * s128 * s4;
    c += vec3(1.0, 0.9, 0.7) * (s900 * 2.0 + s60 * 0.25 + s4 * s2 * 0.08);
    fragColor = vec4(c, 1.0);
})";

const char* kLineVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); })";

const char* kLineFs = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; })";

// Cloud cover as three octaves of value noise that repeat over the picture: the sky reads it
// with one texture fetch a pixel instead of working the noise out.
Pixels cloudPixels() {
    constexpr int kSize = 256;
    auto hash = [](int x, int y, int period) {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        uint32_t h = static_cast<uint32_t>(x) * 0x27d4eb2dU ^ static_cast<uint32_t>(y) * 0x165667b1U ^ 0x9e3779b9U;
        h ^= h >> 15;
        h *= 0x2c1b3c6dU;
        h ^= h >> 12;
        return static_cast<float>(h & 0xFFFF) / 65535.0f;
    };
    auto noise = [&](float x, float y, int period) {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        float fx = x - x0, fy = y - y0;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const float a = hash(x0, y0, period) + (hash(x0 + 1, y0, period) - hash(x0, y0, period)) * fx;
        const float b = hash(x0, y0 + 1, period) + (hash(x0 + 1, y0 + 1, period) - hash(x0, y0 + 1, period)) * fx;
        return a + (b - a) * fy;
    };
    Pixels p;
    p.width = p.height = kSize;
    p.rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
            const float n =
                noise(u * 8, v * 8, 8) * 0.55f + noise(u * 16, v * 16, 16) * 0.3f + noise(u * 32, v * 32, 32) * 0.15f;
            const auto b = static_cast<uint8_t>(std::clamp(n, 0.0f, 1.0f) * 255.0f);
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * kSize + x) * 4];
            d[0] = d[1] = d[2] = b;
            d[3] = 255;
        }
    return p;
}

struct Vertex {
    glm::vec3 p, n;
    glm::vec2 uv;
};

void addQuad(std::vector<Vertex>& v, std::vector<unsigned>& idx, glm::vec3 centre, glm::vec3 du, glm::vec3 dv,
             glm::vec3 n) {
    const auto base = static_cast<unsigned>(v.size());
    v.push_back({centre - du - dv, n, {0, 1}});
    v.push_back({centre + du - dv, n, {1, 1}});
    v.push_back({centre + du + dv, n, {1, 0}});
    v.push_back({centre - du + dv, n, {0, 0}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// `sides` below 24 makes the round shapes with fewer sides (and rings), for where they cover few pixels.
void buildShape(engine::MeshShape shape, std::vector<Vertex>& v, std::vector<unsigned>& idx, int sides = 24) {
    constexpr float kPi = 3.14159265f;
    switch (shape) {
        case engine::MeshShape::Box: {
            const float h = 0.5f;
            addQuad(v, idx, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
            addQuad(v, idx, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
            addQuad(v, idx, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
            addQuad(v, idx, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
            addQuad(v, idx, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
            addQuad(v, idx, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
            break;
        }
        case engine::MeshShape::Plane:
            addQuad(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
            break;
        case engine::MeshShape::Cylinder: {
            const int seg = sides;
            for (int i = 0; i <= seg; ++i) {
                const float a = 2 * kPi * static_cast<float>(i) / seg;
                const glm::vec3 n{std::cos(a), 0, std::sin(a)};
                const float u = static_cast<float>(i) / seg;
                v.push_back({n * 0.5f + glm::vec3(0, -0.5f, 0), n, {u, 1}});
                v.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 0}});
            }
            for (int i = 0; i < seg; ++i) {
                const auto b = static_cast<unsigned>(i * 2);
                idx.insert(idx.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
            }
            for (int cap = 0; cap < 2; ++cap) {
                const float y = cap ? 0.5f : -0.5f;
                const glm::vec3 n{0, cap ? 1.0f : -1.0f, 0};
                const auto centre = static_cast<unsigned>(v.size());
                v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
                for (int i = 0; i <= seg; ++i) {
                    const float a = 2 * kPi * static_cast<float>(i) / seg;
                    v.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)},
                                 n,
                                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
                }
                // Both caps turn counter-clockwise towards whoever sees them from outside.
                for (int i = 0; i < seg; ++i) {
                    const unsigned a = centre + 1 + static_cast<unsigned>(i), b = a + 1;
                    if (cap)
                        idx.insert(idx.end(), {centre, b, a});
                    else
                        idx.insert(idx.end(), {centre, a, b});
                }
            }
            break;
        }
        case engine::MeshShape::Sphere: {
            const int rings = std::max(3, sides * 14 / 24), seg = sides;
            for (int r = 0; r <= rings; ++r) {
                const float t = kPi * static_cast<float>(r) / rings;
                for (int s = 0; s <= seg; ++s) {
                    const float a = 2 * kPi * static_cast<float>(s) / seg;
                    const glm::vec3 n{std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a)};
                    v.push_back({n * 0.5f, n, {static_cast<float>(s) / seg, static_cast<float>(r) / rings}});
                }
            }
            for (int r = 0; r < rings; ++r)
                for (int s = 0; s < seg; ++s) {
                    const auto a = static_cast<unsigned>(r * (seg + 1) + s), b = a + seg + 1;
                    idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});  // outer faces counter-clockwise
                }
            break;
        }
        case engine::MeshShape::Custom:
            break;
    }
}

void upload(GLuint& vao, GLuint& vbo, GLuint& ebo, const std::vector<Vertex>& v, const std::vector<unsigned>& idx) {
    if (!vao) glGenVertexArrays(1, &vao);
    if (!vbo) glGenBuffers(1, &vbo);
    if (!ebo) glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
}

// A closed shape (box, cylinder, sphere, or a custom mesh of closed solids) drawn without
// mirroring: its faces turn counter-clockwise towards whoever sees them from outside.
bool closedOutward(const SceneSnapshot::Item& it) {
    const engine::MeshShape shape = it.mesh->shape;
    const bool closed = shape == engine::MeshShape::Box || shape == engine::MeshShape::Cylinder ||
                        shape == engine::MeshShape::Sphere || (shape == engine::MeshShape::Custom && it.mesh->closed);
    return closed && glm::determinant(glm::mat3(it.model)) > 0.0f;
}

bool inLayer(int mask, int layer) { return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u); }

struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    bool sees(glm::vec3 c, float r) const {
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// The sky's colour at the horizon for a camera's background colour; distant things fade to it.
glm::vec3 horizonColour(const glm::vec4& bg) { return glm::mix(glm::vec3(bg), glm::vec3(1.0f), 0.45f); }

// Things whose bounding sphere covers less than this radius in pixels are not drawn.
constexpr float kLeastPixels = 0.75f;

// A thing with a draw distance that lies wholly beyond it from `eye`.
bool beyondReach(const SceneSnapshot::Item& it, glm::vec3 centre, float radius, glm::vec3 eye) {
    if (it.drawDistance <= 0.0f) return false;
    const float d = glm::length(centre - eye) - radius;
    return d > it.drawDistance;
}

// The runs of a mesh's parts (SceneRenderer::GpuMesh::parts) that `sees` takes, neighbours joined,
// appended to `runs`: how many; none if it sees no part, and none with `whole` set if it sees all.
// Given an eye, the runs go near to far (by their nearest part), and `nearest` is the nearest.
template <class Parts, class Runs, class Sees>
size_t seenParts(const Parts& parts, const glm::mat4& model, float scale, Runs& runs, bool& whole, Sees sees,
                 const glm::vec3* eye = nullptr, float* nearest = nullptr) {
    const size_t before = runs.size();
    size_t seen = 0;
    std::vector<float> near;
    for (const auto& part : parts) {
        const glm::vec3 c(model * glm::vec4(part.centre, 1.0f));
        const float r = part.radius * scale;
        if (!sees(c, r)) continue;
        ++seen;
        const float d = eye ? std::max(0.0f, glm::length(c - *eye) - r) : 0.0f;
        if (runs.size() > before && runs.back().first + runs.back().count == part.first) {
            runs.back().count += part.count;
            if (eye) near.back() = std::min(near.back(), d);
        } else {
            runs.push_back({part.first, part.count});
            if (eye) near.push_back(d);
        }
    }
    whole = seen == parts.size();
    if (whole) runs.resize(before);
    if (eye && runs.size() > before) {
        std::vector<size_t> order(runs.size() - before);
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return near[a] < near[b]; });
        const std::vector<typename Runs::value_type> mine(runs.begin() + static_cast<std::ptrdiff_t>(before),
                                                          runs.end());
        for (size_t i = 0; i < order.size(); ++i) runs[before + i] = mine[order[i]];
        if (nearest) *nearest = near[order[0]];
    }
    return runs.size() - before;
}

// A box that hides what lies wholly inside it from a camera outside (MeshRenderer::hidesInside):
// the unit box of its model, by its centre, axes and half sizes.
struct HidingBox {
    glm::vec3 centre;
    glm::mat3 toBox;  // world directions into the box's unscaled axes
    glm::vec3 half;
    // Null for a model that shears the box (a non-uniform scale above a turned part): it is no
    // box then.
    static std::optional<HidingBox> of(const glm::mat4& model) {
        const glm::vec3 scale(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                              glm::length(glm::vec3(model[2])));
        if (scale.x <= 0.0f || scale.y <= 0.0f || scale.z <= 0.0f) return std::nullopt;
        glm::mat3 axes;
        for (int i = 0; i < 3; ++i) axes[i] = glm::vec3(model[i]) / scale[i];
        for (int i = 0; i < 3; ++i)
            if (std::fabs(glm::dot(axes[i], axes[(i + 1) % 3])) > 1e-4f) return std::nullopt;
        return HidingBox{glm::vec3(model[3]), glm::transpose(axes), scale * 0.5f};
    }
    // Inside by a centimetre at least: a face on the box's own would fight it in the depth test
    // (and the box itself is not inside).
    static constexpr float kInside = 0.01f;
    bool holds(glm::vec3 c, float r) const { return within(glm::abs(toBox * (c - centre)) + r); }
    // Whether the unit box of `model` (which holds every built-in shape) lies wholly inside.
    bool holdsUnitBox(const glm::mat4& model) const {
        glm::vec3 q = glm::abs(toBox * (glm::vec3(model[3]) - centre));
        for (int i = 0; i < 3; ++i) q += glm::abs(toBox * glm::vec3(model[i])) * 0.5f;
        return within(q);
    }
    bool within(glm::vec3 q) const {
        return q.x <= half.x - kInside && q.y <= half.y - kInside && q.z <= half.z - kInside;
    }
    float distanceTo(glm::vec3 p) const {
        return glm::length(glm::max(glm::abs(toBox * (p - centre)) - half, glm::vec3(0.0f)));
    }
};

float maxScale(const glm::mat4& m) {
    return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

// A mesh or material that stays the same is not handed over again (each hand-over of a shared
// pointer is an atomic count on its owner).
void SceneSnapshots::readItem(const Found& f, SceneSnapshot::Item& it) {
    const auto* mr = static_cast<const engine::MeshRenderer*>(f.component);
    const engine::MaterialPtr* mat = nullptr;
    for (auto& m : mr->materials)
        if (m) {
            mat = &m;
            break;
        }
    it.model = f.object->transform.localToWorld();
    if (it.mesh != mr->mesh) it.mesh = mr->mesh;
    if (!mat)
        it.material.reset();
    else if (it.material != *mat)
        it.material = *mat;
    it.layer = f.object->layer;
    it.castShadows = mr->castShadows;
    it.drawDistance = mr->drawDistance;
    it.hidesInside = mr->hidesInside;
}

void SceneSnapshots::find(engine::GameObject* g) {
    if (!g->activeSelf()) return;
    if (auto* canvas = g->GetComponent<engine::Canvas>(); canvas && canvas->enabled()) return;
    for (auto& c : g->components()) {
        if (!c->isAlive() || !c->enabled()) continue;
        engine::Component* comp = c.get();
        if (auto* mr = dynamic_cast<engine::MeshRenderer*>(comp))
            (mr->isStatic ? statics_ : meshes_).push_back({g, comp});
        else if (dynamic_cast<engine::LineRenderer*>(comp))
            lines_.push_back({g, comp});
        else if (dynamic_cast<engine::Camera*>(comp))
            cameras_.push_back({g, comp});
        else if (!sun_.component && dynamic_cast<engine::Light*>(comp))
            sun_ = {g, comp};  // the first light the walk meets is the sun
    }
    for (auto& ch : g->children()) find(ch.get());
}

const SceneSnapshot& SceneSnapshots::take(const std::vector<engine::Scene*>& scenes) {
    SceneSnapshot& s = snapshot_;
    const engine::Transform::Pass pass;  // nothing moves while the frame is read
    const bool walked = epoch_ != engine::StructureEpoch() || scenes_ != scenes;
    if (walked) {
        statics_.clear();
        meshes_.clear();
        lines_.clear();
        cameras_.clear();
        sun_ = {};
        for (engine::Scene* sc : scenes)
            if (sc)
                for (auto& r : sc->roots()) find(r.get());
        epoch_ = engine::StructureEpoch();
        scenes_ = scenes;
    }
    // The renderers with a mesh, into the items from `n` on, written over last frame's; the next n.
    auto read = [&](const std::vector<Found>& found, size_t n) {
        for (const Found& f : found) {
            if (!static_cast<const engine::MeshRenderer*>(f.component)->mesh) continue;
            if (n == s.items.size()) s.items.emplace_back();
            readItem(f, s.items[n++]);
        }
        return n;
    };
    // The static renderers are read with the walk, once for as long as the objects stay the same.
    if (walked) {
        s.staticItems = read(statics_, 0);
        ++s.staticVersion;
    }
    s.items.resize(read(meshes_, s.staticItems));
    s.lines.clear();
    for (const Found& f : lines_) {
        const auto* lr = static_cast<const engine::LineRenderer*>(f.component);
        if (lr->positionCount() >= 2)
            s.lines.push_back(
                {lr, lr->useWorldSpace ? glm::mat4(1.0f) : f.object->transform.localToWorld(), f.object->layer});
    }
    s.cameras.clear();
    for (const Found& f : cameras_)
        s.cameras.push_back({static_cast<engine::Camera*>(f.component), f.object->transform.localToWorld()});
    s.hasLight = false;
    if (sun_.component) {
        const auto* light = static_cast<const engine::Light*>(sun_.component);
        s.hasLight = true;
        s.toLight = -glm::normalize(glm::vec3(sun_.object->transform.localToWorld()[2]));
        s.lightColor = light->color;
        s.lightIntensity = light->intensity;
        s.lightShadows = light->shadows;
    } else {
        const SceneSnapshot unlit;
        s.toLight = unlit.toLight;
        s.lightColor = unlit.lightColor;
        s.lightIntensity = unlit.lightIntensity;
        s.lightShadows = unlit.lightShadows;
    }
    std::stable_sort(s.cameras.begin(), s.cameras.end(),
                     [](const auto& a, const auto& b) { return a.camera->depth < b.camera->depth; });
    return s;
}

glm::mat4 viewMatrix(const glm::mat4& w) {
    const glm::vec3 pos(w[3]);
    const glm::vec3 fwd = glm::normalize(glm::vec3(w[2]));
    const glm::vec3 up = glm::normalize(glm::vec3(w[1]));
    // lookAt puts +X of a camera looking down +Z on the left; mirroring x keeps the camera's
    // right on the screen's right, as the scene was laid out.
    return glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * glm::lookAt(pos, pos + fwd, up);
}

glm::mat4 projectionMatrix(const engine::Camera& c, float aspect) {
    const float nearPlane = std::max(0.01f, c.nearClipPlane);
    const float farPlane = std::max(nearPlane + 0.1f, c.farClipPlane);
    if (c.orthographic) {
        const float h = std::max(0.01f, c.orthographicSize);
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(std::clamp(c.fieldOfView, 1.0f, 179.0f)), aspect, nearPlane, farPlane);
}

bool SceneRenderer::buildLit(LitVariant v, std::string& error) {
    const std::string fs = "#version 330 core\n#define TEXTURED " + std::to_string(v.textured ? 1 : 0) +
                           "\n#define EMISSIVE " + std::to_string(v.emissive ? 1 : 0) + "\n#define SHADOWS " +
                           std::to_string(v.shadows) + "\n#define FOG " + std::to_string(v.fog) + "\n" + kLitFs;
    const int i = v.index();
    litFailed_[i] = !lit_[i].build(kLitVs, fs.c_str(), error);
    litViewOf_[i] = 0;
    return !litFailed_[i];
}

Program* SceneRenderer::useLit(LitVariant v) {
    if (v.emissive) v.shadows = 0;  // a lamp is its own colour, in the light or not
    const int i = v.index();
    if (!lit_[i].id()) {
        if (litFailed_[i]) return nullptr;
        if (std::string error; !buildLit(v, error)) {
            engine::Log::Line("renderer: a lit shader variant failed to build, its draws are left out: " + error);
            return nullptr;
        }
    }
    Program& p = lit_[i];
    p.use();
    if (litViewOf_[i] == viewSerial_) return &p;
    litViewOf_[i] = viewSerial_;
    const LitView& u = litView_;
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(u.viewProj));
    glUniformMatrix4fv(p.uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(u.lightViewProj));
    glUniform3fv(p.uniform("uToLight"), 1, glm::value_ptr(u.toLight));
    glUniform3fv(p.uniform("uLightColor"), 1, glm::value_ptr(u.lightColor));
    glUniform3fv(p.uniform("uAmbient"), 1, glm::value_ptr(u.ambient));
    glUniform3fv(p.uniform("uCamPos"), 1, glm::value_ptr(u.camPos));
    glUniform3fv(p.uniform("uFogColor"), 1, glm::value_ptr(u.fogColor));
    glUniform1f(p.uniform("uFogStart"), u.fogStart);
    glUniform1f(p.uniform("uFogEnd"), u.fogEnd);
    glUniform1f(p.uniform("uFogDensity"), u.fogDensity);
    glUniform1f(p.uniform("uShadowTexel"), u.shadowTexel);
    glUniform1i(p.uniform("uTex"), 0);
    glUniform1i(p.uniform("uShadow"), 1);
    return &p;
}

bool SceneRenderer::init(std::string& error) {
    readCopies_ = software_ && (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image"));
    baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    // The variant most of a street is drawn with is built now, so that a shader the driver
    // refuses shows at once; the others as they are first needed.
    if (!buildLit({.textured = true, .emissive = false, .shadows = 2, .fog = 2}, error) ||
        !depth_.build(kDepthVs, kDepthFs, error) || !sky_.build(kSkyVs, kSkyFs, error) ||
        !line_.build(kLineVs, kLineFs, error))
        return false;
    const engine::MeshShape shapes[4] = {engine::MeshShape::Box, engine::MeshShape::Cylinder, engine::MeshShape::Sphere,
                                         engine::MeshShape::Plane};
    const float radii[4] = {0.8661f, 0.7072f, 0.5f, 0.7072f};
    for (int i = 0; i < 4; ++i) {
        std::vector<Vertex> v;
        std::vector<unsigned> idx;
        buildShape(shapes[i], v, idx);
        upload(shapes_[i].vao, shapes_[i].vbo, shapes_[i].ebo, v, idx);
        shapes_[i].count = static_cast<GLsizei>(idx.size());
        shapes_[i].radius = radii[i];
    }
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 2; ++i) {
            std::vector<Vertex> v;
            std::vector<unsigned> idx;
            buildShape(shapes[i + 1], v, idx, level == 0 ? 10 : 6);
            GpuMesh& g = fewerSides_[level][i];
            upload(g.vao, g.vbo, g.ebo, v, idx);
            g.count = static_cast<GLsizei>(idx.size());
            g.radius = radii[i + 1];
        }
    glGenVertexArrays(1, &skyVao_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindVertexArray(0);
    Pixels white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    whiteTex_ = uploadTexture(white, false, true);
    cloudTex_ = uploadTexture(cloudPixels(), true, true);
    return true;
}

void SceneRenderer::freeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = GpuMesh{};
}

void SceneRenderer::freeGoneMeshes() {
    for (auto it = custom_.begin(); it != custom_.end();) {
        if (it->second.source.expired()) {
            freeMesh(it->second);
            it = custom_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::shutdown() {
    for (auto& m : shapes_) freeMesh(m);
    for (auto& level : fewerSides_)
        for (auto& m : level) freeMesh(m);
    for (auto& [k, m] : custom_) freeMesh(m);
    custom_.clear();
    lastMeshes_.clear();
    placed_.clear();
    for (auto& [k, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        if (t.read) glDeleteTextures(1, &t.read);
        glDeleteRenderbuffers(1, &t.depth);
    }
    targets_.clear();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (shadowRead_) glDeleteTextures(1, &shadowRead_);
    shadowFbo_ = shadowTex_ = shadowRead_ = 0;
    shadowSize_ = 0;
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    instanceVbo_ = 0;
    if (whiteTex_) glDeleteTextures(1, &whiteTex_);
    if (cloudTex_) glDeleteTextures(1, &cloudTex_);
    cloudTex_ = 0;
    skyVao_ = lineVao_ = lineVbo_ = whiteTex_ = 0;
    textures.clear();
    for (int i = 0; i < kLitVariants; ++i) {
        lit_[i].destroy();
        litFailed_[i] = false;
    }
    depth_.destroy();
    sky_.destroy();
    line_.destroy();
}

// The uploaded mesh is this mesh as it is now: the same mesh object (compared by its owner, not
// by an address a new mesh may take) at the same version.
bool SceneRenderer::sameMesh(const GpuMesh& g, const engine::MeshPtr& m) {
    return !g.source.owner_before(m) && !m.owner_before(g.source) && g.version == m->version;
}

SceneRenderer::GpuMesh* SceneRenderer::meshFor(const engine::MeshPtr& m) {
    switch (m->shape) {
        case engine::MeshShape::Box:
            return &shapes_[0];
        case engine::MeshShape::Cylinder:
            return &shapes_[1];
        case engine::MeshShape::Sphere:
            return &shapes_[2];
        case engine::MeshShape::Plane:
            return &shapes_[3];
        case engine::MeshShape::Custom:
            break;
    }
    GpuMesh& g = custom_[m.get()];
    if (!sameMesh(g, m)) {
        // A bad custom mesh (no triangles, indices past the vertices) draws nothing rather than
        // reading outside its buffers.
        std::vector<Vertex> v(m->positions.size());
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (size_t i = 0; i < v.size(); ++i) {
            v[i].p = m->positions[i];
            v[i].n = i < m->normals.size() ? m->normals[i] : glm::vec3(0, 1, 0);
            v[i].uv = i < m->uvs.size() ? m->uvs[i] : glm::vec2(0);
            lo = glm::min(lo, v[i].p);
            hi = glm::max(hi, v[i].p);
        }
        std::vector<unsigned> idx;
        g.parts.clear();
        if (m->indices.empty()) {
            for (unsigned i = 0; i + 2 < v.size(); i += 3) idx.insert(idx.end(), {i, i + 1, i + 2});
        } else {
            // Part by part (the whole as one where it has none, or parts that do not cover its
            // indices once, one after another), each with the bounds of the triangles it keeps.
            std::vector<engine::Mesh::Part> parts = m->parts;
            size_t covered = 0;
            for (const engine::Mesh::Part& part : parts) {
                if (part.first != covered || part.count > m->indices.size() - covered) break;
                covered += part.count;
            }
            if (covered != m->indices.size()) parts = {{0u, static_cast<unsigned>(m->indices.size())}};
            for (const engine::Mesh::Part& part : parts) {
                const auto first = static_cast<GLsizei>(idx.size());
                glm::vec3 plo(1e30f), phi(-1e30f);
                for (size_t i = part.first; i + 2 < part.first + part.count; i += 3) {
                    const unsigned a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
                    if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
                    idx.insert(idx.end(), {a, b, c});
                    for (unsigned k : {a, b, c}) {
                        plo = glm::min(plo, v[k].p);
                        phi = glm::max(phi, v[k].p);
                    }
                }
                const auto count = static_cast<GLsizei>(idx.size()) - first;
                if (count > 0) g.parts.push_back({first, count, (plo + phi) * 0.5f, glm::length(phi - plo) * 0.5f});
            }
            if (g.parts.size() < 2) g.parts.clear();
        }
        upload(g.vao, g.vbo, g.ebo, v, idx);
        g.count = static_cast<GLsizei>(idx.size());
        g.version = m->version;
        g.source = m;
        g.centre = v.empty() ? glm::vec3(0) : (lo + hi) * 0.5f;
        g.radius = v.empty() ? 0.0f : glm::length(hi - lo) * 0.5f;
    }
    return &g;
}

SceneRenderer::GpuMesh* SceneRenderer::roundDetail(const engine::MeshPtr& m, GpuMesh* fine, float pixels) {
    // Below these radii on the screen 24 sides are not told from 10, nor 10 from 6.
    constexpr float kFinePixels = 28.0f, kCoarsePixels = 9.0f;
    if (pixels >= kFinePixels) return fine;
    const int level = pixels >= kCoarsePixels ? 0 : 1;
    if (m->shape == engine::MeshShape::Cylinder) return &fewerSides_[level][0];
    if (m->shape == engine::MeshShape::Sphere) return &fewerSides_[level][1];
    return fine;
}

void SceneRenderer::uploadInstances(const std::vector<Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    if (!instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                        instances.data());
}

// The instance attributes of the bound vertex array, pointed at copy `first` of the instance buffer.
void SceneRenderer::pointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto at = [first](size_t offset) { return reinterpret_cast<void*>(first * sizeof(Instance) + offset); };
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, model) + i * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + i, 1);
    }
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(7 + i);
        glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, normal) + i * sizeof(glm::vec3)));
        glVertexAttribDivisor(7 + i, 1);
    }
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
    glVertexAttribDivisor(10, 1);
}

void SceneRenderer::drawInstanced(GpuMesh& mesh, size_t first, size_t count, const Run* runs, size_t runCount) {
    glBindVertexArray(mesh.vao);
    const auto copies = static_cast<GLsizei>(count);
    if (runs && runCount > 0) {
        // One copy by its runs, in one call: the rasterizer sets the draw up once for them all.
        pointInstances(first);
        mesh.instancesPointed = false;
        runCounts_.resize(runCount);
        runOffsets_.resize(runCount);
        long drawn = 0;
        for (size_t r = 0; r < runCount; ++r) {
            runCounts_[r] = runs[r].count;
            runOffsets_[r] = reinterpret_cast<const void*>(static_cast<size_t>(runs[r].first) * sizeof(unsigned));
            drawn += runs[r].count;
        }
        glMultiDrawElements(GL_TRIANGLES, runCounts_.data(), GL_UNSIGNED_INT, runOffsets_.data(),
                            static_cast<GLsizei>(runCount));
        ++drawCalls_;
        triangles_ += drawn / 3;
        return;
    }
    if (baseInstance_) {
        // The mesh's vertex array points at the start of the instance buffer for good and each
        // draw names its first copy: the vertex layout stays the same from draw to draw, which
        // spares a software rasterizer setting its vertex fetch up again for every batch.
        if (!mesh.instancesPointed) {
            pointInstances(0);
            mesh.instancesPointed = true;
        }
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, copies,
                                            static_cast<GLuint>(first));
    } else {
        pointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, copies);
    }
    ++drawCalls_;
    triangles_ += static_cast<long>(mesh.count / 3) * static_cast<long>(count);
}

GLuint SceneRenderer::targetTexture(const std::string& name) const {
    auto it = targets_.find(name);
    if (it == targets_.end()) return 0;
    return it->second.read ? it->second.read : it->second.color;
}

void SceneRenderer::ensureShadowMap(int size) {
    if (shadowSize_ == size) return;
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    if (readCopies_ && !shadowRead_) glGenTextures(1, &shadowRead_);
    for (GLuint t : {shadowTex_, readCopies_ ? shadowRead_ : 0u}) {
        if (!t) continue;
        glBindTexture(GL_TEXTURE_2D, t);
        // Sixteen bits of depth on a software rasterizer: half the memory to fill, read and copy,
        // and still steps far finer than the shadow bias.
        glTexImage2D(GL_TEXTURE_2D, 0, software_ ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, size, size, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);  // one filtered tap: hard edges, no stairs
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize_ = size;
}

void SceneRenderer::renderShadowMap(const SceneSnapshot& s, const glm::mat4& camWorld, const engine::Camera& cam) {
    const int mode = engine::QualitySettings::shadows;
    const float distance = std::min(engine::QualitySettings::shadowDistance, cam.farClipPlane);
    shadowMode_ = 0;
    if (mode <= 0 || distance <= 0 || !s.lightShadows || s.toLight.y <= 0.02f) return;
    ensureShadowMap(mode >= 2 ? (software_ ? 1536 : 2048) : 1024);

    // A square around the part of the view within the shadow distance, seen from the sun,
    // moved in whole texels so that shadow edges do not crawl as the camera moves.
    const glm::vec3 camPos(camWorld[3]);
    const glm::vec3 fwd = glm::normalize(glm::vec3(camWorld[2]));
    const float radius = distance * 0.55f;
    glm::vec3 centre = camPos + fwd * (distance * 0.45f);
    const glm::vec3 L = glm::normalize(s.toLight);
    const glm::vec3 up = std::fabs(L.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float depthRange = radius * 2 + 200.0f;
    glm::mat4 view = glm::lookAt(centre + L * (depthRange * 0.5f), centre, up);
    const float texel = radius * 2 / static_cast<float>(shadowSize_);
    glm::vec4 o = view * glm::vec4(0, 0, 0, 1);
    const glm::vec2 snap(std::fmod(o.x, texel), std::fmod(o.y, texel));
    view = glm::translate(glm::mat4(1.0f), glm::vec3(-snap, 0)) * view;
    lightViewProj_ = glm::ortho(-radius, radius, -radius, radius, 0.1f, depthRange) * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    const Frustum fr(lightViewProj_);
    // Casters grouped by mesh, each group in one instanced draw.
    struct Caster {
        GpuMesh* mesh;
        bool cull;
        const glm::mat4* model;
        size_t firstRun = 0, runs = 0;  // of `runs`: the parts in the map, if not all
    };
    std::vector<Caster> casters;
    std::vector<Run> runs;
    for (size_t i = 0; i < s.items.size(); ++i) {
        const SceneSnapshot::Item& it = s.items[i];
        const Placed& p = placed_[i];
        // Flat planes (roads, ground) lie on what they would shade: they only receive.
        if (!p.mesh || !it.castShadows || !inLayer(cam.cullingMask, it.layer) ||
            it.mesh->shape == engine::MeshShape::Plane)
            continue;
        if (it.material && it.material->color.a < 0.5f) continue;
        if (!fr.sees(p.centre, p.radius) || beyondReach(it, p.centre, p.radius, camPos)) continue;
        if (p.radius < texel * 0.5f) continue;  // thinner than a shadow texel: it casts nothing
        // Round things as many texels across as they cover in the shadow map.
        // The city's solids keep the faces turned away from the sun: where blocks touch or stack,
        // those are what the shadow map has always held, and the shadows stay as they fall.
        const bool cull = p.outward && it.mesh->shape != engine::MeshShape::Custom;
        const size_t firstRun = runs.size();
        size_t seen = 0;
        if (!p.mesh->parts.empty()) {
            bool whole = false;
            seen = seenParts(p.mesh->parts, it.model, p.radius / std::max(p.mesh->radius, 1e-6f), runs, whole,
                             [&](glm::vec3 c, float r) { return fr.sees(c, r) && !beyondReach(it, c, r, camPos); });
            if (seen == 0 && !whole) continue;
        }
        casters.push_back({roundDetail(it.mesh, p.mesh, p.radius / texel), cull, &it.model, firstRun, seen});
    }
    std::stable_sort(casters.begin(), casters.end(), [](auto& a, auto& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.cull != b.cull ? a.cull > b.cull : a.runs < b.runs;
    });
    instances_.clear();
    for (auto& c : casters) instances_.push_back({*c.model, glm::mat3(1.0f), glm::vec4(1.0f)});
    uploadInstances(instances_);
    // Boxes drawn by the faces towards the sun only: the same nearest depth, half the work.
    for (size_t i = 0; i < casters.size();) {
        size_t j = i;
        // A copy drawn by some of its parts goes alone.
        while (j < casters.size() && casters[j].mesh == casters[i].mesh && casters[j].cull == casters[i].cull &&
               (j == i || (!casters[i].runs && !casters[j].runs)))
            ++j;
        if (casters[i].cull)
            glEnable(GL_CULL_FACE);  // the sun's view is not mirrored: outer faces turn counter-clockwise
        drawInstanced(*casters[i].mesh, i, j - i, casters[i].runs ? &runs[casters[i].firstRun] : nullptr,
                      casters[i].runs);
        if (casters[i].cull) glDisable(GL_CULL_FACE);
        i = j;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowMode_ = mode >= 2 ? 2 : 1;
}

void SceneRenderer::drawSky(const glm::mat4& invViewProj, const glm::vec4& bg, const glm::vec3& toLight) {
    const glm::vec3 b(bg);
    sky_.use();
    glUniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(invViewProj));
    glUniform3fv(sky_.uniform("uZenith"), 1, glm::value_ptr(b * glm::vec3(0.62f, 0.75f, 0.95f)));
    glUniform3fv(sky_.uniform("uHorizon"), 1, glm::value_ptr(horizonColour(bg)));
    glUniform1i(sky_.uniform("uClouds"), engine::QualitySettings::level >= 1 ? 1 : 0);
    glUniform1i(sky_.uniform("uCloudTex"), 0);
    glBindTexture(GL_TEXTURE_2D, cloudTex_);
    glUniform3fv(sky_.uniform("uGround"), 1, glm::value_ptr(glm::mix(b, glm::vec3(0.42f, 0.4f, 0.36f), 0.7f)));
    glUniform3fv(sky_.uniform("uToLight"), 1, glm::value_ptr(glm::normalize(toLight)));
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::drawLines(const SceneSnapshot& s, const engine::Camera& cam, const glm::mat4& camWorld,
                              const glm::mat4& viewProj) {
    const glm::vec3 camPos(camWorld[3]);
    const glm::vec3 camFwd = glm::normalize(glm::vec3(camWorld[2]));
    std::vector<glm::vec3> strip;
    line_.use();
    glUniformMatrix4fv(line_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    for (auto& l : s.lines) {
        if (!inLayer(cam.cullingMask, l.layer)) continue;
        const auto& pts = l.line->positions;
        const float half = std::max(0.001f, l.line->width * 0.5f);
        strip.clear();
        // A ribbon lying flat along the road, as route lines are painted on it; where a segment
        // climbs steeply it turns to face the camera instead, so it never shrinks to a sliver.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const glm::vec3 a(l.model * glm::vec4(pts[i], 1)), b(l.model * glm::vec4(pts[i + 1], 1));
            const glm::vec3 d = b - a;
            if (glm::dot(d, d) < 1e-10f) continue;
            glm::vec3 side = glm::cross(glm::vec3(0, 1, 0), d);
            if (glm::dot(side, side) < 0.25f * glm::dot(d, d)) {
                const glm::vec3 view = cam.orthographic ? camFwd : (a + b) * 0.5f - camPos;
                side = glm::cross(d, view);
            }
            if (glm::dot(side, side) < 1e-12f) continue;
            side = glm::normalize(side) * half;
            strip.insert(strip.end(), {a - side, a + side, b + side, a - side, b + side, b - side});
        }
        if (strip.empty()) continue;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * sizeof(glm::vec3)), strip.data(),
                     GL_STREAM_DRAW);
        glUniform4fv(line_.uniform("uColor"), 1, glm::value_ptr(l.line->color));
        const bool blend = l.line->color.a < 0.999f;
        if (blend) glEnable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(strip.size()));
        if (blend) glDisable(GL_BLEND);
        ++drawCalls_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::renderView(const SceneSnapshot& s, const engine::Camera& cam, const glm::mat4& camWorld, int vx,
                               int vy, int vw, int vh, bool withShadows, bool clearColor) {
    drawView(s, planView(s, cam, camWorld, vx, vy, vw, vh, withShadows, clearColor));
}

SceneRenderer::ViewPlan SceneRenderer::planView(const SceneSnapshot& s, const engine::Camera& cam,
                                                const glm::mat4& camWorld, int vx, int vy, int vw, int vh,
                                                bool withShadows, bool clearColor) {
    ViewPlan plan;
    if (vw <= 0 || vh <= 0) return plan;
    plan.cam = &cam;
    plan.camWorld = camWorld;
    plan.vx = vx;
    plan.vy = vy;
    plan.vw = vw;
    plan.vh = vh;
    plan.clearColor = clearColor;
    const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    plan.view = viewMatrix(camWorld);
    plan.viewProj = projectionMatrix(cam, aspect) * plan.view;
    const glm::mat4& viewProj = plan.viewProj;

    const glm::vec3 camPos(camWorld[3]);
    // Without a fog of the scene's own, perspective views fade into the sky's horizon by the far clip.
    const int fog = bare_ ? 0 : engine::RenderSettings::fog ? 1 : cam.orthographic ? 0 : 2;
    plan.fog = fog;
    plan.shadowMode = withShadows ? shadowMode_ : 0;
    plan.lit = {.viewProj = viewProj,
                .lightViewProj = lightViewProj_,
                .toLight = glm::normalize(s.toLight),
                .lightColor = s.lightColor * s.lightIntensity,
                .ambient = engine::RenderSettings::ambient,
                .camPos = camPos,
                .fogColor = fog == 2 ? horizonColour(cam.backgroundColor) : glm::vec3(engine::RenderSettings::fogColor),
                .fogStart = cam.farClipPlane * 0.35f,
                .fogEnd = cam.farClipPlane * 0.97f,
                .fogDensity = engine::RenderSettings::fogDensity,
                .shadowTexel = shadowSize_ ? 1.0f / static_cast<float>(shadowSize_) : 0.0f};

    const Frustum fr(viewProj);
    // Pixels on the screen of one unit at unit distance (of one unit, for a map seen from above).
    const float pixelsPerUnit =
        cam.orthographic ? static_cast<float>(vh) / (2.0f * std::max(0.01f, cam.orthographicSize))
                         : static_cast<float>(vh) /
                               (2.0f * std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f));
    struct Visible {
        const SceneSnapshot::Item* item;
        GpuMesh* mesh;
        float distance;
        bool cullable;
        size_t firstRun = 0, runs = 0;  // of plan.runs: the parts seen, if not all
    };
    // Opaque boxes this camera sees from outside (farther than the near plane's corners) hide
    // what lies wholly inside them: the seats and riders below a bus's windows.
    std::vector<HidingBox> hiding;
    if (!cam.orthographic) {
        const float t = std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
        const float nearCorner = cam.nearClipPlane * std::sqrt(1.0f + t * t * (1.0f + aspect * aspect));
        for (size_t i : hiders_) {
            const SceneSnapshot::Item& it = s.items[i];
            const Placed& p = placed_[i];
            if (!p.mesh || !it.material || it.material->color.a < 0.999f || !inLayer(cam.cullingMask, it.layer) ||
                !fr.sees(p.centre, p.radius) || beyondReach(it, p.centre, p.radius, camPos))
                continue;
            const float distance = glm::length(p.centre - camPos);
            if (p.radius * pixelsPerUnit / std::max(distance, 0.01f) < kLeastPixels) continue;
            if (auto box = HidingBox::of(it.model); box && box->distanceTo(camPos) > nearCorner) hiding.push_back(*box);
        }
    }
    auto hidden = [&](const SceneSnapshot::Item& it, const Placed& p) {
        const bool shape = it.mesh->shape != engine::MeshShape::Custom;
        for (const HidingBox& b : hiding)
            if (b.holds(p.centre, p.radius) || (shape && b.holdsUnitBox(it.model))) return true;
        return false;
    };
    std::vector<Visible> opaque, transparent;
    for (size_t i = 0; i < s.items.size(); ++i) {
        const SceneSnapshot::Item& it = s.items[i];
        const Placed& p = placed_[i];
        if (!p.mesh || !inLayer(cam.cullingMask, it.layer) || !fr.sees(p.centre, p.radius)) continue;
        if (!hiding.empty() && hidden(it, p)) continue;
        // Draw distances are for what a perspective view shrinks; a map seen from above keeps all.
        if (!cam.orthographic && beyondReach(it, p.centre, p.radius, camPos)) continue;
        const float a = it.material ? it.material->color.a : 1.0f;
        if (a <= 0.001f) continue;
        const float distance = glm::length(p.centre - camPos);
        const float pixels =
            cam.orthographic ? p.radius * pixelsPerUnit : p.radius * pixelsPerUnit / std::max(distance, 0.01f);
        // What would cover less than a pixel is left out (a far rider, a wheel nut on the map),
        // except lamps in a perspective view, which show as a bright dot however far.
        if (pixels < kLeastPixels && (cam.orthographic || !(it.material && it.material->emissive))) continue;
        GpuMesh* g = roundDetail(it.mesh, p.mesh, pixels);
        // A box the camera is in (the cab of the bus) or close enough for the near plane to cut
        // shows its inner faces, so those are kept. A closed custom mesh is many solids (a block
        // of the city's) that no camera enters, wherever the camera stands in its bounds.
        const bool solids = it.mesh->shape == engine::MeshShape::Custom;
        const bool cullable = p.outward && (solids || distance > p.radius + cam.nearClipPlane);
        // Of a mesh in parts (a block of the city's), the parts in view and within reach; those of
        // solids near to far, and solids by their nearest part, as they hide what lies behind (the
        // others keep their order: where flat things overlap, the first drawn shows).
        size_t firstRun = plan.runs.size(), runs = 0;
        float nearestPart = -1.0f;
        if (!g->parts.empty()) {
            bool whole = false;
            runs = seenParts(
                g->parts, it.model, p.radius / std::max(g->radius, 1e-6f), plan.runs, whole,
                [&](glm::vec3 c, float r) {
                    return fr.sees(c, r) && (cam.orthographic || !beyondReach(it, c, r, camPos));
                },
                it.mesh->closed ? &camPos : nullptr, &nearestPart);
            if (runs == 0 && !whole) continue;
        }
        const float order = runs && it.mesh->closed && nearestPart >= 0.0f ? nearestPart
                            : distance < p.radius                          ? 1e9f + p.radius
                                                                           : distance;
        (a < 0.999f ? transparent : opaque).push_back({&it, g, order, cullable, firstRun, runs});
    }
    std::sort(transparent.begin(), transparent.end(), [](auto& a, auto& b) { return a.distance > b.distance; });
    // Near things first, so that the depth test skips the shading of what they hide; things the
    // camera stands inside (the ground, a road) last, as they lie behind everything else.
    std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });

    // Opaque things in batches of one mesh, texture and shading each: the batch of the nearest
    // thing first, and near to far within a batch. Transparent ones one by one, far to near.
    // Boxes, cylinders and spheres are closed: seen from outside their inner faces are hidden, so
    // the rasterizer skips them (a mirrored one has its faces wound the other way and keeps them all).
    struct Gathered {
        ViewPlan::Batch batch;
        size_t group;  // of the batches with this texture and shading, numbered as first met
        std::vector<const Visible*> members;
    };
    auto textureOf = [&](const engine::Material* m) {
        if (!m || m->texture.empty() || bare_) return whiteTex_;
        auto [at, added] = frameTextures_.try_emplace(m, 0);
        if (added) at->second = textures.get(m->texture, false);
        return at->second;
    };
    std::vector<Gathered> batches;
    struct BatchKey {
        const GpuMesh* mesh;
        GLuint tex;
        bool emissive, cull;
        const void* byParts;  // a copy drawn by some of its parts has a batch of its own
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchHash {
        size_t operator()(const BatchKey& k) const {
            return std::hash<const void*>()(k.mesh) ^ (static_cast<size_t>(k.tex) << 2) ^ (k.emissive ? 1u : 0u) ^
                   (k.cull ? 2u : 0u) ^ (std::hash<const void*>()(k.byParts) << 1);
        }
    };
    std::unordered_map<BatchKey, size_t, BatchHash> batchOf;
    std::unordered_map<uint64_t, size_t> groupOf;
    for (auto& v : opaque) {
        const engine::Material* m = v.item->material.get();
        const BatchKey key{v.mesh, textureOf(m), m && m->emissive, v.cullable, v.runs ? v.item : nullptr};
        auto [at, added] = batchOf.try_emplace(key, batches.size());
        if (added) {
            const uint64_t shading = (static_cast<uint64_t>(key.tex) << 1) | (key.emissive ? 1u : 0u);
            const size_t group = groupOf.try_emplace(shading, groupOf.size()).first->second;
            batches.push_back({{v.mesh, key.tex, key.emissive, key.cull, 0, 0, v.firstRun, v.runs}, group, {}});
        }
        batches[at->second].members.push_back(&v);
    }
    // Batches that share a texture and a shading mode go one after another, the groups in the
    // order of their nearest thing: a change of texture costs a software rasterizer more than a
    // strict near-to-far order of the batches saves it.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Gathered& a, const Gathered& b) { return a.group < b.group; });
    auto addInstance = [&](const Visible& v) {
        const auto& it = *v.item;
        const engine::Material* m = it.material.get();
        plan.instances.push_back({it.model, glm::transpose(glm::inverse(glm::mat3(it.model))),
                                  m ? m->color : glm::vec4(0.8f, 0.8f, 0.8f, 1.0f)});
    };
    for (Gathered& g : batches) {
        g.batch.first = plan.instances.size();
        g.batch.count = g.members.size();
        for (const Visible* v : g.members) addInstance(*v);
        plan.batches.push_back(g.batch);
    }
    for (auto& v : transparent) {
        const engine::Material* m = v.item->material.get();
        plan.transparent.push_back(
            {v.mesh, textureOf(m), m && m->emissive, false, plan.instances.size(), 1, v.firstRun, v.runs});
        addInstance(v);
    }
    return plan;
}

void SceneRenderer::drawView(const SceneSnapshot& s, const ViewPlan& plan) {
    if (!plan.cam) return;
    const engine::Camera& cam = *plan.cam;
    glViewport(plan.vx, plan.vy, plan.vw, plan.vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(plan.vx, plan.vy, plan.vw, plan.vh);
    const glm::vec4 bg = cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | (plan.clearColor ? GL_COLOR_BUFFER_BIT : 0));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++viewSerial_;
    litView_ = plan.lit;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, plan.shadowMode ? (readCopies_ ? shadowRead_ : shadowTex_) : 0);
    glActiveTexture(GL_TEXTURE0);
    uploadInstances(plan.instances);

    GLuint boundTex = 0;
    // The program switched only when the variant changes: each switch makes the software
    // rasterizer check its shader state again before the next draw.
    int variantInUse = -1;
    auto drawBatch = [&](const ViewPlan::Batch& b) {
        const LitVariant v{
            .textured = b.tex != whiteTex_, .emissive = b.emissive, .shadows = plan.shadowMode, .fog = plan.fog};
        if (v.index() != variantInUse) {
            if (!useLit(v)) return;
            variantInUse = v.index();
        }
        if (b.tex != boundTex) {
            glBindTexture(GL_TEXTURE_2D, b.tex);
            boundTex = b.tex;
        }
        drawInstanced(*b.mesh, b.first, b.count, b.runs ? &plan.runs[b.firstRun] : nullptr, b.runs);
    };
    // The view mirrors x (see viewMatrix), which turns the outer faces clockwise on the screen.
    glFrontFace(glm::determinant(glm::mat3(plan.view)) < 0.0f ? GL_CW : GL_CCW);
    for (const auto& b : plan.batches) {
        if (b.cull) glEnable(GL_CULL_FACE);
        drawBatch(b);
        if (b.cull) glDisable(GL_CULL_FACE);
    }
    glFrontFace(GL_CCW);
    if (!cam.orthographic && !bare_) {
        drawSky(glm::inverse(plan.viewProj), bg, s.toLight);
        boundTex = 0;  // the sky bound its clouds
    }
    if (!s.lines.empty()) drawLines(s, cam, plan.camWorld, plan.viewProj);
    if (!plan.transparent.empty()) {
        variantInUse = -1;  // the sky and the lines had programs of their own
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (const auto& b : plan.transparent) drawBatch(b);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::place(const SceneSnapshot& s) {
    // The uploaded copies of meshes that have gone are freed when fewer things are drawn than
    // before (a level unloaded brings thousands), and now and then in any case.
    constexpr long kSweepFrames = 600;
    if (s.items.size() < placed_.size() || frame_ % kSweepFrames == 0) freeGoneMeshes();
    placed_.resize(s.items.size());
    lastMeshes_.resize(s.items.size());
    // Static items stay as they were placed until the snapshot reads them again.
    const bool staticsPlaced = s.staticVersion != 0 && s.staticVersion == placedStatics_;
    const size_t from = staticsPlaced ? s.staticItems : 0;
    hiders_.resize(staticsPlaced ? staticHiders_ : 0);
    for (size_t i = from; i < s.items.size(); ++i) {
        const SceneSnapshot::Item& it = s.items[i];
        const engine::Mesh& m = *it.mesh;
        Placed& p = placed_[i];
        // The same item mostly has the same mesh as last frame: then neither the uploaded meshes
        // are searched nor the uploaded one read (the item keeps what it needs of it).
        LastMesh& last = lastMeshes_[i];
        if (last.mesh != &m || last.owner.owner_before(it.mesh) || it.mesh.owner_before(last.owner) ||
            last.version != m.version || last.shape != m.shape) {
            GpuMesh* g = meshFor(it.mesh);
            last = {it.mesh, &m, m.version, m.shape, g->count ? g : nullptr, g->centre, g->radius};
        }
        p.mesh = last.drawn;
        p.centre = glm::vec3(it.model * glm::vec4(last.centre, 1));
        p.radius = last.radius * maxScale(it.model);
        p.outward = closedOutward(it);
        if (it.hidesInside && m.shape == engine::MeshShape::Box) hiders_.push_back(i);
        if (i + 1 == s.staticItems) staticHiders_ = hiders_.size();
    }
    if (s.staticItems == 0) staticHiders_ = 0;
    placedStatics_ = s.staticVersion;
    placedFrame_ = frame_;
    frameTextures_.clear();
}

void SceneRenderer::placeOnce(const SceneSnapshot& s) {
    if (placedFrame_ != frame_ || placed_.size() != s.items.size()) place(s);
}

void SceneRenderer::renderTargets(const SceneSnapshot& s, int screenHeight) {
    ++frame_;
    drawCalls_ = 0;
    triangles_ = 0;
    place(s);
    // A render target is shown as a small part of the screen (the mini-map): 256 pixels are
    // more than it covers on a window up to 900 high, 512 beyond.
    const int size = screenHeight > 900 ? 512 : 256;
    for (auto& v : s.cameras) {
        const engine::Camera& cam = *v.camera;
        if (cam.targetTexture.empty()) continue;
        Target& t = targets_[cam.targetTexture];
        const bool resized = t.size != size;
        // On a software rasterizer a render target is drawn every other frame: the mini-map's
        // small picture moves by a pixel or two at most from one frame to the next, and drawing
        // it takes the rasterizer's threads and the program each about a millisecond of a frame.
        // A new target, or one another camera has taken over, is drawn at once.
        if (software_ && !resized && t.drawnBy == &cam && t.lastUsed == frame_ - 1) continue;
        if (resized) {
            if (!t.fbo) glGenFramebuffers(1, &t.fbo);
            if (!t.color) glGenTextures(1, &t.color);
            if (readCopies_ && !t.read) glGenTextures(1, &t.read);
            if (!t.depth) glGenRenderbuffers(1, &t.depth);
            for (GLuint tex : {t.color, t.read})
                if (tex) defineColorTexture(tex, size, size);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
            t.size = size;
        }
        t.lastUsed = frame_;
        t.drawnBy = &cam;
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        renderView(s, cam, v.world, 0, 0, size, size, false, true);
    }
}

void SceneRenderer::copyForReading() {
    if (!readCopies_ || copiedFrame_ == frame_) return;
    copiedFrame_ = frame_;
    // Made once the last frame's views are filled in, after the interface that shows them has
    // read last frame's map: the interface shows each frame's map (or, where a map is drawn every
    // other frame, the last one drawn) with that frame's views, and the views this frame's shadows.
    for (auto& [name, t] : targets_)
        if (t.read && t.lastUsed == frame_)
            glCopyImageSubData(t.color, GL_TEXTURE_2D, 0, 0, 0, 0, t.read, GL_TEXTURE_2D, 0, 0, 0, 0, t.size, t.size,
                               1);
    if (shadowMode_ && shadowFrame_ == frame_)
        glCopyImageSubData(shadowTex_, GL_TEXTURE_2D, 0, 0, 0, 0, shadowRead_, GL_TEXTURE_2D, 0, 0, 0, 0, shadowSize_,
                           shadowSize_, 1);
}

std::vector<const SceneSnapshot::View*> SceneRenderer::screenViews(const SceneSnapshot& s) {
    std::vector<const SceneSnapshot::View*> screen;
    for (auto& v : s.cameras)
        if (v.camera->targetTexture.empty()) screen.push_back(&v);
    // A camera that fills the screen hides every camera drawn before it.
    size_t first = 0;
    for (size_t i = 0; i < screen.size(); ++i) {
        const glm::vec4 r = screen[i]->camera->viewport;
        if (r.x <= 0 && r.y <= 0 && r.x + r.z >= 1 && r.y + r.w >= 1) first = i;
    }
    screen.erase(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(first));
    return screen;
}

void SceneRenderer::renderShadows(const SceneSnapshot& s) {
    placeOnce(s);
    shadowFrame_ = frame_;
    const auto screen = screenViews(s);
    // Shadows follow the camera that shows most of the screen: the last full-screen one.
    if (bare_ || screen.empty())
        shadowMode_ = 0;
    else
        renderShadowMap(s, screen.front()->world, *screen.front()->camera);
}

void SceneRenderer::planScreen(const SceneSnapshot& s, int width, int height) {
    placeOnce(s);
    if (shadowFrame_ != frame_) renderShadows(s);
    planFrame_ = frame_;
    planWidth_ = width;
    planHeight_ = height;
    screenPlans_.clear();
    const auto screen = screenViews(s);
    for (size_t i = 0; i < screen.size(); ++i) {
        const engine::Camera& cam = *screen[i]->camera;
        const glm::vec4 r = glm::clamp(cam.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
        const int vx = static_cast<int>(r.x * width), vy = static_cast<int>(r.y * height);
        const int vw = static_cast<int>(std::min(r.z, 1.0f - r.x) * width);
        const int vh = static_cast<int>(std::min(r.w, 1.0f - r.y) * height);
        screenPlans_.push_back(planView(s, cam, screen[i]->world, vx, vy, vw, vh, i == 0, true));
    }
}

bool SceneRenderer::renderScreen(const SceneSnapshot& s, GLuint framebuffer, int width, int height) {
    if (planFrame_ != frame_ || placed_.size() != s.items.size() || planWidth_ != width || planHeight_ != height)
        planScreen(s, width, height);
    copyForReading();
    if (screenPlans_.empty()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    for (const ViewPlan& plan : screenPlans_) drawView(s, plan);
    return true;
}

}  // namespace frontend
