// The pictures' colours as the game set them.
#include "engine/render/PictureColours.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, std::vector<glm::vec4>>& table() {
    // Built on first use, so a Set made during another file's static initialisation still finds a
    // live map.
    static std::map<std::string, std::vector<glm::vec4>> t;
    return t;
}
}  // namespace

void PictureColours::Set(const std::string& picture, std::vector<glm::vec4> colours) {
    table()[picture] = std::move(colours);
}

std::optional<glm::vec4> PictureColours::Get(const std::string& picture, int number) {
    const auto it = table().find(picture);
    // Negative numbers are refused before the cast to size_t could make them huge; with three
    // colours, 2 succeeds and 3 gives none.
    if (it == table().end() || number < 0 || number >= static_cast<int>(it->second.size())) return std::nullopt;
    return it->second[static_cast<size_t>(number)];
}

}  // namespace engine
