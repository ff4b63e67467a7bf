// PNG encoding and decoding on zlib.
#include "frontend/Png.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace frontend {

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, the byte order PNG uses for its integers; get32 is the exact
    // inverse.
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, static_cast<uint32_t>(size));
    // Taken after the length has been written, because the checksum covers the type and the data
    // but not the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    // The end chunk passes a null pointer with size 0, so nothing may be read from data then.
    if (size) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    put32(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and above-left (c) lies nearest to a + b - c. The order
// on ties, a then b then c, is part of the format and must not change. With a = 10, b = 20, c = 15
// the estimate is 15, the distances are 5, 5 and 0, and c is returned.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return {};
    const size_t stride = static_cast<size_t>(width) * 4;
    // A longer buffer is accepted and the surplus ignored; a shorter one would be read past its
    // end below.
    if (rgba.size() < stride * static_cast<size_t>(height)) return {};

    // Each row goes with the "up" filter: screenshots are mostly flat areas, which it packs well.
    std::vector<uint8_t> raw;
    // Each row takes one extra byte for its filter number.
    raw.reserve((stride + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + stride * static_cast<size_t>(y);
        const uint8_t* prev = y > 0 ? row - stride : nullptr;
        // The first row has no row above it, so it is stored unfiltered (0); the others use filter
        // 2.
        raw.push_back(prev ? 2 : 0);
        // The difference wraps modulo 256 and decoding undoes it: 3 below 250 is stored as 9, and
        // 250 + 9 = 259 wraps back to 3.
        for (size_t i = 0; i < stride; ++i) raw.push_back(static_cast<uint8_t>(row[i] - (prev ? prev[i] : 0)));
    }
    // packedSize goes into compress2 as the capacity and comes out as the length used, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    packed.resize(packedSize);

    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "IDAT", packed.data(), packed.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    const auto bytes = encodePng(width, height, rgba);
    // An encoded image holds at least its signature, so an empty result can only mean failure.
    if (bytes.empty()) {
        error = "cannot encode an image of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open " + path + " for writing: " + std::strerror(errno);
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check after it also catches a write that fails
    // only at that point, such as on a full disk.
    f.close();
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool decodePng(const std::vector<uint8_t>& bytes, RgbaImage& out, std::string& error) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    uint32_t width = 0, height = 0;
    int colourType = -1, channels = 0;
    std::vector<uint8_t> packed;
    bool sawHeader = false, sawEnd = false;
    size_t pos = 8;
    // Twelve bytes are the length, type and checksum that even an empty chunk has. This condition
    // also keeps the subtraction below from going under zero.
    while (pos + 12 <= bytes.size()) {
        const uint32_t size = get32(&bytes[pos]);
        // The length is compared with what is left rather than added to pos, so a huge value
        // cannot wrap round. Past this check, the data and its checksum lie inside the buffer.
        if (size > bytes.size() - pos - 12) {
            error = "truncated chunk";
            return false;
        }
        const uint8_t* type = &bytes[pos + 4];
        const uint8_t* data = &bytes[pos + 8];
        const uint32_t stored = get32(data + size);
        if (static_cast<uint32_t>(crc32(0L, type, size + 4)) != stored) {
            error = "bad chunk checksum";
            return false;
        }
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // The exact length makes the reads of data[0] to data[12] below valid.
            if (size != 13) {
                error = "bad header";
                return false;
            }
            width = get32(data);
            height = get32(data + 4);
            const int depth = data[8];
            colourType = data[9];
            if (depth != 8 || data[12] != 0 || data[10] != 0 || data[11] != 0) {
                error = "only 8-bit non-interlaced images are read";
                return false;
            }
            // At 8 bits a sample, the channel count is also the bytes per pixel, which the row
            // filters rely on. Palette images (type 3) end up as 0 and are refused.
            channels = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
            if (!channels) {
                error = "unsupported colour type " + std::to_string(colourType);
                return false;
            }
            // The cap bounds the buffers below: at 16384 square with four channels the raw rows
            // take just over 1 GiB, which still fits 32 bits.
            if (width == 0 || height == 0 || width > 16384 || height > 16384) {
                error = "bad image size";
                return false;
            }
            sawHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split over several chunks at any byte, so they are
            // joined first and unpacked as one. Chunks of other types are skipped once their
            // checksum has passed.
            packed.insert(packed.end(), data, data + size);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
            break;
        }
        pos += 12 + size;
    }
    if (!sawHeader || !sawEnd) {
        error = sawHeader ? "missing end chunk" : "missing header";
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * channels;
    std::vector<uint8_t> raw((stride + 1) * height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // uncompress fails when the data would overfill raw; the size comparison catches data that
    // ends too soon.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = "corrupt image data";
        return false;
    }
    // The zeroed prev stands in for the row above the first one, so the filters need no special
    // case there.
    std::vector<uint8_t> cur(stride), prev(stride, 0);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        const int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // The left neighbour is a whole pixel back, not a byte, and is read from cur because
            // filters work on bytes already restored.
            const int a = i >= static_cast<size_t>(channels) ? cur[i - channels] : 0;
            const int b = prev[i];
            const int c = i >= static_cast<size_t>(channels) ? prev[i - channels] : 0;
            int v = line[1 + i];
            switch (filter) {
                case 0:
                    break;
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    // The sum is an int, so it does not wrap before halving: 200 and 100 give 150.
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += paeth(a, b, c);
                    break;
                default:
                    // By now out already has its size and the rows before this one, so callers
                    // must go by the return value.
                    error = "bad row filter";
                    return false;
            }
            cur[i] = static_cast<uint8_t>(v);
        }
        uint8_t* dst = &out.pixels[static_cast<size_t>(y) * width * 4];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = &cur[x * channels];
            uint8_t* d = dst + x * 4;
            if (channels <= 2) {
                d[0] = d[1] = d[2] = s[0];
                d[3] = channels == 2 ? s[1] : 255;
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = channels == 4 ? s[3] : 255;
            }
        }
        // The restored row becomes the one above for the next pass; the other buffer is fully
        // overwritten, so it needs no clearing.
        std::swap(cur, prev);
    }
    return true;
}

bool readPng(const std::string& path, RgbaImage& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!decodePng(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace frontend
