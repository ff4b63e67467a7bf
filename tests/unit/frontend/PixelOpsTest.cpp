// The pictures' shared noise: the smooth noise the city's grass, water, asphalt and roofs are
// grained with repeats exactly at the picture's size, so the surfaces tile without a seam.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/PixelOps.h"

using namespace frontend::pixelops;

TEST(PixelOps, SmoothNoiseRepeatsAtThePictureSizeWhenItHoldsWholeCells) {
    const struct { int period, size; } cases[] = {{64, 256}, {32, 256}, {16, 256}, {8, 256}, {8, 64}, {48, 96}};
    for (const auto& c : cases) {
        float lo = 1.0f, hi = 0.0f;
        for (int k = 0; k < 64; ++k) {
            // Points between the lattice's nodes too, and across the picture's edges both ways.
            const float x = static_cast<float>(k * c.size) / 64.0f + 0.5f, y = static_cast<float>(k % 7) * 9.25f;
            const float n = smoothNoise(7u, x, y, c.period, c.size);
            EXPECT_FLOAT_EQ(smoothNoise(7u, x + c.size, y, c.period, c.size), n) << c.period << " on " << c.size;
            EXPECT_FLOAT_EQ(smoothNoise(7u, x, y - c.size, c.period, c.size), n) << c.period << " on " << c.size;
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
        EXPECT_GE(lo, 0.0f);
        EXPECT_LE(hi, 1.0f);
        EXPECT_GT(hi - lo, 0.2f) << "a noise, not a flat tone: " << c.period << " on " << c.size;
    }
}
#endif
