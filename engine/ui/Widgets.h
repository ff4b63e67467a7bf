// Interface widgets as components. The front end draws them from their rectangles; the
// EventSystem and the automation console operate them as a player would.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Event.h"

namespace engine {

// Marks the root of an interface tree drawn over the 3D view. Rectangles below it are in screen
// units of a 1280 x 720 reference screen, scaled to the window.
class Canvas : public Component {
    ENGINE_DATA_COMPONENT(Canvas)
public:
    int sortingOrder = 0;
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;
};

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, LowerCenter };

class Graphic : public Component {
public:
    glm::vec4 color{1, 1, 1, 1};
    bool raycastTarget = true;
};

class Image : public Graphic {
    ENGINE_DATA_COMPONENT(Image)
public:
    std::string sprite;       // sprite id; empty draws a plain rectangle in `color`
    float fillAmount = 1.0f;  // 0..1, horizontal fill (gauges)
};

class Text : public Graphic {
    ENGINE_DATA_COMPONENT(Text)
public:
    Text() {
        color = {0.1f, 0.1f, 0.1f, 1.0f};
        raycastTarget = false;
    }
    std::string text;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

// Anything that can be interactable; its look changes when pressed, disabled or selected.
class Selectable : public Component {
public:
    bool interactable = true;
    bool pressed = false;
    bool IsInteractable() const;  // also false inside a disabled group
};

class Button : public Selectable {
    ENGINE_COMPONENT(Button)
public:
    UiEvent<> onClick;
    void OnPointerClick() override;
    void OnPointerDown() override { pressed = true; }
    void OnPointerUp() override { pressed = false; }
};

class ToggleGroup;
class Toggle : public Selectable {
    ENGINE_COMPONENT(Toggle)
public:
    bool isOn = false;
    Handle<ToggleGroup> group;
    Handle<GameObject> graphic;  // the check mark shown while on
    UiEvent<bool> onValueChanged;
    void SetIsOn(bool on, bool notify = true);
    void OnPointerClick() override;
    void Start() override;
};

class ToggleGroup : public Component {
    ENGINE_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> members() const;  // toggles in the scene that name this group
    void NotifyOn(Toggle* t);
};

class Slider : public Selectable {
    ENGINE_COMPONENT(Slider)
public:
    float minValue = 0.0f, maxValue = 1.0f, value = 0.0f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;
    void SetValue(float v, bool notify = true);
    void OnDrag(glm::vec2 delta) override;
};

class Scrollbar : public Selectable {
    ENGINE_COMPONENT(Scrollbar)
public:
    float value = 0.0f;  // 0..1
    float size = 0.2f;   // handle length as a fraction of the bar
    bool vertical = false;
    UiEvent<float> onValueChanged;
    void SetValue(float v, bool notify = true);
    void OnDrag(glm::vec2 delta) override;
};

class Dropdown : public Selectable {
    ENGINE_COMPONENT(Dropdown)
public:
    std::vector<std::string> options;
    int value = 0;
    bool expanded = false;
    UiEvent<int> onValueChanged;
    void SetValue(int v, bool notify = true);
    void OnPointerClick() override {
        if (IsInteractable()) expanded = !expanded;
    }
};

class InputField : public Selectable {
    ENGINE_COMPONENT(InputField)
public:
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit; counted in characters, not bytes
    bool focused = false;
    std::string composition;  // IME text being composed, not yet committed
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;
    void SetText(const std::string& t, bool notify = true);
    void OnPointerClick() override {
        if (IsInteractable()) focused = true;
    }
};

// A widget that is interactable only while its group is (a disabled panel disables its buttons).
class CanvasGroup : public Component {
    ENGINE_DATA_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The currently selected interface object and the pointer as a player uses it.
struct EventSystem {
    static GameObject* currentSelectedGameObject();
    static void SetSelectedGameObject(GameObject* g);
    // Selects the object, then delivers the click to every component on it.
    static void Click(GameObject* g);
    static void PointerDown(GameObject* g);
    static void PointerUp(GameObject* g);
    static void Drag(GameObject* g, glm::vec2 delta);
    static void reset();
};

// Counts UTF-8 characters (code points) of a text.
// Characters of valid UTF-8 text (lead bytes).
size_t utf8Length(std::string_view s);
// The first maxChars characters of valid UTF-8 text.
std::string utf8Truncate(std::string_view s, size_t maxChars);
// Replaces broken UTF-8 sequences (cut, overlong, surrogates, past U+10FFFF, stray continuation
// bytes) by U+FFFD, one per broken sequence, so the text is valid and its characters can be counted.
std::string utf8Sanitize(std::string_view s);
// Valid UTF-8 without control characters (new lines, tabs): what a one-line text field takes.
std::string oneLineText(std::string_view s);

}  // namespace engine
