// Pictures made from their id, so the game ships no image files: the bus skins ("skin_3",
// "Skin_14" ...) as paint schemes, surfaces named by what they are (road, grass, brick, glass,
// water, wood), the interface's icons by the word in their id (coin, diamond, star, lock, bus,
// avatar, route ...), panels and frames, the start backgrounds as a city skyline, and every
// other sprite id as a coloured badge whose look follows from the id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};

enum class TextureKind { Skin, Surface, Badge, Icon, Panel, Frame, Scenery };

struct TextureRecipe {
    TextureKind kind = TextureKind::Badge;
    int number = -1;      // the skin number; for badges the trailing number of the id, else -1
    std::string surface;  // for surfaces: "road", "grass", "brick", "glass", "water", "wood", "sand"
    uint32_t hash = 0;    // stable hash of the id: colour and shape of badges
    std::string label;    // text printed on a badge (the id's number, or empty)
    std::string icon;     // for icons: what the picture shows ("coin", "bus", "route" ...)
    // Square pictures keep their shape in a rectangle of another shape (drawn centred in it);
    // maps, strips and backgrounds stretch to fill it.
    bool keepAspect = false;
};

TextureRecipe recipeFor(std::string_view id);
// Pixels a side the picture is made at: enough for where the interface shows it.
int preferredSize(const TextureRecipe& r);
// The texture of an id at size x size pixels (size clamped to 4..2048).
Pixels makeTexture(std::string_view id, int size);
// FNV-1a of the id, the seed of everything above.
uint32_t stableHash(std::string_view s);

}  // namespace frontend
