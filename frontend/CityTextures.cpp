// Procedural city surfaces, the palette and the sign atlases.
#include "frontend/CityTextures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/PixelOps.h"

namespace frontend {
namespace {

using namespace pixelops;

// Paints textures pixel by pixel from an id, with noise seeded by the id's name. makeCityTexture()
// fills a 256 x 256 picture and hands it to paintCity() for a "city/" surface or to paintPalette()
// for a colour list. Building fronts are composed from facade(), bricks() and windowGlass(), where
// later layers cover earlier ones. makeSignAtlas() works apart from these: it stacks one 128-pixel
// board per text, in colours from styleFor(), and blends in letters drawn by the caller's
// printText. Callers choose between the two with isSignAtlas(), as isCityTexture() accepts both
// kinds.
bool inside(float u, float v, float u0, float v0, float u1, float v1) { return u >= u0 && u < u1 && v >= v0 && v < v1; }

// A window of a facade: glass that darkens to the top, some with curtains or lit, a frame.
Rgb windowGlass(float wu, float wv, float variety, Rgb glass) {
    // wu and wv run from 0 to 1 across the pane, and the glass goes from the brighter tone at wv 0
    // to the darker at wv 1.
    Rgb c = mix(glass * 1.15f, glass * 0.75f, wv);
    // variety is one number for the whole pane: below 0.18 it has curtains, from there to 0.26 a
    // light, above that plain glass.
    if (variety < 0.18f)
        c = mix(c, {0.85f, 0.78f, 0.6f}, 0.55f);  // curtains drawn
    else if (variety < 0.26f)
        c = mix(c, {1.0f, 0.9f, 0.65f}, 0.45f);      // a light on
    // Comes last so that it darkens curtains and lit panes too.
    if (std::fabs(wu - 0.5f) < 0.03f) c = c * 0.6f;  // the mullion
    return c;
}

// Four bays by four storeys of windows on a wall; `win` the window's place in its cell.
void facade(Pixels& p, uint32_t seed, Rgb wall, Rgb glass, Rgb frame, float u0, float v0, float u1, float v1,
            bool bands, bool shutters, Rgb shutter, bool balcony) {
    // Layers go down in the order wall, band, frame, glass, shutters, balcony, and the last one to
    // cover a pixel wins. The window rectangle u0..v1 is given in fractions of a cell, so one set
    // of numbers serves all sixteen windows.
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at the pixel's centre keeps u and v below 4. In a picture 256 wide a cell
            // is 64 pixels: x = 100 gives u = 1.57, so bay 1 at 0.57 of its width.
            const float u = (x + 0.5f) / w * 4, v = (y + 0.5f) / h * 4;
            const int bx = static_cast<int>(u), by = static_cast<int>(v);
            const float cu = u - bx, cv = v - by;
            const float grain = 0.93f + 0.07f * hashNoise(seed, x, y) + 0.05f * (smoothNoise(seed, x, y, 32, w) - 0.5f);
            Rgb c = wall * grain;
            if (bands && cv > 0.9f) c = wall * 0.8f;
            const float pad = 0.035f;
            // Filled as a whole rectangle larger than the window; the glass painted next leaves
            // only a border of pad, about 2 pixels at 256.
            if (inside(cu, cv, u0 - pad, v0 - pad, u1 + pad, v1 + pad)) c = frame;
            if (inside(cu, cv, u0, v0, u1, v1))
                c = windowGlass((cu - u0) / (u1 - u0), (cv - v0) / (v1 - v0), hashNoise(seed + 7, bx, by), glass);
            if (shutters) {
                // For a window from 0.36 to 0.64 each shutter is 0.126 wide, and the left one
                // spans 0.199 to 0.325. Wider windows need room for this inside the cell.
                const float sw = (u1 - u0) * 0.45f;
                if (inside(cu, cv, u0 - sw - pad, v0, u0 - pad, v1) || inside(cu, cv, u1 + pad, v0, u1 + sw + pad, v1))
                    c = (std::fmod(cv * 40.0f, 1.0f) < 0.3f) ? shutter * 0.75f : shutter;
            }
            // Overlaps the window's edge at v1, so it has to be painted after the glass.
            if (balcony && inside(cu, cv, u0 - 0.06f, v1 - 0.12f, u1 + 0.06f, v1 + pad))
                c = (std::fmod(cu * 30.0f, 1.0f) < 0.35f) ? Rgb{0.9f, 0.9f, 0.9f} : wall * 0.7f;
            put(p, x, y, c);
        }
}

// Lays rows of bricks, each odd row shifted by half a brick. An even number of rows keeps that
// alternation intact where the picture is repeated.
void bricks(Pixels& p, uint32_t seed, Rgb brick, Rgb mortar, int rows, int perRow) {
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = (y + 0.5f) / h * rows;
            const int row = static_cast<int>(v);
            const float u = (x + 0.5f) / w * perRow + (row % 2 ? 0.5f : 0.0f);
            // The joints take the first 14 percent of a row's height and the first 5 percent of a
            // brick's length.
            const bool m = std::fmod(v, 1.0f) < 0.14f || std::fmod(u, 1.0f) < 0.05f;
            // One tone for a whole brick; the finer noise below varies single pixels within it.
            const float tone = 0.85f + 0.3f * hashNoise(seed, static_cast<int>(u), row);
            put(p, x, y, m ? mortar : brick * (tone * (0.95f + 0.05f * hashNoise(seed + 1, x, y))));
        }
}

