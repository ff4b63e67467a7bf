// The sign-in panel and the lucky wheel of the main menu.
#include <cmath>
#include <string>

#include "content/MenuParts.h"
#include "content/UiKit.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/LotteryCtr.h"
#include "game/rewards/SignPanelUI.h"

namespace content {
namespace {

using engine::GameObject;

const glm::vec4 kPanelColour{0.98f, 0.95f, 0.86f, 1.0f};
const glm::vec4 kGold{0.96f, 0.74f, 0.18f, 1.0f};
const glm::vec4 kRed{0.86f, 0.23f, 0.18f, 1.0f};
const glm::vec4 kGreen{0.22f, 0.66f, 0.33f, 1.0f};
const glm::vec4 kInk{0.2f, 0.14f, 0.08f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

using ui::image;
using ui::node;

engine::Text* text(GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& content,
                   int fontSize = 24, glm::vec4 colour = kInk) {
    return ui::text(parent, name, rect, content, fontSize, colour);
}

engine::Button* button(GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& label,
                       glm::vec4 colour) {
    GameObject* g = node(parent, name, rect);
    g->AddComponent<engine::Image>()->color = colour;
    auto* b = g->AddComponent<engine::Button>();
    text(g, "Text", {0, 0, rect.w, rect.h}, label, 26, kWhite);
    return b;
}

// The close button in the frame's top-right corner hides the whole panel.
void closeButton(GameObject* frame, GameObject* panel, const std::string& name) {
    engine::Button* close = button(frame, name, {frame->rect.w - 70, 10, 60, 60}, "×", kRed);
    engine::Handle<GameObject> target(panel);
    close->onClick.AddListener([target] {
        if (target) target->SetActive(false);
    });
}

// The panel's content sits in a frame of its own in the middle of the panel (the menu's panels
// cover the screen and shade what lies behind them).
GameObject* centredFrame(GameObject* panel, const std::string& name, float w, float h) {
    const float pw = panel->rect.w > 0 ? panel->rect.w : engine::Canvas::kReferenceWidth;
    const float ph = panel->rect.h > 0 ? panel->rect.h : engine::Canvas::kReferenceHeight;
    return node(panel, name, {(pw - w) / 2, (ph - h) / 2, w, h});
}

std::string rewardLabel(int coins, int diamonds) {
    return coins > 0 ? "金币x" + std::to_string(coins) : "钻石x" + std::to_string(diamonds);
}

}  // namespace

void BuildSignPanel(GameObject* signPanel) {
    if (!signPanel) return;
    auto* ui = signPanel->AddComponent<SignPanelUI>();
    GameObject* frame = centredFrame(signPanel, "signFrame", 900, 560);
    const float w = frame->rect.w;
    image(frame, "signBg", {0, 0, w, frame->rect.h}, kPanelColour, "ui/panel_sign");
    text(frame, "signTitle", {0, 16, w, 50}, "每日签到", 36);

    // Seven entries in a row; each has, in this order, its frame, day, reward, the claimed mark
    // (child 3) and the marker of the day to claim (child 4).
    const float entryW = 112, entryH = 170, gap = 8;
    const float rowX = (w - (7 * entryW + 6 * gap)) / 2;
    GameObject* days = node(frame, "sevenDay", {rowX, 90, 7 * entryW + 6 * gap, entryH});
    for (int i = 0; i < 7; ++i) {
        GameObject* entry = node(days, "sevenDay_" + std::to_string(i), {i * (entryW + gap), 0, entryW, entryH});
        image(entry, "frame", {0, 0, entryW, entryH}, kGold, "ui/sign_day");
        text(entry, "day", {0, 8, entryW, 32}, "第" + std::to_string(i + 1) + "天", 22);
        const SignPanelUI::DayReward reward = SignPanelUI::RewardOfDay(i + 1);
        text(entry, "reward", {0, 100, entryW, 32}, rewardLabel(reward.coins, reward.diamonds), 20);
        GameObject* claimed = node(entry, "claimed", {0, 0, entryW, entryH});
        claimed->AddComponent<engine::Image>()->color = {0, 0, 0, 0.45f};
        text(claimed, "Text", {0, 60, entryW, 40}, "已领取", 26, kWhite);
        claimed->SetActive(false);
        image(entry, "marker", {-4, -4, entryW + 8, entryH + 8}, {1.0f, 0.45f, 0.1f, 0.6f}, "ui/sign_today")
            ->gameObject()
            ->SetActive(false);
    }
    ui->sevenDay = days;

    engine::Button* sign = button(frame, "OnSignClick", {w / 2 - 260, 310, 220, 72}, "领取", kGreen);
    sign->onClick.AddListener(ui, &SignPanelUI::OnSignClick);
    engine::Button* twice = button(frame, "OnDoubleSignClick", {w / 2 + 40, 310, 220, 72}, "双倍领取", kRed);
    twice->onClick.AddListener(ui, &SignPanelUI::OnDoubleSignClick);
    ui->signBtns[0] = sign->gameObject();
    ui->signBtns[1] = twice->gameObject();

    ui->reviceText = text(frame, "reviceText", {0, 410, w, 40}, "", 26);

    closeButton(frame, signPanel, "signClose");
    // The menu asks the panel before it has ever been shown, so the handle cannot wait for Awake.
    SignPanelUI::Instance = ui;
}

void BuildLotteryPanel(GameObject* lotteryPanel) {
    if (!lotteryPanel) return;
    auto* ctr = lotteryPanel->AddComponent<LotteryCtr>();
    GameObject* frame = centredFrame(lotteryPanel, "lotteryFrame", 900, 620);
    const float w = frame->rect.w;
    image(frame, "lotteryBg", {0, 0, w, frame->rect.h}, kPanelColour, "ui/panel_lottery");
    text(frame, "lotteryTitle", {0, 16, w, 50}, "幸运转盘", 36);

    // The wheel turns about its centre. Segment i sits at minus its stop angle, so that a wheel
    // turned to the stop angle brings it under the pointer at the top.
    const float d = 420;
    GameObject* wheel = node(frame, "rotatePanel", {60, 120, d, d});
    wheel->AddComponent<engine::Image>()->sprite = "ui/lottery_wheel";
    for (int i = 0; i < LotteryCtr::kSegments; ++i) {
        GameObject* segment = node(wheel, "segment_" + std::to_string(i), {0, 0, d, d});
        segment->transform.localEulerAngles = {0, 0, -static_cast<float>(ctr->rotateZ[i])};
        const LotteryCtr::Prize prize = LotteryCtr::PrizeOf(i);
        // Icon near the rim, prize below it, where the segment is wide enough for the text.
        image(segment, "icon", {d / 2 - 26, 28, 52, 52}, prize.coins > 0 ? kGold : glm::vec4{0.35f, 0.7f, 0.95f, 1},
              prize.coins > 0 ? "ui/icon_coin" : "ui/icon_diamond");
        text(segment, "prize", {d / 2 - 50, 84, 100, 24}, rewardLabel(prize.coins, prize.diamonds), 16);
    }
    ctr->rotatePanel = wheel;
    image(frame, "pointer", {60 + d / 2 - 20, 96, 40, 56}, kRed, "ui/lottery_pointer");

    const float bx = 540, bw = 300;
    engine::Button* spin = button(frame, "OnGetClick", {bx, 150, bw, 80}, "免费抽奖", kGreen);
    spin->onClick.AddListener(ctr, &LotteryCtr::OnGetClick);
    engine::Button* video = button(frame, "OnDoubleGetClick", {bx, 260, bw, 80}, "看视频抽奖", kGold);
    video->onClick.AddListener(ctr, &LotteryCtr::OnDoubleGetClick);
    // Taking the prize and leaving: offered once a spin has been made.
    engine::Button* done = button(frame, "Btns_2", {bx, 370, bw, 80}, "收下", kRed);
    done->interactable = false;
    engine::Handle<GameObject> panel(lotteryPanel);
    done->onClick.AddListener([panel] {
        if (panel) panel->SetActive(false);
    });
    ctr->Btns[0] = spin;
    ctr->Btns[1] = video;
    ctr->Btns[2] = done;

    engine::Text* tip = text(frame, "lotteryTimeTip", {bx, 480, bw, 40}, "今日剩余次数：", 24);
    ctr->lotteryTime = text(tip->gameObject(), "lotteryTime", {bw - 60, 0, 60, 40}, "", 24, kRed);

    closeButton(frame, lotteryPanel, "lotteryClose");
    LotteryCtr::Instance = ctr;
}

}  // namespace content
