// Integer arithmetic on the game's counts (coins, diamonds, level, experience, timers, gauges) that
// stops at the int limits instead of wrapping round to the other sign.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

// The int nearest to v.
constexpr int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// a + b and a - b. b is 64-bit so that the negation of INT_MIN (a price of INT_MIN paid back) fits.
constexpr int SaturatingAdd(int a, int64_t b) {
    // Past a few billion either side the sum cannot overflow int64 and the clamp decides anyway.
    b = std::clamp<int64_t>(b, -(int64_t{1} << 40), int64_t{1} << 40);
    return ClampToInt(static_cast<int64_t>(a) + b);
}
constexpr int SaturatingSub(int a, int64_t b) {
    b = std::clamp<int64_t>(b, -(int64_t{1} << 40), int64_t{1} << 40);
    return ClampToInt(static_cast<int64_t>(a) - b);
}
constexpr int SaturatingMul(int a, int b) { return ClampToInt(static_cast<int64_t>(a) * b); }
