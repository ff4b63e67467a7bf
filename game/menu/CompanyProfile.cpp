// Founding the bus company: the two names with their hints, the icon chooser and the creation.
#include <cstddef>
#include <string>

#include "engine/ui/Widgets.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/menu/MainUICtr.h"
#include "game/menu/MenuRules.h"
#include "game/menu/MenuSettings.h"
#include "game/menu/Mui_IconChooseView.h"
#include "game/bus/PlayerCtr.h"

namespace {

const char* const kNameTooShort = "名字过短!";
// The name fields take 12 characters; the names are cut to that again before they are stored, so a
// field without its limit can never store more.
constexpr size_t kNameCharacters = 12;

const std::string* spriteAt(const std::vector<std::string>& list, int i) {
    return (i >= 0 && i < static_cast<int>(list.size())) ? &list[static_cast<size_t>(i)] : nullptr;
}

void setHint(std::vector<engine::Handle<engine::Text>>& hints, size_t i, const std::string& text) {
    if (i < hints.size() && hints[i]) hints[i]->text = text;
}

std::string inputText(const std::vector<engine::Handle<engine::InputField>>& inputs, size_t i) {
    return (i < inputs.size() && inputs[i]) ? inputs[i]->text : std::string();
}

std::string nameFrom(const std::vector<engine::Handle<engine::InputField>>& inputs, size_t i) {
    return engine::utf8Truncate(engine::oneLineText(inputText(inputs, i)), kNameCharacters);
}

}  // namespace

// A field's change event hands its text over by value.
void MainUICtr::A_TextHint1(std::string text) {  // NOLINT(performance-unnecessary-value-param)
    setHint(hint, 0, text.empty() ? kNameTooShort : "");
}
void MainUICtr::A_TextHint2(std::string text) {  // NOLINT(performance-unnecessary-value-param)
    setHint(hint, 1, text.empty() ? kNameTooShort : "");
}

void MainUICtr::OpenIconChooser(int type) {
    // The type comes first: opening the chooser fills it with the list this type names.
    cIconType = type;
    if (IconPanel) IconPanel->SetActive(true);
}

void MainUICtr::ChooseIcon(int n) {
    if (twoIconsImgs.size() < 2) twoIconsImgs.resize(2, 0);
    twoIconsImgs[cIconType == 1 ? 0 : 1] = n;
    if (Mui_IconChooseView* chooser = Mui_IconChooseView::Instance.get()) chooser->ChangeChoose(n);
}

void MainUICtr::TakeChosenIcon() {
    if (IconPanel) IconPanel->SetActive(false);
    if (twoIconsImgs.size() < 2) twoIconsImgs.resize(2, 0);
    const size_t which = cIconType == 1 ? 0 : 1;
    const std::string* sprite = spriteAt(which == 0 ? CmpImg : PeopleImg, twoIconsImgs[which]);
    if (sprite && which < twoIcons.size() && twoIcons[which]) twoIcons[which]->sprite = *sprite;
}

void MainUICtr::CreateCompany() {
    const std::string company = nameFrom(Cmpnames, 0);
    const std::string player = nameFrom(Cmpnames, 1);
    if (menu::Utf16Length(company) < 2 || menu::Utf16Length(player) < 2) {
        setHint(hint, 0, kNameTooShort);
        setHint(hint, 1, kNameTooShort);
        return;
    }
    if (CreateCmpPlane) {
        if (engine::GameObject* form = CreateCmpPlane->child(0)) form->SetActive(false);
        if (engine::GameObject* done = CreateCmpPlane->child(1)) done->SetActive(true);
    }

    if (twoIconsImgs.size() < 2) twoIconsImgs.resize(2, 0);
    GameDataManager::SetInt("icon1", twoIconsImgs[0]);
    GameDataManager::SetInt("icon2", twoIconsImgs[1]);
    GameDataManager::SetString("CmpName", company);
    GameDataManager::SetString("PlayerName", player);
    GameDataManager::SetBool("hasCreateCmp3", true);

    const std::string shownName = GameDataManager::GetString("PlayerName");
    for (auto& name : CmpName)
        if (name) name->text = shownName;
    if (UIIcon.size() > 0 && UIIcon[0])
        if (const std::string* s = spriteAt(PeopleImg, GameDataManager::GetInt("icon2"))) UIIcon[0]->sprite = *s;
    if (UIIcon.size() > 1 && UIIcon[1])
        if (const std::string* s = spriteAt(CmpImg, GameDataManager::GetInt("icon1"))) UIIcon[1]->sprite = *s;

    if (PlayerCtr* bus = PlayerCtr::Instance.get()) bus->SetBody();

    // The currency bar shows it at its next one-second refresh, the store at the next save point.
    if (company == MenuSettings::DeveloperCompanyName()) {
        GameTempDate.money = SaturatingAdd(GameTempDate.money, 8000000);
        GameTempDate.diamond = SaturatingAdd(GameTempDate.diamond, 1000000);
    }
}
