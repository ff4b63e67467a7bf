// The end of a run: experience, the starred-run bonus, the coin payout after fines, the result
// panel, the end-of-run gauge floors, and the two ways of collecting the coins.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/level/Game_Manager.h"

namespace {

// Settles a finished run and fills the result panel, whose nodes are found by child index, so the
// prefab's child order matters. GameOver updates experience and level and leaves the payout in
// GameTempDate.endMoney without crediting it; CollectPayout or DoublePayoutDone later reads that
// field, credits the coins and returns to the main scene. Missing nodes are harmless to the sums,
// because null passes through childOf and textOf.
engine::GameObject* childOf(engine::GameObject* g, int i) { return g ? g->child(i) : nullptr; }

void textOf(engine::GameObject* g, const std::string& s) {
    if (!g) return;
    if (auto* t = g->GetComponent<engine::Text>()) t->text = s;
}

}  // namespace

void Game_Manager::GameOver(bool _isWin) {
    const int scene = GameTempDate.SceneIndex;
    if (scene < 0) return;
    int coins = RowInt(kLvCoins);
    const int xp = RowInt(kLvXp);
    int stars = RowInt(kLvStars);

    engine::GameObject* panel = popPanel(3);
    if (panel) panel->SetActive(true);
    engine::GameObject* root = childOf(panel, 0);
    std::string eventName = "sj_over_lv" + std::to_string(scene);

    if (_isWin) {
        if (GameTempDate.isStartLevel) {
            if (GetDdImg) GetDdImg->SetActive(true);
            int diamonds = 0;
            switch (GameTempDate.starType) {
                case 0:
                    if (GetDdImg) GetDdImg->SetActive(false);
                    coins = SaturatingMul(coins, 2);
                    break;
                case 1:
                    diamonds = 10;
                    break;
                case 2:
                    diamonds = 20;
                    break;
                case 3:
                    diamonds = 30;
                    break;
                default:
                    break;
            }
            if (diamonds > 0) {
                textOf(childOf(GetDdImg.get(), 0), "+ " + std::to_string(diamonds));
                GameTempDate.ShowToast("星选奖励, 钻石+ " + std::to_string(diamonds));
                GameTempDate.adddiamond(diamonds);
            }
        }
        // Saturating: a tampered profile or table may hold any int here.
        GameTempDate.lvxp = SaturatingAdd(GameTempDate.lvxp, xp);
        // With 95 points, a gain of 20 makes 115, which becomes one level up and 15 points.
        if (GameTempDate.lvxp >= 100) {
            GameTempDate.lvxp -= 100;
            GameTempDate.lv = SaturatingAdd(GameTempDate.lv, 1);
        }
    } else {
        // A failed run costs the points gathered towards the next level, but not the level itself.
        GameTempDate.lvxp = 0;
        textOf(childOf(childOf(root, 0), 0), "任务失败");
        eventName = "sj_failover_lv" + std::to_string(scene);
        stars = 0;
    }
    GameTempDate.TrackEvent(eventName);

    // Child 0 of each slot is its lit star: with 2 stars, slots 0 and 1 light up, and a failed run
    // lights none.
    if (engine::GameObject* starRow = childOf(root, 1))
        for (int i = 0; i < starRow->childCount(); ++i)
            if (engine::GameObject* lit = childOf(starRow->child(i), 0)) lit->SetActive(i < stars);

    if (engine::GameObject* xpBlock = childOf(root, 2)) {
        if (engine::GameObject* barObj = xpBlock->child(0))
            if (auto* bar = barObj->GetComponent<engine::Scrollbar>())
                bar->size = static_cast<float>(GameTempDate.lvxp) * 0.01f;
        textOf(xpBlock->child(1), "等级 " + std::to_string(GameTempDate.lv));
        textOf(xpBlock->child(2), "经验： " + std::to_string(GameTempDate.lvxp) + "/100");
        // Widened because the level saturates at the largest int, where adding 1 would overflow.
        textOf(xpBlock->child(3), "等级 " + std::to_string(int64_t{GameTempDate.lv} + 1));
    }

    engine::GameObject* statistics = childOf(root, 3);
    auto row = [statistics](int i, const std::string& s) { textOf(childOf(childOf(statistics, i), 1), s); };
    row(0, std::to_string(RowInt(kLvDistance)) + "KM");
    row(1, ClockText(timer));
    // Shows what was lost, not what is left: a gauge of 85 reads 15%. The 64-bit subtraction holds
    // for any stored int.
    row(2, std::to_string(100 - int64_t{TpopUp.gauge(2)}) + "%");
    // Widened before abs, since the smallest int has no positive counterpart in 32 bits.
    row(3, std::to_string(std::abs(int64_t{GameTempDate.kcCoin})));
    row(4, std::to_string(coins));
    row(5, std::to_string(100 - int64_t{TpopUp.gauge(1)}) + "%");

    // kcCoin is added with its sign, so 300 with -50 leaves 250; a total below zero is raised to 0
    // further down.
    GameTempDate.endMoney = SaturatingAdd(GameTempDate.endMoney, GameTempDate.kcCoin);
    if (!_isWin) {
        GameTempDate.endMoney = 0;
        row(4, "0");
    }
    if (GameTempDate.endMoney < 0) GameTempDate.endMoney = 0;
    const int payout = GameTempDate.endMoney;

    if (engine::GameObject* totals = childOf(root, 4)) {
        textOf(childOf(totals->child(0), 0), std::to_string(payout));
        textOf(childOf(totals->child(1), 0), "XP" + std::to_string(xp));
    }
    textOf(childOf(childOf(root, 5), 0), std::to_string(payout));
    // Must agree with what DoublePayoutDone credits, including the flat 500 for an empty payout.
    textOf(childOf(childOf(root, 6), 0), std::to_string(payout == 0 ? 500 : SaturatingMul(2, payout)));

    SaveCarThreeInfo();
    GameTempDate.TrackEvent("sj_EndGame");
}

void Game_Manager::CollectPayout() {
    GameTempDate.addMoney(GameTempDate.endMoney);
    ReturnToMainScene();
}

// A payout of 250 credits 500. With a payout of 0 the doubling adds nothing, and the flat 500 is
// credited instead.
void Game_Manager::DoublePayoutDone() {
    GameTempDate.addMoney(SaturatingMul(2, GameTempDate.endMoney));
    if (GameTempDate.endMoney == 0) GameTempDate.addMoney(500);
    ReturnToMainScene();
}
