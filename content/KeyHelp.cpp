// The key help overlay of the driving screen: every key and game controller button and what it
// does, in two columns. F1 shows and hides it (UI_Button); README's key table says the same.
#include <fmt/format.h>

#include <string>

#include "content/LevelParts.h"
#include "content/UiKit.h"
#include "engine/ui/Widgets.h"

namespace content {
namespace {

using engine::GameObject;

struct KeyLine {
    const char* key;
    const char* what;
};

const KeyLine kKeyboard[] = {
    {"W / ↑", "加速"},
    {"S / ↓", "刹车，停稳后按住倒车"},
    {"A D / ← →", "转向"},
    {"空格", "手刹"},
    {"E", "发动机开关"},
    {"1 2 3 4", "雨刷、车灯、前门、后门"},
    {"H", "喇叭（按住一直响）"},
    {"Z / X", "左转向灯 / 右转向灯"},
    {"V", "双闪"},
    {"G", "前进 / 倒车"},
    {"C", "切换视角"},
    {"M", "大地图"},
    {"Esc / P", "暂停 / 继续"},
    {"Enter", "开始驾驶 / 领取奖励"},
    {"F1", "按键说明"},
    {"F11", "全屏"},
};

const KeyLine kController[] = {
    {"左摇杆", "转向"},
    {"RT / LT", "加速 / 刹车"},
    {"方向键", "加速、刹车、转向"},
    {"A", "开始驾驶 / 领取奖励"},
    {"B", "手刹"},
    {"X", "喇叭（按住一直响）"},
    {"Y", "切换视角"},
    {"LB / RB", "左转向灯 / 右转向灯"},
    {"按下左摇杆", "双闪"},
    {"按下右摇杆", "大地图"},
    {"Back", "按键说明"},
    {"Start", "暂停 / 继续"},
};

const glm::vec4 kBacking{0.06f, 0.08f, 0.12f, 1.0f};
const glm::vec4 kKeyColour{0.98f, 0.8f, 0.3f, 1.0f};
const glm::vec4 kWhat{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kRow = 28.0f;

template <size_t N>
void column(GameObject* panel, const char* name, const char* title, float x, const KeyLine (&lines)[N]) {
    GameObject* col = ui::node(panel, name, {x, 70, 400, 30 + kRow * N});
    ui::text(col, std::string(name) + "Title", {0, 0, 380, 28}, title, 22, kWhat);
    for (size_t i = 0; i < N; ++i) {
        const float y = 34 + kRow * static_cast<float>(i);
        engine::Text* key =
            ui::text(col, fmt::format("{}Key_{}", name, i), {10, y, 120, kRow}, lines[i].key, 19, kKeyColour);
        key->alignment = engine::TextAnchor::MiddleLeft;
        engine::Text* what =
            ui::text(col, fmt::format("{}What_{}", name, i), {135, y, 250, kRow}, lines[i].what, 19, kWhat);
        what->alignment = engine::TextAnchor::MiddleLeft;
    }
}

}  // namespace

GameObject* BuildKeyHelp(GameObject* ui) {
    // Opaque and over the whole screen, so the help reads over any view; the driving goes on under it.
    GameObject* panel = ui::image(ui, "keyHelp", {220, 70, 840, 580}, kBacking)->gameObject();
    ui::text(panel, "keyHelpTitle", {0, 10, 840, 44}, "按键说明", 30, kWhat);
    ui::text(panel, "keyHelpClose", {600, 16, 220, 32}, "F1 关闭", 18, kKeyColour)->alignment =
        engine::TextAnchor::MiddleLeft;
    column(panel, "keyHelpKeys", "键盘", 20, kKeyboard);
    column(panel, "keyHelpPad", "手柄", 430, kController);
    // Pictures and texts of the overlay let clicks through to the driving screen under it.
    panel->GetComponent<engine::Image>()->raycastTarget = false;
    panel->SetActive(false);
    return panel;
}

}  // namespace content
