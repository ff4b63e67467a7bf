// Draws the game's desktop icon, a yellow city bus on a road under a blue sky, from simple shapes
// and writes it as a PNG: make_icon OUT.png [SIZE]. The build makes it; the install puts it where
// desktops look for application icons.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "frontend/Png.h"

namespace {

// Shapes in a 256-unit square, y down.
bool inRoundedRect(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float r) {
    const glm::vec2 c = glm::clamp(p, lo + r, hi - r);
    return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y && glm::length(p - c) <= r;
}
bool inCircle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) <= r; }

// The colour at a point, painted back to front; alpha 0 outside the icon's rounded square.
glm::vec4 paint(glm::vec2 p) {
    if (!inRoundedRect(p, {8, 8}, {248, 248}, 40)) return glm::vec4(0.0f);
    const float t = (p.y - 8.0f) / 240.0f;
    glm::vec3 c = glm::mix(glm::vec3(0.36f, 0.66f, 0.95f), glm::vec3(0.16f, 0.38f, 0.74f), t);
    if (p.y >= 200) {
        c = {0.25f, 0.26f, 0.28f};
        if (p.y >= 222 && p.y <= 227 && std::fmod(p.x, 40.0f) < 22.0f) c = {0.95f, 0.95f, 0.9f};
    }
    const glm::vec3 body{0.96f, 0.74f, 0.18f};
    if (inRoundedRect(p, {26, 74}, {230, 198}, 18)) {
        c = body;
        if (p.y >= 160 && p.y <= 172) c = {0.86f, 0.23f, 0.18f};
        // Side windows, the front window and the door.
        for (int i = 0; i < 4; ++i) {
            const float x = 40.0f + 38.0f * static_cast<float>(i);
            if (inRoundedRect(p, {x, 88}, {x + 30, 130}, 5)) c = {0.78f, 0.91f, 1.0f};
        }
        if (inRoundedRect(p, {196, 88}, {222, 150}, 6)) c = {0.78f, 0.91f, 1.0f};
        if (p.x >= 194 && p.x <= 196 && p.y >= 88 && p.y <= 196) c = body * 0.7f;
        if (inCircle(p, {222, 182}, 5)) c = {1.0f, 0.97f, 0.8f};
    }
    for (const float x : {72.0f, 182.0f}) {
        if (inCircle(p, {x, 198}, 23)) c = {0.1f, 0.1f, 0.11f};
        if (inCircle(p, {x, 198}, 10)) c = {0.72f, 0.74f, 0.78f};
    }
    return glm::vec4(c, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_icon OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: SIZE must be 16 to 1024, not %s\n", argv[2]);
        return 2;
    }
    // Four by four samples a pixel smooth the edges.
    constexpr int kSamples = 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    const float unit = 256.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            glm::vec4 sum(0.0f);
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const glm::vec2 p{(x + (sx + 0.5f) / kSamples) * unit, (y + (sy + 0.5f) / kSamples) * unit};
                    const glm::vec4 c = paint(p);
                    sum += glm::vec4(glm::vec3(c) * c.a, c.a);
                }
            sum /= static_cast<float>(kSamples * kSamples);
            const glm::vec3 colour = sum.a > 0.0f ? glm::vec3(sum) / sum.a : glm::vec3(0.0f);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int i = 0; i < 3; ++i)
                out[i] = static_cast<uint8_t>(std::lround(glm::clamp(colour[i], 0.0f, 1.0f) * 255.0f));
            out[3] = static_cast<uint8_t>(std::lround(sum.a * 255.0f));
        }
    std::string error;
    if (!frontend::writePng(argv[1], size, size, rgba, error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