// The name picks the recipe and also seeds the noise, so renaming a surface changes its pattern. A
// name with no branch gets flat grey.
void paintCity(Pixels& p, const std::string& name) {
    const uint32_t seed = stableHash(name);
    const int w = p.width, h = p.height;
    if (name == "asphalt") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float n = smoothNoise(seed, x, y, 64, w) * 0.5f + smoothNoise(seed + 3, x, y, 16, w) * 0.3f;
                // Sparse single pixels stand out as light or dark stones; the rest keep the smooth
                // blend.
                const float speck = hashNoise(seed, x, y);
                Rgb c = mix({0.2f, 0.2f, 0.21f}, {0.3f, 0.3f, 0.31f}, n);
                if (speck > 0.93f)
                    c = c * 1.25f;
                else if (speck < 0.05f)
                    c = c * 0.8f;
                put(p, x, y, c);
            }
    } else if (name == "paving") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w * 8, v = (y + 0.5f) / h * 8;
                const int tx = static_cast<int>(u), ty = static_cast<int>(v);
                // Eight tiles across 256 pixels are 32 each, so 0.06 gives a joint 2 pixels wide.
                const bool grout = std::fmod(u, 1.0f) < 0.06f || std::fmod(v, 1.0f) < 0.06f;
                const float tone = 0.9f + 0.15f * hashNoise(seed, tx, ty);
                // Reddish tiles lie on diagonals where the tile numbers add up to a multiple of 5,
                // such as (0, 0), (1, 4) and (2, 3).
                Rgb c = ((tx + ty) % 5 == 0) ? Rgb{0.66f, 0.5f, 0.46f} : Rgb{0.66f, 0.65f, 0.62f};
                c = grout ? Rgb{0.45f, 0.45f, 0.44f} : c * (tone * (0.96f + 0.04f * hashNoise(seed + 1, x, y)));
                put(p, x, y, c);
            }
    } else if (name == "grass") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Broad patches carry 0.6 of the blend and single blades 0.4, adding up to the
                // full range between the two greens.
                const float n = smoothNoise(seed, x, y, 64, w) * 0.6f + hashNoise(seed, x, y) * 0.4f;
                put(p, x, y, mix({0.24f, 0.42f, 0.17f}, {0.36f, 0.55f, 0.24f}, n));
            }
    } else if (name == "water") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float n = smoothNoise(seed, x, y, 32, w) * 0.6f + smoothNoise(seed + 5, x, y, 8, w) * 0.4f;
                put(p, x, y, mix({0.14f, 0.3f, 0.42f}, {0.3f, 0.5f, 0.62f}, n));
            }
    } else if (name == "roof") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float n = smoothNoise(seed, x, y, 64, w);
                put(p, x, y,
                    mix({0.38f, 0.38f, 0.38f}, {0.5f, 0.49f, 0.47f}, n) * (0.9f + 0.1f * hashNoise(seed, x, y)));
            }
    } else if (name == "bj_brick") {
        bricks(p, seed, {0.42f, 0.44f, 0.47f}, {0.62f, 0.62f, 0.6f}, 24, 8);
    } else if (name == "bj_tower") {
        facade(p, seed, {0.83f, 0.77f, 0.66f}, {0.3f, 0.4f, 0.48f}, {0.92f, 0.92f, 0.9f}, 0.25f, 0.28f, 0.75f, 0.72f,
               true, false, {}, true);
    } else if (name == "bj_office") {
        facade(p, seed, {0.74f, 0.75f, 0.77f}, {0.25f, 0.38f, 0.5f}, {0.5f, 0.52f, 0.55f}, 0.1f, 0.25f, 0.9f, 0.78f,
               true, false, {}, false);
    } else if (name == "bj_lowrise") {
        // 56 rows and 16 bricks make 14 rows and 4 bricks to each of the 4 x 4 window cells, so
        // the brickwork lines up with the cells.
        bricks(p, seed, {0.45f, 0.47f, 0.5f}, {0.6f, 0.6f, 0.58f}, 56, 16);
        // A copy, because facade() paints every pixel and would wipe out the bricks.
        Pixels over = p;
        facade(over, seed, {0.45f, 0.47f, 0.5f}, {0.22f, 0.3f, 0.36f}, {0.62f, 0.12f, 0.1f}, 0.28f, 0.3f, 0.72f, 0.72f,
               false, false, {}, false);
        // Brick wall where the facade has wall, the red-framed windows over it.
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            const int x = static_cast<int>((i / 4) % static_cast<size_t>(w)),
                      y = static_cast<int>((i / 4) / static_cast<size_t>(w));
            const float cu = std::fmod((x + 0.5f) / w * 4, 1.0f), cv = std::fmod((y + 0.5f) / h * 4, 1.0f);
            // The rectangle is the window above widened by facade()'s pad of 0.035: 0.28 - 0.035 =
            // 0.245 and 0.72 + 0.035 = 0.755. Change the window or the pad and these numbers must
            // follow.
            if (inside(cu, cv, 0.245f, 0.265f, 0.755f, 0.755f)) std::copy_n(&over.rgba[i], 4, &p.rgba[i]);
        }
    } else if (name == "gz_shophouse") {
        facade(p, seed, {0.9f, 0.82f, 0.64f}, {0.25f, 0.32f, 0.3f}, {0.95f, 0.93f, 0.88f}, 0.36f, 0.18f, 0.64f, 0.8f,
               true, true, {0.2f, 0.45f, 0.35f}, false);
        // Neighbouring houses in other paints: the two right-hand bays ochre, a cornice at the top.
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x) {
                uint8_t* d = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
                // Picks out wall pixels by colour. The plain wall is about 229, 209, 163 and
                // passes; the frames fail on their blue of about 224 and the darker storey bands
                // on their red of about 184, so both keep their paint.
                if (d[0] > 200 && d[1] > 180 && d[2] > 130 && d[2] < 190) {
                    // Turns a wall of 229, 209, 163 into 224, 163, 101.
                    d[0] = static_cast<uint8_t>(d[0] * 0.98f);
                    d[1] = static_cast<uint8_t>(d[1] * 0.78f);
                    d[2] = static_cast<uint8_t>(d[2] * 0.62f);
                }
            }
    } else if (name == "gz_tower") {
        facade(p, seed, {0.9f, 0.9f, 0.88f}, {0.28f, 0.42f, 0.5f}, {0.7f, 0.72f, 0.74f}, 0.18f, 0.25f, 0.82f, 0.72f,
               true, false, {}, true);
    } else if (name == "sh_glass") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w * 4, v = (y + 0.5f) / h * 4;
                const float cu = std::fmod(u, 1.0f), cv = std::fmod(v, 1.0f);
                // u + v grows by 4 from one edge to the opposite one, which is 2 pi after the
                // factor, so the reflection joins up when the picture is repeated.
                const float sky = 0.5f + 0.5f * std::sin((u + v) * 1.5707963f);  // whole periods over the picture
                Rgb c = mix({0.16f, 0.3f, 0.38f}, {0.45f, 0.62f, 0.72f},
                            sky * 0.7f + 0.3f * smoothNoise(seed, x, y, 64, w));
                if (cv > 0.86f) c = {0.2f, 0.26f, 0.3f};                 // the spandrel of each floor
                // Drawn after the spandrel so that the vertical bars cross it unbroken.
                if (cu < 0.03f || cv < 0.02f) c = {0.7f, 0.74f, 0.78f};  // mullions
                put(p, x, y, c);
            }
    } else if (name == "sh_concrete") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w * 4, v = (y + 0.5f) / h * 4;
                const float cu = std::fmod(u, 1.0f), cv = std::fmod(v, 1.0f);
                Rgb c = Rgb{0.78f, 0.77f, 0.74f} * (0.92f + 0.08f * hashNoise(seed, x, y));
                // The window takes the full width of its bay, so neighbours join into a strip
                // along the storey; dividing by 0.5 stretches the strip's height to 0..1 for
                // windowGlass().
                if (cv > 0.28f && cv < 0.78f) {
                    c = windowGlass(cu, (cv - 0.28f) / 0.5f,
                                    hashNoise(seed + 3, static_cast<int>(u), static_cast<int>(v)),
                                    {0.24f, 0.34f, 0.42f});
                    // A post at the start of each bay, 3 pixels wide at 256, separates the panes.
                    if (cu < 0.04f) c = {0.55f, 0.56f, 0.58f};
                }
                put(p, x, y, c);
            }
    } else if (name == "sh_brick") {
        // The bricks are the base coat; only pixels of a band or window are painted again.
        bricks(p, seed, {0.6f, 0.3f, 0.22f}, {0.7f, 0.66f, 0.6f}, 56, 16);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float cu = std::fmod((x + 0.5f) / w * 4, 1.0f), cv = std::fmod((y + 0.5f) / h * 4, 1.0f);
                if (cv > 0.92f) put(p, x, y, {0.62f, 0.62f, 0.6f});  // the stone band of each storey
                // The dark surround is 0.03 larger than the glass on each side, and the glass
                // painted next leaves about 2 pixels of it showing.
                if (inside(cu, cv, 0.27f, 0.28f, 0.73f, 0.74f)) put(p, x, y, {0.1f, 0.1f, 0.1f});
                if (inside(cu, cv, 0.3f, 0.31f, 0.7f, 0.71f))
                    put(p, x, y,
                        windowGlass((cu - 0.3f) / 0.4f, (cv - 0.31f) / 0.4f,
                                    hashNoise(seed, static_cast<int>(x * 4 / w), static_cast<int>(y * 4 / h)),
                                    {0.25f, 0.3f, 0.33f}));
            }
    } else if (name == "shopfront") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // One shop fills the whole picture, unlike the fronts with four bays.
                const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                Rgb c{0.3f, 0.3f, 0.32f};
                if (v > 0.12f && v < 0.97f && u > 0.04f && u < 0.96f) {
                    // A lit shop seen through its window: shelves, the floor, a glass door.
                    c = mix({1.0f, 0.95f, 0.82f}, {0.75f, 0.68f, 0.55f}, v);
                    // Shelves fall at v of about 0.17, 0.33, 0.5 and 0.67; the limit of 0.8 leaves
                    // out the one at 0.83, where the floor is.
                    if (std::fmod(v * 6.0f, 1.0f) < 0.1f && v < 0.8f) c = {0.55f, 0.4f, 0.3f};
                    // Goods on the shelves: a grid of 24 by 12 boxes in which some are darkened.
                    if (hashNoise(seed, static_cast<int>(u * 24), static_cast<int>(v * 12)) < 0.3f && v < 0.8f)
                        c = c * 0.75f;
                    // Comes after the shelves and goods so that the door hides them; its two posts
                    // then cover the door's edges.
                    if (u > 0.42f && u < 0.58f) c = mix({0.5f, 0.6f, 0.65f}, {0.35f, 0.42f, 0.48f}, v);
                    if (std::fabs(u - 0.42f) < 0.012f || std::fabs(u - 0.58f) < 0.012f) c = {0.2f, 0.2f, 0.22f};
                }
                put(p, x, y, c);
            }
    } else if (name == "groundfloor") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                // Integer division gives each block of 16 x 16 pixels one shade.
                Rgb c = Rgb{0.55f, 0.54f, 0.52f} * (0.92f + 0.08f * hashNoise(seed, x / 16, y / 16));
                if (std::fmod(u * 4, 1.0f) < 0.02f || std::fmod(v * 3, 1.0f) < 0.03f) c = c * 0.8f;
                // Doubling u makes two windows, at 0.15 to 0.35 and 0.65 to 0.85 of the width.
                if (inside(std::fmod(u * 2, 1.0f), v, 0.3f, 0.25f, 0.7f, 0.6f)) c = {0.25f, 0.3f, 0.34f};
                put(p, x, y, c);
            }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) put(p, x, y, {0.6f, 0.6f, 0.6f});
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Other characters count as 0, so a malformed colour still gives a usable value.
    return 0;
}

