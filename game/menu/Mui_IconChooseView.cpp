// The icon chooser.
#include "game/menu/Mui_IconChooseView.h"

#include "game/menu/MainUICtr.h"

namespace {
// Fills one icon grid for either of two choices and frames the picked entry. OnEnable asks
// MainUICtr which choice is being edited, passes the matching sprite list to ResetIcon and then
// calls ChangeChoose, which can only colour entries that exist by then. Entries are cloned from
// the grid's first child when needed and used again at later openings.
constexpr int kColumns = 5;  // the grid's entries per line
constexpr float kGap = 12.0f;
}  // namespace

void Mui_IconChooseView::Awake() { Instance = this; }

void Mui_IconChooseView::OnDestroy() {
    // Cleared only while it still points here, so another chooser that has taken over stays
    // registered.
    if (Instance.get() == this) Instance = nullptr;
}

void Mui_IconChooseView::OnEnable() {
    Instance = this;
    MainUICtr* menu = MainUICtr::Instance.get();
    if (!menu) return;
    const bool company = menu->cIconType == 1;
    ResetIcon(company ? menu->CmpImg : menu->PeopleImg);
    if (infotext) infotext->text = company ? "选择公司头像" : "选择玩家头像";
    // twoIconsImgs holds the company's pick at 0 and the player's at 1.
    const size_t edited = company ? 0 : 1;
    if (edited < menu->twoIconsImgs.size()) ChangeChoose(menu->twoIconsImgs[edited]);
}

void Mui_IconChooseView::ResetIcon(const std::vector<std::string>& list) {
    if (!Content || Content->childCount() == 0) return;
    engine::GameObject* grid = Content.get();
    engine::GameObject* tpl = grid->child(0);
    auto show = [](engine::GameObject* entry, const std::string& sprite) {
        if (engine::GameObject* icon = entry->child(0))
            if (auto* image = icon->GetComponent<engine::Image>()) image->sprite = sprite;
    };
    if (!list.empty()) show(tpl, list[0]);
    for (size_t k = 1; k < list.size(); ++k) {
        // An entry from an earlier opening is used again; a clone is made only where none exists
        // at this position.
        engine::GameObject* entry = grid->child(static_cast<int>(k));
        if (!entry) {
            entry = engine::Instantiate(tpl, grid);
            if (!entry) return;
            entry->transform.localScale = glm::vec3(1.0f);
            entry->name = "Icon_" + std::to_string(k);
            const int column = static_cast<int>(k) % kColumns;
            const int line = static_cast<int>(k) / kColumns;
            entry->rect.x = tpl->rect.x + static_cast<float>(column) * (tpl->rect.w + kGap);
            entry->rect.y = tpl->rect.y + static_cast<float>(line) * (tpl->rect.h + kGap);
        }
        show(entry, list[k]);
        entry->SetActive(true);
    }
    // Entries left over from a longer list stay hidden.
    for (int k = static_cast<int>(list.size()); k < grid->childCount(); ++k) grid->child(k)->SetActive(false);
}

// An n outside the grid leaves the frames all in the unchosen colour.
void Mui_IconChooseView::ChangeChoose(int n) {
    if (!Content) return;
    for (int k = 0; k < Content->childCount(); ++k)
        if (auto* frame = Content->child(k)->GetComponent<engine::Image>())
            frame->color = k == n ? kChosenFrame : kOtherFrame;
}
