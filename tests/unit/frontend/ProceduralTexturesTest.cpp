// Pictures made from ids: the thirteen skins of a bus all look different, ids map to their kind.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/ProceduralTextures.h"

using namespace frontend;

namespace {
// Mean absolute difference of two equally sized pictures, 0..255.
double difference(const Pixels& a, const Pixels& b) {
    // Averages over every byte, alpha included, and walks both pictures by the size of the first,
    // so the sizes must match. One channel of four differing by 48 throughout gives a mean of 12.
    double d = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) d += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return d / static_cast<double>(a.rgba.size());
}
}  // namespace

TEST(ProceduralTextures, IdsMapToTheirKind) {
    const struct {
        const char* id;
        TextureKind kind;
        int number;
        const char* surface;
    } cases[] = {
        {"skin_3", TextureKind::Skin, 3, ""},         {"Skin_14", TextureKind::Skin, 14, ""},
        {"bus2_skin_5", TextureKind::Skin, 5, ""},    {"road_main", TextureKind::Surface, -1, "road"},
        {"Grass", TextureKind::Surface, -1, "grass"}, {"Icon_7", TextureKind::Badge, 7, ""},
        {"switch_on", TextureKind::Badge, -1, ""},    {"background", TextureKind::Badge, -1, ""},
        {"skinny", TextureKind::Badge, -1, ""},
    };
    // A number of -1 means the id carries none. In bus2_skin_5 the trailing 5 counts, not the
    // bus's 2, and skinny shows that starting with skin is not enough to be one.
    for (auto& c : cases) {
        const auto r = recipeFor(c.id);
        EXPECT_EQ(r.kind, c.kind) << c.id;
        EXPECT_EQ(r.number, c.number) << c.id;
        EXPECT_EQ(r.surface, c.surface) << c.id;
    }
}

TEST(ProceduralTextures, TheThirteenSkinsOfEveryBusDifferVisibly) {
    for (int bus = 0; bus < 2; ++bus) {
        std::vector<Pixels> skins;
        // Skin ids run on from bus to bus, thirteen each: slot 2 is skin_2 on the first bus and
        // skin_15 on the second.
        for (int k = 0; k < 13; ++k) skins.push_back(makeTexture("skin_" + std::to_string(bus * 13 + k), 64));
        for (int a = 0; a < 13; ++a)
            for (int b = a + 1; b < 13; ++b)
                EXPECT_GT(difference(skins[a], skins[b]), 12.0) << "bus " << bus << " skins " << a << " and " << b;
    }
    // The bar is lower here than between slots of one bus.
    EXPECT_GT(difference(makeTexture("skin_2", 64), makeTexture("skin_15", 64)), 5.0) << "same slot, other bus";
}

TEST(ProceduralTextures, PicturesAreStableAndSized) {
    EXPECT_EQ(makeTexture("Icon_3", 32).rgba, makeTexture("Icon_3", 32).rgba);
    EXPECT_NE(makeTexture("Icon_3", 32).rgba, makeTexture("Icon_4", 32).rgba);
    // Sizes out of range are clamped, not refused: 0 becomes 4 and 100000 becomes 2048.
    const Pixels tiny = makeTexture("x", 0), huge = makeTexture("x", 100000);
    EXPECT_EQ(tiny.width, 4);
    EXPECT_EQ(huge.width, 2048);
    EXPECT_EQ(huge.rgba.size(), size_t(2048) * 2048 * 4);
    // A badge is a shape on a clear ground: its corner is transparent, its centre opaque.
    const Pixels badge = makeTexture("card_1", 64);
    EXPECT_EQ(badge.rgba[3], 0);
    EXPECT_EQ(badge.rgba[(32 * 64 + 32) * 4 + 3], 255);
}
#endif
