// PNG files for screenshots: an 8-bit RGBA writer and a reader for the files it writes (and other
// plain 8-bit RGB/RGBA/grey PNGs), on zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel

    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Encodes rows top to bottom. Empty on a zero or negative size or a short pixel buffer.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

// Decodes non-interlaced 8-bit grey, grey+alpha, RGB and RGBA images into RGBA.
bool decodePng(const std::vector<uint8_t>& bytes, RgbaImage& out, std::string& error);
bool readPng(const std::string& path, RgbaImage& out, std::string& error);

}  // namespace frontend
