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

TEST(PixelOps, EachSmallerMipmapLevelIsTheMeanOfTheTwoByTwoItCovers) {
    // 3 x 2 halves to 1 x 1 (half, rounded down, as a GL chain goes): the last column falls outside.
    frontend::Pixels p;
    p.width = 3;
    p.height = 2;
    p.rgba = {0, 0, 0, 255, 200, 100, 40, 255, 90, 90, 90, 0, 100, 50, 20, 255, 0, 50, 0, 255, 30, 30, 30, 0};
    const frontend::Pixels h = halved(p);
    ASSERT_EQ(h.width, 1);
    ASSERT_EQ(h.height, 1);
    ASSERT_EQ(h.rgba.size(), 4u);
    EXPECT_EQ(h.rgba[0], 75);  // (0 + 200 + 100 + 0) / 4
    EXPECT_EQ(h.rgba[1], 50);
    EXPECT_EQ(h.rgba[2], 15);
    EXPECT_EQ(h.rgba[3], 255);
    // The chain of a picture ends at one pixel, never at none, whatever its shape.
    const struct { int w, h; } shapes[] = {{256, 256}, {512, 128}, {1, 7}, {37, 5}};
    for (const auto& c : shapes) {
        frontend::Pixels level;
        level.width = c.w;
        level.height = c.h;
        level.rgba.assign(static_cast<size_t>(c.w) * c.h * 4, 128);
        int steps = 0;
        while (level.width > 1 || level.height > 1) {
            const int w = level.width, hh = level.height;
            level = halved(level);
            EXPECT_EQ(level.width, std::max(1, w / 2));
            EXPECT_EQ(level.height, std::max(1, hh / 2));
            EXPECT_EQ(level.rgba.size(), static_cast<size_t>(level.width) * level.height * 4);
            EXPECT_EQ(level.rgba[0], 128) << "an even picture stays as it is";
            ASSERT_LT(++steps, 16);
        }
    }
}
#endif
