// Interface widgets and the event system.
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Scene.h"

namespace engine {

// One non-interactable CanvasGroup on this object or on an ancestor is enough to block the widget.
bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* cg = g->GetComponent<CanvasGroup>(); cg && !cg->interactable) return false;
    return true;
}

void Button::OnPointerClick() {
    if (IsInteractable()) onClick.Invoke();
}

// The group switches the other toggles off before this one's event fires, so its listeners already
// see the group settled. The early return on an unchanged state also ends the calls that come back
// through NotifyOn.
void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    if (graphic) graphic->SetActive(on);
    if (on && group) group->NotifyOn(this);
    if (notify) onValueChanged.Invoke(on);
}
void Toggle::OnPointerClick() {
    if (!IsInteractable()) return;
    // A click cannot switch off the lit toggle of a group that needs one on; a direct
    // SetIsOn(false) is not stopped here.
    if (isOn && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn);
}
// SetIsOn skips an unchanged state, so the graphic has to be matched to the initial isOn once
// here.
void Toggle::Start() {
    if (graphic) graphic->SetActive(isOn);
}

static void collectToggles(GameObject* g, const ToggleGroup* group, std::vector<Toggle*>& out) {
    for (auto* t : g->GetComponents<Toggle>())
        if (t->group.get() == group) out.push_back(t);
    for (auto& c : g->children()) collectToggles(c.get(), group, out);
}
// Searches the whole scene on each call, so no member list has to follow toggles that come, go or
// change group. Toggles on inactive objects are included.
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
    // std::clamp needs its bounds in order, so a slider whose minValue is above its maxValue works
    // too.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    if (notify) onValueChanged.Invoke(value);
}
void Slider::OnDrag(glm::vec2 delta) {
    if (!IsInteractable()) return;
    const float width = gameObject()->rect.w > 0 ? gameObject()->rect.w : 100.0f;
    // With a width of 200 and a range of 0 to 10, a drag of 50 adds 2.5.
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
    // The handle fills the fraction size of the track, leaving the rest to travel: a track of 200
    // with size 0.25 leaves 150, so a drag of 30 moves the value by 0.2.
    const float length = (vertical ? r.h : r.w) * (1.0f - size);
    // A handle as long as its track has nowhere to go, and the division below would be by zero.
    if (length <= 0) return;
    SetValue(value + (vertical ? -delta.y : delta.x) / length);
}

void Dropdown::SetValue(int v, bool notify) {
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    // Closes before the equality test, so picking the current option again also closes the list.
    expanded = false;
    if (v == value) return;
    value = v;
    if (notify) onValueChanged.Invoke(value);
}

void InputField::SetText(const std::string& t, bool notify) {
    // Whatever arrives (typed, pasted, a script), the field holds valid UTF-8 on one line, cut to
    // its limit in characters; a run of stray bytes is one replacement character, not a megabyte.
    const std::string clean = oneLineText(t);
    // A limit of zero or less means no limit.
    std::string next = characterLimit > 0 ? utf8Truncate(clean, static_cast<size_t>(characterLimit)) : clean;
    // Compares the cleaned text, so adding only a line break to "ab" changes nothing and raises no
    // event.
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
    // Handles are gathered first because a callback may change the component list being walked.
    // Each one is tested again just before its call, so a component disabled by an earlier
    // callback is skipped.
    std::vector<Handle<Component>> comps;
    for (auto& c : g->components()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c && c->isActiveAndEnabled()) f(*c);
}

// Runs three full passes, so the components get their down calls before the first up, and their up
// calls before the first click.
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
    // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte "é" adds one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
std::string utf8Sanitize(std::string_view s) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Checked before the loop below, which would otherwise read past the end of a cut
        // sequence.
        bool ok = len > 0 && i + len <= s.size();
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are as broken as a cut sequence.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += kReplacement;
            // Drops the continuation bytes left behind by the broken lead: E2 82 41 gives one
            // replacement character, then "A".
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

std::string oneLineText(std::string_view s) {
    std::string out;
    // Bytes of multi-byte characters are all 0x80 or above, so this test removes only ASCII
    // control characters. They are dropped, not turned into spaces: "a", a line break and "b"
    // become "ab".
    for (char c : utf8Sanitize(s))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

std::string utf8Truncate(std::string_view s, size_t maxChars) {
    size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the start of the first character too many, so the last one kept is whole:
            // "aéb" cut to 2 keeps three bytes.
            if (n == maxChars) break;
            ++n;
        }
    }
    return std::string(s.substr(0, i));
}

}  // namespace engine
