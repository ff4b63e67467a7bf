// Interface widgets and the event system.
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* cg = g->GetComponent<CanvasGroup>(); cg && !cg->interactable) return false;
    return true;
}

void Button::OnPointerClick() {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    if (graphic) graphic->SetActive(on);
    if (on && group) group->NotifyOn(this);
    if (notify) onValueChanged.Invoke(on);
}
void Toggle::OnPointerClick() {
    if (!IsInteractable()) return;
    if (isOn && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn);
}
void Toggle::Start() {
    if (graphic) graphic->SetActive(isOn);
}

static void collectToggles(GameObject* g, const ToggleGroup* group, std::vector<Toggle*>& out) {
    for (auto* t : g->GetComponents<Toggle>())
        if (t->group.get() == group) out.push_back(t);
    for (auto& c : g->children()) collectToggles(c.get(), group, out);
}
std::vector<Toggle*> ToggleGroup::members() const {
    std::vector<Toggle*> out;
    if (Scene* s = gameObject()->scene())
        for (auto& r : s->roots()) collectToggles(r.get(), this, out);
    return out;
}
void ToggleGroup::NotifyOn(Toggle* on) {
    for (Toggle* t : members())
        if (t != on && t->isOn) t->SetIsOn(false);
}

void Slider::SetValue(float v, bool notify) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    if (notify) onValueChanged.Invoke(value);
}
void Slider::OnDrag(glm::vec2 delta) {
    if (!IsInteractable()) return;
    const float width = gameObject()->rect.w > 0 ? gameObject()->rect.w : 100.0f;
    SetValue(value + delta.x / width * (maxValue - minValue));
}

void Scrollbar::SetValue(float v, bool notify) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value) return;
    value = v;
    if (notify) onValueChanged.Invoke(value);
}
void Scrollbar::OnDrag(glm::vec2 delta) {
    if (!IsInteractable()) return;
    const auto& r = gameObject()->rect;
    const float length = (vertical ? r.h : r.w) * (1.0f - size);
    if (length <= 0) return;
    SetValue(value + (vertical ? -delta.y : delta.x) / length);
}

void Dropdown::SetValue(int v, bool notify) {
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    expanded = false;
    if (v == value) return;
    value = v;
    if (notify) onValueChanged.Invoke(value);
}

void InputField::SetText(const std::string& t, bool notify) {
    std::string next = characterLimit > 0 ? utf8Truncate(t, static_cast<size_t>(characterLimit)) : t;
    if (next == text) return;
    text = std::move(next);
    if (notify) onValueChanged.Invoke(text);
}

// ---- event system -----------------------------------------------------------------------------

static Handle<GameObject>& selected() {
    static Handle<GameObject> h;
    return h;
}
GameObject* EventSystem::currentSelectedGameObject() { return selected().get(); }
void EventSystem::SetSelectedGameObject(GameObject* g) { selected() = g; }

template <class F>
static void deliver(GameObject* g, F&& f) {
    std::vector<Handle<Component>> comps;
    for (auto& c : g->components()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c && c->isActiveAndEnabled()) f(*c);
}

void EventSystem::Click(GameObject* g) {
    if (!g || !g->activeInHierarchy()) return;
    SetSelectedGameObject(g);
    deliver(g, [](Component& c) { c.OnPointerDown(); });
    deliver(g, [](Component& c) { c.OnPointerUp(); });
    deliver(g, [](Component& c) { c.OnPointerClick(); });
}
void EventSystem::PointerDown(GameObject* g) {
    if (!g || !g->activeInHierarchy()) return;
    SetSelectedGameObject(g);
    deliver(g, [](Component& c) { c.OnPointerDown(); });
}
void EventSystem::PointerUp(GameObject* g) {
    if (!g) return;
    deliver(g, [](Component& c) { c.OnPointerUp(); });
}
void EventSystem::Drag(GameObject* g, glm::vec2 delta) {
    if (!g || !g->activeInHierarchy()) return;
    deliver(g, [&](Component& c) { c.OnDrag(delta); });
}
void EventSystem::reset() { selected() = nullptr; }

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
std::string utf8Truncate(std::string_view s, size_t maxChars) {
    size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == maxChars) break;
            ++n;
        }
    }
    return std::string(s.substr(0, i));
}

}  // namespace engine
