// Stand-in scenes for the route levels (build indices 1-14, 17-28, 29-40): until the level scenes
// are built, choosing a route loads one of these, which shows what was handed over and leads back
// to the main menu. The level scenes replace these registrations.
#include <string>

#include <fmt/format.h>

#include "content/Content.h"
#include "engine/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"

namespace content {
namespace {

void buildStandIn(engine::Scene& scene, int level) {
    engine::GameObject* root = scene.CreateObject("LevelStandIn");
    root->rect = {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::Image>()->color = {0.2f, 0.24f, 0.3f, 1.0f};

    const auto& g = GameTempDate;
    std::string route = fmt::format("线路 {}", level);
    if (g.curUseLvinfo && g.curUseLvIndex >= 0 && g.curUseLvIndex < static_cast<int>(g.curUseLvinfo->size())) {
        const auto& row = (*g.curUseLvinfo)[static_cast<size_t>(g.curUseLvIndex)];
        if (row.size() >= kLvColumnCount) route += fmt::format("：{} → {}", row[kLvOrigin], row[kLvDestination]);
    }
    engine::GameObject* info = root->CreateChild("levelInfo");
    info->rect = {140, 260, 1000, 80};
    auto* label = info->AddComponent<engine::Text>();
    label->text = route + (g.isStartLevel ? "（星级挑战）" : "") + "  线路建设中";
    label->fontSize = 32;
    label->color = {1, 1, 1, 1};

    engine::GameObject* back = root->CreateChild("backToMenu");
    back->rect = {540, 420, 200, 64};
    back->AddComponent<engine::Image>()->color = {0.22f, 0.52f, 0.86f, 1.0f};
    back->AddComponent<engine::Button>()->onClick.AddListener(
        [] { engine::SceneManager::LoadSceneAsync("Scenes/MainUIScene"); });
    engine::GameObject* text = back->CreateChild("label");
    text->rect = {0, 0, 200, 64};
    auto* t = text->AddComponent<engine::Text>();
    t->text = "返回主菜单";
    t->color = {1, 1, 1, 1};
}

void registerStandIn(int level) {
    engine::SceneManager::Register(fmt::format("Scenes/LevelStandIn{}", level), level,
                                   [level](engine::Scene& scene) { buildStandIn(scene, level); });
}

}  // namespace

void RegisterLevelStandIns() {
    for (int level = 1; level <= 14; ++level) registerStandIn(level);
    for (int level = 17; level <= 40; ++level) registerStandIn(level);
}

}  // namespace content
