// The interface builders' common pieces.
#include "content/UiKit.h"

namespace content::ui {

// Creates interface elements as children of a given parent: image and text both get their placed
// child from node, then add their component to it and return that component rather than the
// element. The parent is used unchecked, so it must not be null.
engine::GameObject* node(engine::GameObject* parent, const std::string& name, engine::UiRect rect, bool active) {
    engine::GameObject* g = parent->CreateChild(name);
    g->rect = rect;
    // Without this call the child keeps whatever active state CreateChild gave it.
    if (!active) g->SetActive(false);
    return g;
}

engine::Image* image(engine::GameObject* parent, const std::string& name, engine::UiRect rect, glm::vec4 colour,
                     const std::string& sprite) {
    auto* img = node(parent, name, rect)->AddComponent<engine::Image>();
    img->color = colour;
    img->sprite = sprite;
    return img;
}

engine::Text* text(engine::GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& content,
                   int fontSize, glm::vec4 colour) {
    // The active argument is left at its default, so a text that should start hidden has to be
    // switched off by the caller.
    auto* t = node(parent, name, rect)->AddComponent<engine::Text>();
    t->text = content;
    t->fontSize = fontSize;
    t->color = colour;
    return t;
}

}  // namespace content::ui
