// The city's procedural pictures: the palette paints each colour where the city's meshes read it,
// surfaces repeat without seams, and a sign atlas has one board per text with the style's colours.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "content/city/CityMesh.h"
#include "frontend/CityTextures.h"

using namespace frontend;
using content::city::Paint;

namespace {

const uint8_t* at(const Pixels& p, float u, float v) {
    const int x = std::clamp(static_cast<int>(u * p.width), 0, p.width - 1);
    const int y = std::clamp(static_cast<int>(v * p.height), 0, p.height - 1);
    return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
}

// How much larger the step from a picture's last column to its first (or last row to first) is
// than its mean step between neighbours: what a repeat shows at its seam.
double seam(const Pixels& p, bool across) {
    const int n = across ? p.height : p.width, m = across ? p.width : p.height;
    auto px = [&](int i, int a) {
        return across ? &p.rgba[(static_cast<size_t>(i) * p.width + a) * 4]
                      : &p.rgba[(static_cast<size_t>(a) * p.width + i) * 4];
    };
    auto step = [&](int i, int a, int b) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(px(i, a)[c]) - int(px(i, b)[c]));
        return d;
    };
    double wrap = 0, inner = 0;
    for (int i = 0; i < n; ++i) {
        wrap += step(i, m - 1, 0);
        for (int a = 0; a + 1 < m; ++a) inner += step(i, a, a + 1);
    }
    return wrap / n - inner / (static_cast<double>(n) * (m - 1));
}

}  // namespace

TEST(CityTextures, ThePaletteHoldsEachColourWhereTheMeshesReadIt) {
    const Pixels p = makeCityTexture(content::city::PaletteTexture());
    const struct {
        Paint paint;
        int r, g, b;
    } cases[] = {{Paint::White, 237, 237, 230},
                 {Paint::Yellow, 245, 194, 26},
                 {Paint::DoorRed, 179, 26, 20},
                 {Paint::LampOffGreen, 8, 51, 20},
                 {Paint::Pink, 224, 168, 158}};
    for (const auto& c : cases) {
        const glm::vec2 uv = content::city::PaletteUv(c.paint);
        const uint8_t* px = at(p, uv.x, uv.y);
        EXPECT_NEAR(px[0], c.r, 2) << static_cast<int>(c.paint);
        EXPECT_NEAR(px[1], c.g, 2) << static_cast<int>(c.paint);
        EXPECT_NEAR(px[2], c.b, 2) << static_cast<int>(c.paint);
    }
}

// (The facades and pavers repeat at their grid lines, which lie on the picture's edges.)
TEST(CityTextures, GrainedSurfacesRepeatWithoutSeams) {
    for (const char* id : {"city/asphalt", "city/grass", "city/water", "city/roof"}) {
        const Pixels p = makeCityTexture(id);
        ASSERT_EQ(p.width, 256) << id;
        EXPECT_LT(seam(p, true), 12.0) << id << " left to right";
        EXPECT_LT(seam(p, false), 12.0) << id << " top to bottom";
    }
}

TEST(CityTextures, SignAtlasesHaveOneBoardPerTextInTheirStyle) {
    int printed = 0;
    auto printer = [&](Pixels& p, const std::string&) {
        ++printed;
        // A bar of white ink across the middle, as the label printer's letters would be.
        for (int y = p.height * 2 / 5; y < p.height * 3 / 5; ++y)
            for (int x = p.width / 3; x < p.width * 2 / 3; ++x)
                for (int c = 0; c < 4; ++c) p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + c] = 255;
    };
    const Pixels shops = makeSignAtlas("signs:shop:便利店|银行|药店", printer);
    EXPECT_EQ(printed, 3);
    EXPECT_EQ(shops.height, 3 * 128);
    const Pixels station = makeSignAtlas("signs:station:北京西", printer);
    ASSERT_EQ(station.height, 128);
    const uint8_t* board = at(station, 0.1f, 0.5f);
    EXPECT_GT(board[2], board[0] + 80) << "a blue board";
    const uint8_t* ink = at(station, 0.5f, 0.5f);
    EXPECT_GT(ink[0], 240) << "white letters";
    // Letters painted on the road: yellow ink on nothing.
    const Pixels road = makeSignAtlas("signs:road:公交车站", printer);
    EXPECT_EQ(at(road, 0.05f, 0.5f)[3], 0);
    EXPECT_GT(at(road, 0.5f, 0.5f)[3], 200);
    EXPECT_LT(at(road, 0.5f, 0.5f)[2], 80);
    // Without a printer the boards come blank, never broken.
    EXPECT_EQ(makeSignAtlas("signs:shop:", nullptr).height, 128);
}
#endif