// "rrggbb,rrggbb,..." as 16 by 16 cells of 16 pixels.
void paintPalette(Pixels& p, std::string_view list) {
    std::vector<Rgb> colours;
    size_t i = 0;
    // Takes a colour only if six characters are left, so a cut-off last entry is ignored. "ff8000"
    // becomes 1, 0.502 and 0.
    while (i + 6 <= list.size()) {
        auto channel = [&](size_t k) { return (hexDigit(list[i + k]) * 16 + hexDigit(list[i + k + 1])) / 255.0f; };
        colours.push_back({channel(0), channel(2), channel(4)});
        // Six digits and one separator, whichever character that is.
        i += 7;
    }
    const int cell = p.width / 16;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Cells are numbered row by row: pixel (40, 20) with cells of 16 lies in row 1, column
            // 2, which is colour 18. The last cell is 255, so colours after the 256th are not
            // drawn.
            const size_t k = static_cast<size_t>((y / cell) * 16 + x / cell);
            // Magenta makes a reference to a colour outside the list easy to spot.
            put(p, x, y, k < colours.size() ? colours[k] : Rgb{1.0f, 0.0f, 1.0f});
        }
}

// Keeps empty pieces: "a||b" gives three and an empty text gives one. The result therefore has at
// least one element, and a sign's row number stays its place in the list.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

