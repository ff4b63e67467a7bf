// The small pixel helpers every procedural picture shares.
#include "frontend/PixelOps.h"

#include <algorithm>
#include <cmath>

namespace frontend::pixelops {

namespace {

// The first rounds of the lattice hash, which both noises share.
uint32_t latticeBits(uint32_t seed, int x, int y) {
    // The casts make negative coordinates wrap modulo 2^32, so lattice points left of or above
    // zero hash as well as the rest.
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x27d4eb2dU) ^ (static_cast<uint32_t>(y) * 0x165667b1U);
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    return h;
}

// Only the low 16 bits count, which gives 65536 levels with both 0 and 1 reachable.
float unit(uint32_t h) { return static_cast<float>(h & 0xFFFF) / 65535.0f; }

}  // namespace

Rgb hsv(float h, float s, float v) {
    h = std::fmod(h, 1.0f);
    // fmod keeps the sign, so a hue of -0.25 stays -0.25 until this adds a turn and makes it 0.75.
    if (h < 0) h += 1.0f;
    // Chroma, second-largest part and offset: hue 0.25 at full saturation and value gives h * 6 =
    // 1.5, x = 0.5 and m = 0, so sector 1 yields {0.5, 1, 0}.
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h * 6, 2.0f) - 1)), m = v - c;
    Rgb o{0, 0, 0};
    // A tiny negative hue can round up to exactly 1 above; the % 6 brings that sector 6 back to 0.
    switch (static_cast<int>(h * 6) % 6) {
        case 0:
            o = {c, x, 0};
            break;
        case 1:
            o = {x, c, 0};
            break;
        case 2:
            o = {0, c, x};
            break;
        case 3:
            o = {0, x, c};
            break;
        case 4:
            o = {x, 0, c};
            break;
        default:
            o = {c, 0, x};
            break;
    }
    return {o.r + m, o.g + m, o.b + m};
}

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void put(Pixels& p, int x, int y, Rgb c, float a) {
    uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    d[0] = byte(c.r);
    d[1] = byte(c.g);
    d[2] = byte(c.b);
    d[3] = byte(a);
}

float quickNoise(uint32_t seed, int x, int y) { return unit(latticeBits(seed, x, y)); }

float hashNoise(uint32_t seed, int x, int y) {
    uint32_t h = latticeBits(seed, x, y);
    // One more multiply and shift feeds the high bits into the low 16 that unit() keeps.
    h *= 0x297a2d39U;
    h ^= h >> 15;
    return unit(h);
}

float smoothNoise(uint32_t seed, float x, float y, int period, int size) {
    const int cells = std::max(1, size / period);
    const float fx = x / period, fy = y / period;
    // floor, not truncation, keeps tx and ty within 0..1 for negative coordinates too.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int i, int j) {
        // The double modulo keeps indices non-negative: with 8 cells, -1 becomes 7 and 8 becomes
        // 0, which is what joins opposite edges.
        return hashNoise(seed, ((i % cells) + cells) % cells, ((j % cells) + cells) % cells);
    };
    // The smoothstep curve has zero slope at both ends, so neighbouring cells meet without a
    // visible crease.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

Pixels halved(const Pixels& p) {
    Pixels out;
    out.width = std::max(1, p.width / 2);
    out.height = std::max(1, p.height / 2);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The clamp takes effect when a side is one pixel long: both samples then read index 0
            // instead of running past the row.
            const int x0 = std::min(2 * x, p.width - 1), x1 = std::min(2 * x + 1, p.width - 1);
            const int y0 = std::min(2 * y, p.height - 1), y1 = std::min(2 * y + 1, p.height - 1);
            const uint8_t* q[4] = {&p.rgba[(static_cast<size_t>(y0) * p.width + x0) * 4],
                                   &p.rgba[(static_cast<size_t>(y0) * p.width + x1) * 4],
                                   &p.rgba[(static_cast<size_t>(y1) * p.width + x0) * 4],
                                   &p.rgba[(static_cast<size_t>(y1) * p.width + x1) * 4]};
            uint8_t* d = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            // The sum is done in int, so four bytes cannot overflow, and the + 2 rounds to
            // nearest. Colour is not weighted by alpha, so the colour of fully transparent pixels
            // still counts.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((q[0][c] + q[1][c] + q[2][c] + q[3][c] + 2) / 4);
        }
    return out;
}

}  // namespace frontend::pixelops
