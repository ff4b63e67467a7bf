// The small pixel helpers every procedural picture shares: colours, hue to colour, writing a
// pixel, and the lattice noises the grain and the city's surfaces are made from.
#pragma once

#include <cstdint>

#include "frontend/ProceduralTextures.h"

namespace frontend::pixelops {

struct Rgb {
    float r, g, b;
};

inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Hue (wraps round 0..1), saturation and value to a colour.
Rgb hsv(float h, float s, float v);

// 0..1 to a byte, rounded.
uint8_t byte(float v);

// Writes one pixel of `p` (no bounds check: callers walk the picture's own rows).
void put(Pixels& p, int x, int y, Rgb c, float a = 1.0f);

// Two hashes of a lattice point to 0..1. The skins and the plain surfaces take their grain from
// the quick one and the city's surfaces from the well-mixed one; each picture's look was tuned on
// its own, so both stay.
float quickNoise(uint32_t seed, int x, int y);
float hashNoise(uint32_t seed, int x, int y);

// Smooth value noise over `hashNoise` with cells of `period` pixels. It wraps every `size` / `period`
// cells, so a picture `size` pixels across whose size is a multiple of `period` tiles seamlessly.
float smoothNoise(uint32_t seed, float x, float y, int period, int size);

// The next smaller level of a mipmap chain: half the size each way (at least one pixel), each
// pixel the mean of the two by two it covers (at an odd edge, of those that are there). Mipmaps
// are made here rather than by the driver: a rasterizer on the processor draws them into the
// texture, and then treats the texture as drawn into, waiting for all its work whenever the
// texture is bound.
Pixels halved(const Pixels& p);

}  // namespace frontend::pixelops
