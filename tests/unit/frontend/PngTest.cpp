// PNG writer and reader: round trips, every row filter, and broken files refused with a reason.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "frontend/Png.h"

using frontend::RgbaImage;

namespace {

// The casts wrap at 256, so the channels jump as well as climb: at x 37, y 0 red is 259 - 256 = 3.
// At a width of 256 the alpha falls to 0 in the last column, so colours under full transparency
// have to survive the round trip too.
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>((x ^ y) * 31);
            p[3] = static_cast<uint8_t>(255 - x);
        }
    return px;
}

// PNG stores its integers with the highest byte first: 5 is written as 0, 0, 0, 5.
void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}
// The length counts the data alone, while the checksum covers the four type letters and the data.
// That is why the start is noted after the length has been written.
void chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
    put32(o, static_cast<uint32_t>(data.size()));
    const size_t at = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    put32(o, static_cast<uint32_t>(crc32(0, &o[at], static_cast<uInt>(data.size() + 4))));
}

// An RGB file whose rows use the given filters (as other encoders write them).
std::vector<uint8_t> rgbFile(int w, const std::vector<std::vector<uint8_t>>& rows, const std::vector<int>& filters) {
    std::vector<uint8_t> raw;
    const int bpp = 3;
    // The row above the first one counts as zeros, as the format lays down.
    std::vector<uint8_t> prev(static_cast<size_t>(w) * bpp, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        raw.push_back(static_cast<uint8_t>(filters[r]));
        const auto& cur = rows[r];
        for (size_t i = 0; i < cur.size(); ++i) {
            // The neighbours are the same channel of the pixel to the left (a), above (b) and
            // above left (c). Those left of the row's start count as 0.
            const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            int pred = 0;
            switch (filters[r]) {
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    // The sum is an int and does not wrap before it is halved: 200 and 100 give
                    // 150.
                    pred = (a + b) / 2;
                    break;
                case 4: {
                    // The Paeth predictor picks the neighbour nearest to a + b - c, with ties
                    // going to a, then b. For a 10, b 20, c 12 the estimate is 18, the distances
                    // are 8, 2 and 6, and b is chosen.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default:
                    break;
            }
            // The difference is kept modulo 256: 5 with a prediction of 10 is stored as 251, and
            // 251 + 10 wraps back to 5.
            raw.push_back(static_cast<uint8_t>(cur[i] - pred));
        }
        // Predictions use the true bytes of the row above, not its filtered ones.
        prev = cur;
    }
    // The buffer gets the largest size the compressed data could need; compress then sets n to the
    // real size, and the buffer is cut to it.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(n);
    compress(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(n);
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(rows.size()));
    // Eight bits a channel and colour type 2, which is RGB without alpha, matching the 3 bytes a
    // pixel above; the zeros include no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(f, "IHDR", ihdr);
    chunk(f, "IDAT", z);
    chunk(f, "IEND", {});
    return f;
}

}  // namespace

TEST(Png, RoundTripKeepsEveryPixel) {
    for (auto [w, h] : {std::pair{1, 1}, {37, 5}, {256, 64}}) {
        const auto px = gradient(w, h);
        RgbaImage img;
        std::string error;
        ASSERT_TRUE(frontend::decodePng(frontend::encodePng(w, h, px), img, error)) << error;
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.pixels, px) << w << "x" << h;
    }
}

TEST(Png, ReadsRowsWrittenWithEveryFilter) {
    const int w = 5;
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < 5; ++r) {
        std::vector<uint8_t> row;
        // Row r is later written with filter r. Values differ between rows, pixels and channels,
        // so a wrong neighbour in the decoder shows up.
        for (int i = 0; i < w * 3; ++i) row.push_back(static_cast<uint8_t>(r * 50 + i * 17 + (i % 3) * 90));
        rows.push_back(row);
    }
    RgbaImage img;
    std::string error;
    ASSERT_TRUE(frontend::decodePng(rgbFile(w, rows, {0, 1, 2, 3, 4}), img, error)) << error;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = img.at(x, y);
            EXPECT_EQ(p[0], rows[y][x * 3]);
            EXPECT_EQ(p[1], rows[y][x * 3 + 1]);
            EXPECT_EQ(p[2], rows[y][x * 3 + 2]);
            // The file has no alpha channel, so the decoder has to fill in opaque.
            EXPECT_EQ(p[3], 255);
        }
}

TEST(Png, BrokenInputIsRefusedWithAReason) {
    const auto good = frontend::encodePng(4, 4, gradient(4, 4));
    auto badCrc = good;
    badCrc[30] ^= 0x55;  // inside the header chunk
    auto truncated = good;
    // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the chunk before it.
    truncated.resize(good.size() - 20);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a PNG"},
        {"checksum", badCrc, "checksum"},
        {"truncated", truncated, ""},
    };
    for (auto& c : cases) {
        RgbaImage img;
        std::string error;
        EXPECT_FALSE(frontend::decodePng(c.bytes, img, error)) << c.name;
        // An empty reason is found in every message, so the truncated case leaves the wording
        // open; the check after it still demands some message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_TRUE(frontend::encodePng(0, 4, {}).empty());
    // A 4 x 4 picture needs 64 bytes and gets 10.
    EXPECT_TRUE(frontend::encodePng(4, 4, std::vector<uint8_t>(10)).empty()) << "too few pixels";
}

TEST(Png, WriteNamesTheFileItCannotWrite) {
    std::string error;
    EXPECT_FALSE(frontend::writePng("/no/such/folder/shot.png", 2, 2, gradient(2, 2), error));
    EXPECT_NE(error.find("/no/such/folder/shot.png"), std::string::npos);
    const auto path = (std::filesystem::temp_directory_path() / "citybus-png-test.png").string();
    ASSERT_TRUE(frontend::writePng(path, 3, 2, gradient(3, 2), error)) << error;
    RgbaImage img;
    ASSERT_TRUE(frontend::readPng(path, img, error)) << error;
    EXPECT_EQ(img.pixels, gradient(3, 2));
    std::remove(path.c_str());
}
#endif
