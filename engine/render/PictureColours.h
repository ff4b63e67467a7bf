// Colours that the game gives to the pictures the front end draws, by picture and number: the bus
// icons wear the paint of the model they stand for.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PictureColours {
    static void Set(const std::string& picture, std::vector<glm::vec4> colours);
    // The colour of picture `number`; none when the game gave none for it.
    static std::optional<glm::vec4> Get(const std::string& picture, int number);
};

}  // namespace engine
