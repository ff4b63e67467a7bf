// The small pieces every interface builder makes its panels of: a placed element, an image and a
// text. Builders with their own colours and sizes wrap `text` with their defaults.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/ui/Widgets.h"

namespace content::ui {

// A child element of `parent` at `rect` (screen units from the parent's top-left corner).
engine::GameObject* node(engine::GameObject* parent, const std::string& name, engine::UiRect rect, bool active = true);
// A child element with an image of `colour` (and a sprite, when given).
engine::Image* image(engine::GameObject* parent, const std::string& name, engine::UiRect rect, glm::vec4 colour,
                     const std::string& sprite = {});
// A child element with a text; the alignment stays the text's own default.
engine::Text* text(engine::GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& content,
                   int fontSize, glm::vec4 colour);

}  // namespace content::ui