size_t codePoints(const std::string& s) {
    size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a Chinese character of
    // three bytes counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

struct SignStyle {
    Rgb board, text, rim;
    bool clear = false;  // letters only, painted on the road
    int width = 512;
};

// A known style has fixed colours; any other name, "shop" included, draws from the shop boards.
// Width depends on the style alone, 256 for "road" and 512 otherwise, which lets all rows of an
// atlas share one width.
SignStyle styleFor(const std::string& style, const std::string& text, size_t index) {
    if (style == "road") return {{0, 0, 0}, {0.98f, 0.8f, 0.1f}, {0, 0, 0}, true, 256};
    if (style == "station") return {{0.1f, 0.3f, 0.68f}, {1, 1, 1}, {0.9f, 0.92f, 0.95f}};
    if (style == "landmark") return {{0.62f, 0.08f, 0.06f}, {1.0f, 0.85f, 0.3f}, {0.85f, 0.65f, 0.2f}};
    if (style == "gas") return {{0.85f, 0.1f, 0.08f}, {1, 1, 1}, {1, 1, 1}};
    if (style == "rest") return {{0.1f, 0.5f, 0.28f}, {1, 1, 1}, {1, 1, 1}};
    if (style == "repair") return {{0.12f, 0.28f, 0.72f}, {1, 1, 1}, {1, 1, 1}};
    if (style == "toll") return {{0.08f, 0.42f, 0.28f}, {1, 1, 1}, {1, 1, 1}};
    // Shops: boards in the colours shop signs come in.
    static const SignStyle kShops[] = {{{0.75f, 0.08f, 0.06f}, {1.0f, 0.88f, 0.2f}, {0.9f, 0.7f, 0.2f}},
                                       {{0.1f, 0.3f, 0.65f}, {1, 1, 1}, {0.8f, 0.85f, 0.9f}},
                                       {{0.08f, 0.45f, 0.25f}, {1, 1, 1}, {0.8f, 0.9f, 0.8f}},
                                       {{0.95f, 0.95f, 0.92f}, {0.75f, 0.08f, 0.06f}, {0.75f, 0.08f, 0.06f}},
                                       {{0.1f, 0.1f, 0.12f}, {1.0f, 0.8f, 0.3f}, {0.8f, 0.65f, 0.3f}},
                                       {{0.95f, 0.6f, 0.1f}, {1, 1, 1}, {1, 1, 1}}};
    // The same text in the same row always gets the same board, while equal texts in neighbouring
    // rows differ. Adding or reordering boards recolours existing signs.
    return kShops[(stableHash(text) + index) % std::size(kShops)];
}

}  // namespace

