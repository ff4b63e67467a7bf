// Shared shapes, materials and camera lookup.
#include "engine/render/RenderData.h"

#include <array>

#include "engine/Engine.h"
#include "engine/Scene.h"

namespace engine {

MaterialPtr MakeMaterial(std::string name, glm::vec4 color, std::string texture) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->texture = std::move(texture);
    return m;
}

MeshPtr SharedShape(MeshShape shape) {
    // One slot per MeshShape, filled on first request and then handed to every caller, so editing
    // a returned mesh changes it for all its users.
    static std::array<MeshPtr, 5> shapes;
    auto& m = shapes[static_cast<size_t>(shape)];
    if (!m) {
        m = std::make_shared<Mesh>();
        m->shape = shape;
    }
    return m;
}

void MeshRenderer::InstanceMaterials() {
    // Copies slot by slot: two slots that shared one material end up with separate ones, and null
    // slots stay null.
    for (auto& m : materials)
        if (m) m = std::make_shared<Material>(*m);
}

static Camera* findCamera(GameObject* g, bool wantMain) {
    // An inactive object ends the search for its whole subtree; otherwise a parent is tried before
    // its children.
    if (!g->activeInHierarchy()) return nullptr;
    if (auto* c = g->GetComponent<Camera>(); c && c->enabled() && (!wantMain || g->tag == "MainCamera")) return c;
    for (auto& ch : g->children())
        if (auto* c = findCamera(ch.get(), wantMain)) return c;
    return nullptr;
}
Camera* Camera::main() {
    // The tagged pass covers all scenes first, so a "MainCamera" in the last scene beats an
    // untagged camera in the first.
    for (bool wantMain : {true, false})
        for (Scene* s : SceneManager::LoadedScenes())
            for (auto& r : s->roots())
                if (auto* c = findCamera(r.get(), wantMain)) return c;
    return nullptr;
}

void QualitySettings::SetQualityLevel(int l) {
    // Out-of-range levels are clamped: 7 becomes 2, giving soft shadows, 4 samples and a distance
    // of 150.
    level = l < 0 ? 0 : (l > 2 ? 2 : l);
    shadows = level == 0 ? 0 : (level == 1 ? 1 : 2);
    antiAliasing = level == 0 ? 0 : (level == 1 ? 2 : 4);
    shadowDistance = level == 0 ? 0.0f : (level == 1 ? 80.0f : 150.0f);
}

static const bool qualityReset = OnRestart([] { QualitySettings::reset(); });

}  // namespace engine
