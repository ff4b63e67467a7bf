// Interface layout and pointer hit rules.
#include "frontend/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"

namespace frontend {

using engine::GameObject;

UiScale UiScale::forWindow(int w, int h) {
    UiScale s;
    if (w <= 0 || h <= 0) return s;
    s.scale = std::min(w / engine::Canvas::kReferenceWidth, h / engine::Canvas::kReferenceHeight);
    s.offset = {(w - engine::Canvas::kReferenceWidth * s.scale) * 0.5f,
                (h - engine::Canvas::kReferenceHeight * s.scale) * 0.5f};
    return s;
}

namespace {

glm::vec2 g_spread{0.0f};

glm::mat3 translation(float x, float y) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(x, y, 1.0f);
    return m;
}

// An element's place in its parent: its rectangle's corner, then its transform about the
// rectangle's centre. Positions are y-up as the game writes them; a positive turn is
// counter-clockwise on the screen.
glm::mat3 placeInParent(const GameObject* g) {
    const engine::Transform& t = g->transform;
    const glm::vec2 size{g->rect.w, g->rect.h};
    glm::mat3 m = translation(g->rect.x + t.localPosition.x, g->rect.y - t.localPosition.y);
    if (t.localEulerAngles.z == 0.0f && t.localScale.x == 1.0f && t.localScale.y == 1.0f) return m;
    const float a = -glm::radians(t.localEulerAngles.z), c = std::cos(a), s = std::sin(a);
    glm::mat3 turn(1.0f);
    turn[0] = glm::vec3(c * t.localScale.x, s * t.localScale.x, 0.0f);
    turn[1] = glm::vec3(-s * t.localScale.y, c * t.localScale.y, 0.0f);
    return m * translation(size.x * 0.5f, size.y * 0.5f) * turn * translation(-size.x * 0.5f, -size.y * 0.5f);
}

engine::UiRect boundsOf(const glm::mat3& m, float w, float h) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(w, 0), glm::vec2(0, h), glm::vec2(w, h)}) {
        const glm::vec2 p = glm::vec2(m * glm::vec3(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool coversScreen(const engine::UiRect& r) {
    return r.x <= 1.0f && r.y <= 1.0f && r.x + r.w >= engine::Canvas::kReferenceWidth - 1.0f &&
           r.y + r.h >= engine::Canvas::kReferenceHeight - 1.0f;
}

// Which way an element at `centre` along a side of `length` moves into the window's room:
// -0.5 with the near edge, +0.5 with the far one, 0 in the middle third.
float anchorOf(float centre, float length) {
    if (centre < length / 3.0f) return -0.5f;
    if (centre > length * 2.0f / 3.0f) return 0.5f;
    return 0.0f;
}

// `onScreen`: the parent is the canvas or covers the screen, so the element takes its own place
// in the window's room; below any other parent it moves with that parent.
void walk(GameObject* g, const glm::mat3& parent, bool isRoot, bool onScreen, float alpha, bool raycasts,
          std::vector<UiNode>& out) {
    if (!g->activeSelf()) return;
    if (auto* group = g->GetComponent<engine::CanvasGroup>(); group && group->enabled()) {
        alpha *= group->alpha;
        raycasts = raycasts && group->blocksRaycasts;
    }
    UiNode n;
    n.object = g;
    // A canvas covers the screen wherever its object stands in the world.
    n.transform = isRoot ? translation(g->rect.x, g->rect.y) : parent * placeInParent(g);
    n.rect = isUpright(n.transform) ? engine::UiRect{n.transform[2].x, n.transform[2].y, g->rect.w, g->rect.h}
                                    : boundsOf(n.transform, g->rect.w, g->rect.h);
    bool childrenOnScreen = false;
    glm::mat3 childFrame = n.transform;
    if (isRoot || (onScreen && coversScreen(n.rect))) {
        // It spans the window; what it holds is placed on the reference screen as before.
        childrenOnScreen = true;
        if (!isRoot && g_spread != glm::vec2(0.0f) && isUpright(n.transform))
            n.rect = {n.rect.x - g_spread.x * 0.5f, n.rect.y - g_spread.y * 0.5f, n.rect.w + g_spread.x,
                      n.rect.h + g_spread.y};
    } else if (onScreen && g_spread != glm::vec2(0.0f)) {
        const glm::vec2 shift{anchorOf(n.rect.x + n.rect.w * 0.5f, engine::Canvas::kReferenceWidth) * g_spread.x,
                              anchorOf(n.rect.y + n.rect.h * 0.5f, engine::Canvas::kReferenceHeight) * g_spread.y};
        n.transform = translation(shift.x, shift.y) * n.transform;
        n.rect.x += shift.x;
        n.rect.y += shift.y;
        childFrame = n.transform;
    }
    n.alpha = alpha;
    n.raycasts = raycasts;
    out.push_back(n);
    for (auto& c : g->children()) walk(c.get(), childFrame, false, childrenOnScreen, alpha, raycasts, out);
}

void findCanvases(GameObject* g, std::vector<std::pair<engine::Canvas*, GameObject*>>& out) {
    if (!g->activeSelf()) return;
    if (auto* c = g->GetComponent<engine::Canvas>(); c && c->enabled()) {
        out.emplace_back(c, g);
        return;  // a canvas inside a canvas is laid out as part of the outer one
    }
    for (auto& ch : g->children()) findCanvases(ch.get(), out);
}

bool contains(const engine::UiRect& r, glm::vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

bool hasOwnBehaviour(const GameObject* g) {
    for (auto& c : g->components())
        if (c->isAlive() && c->enabled() && !isEngineDataComponent(*c)) return true;
    return false;
}

bool takesRays(const UiNode& n) {
    if (!n.raycasts || n.rect.w <= 0 || n.rect.h <= 0) return false;
    const GameObject* g = n.object;
    for (auto& c : g->components()) {
        if (!c->isAlive() || !c->enabled()) continue;
        if (auto* gr = dynamic_cast<const engine::Graphic*>(c.get())) {
            if (gr->raycastTarget) return true;
        } else if (dynamic_cast<const engine::RawImage*>(c.get()) || dynamic_cast<const engine::Selectable*>(c.get())) {
            return true;
        } else if (!isEngineDataComponent(*c) && g->childCount() == 0) {
            // A behaviour on a leaf is a touch surface (a look-around pad); on a container it is
            // the controller of a panel, whose empty parts let clicks through to what lies under.
            return true;
        }
    }
    return false;
}

GameObject* receiverFor(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->parent()) {
        if (g->GetComponent<engine::Selectable>()) return g;
        if (g->GetComponent<engine::Canvas>()) break;
    }
    for (GameObject* g = hit; g; g = g->parent()) {
        if (hasOwnBehaviour(g)) return g;
        if (g->GetComponent<engine::Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

bool isEngineDataComponent(const engine::Component& c) {
    const engine::Component* p = &c;
    return dynamic_cast<const engine::Graphic*>(p) || dynamic_cast<const engine::Selectable*>(p) ||
           dynamic_cast<const engine::Canvas*>(p) || dynamic_cast<const engine::CanvasGroup*>(p) ||
           dynamic_cast<const engine::ToggleGroup*>(p) || dynamic_cast<const engine::RawImage*>(p) ||
           dynamic_cast<const engine::MeshRenderer*>(p) || dynamic_cast<const engine::Camera*>(p) ||
           dynamic_cast<const engine::Light*>(p) || dynamic_cast<const engine::LineRenderer*>(p) ||
           dynamic_cast<const engine::AudioSource*>(p) || dynamic_cast<const engine::Animator*>(p);
}

void collectUiFrom(GameObject* root, std::vector<UiNode>& out) {
    float alpha = 1.0f;
    bool raycasts = true;
    for (GameObject* g = root->parent(); g; g = g->parent())
        if (auto* group = g->GetComponent<engine::CanvasGroup>(); group && group->enabled()) {
            alpha *= group->alpha;
            raycasts = raycasts && group->blocksRaycasts;
        }
    walk(root, glm::mat3(1.0f), true, false, alpha, raycasts, out);
}

void setScreenSpread(glm::vec2 spread) { g_spread = glm::max(spread, glm::vec2(0.0f)); }
glm::vec2 screenSpread() { return g_spread; }

bool isUpright(const glm::mat3& m) { return m[0][0] == 1.0f && m[0][1] == 0.0f && m[1][0] == 0.0f && m[1][1] == 1.0f; }

std::vector<UiNode> collectUi(const std::vector<engine::Scene*>& scenes) {
    // The canvases are looked for again only when the scenes' structure changed: the search goes
    // through every object of a dressed street, and a frame lays the interface out more than once.
    static std::vector<std::pair<engine::Canvas*, GameObject*>> canvases;
    static std::vector<engine::Scene*> searched;
    static uint64_t searchedAt = 0;
    if (searchedAt != engine::StructureEpoch() || searched != scenes) {
        canvases.clear();
        for (engine::Scene* s : scenes)
            if (s)
                for (auto& r : s->roots()) findCanvases(r.get(), canvases);
        searchedAt = engine::StructureEpoch();
        searched = scenes;
    }
    // Sorted each time: the sorting orders are fields a behaviour may change.
    auto order = canvases;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
    std::vector<UiNode> out;
    for (auto& [canvas, g] : order)
        if (g->activeInHierarchy()) collectUiFrom(g, out);
    return out;
}

std::vector<engine::UiRect> dropdownOptionRects(const engine::UiRect& box, int optionCount) {
    std::vector<engine::UiRect> out;
    if (optionCount <= 0) return out;
    const float h = box.h > 0 ? box.h : 30.0f;
    const float total = h * static_cast<float>(optionCount);
    float top = box.y + box.h;
    if (top + total > engine::Canvas::kReferenceHeight && box.y - total >= 0) top = box.y - total;
    for (int i = 0; i < optionCount; ++i) out.push_back({box.x, top + h * static_cast<float>(i), box.w, h});
    return out;
}

UiHit hitTest(const std::vector<UiNode>& nodes, glm::vec2 p) {
    UiHit result;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* dd = it->object->GetComponent<engine::Dropdown>();
        if (!dd || !dd->expanded || !dd->enabled()) continue;
        result.hit = result.receiver = result.dropdown = it->object;
        const auto rects = dropdownOptionRects(it->rect, static_cast<int>(dd->options.size()));
        for (size_t i = 0; i < rects.size(); ++i)
            if (contains(rects[i], p)) result.dropdownOption = static_cast<int>(i);
        return result;
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!contains(it->rect, p) || !takesRays(*it)) continue;
        result.hit = it->object;
        result.receiver = receiverFor(it->object);
        return result;
    }
    return result;
}

float sliderValueAt(const engine::UiRect& track, float x, float minValue, float maxValue) {
    if (track.w <= 0) return minValue;
    const float t = std::clamp((x - track.x) / track.w, 0.0f, 1.0f);
    return minValue + t * (maxValue - minValue);
}

bool sliderRunsUp(const engine::UiRect& track) { return track.h > track.w * 1.5f; }

float sliderValueAt(const engine::UiRect& track, glm::vec2 point, float minValue, float maxValue) {
    if (!sliderRunsUp(track)) return sliderValueAt(track, point.x, minValue, maxValue);
    if (track.h <= 0) return minValue;
    const float t = std::clamp((track.y + track.h - point.y) / track.h, 0.0f, 1.0f);
    return minValue + t * (maxValue - minValue);
}

}  // namespace frontend