bool isSignAtlas(std::string_view id) { return id.substr(0, 6) == "signs:"; }

// Sign atlases are included although makeCityTexture() does not paint them and returns plain white
// for their ids; they go to makeSignAtlas(), which needs a text printer.
bool isCityTexture(std::string_view id) {
    return id.substr(0, 5) == "city/" || id.substr(0, 8) == "palette:" || isSignAtlas(id);
}

Pixels makeCityTexture(std::string_view id) {
    Pixels p;
    p.width = p.height = 256;
    // Starts as opaque white, which is what an id with no matching prefix keeps.
    p.rgba.assign(static_cast<size_t>(256) * 256 * 4, 255);
    if (id.substr(0, 8) == "palette:")
        paintPalette(p, id.substr(8));
    else if (id.substr(0, 5) == "city/")
        paintCity(p, std::string(id.substr(5)));
    return p;
}

// Expects an id that isSignAtlas() accepts, as the first six characters are cut off unchecked.
// Text k occupies the pixel rows from k * 128 to k * 128 + 127.
Pixels makeSignAtlas(std::string_view id, const std::function<void(Pixels&, const std::string&)>& printText) {
    constexpr int kRow = 128;
    const std::string rest(id.substr(6));
    const size_t colon = rest.find(':');
    // "signs:gas:A|B" has style "gas" and texts A and B, while "signs:A|B" has no style and
    // becomes shop signs. A text that itself contains a colon needs the style written out.
    const std::string style = colon == std::string::npos ? "shop" : rest.substr(0, colon);
    const std::vector<std::string> texts = split(colon == std::string::npos ? rest : rest.substr(colon + 1), '|');
    const SignStyle first = styleFor(style, texts.empty() ? "" : texts[0], 0);
    Pixels p;
    p.width = first.width;
    p.height = kRow * static_cast<int>(std::max<size_t>(1, texts.size()));
    p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    for (size_t k = 0; k < texts.size(); ++k) {
        const SignStyle s = styleFor(style, texts[k], k);
        const int top = static_cast<int>(k) * kRow;
        // The board with its rim.
        for (int y = 0; y < kRow; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool rim = x < 6 || x >= p.width - 6 || y < 6 || y >= kRow - 6;
                if (s.clear)
                    put(p, x, top + y, s.text, 0.0f);
                else
                    put(p, x, top + y, rim ? s.rim : s.board);
            }
        // Without a printer or a text the bare board stays.
        if (!printText || texts[k].empty()) continue;
        // As large as the board allows: the printer makes letters 2/5 of the height it is given.
        const float n = static_cast<float>(std::max<size_t>(1, codePoints(texts[k])));
        // Limited by height to 92 pixels and by width to 86 percent of the board shared among the
        // letters: on 512 pixels, 4 letters get 92 and 8 letters get 55.
        const float letter = std::min(kRow * 0.72f, p.width * 0.86f / n);
        Pixels words;
        words.width = p.width;
        // Undoes the printer's factor of 2/5: letters of 55 pixels need a picture 137 high.
        words.height = std::max(8, static_cast<int>(letter / 0.4f));
        words.rgba.assign(static_cast<size_t>(words.width) * words.height * 4, 0);
        printText(words, texts[k]);
        // Centres the words on the board. It is 51 for a picture 230 high, whose outer rows are
        // cut off, and -18 for one 91 high, where board rows outside the picture are skipped.
        const int dy = (words.height - kRow) / 2;
        for (int y = 0; y < kRow; ++y) {
            const int wy = y + dy;
            if (wy < 0 || wy >= words.height) continue;
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* w = &words.rgba[(static_cast<size_t>(wy) * words.width + x) * 4];
                // Red tells how much of the pixel is letter, alpha how much the printer covered at
                // all.
                const float ink = w[0] / 255.0f, cover = w[3] / 255.0f;
                uint8_t* d = &p.rgba[(static_cast<size_t>(top + y) * p.width + x) * 4];
                if (s.clear) {
                    // Ink serves as the opacity here; the threshold leaves nearly empty pixels
                    // fully transparent.
                    if (ink > 0.02f) put(p, x, top + y, s.text, ink);
                    continue;
                }
                const Rgb under{d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f};
                // Pixels covered but without ink darken the board by up to a quarter, giving the
                // letters a soft shadow; full ink is not darkened.
                const Rgb shaded = under * (1.0f - 0.25f * cover * (1.0f - ink));
                put(p, x, top + y, mix(shaded, s.text, ink));
            }
        }
    }
    return p;
}

}  // namespace frontend
