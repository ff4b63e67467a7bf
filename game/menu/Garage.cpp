// The bus selection and the garage of the main menu: which bus is shown, buying buses, previewing
// and unlocking skins and colours, taking unbought previews back, and the showroom camera.
#include <charconv>
#include <string>

#include "engine/Log.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/Saturating.h"
#include "game/menu/MainUICtr.h"
#include "game/platform/Kivra_SDK.h"
#include "game/rewards/GetCoins.h"
#include "game/bus/BusHolder.h"
#include "game/bus/PlayerCtr.h"

using engine::GameObject;

namespace {

// Runs bus choice and painting on the shared state in GameTempDate. carIndex is the bus on show,
// while cartmpIndex, tmpskinNum and tmpcolorNum remember what to go back to when something locked
// was only previewed. A click on a paint entry previews it and arms the unlock button through
// s_type and s_index; UnlockClick then takes the coins or starts a video, and SaveSkins records
// the unlock. LeaveGarage undoes what was not bought. The grids are cloned from their first entry
// before the refresh methods mark them.
constexpr int kPaintChoices = PlayerCtr::kPaintChoices;  // grid entries 0 to 12
constexpr int kSkinType = 1;
constexpr int kColorType = 2;

bool isBus(int bus) { return bus >= 0 && bus < kBusCount; }

// An index outside the list gives `otherwise`, so with the default a missing unlock flag reads as
// locked and a missing choice as entry 0.
int at(const std::vector<int>& v, int i, int otherwise = 0) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : otherwise;
}

const std::vector<int>& unlockedOf(const std::vector<std::vector<int>>& table, int bus) {
    // The result is a reference, so the empty list has to outlive the call. A bus without a row
    // gets it and has every paint locked.
    static const std::vector<int> none;
    return bus >= 0 && bus < static_cast<int>(table.size()) ? table[static_cast<size_t>(bus)] : none;
}

void setActive(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

void setChildActive(GameObject* g, int child, bool on) {
    if (g) setActive(g->child(child), on);
}

// The grid that sits three levels down its container (scroll view, viewport, content).
GameObject* gridUnder(GameObject* container) {
    GameObject* g = container;
    // A missing level ends the walk and the result is null, which the callers check for.
    for (int depth = 0; depth < 3 && g; ++depth) g = g->child(0);
    return g;
}

void openRewardPage(int page) {
    if (GetCoins* panel = GetCoins::Instance.get()) panel->ShowGetPanel(page);
}

}  // namespace

// ---- price rules ------------------------------------------------------------------------------

int MainUICtr::SkinPrice(int index) {
    if (index < 1 || index >= kPaintChoices || index % 2 == 0) return 0;  // free, or one video
    // Entries 1 and 3 cost 10000 and 12000; from entry 5 the base drops, so 5 costs 2 * 2000 +
    // 2000 = 6000 and 11 costs 12000.
    return (index / 2) * 2000 + (index <= 4 ? 10000 : 2000);
}

int MainUICtr::ColorPrice(int index) { return index >= 1 && index < kPaintChoices && index % 2 == 1 ? 2000 : 0; }

bool MainUICtr::BusPaidInDiamonds(int price) { return price <= 10000; }
bool MainUICtr::BusPriceShowsCoins(int price) { return price >= 1001; }

// ---- building the lists -----------------------------------------------------------------------

void MainUICtr::TakePaintGrids() {
    // Only an empty handle is looked up, so a grid that is already set stays. SkinInit and
    // colorInit both call this and can therefore run in either order.
    if (!SkinChoosePanel) SkinChoosePanel = gridUnder(SkinPanel.get());
    if (!SkinColorPanel) SkinColorPanel = gridUnder(tyBtn.get());
}

void MainUICtr::SkinInit() {
    TakePaintGrids();
    GameObject* grid = SkinChoosePanel.get();
    // Built once per menu scene; a second call finds the clones already there.
    if (grid && grid->childCount() == 1) {
        // Entry 0 is the template and stays in the grid as the first choice; the clones take 1 to
        // 12.
        const GameObject* first = grid->child(0);
        for (int k = 1; k < kPaintChoices; ++k) {
            GameObject* entry = engine::Instantiate(first, grid);
            if (!entry) break;
            entry->transform.localScale = glm::vec3(1.0f);
            // The number after the "_" is the paint index, matching the entry's place in the grid.
            entry->name = "Skin_" + std::to_string(k);
        }
    }
    // Needs the clones in place, since it sets pictures only on entries that exist.
    ResetCarSkinIcon();
    const int bus = GameTempDate.carIndex;
    // Start the fallback paints from the bus's stored choice, so leaving without a preview changes
    // nothing.
    GameTempDate.tmpskinNum = at(GameTempDate.skinCSNum, bus);
    GameTempDate.tmpcolorNum = at(GameTempDate.colorCSNum, bus);
}

void MainUICtr::colorInit() {
    TakePaintGrids();
    GameObject* grid = SkinColorPanel.get();
    // A single child means that only the template is there; more means the grid has already been
    // built.
    if (!grid || grid->childCount() != 1) return;
    const GameObject* first = grid->child(0);
    for (int k = 1; k < kPaintChoices; ++k) {
        GameObject* entry = engine::Instantiate(first, grid);
        if (!entry) break;
        entry->transform.localScale = glm::vec3(1.0f);
        entry->name = "Color_" + std::to_string(k);
        GameObject* swatch = entry->child(0);
        engine::Image* image = swatch ? swatch->GetComponent<engine::Image>() : nullptr;
        // Swatch k takes colour k of the list. Entry 0 keeps the template's own colour, and
        // entries past the end of the list keep it too.
        if (image && k < static_cast<int>(busSkincolor.size())) image->color = busSkincolor[static_cast<size_t>(k)];
    }
}

void MainUICtr::carChooseInit() {
    GameTempDate.cartmpIndex = GameTempDate.carIndex;
    GameObject* list = ChooseCarPanel.get();
    // Cloning happens only while the template is alone, but the view below is refreshed on every
    // call.
    if (list && list->childCount() == 1) {
        const GameObject* first = list->child(0);
        for (int p = 1; p < kBusCount; ++p) {
            GameObject* entry = engine::Instantiate(first, list);
            if (!entry) break;
            entry->transform.localScale = glm::vec3(1.0f);
            entry->name = "carc_" + std::to_string(p);
            if (GameObject* icon = entry->child(1))
                if (auto* image = icon->GetComponent<engine::Image>(); image && p < static_cast<int>(carIcon.size()))
                    image->sprite = carIcon[static_cast<size_t>(p)];
            if (GameObject* label = entry->child(3))
                if (auto* text = label->GetComponent<engine::Text>();
                    text && p < static_cast<int>(GameTempDate.carName.size()))
                    text->text = GameTempDate.carName[static_cast<size_t>(p)];
        }
    }
    ChangeChooseView();
}

// ---- bus selection ----------------------------------------------------------------------------

void MainUICtr::ChangeChooseView() {
    const int bus = GameTempDate.carIndex;
    if (!isBus(bus)) return;
    const bool owned = at(GameTempDate.carUnlockNum, bus) == 1;
    if (owned) {
        // Recorded for owned buses only. While a locked bus is on show, cartmpIndex keeps pointing
        // at the last owned one, which is where LeaveGarage returns to.
        GameTempDate.cartmpIndex = bus;
        GameTempDate.tmpskinNum = at(GameTempDate.skinCSNum, bus);
        GameTempDate.tmpcolorNum = at(GameTempDate.colorCSNum, bus);
    }
    if (GameObject* list = ChooseCarPanel.get()) {
        for (int i = 0; i < list->childCount(); ++i) {
            GameObject* entry = list->child(i);
            // Child 0 marks the bus on show and child 2 the buses still locked.
            setChildActive(entry, 0, i == bus);
            setChildActive(entry, 2, at(GameTempDate.carUnlockNum, i) == 0);
        }
    }
    GameObject* button = unlockCarBtn.get();
    if (!button) return;
    if (owned) {
        button->SetActive(false);
        return;
    }
    button->SetActive(true);
    const int price = at(GameTempDate.carUnlockCondition, bus);
    const bool coinLook = BusPriceShowsCoins(price);
    setChildActive(button, 0, coinLook);
    setChildActive(button, 1, !coinLook);
    // The text slot follows the look: slot 0 belongs to child 0 and slot 1 to child 1.
    const size_t slot = coinLook ? 0 : 1;
    if (slot < unlockCarBtnText.size() && unlockCarBtnText[slot]) unlockCarBtnText[slot]->text = std::to_string(price);
}

void MainUICtr::unlockCarBtnClick() {
    const int bus = GameTempDate.carIndex;
    // The size test matters for the write further down: at() reports a bus beyond the list as not
    // owned, so without the test the purchase would go on and write past the end.
    if (!isBus(bus) || at(GameTempDate.carUnlockNum, bus) == 1 ||
        bus >= static_cast<int>(GameTempDate.carUnlockNum.size())) {
        ChangeChooseView();
        return;
    }
    const int price = at(GameTempDate.carUnlockCondition, bus);
    if (BusPaidInDiamonds(price)) {
        if (GameTempDate.diamond < price) {
            // Too few diamonds opens reward page 1, too few coins page 0; in both cases nothing is
            // taken and the bus stays locked.
            openRewardPage(1);
            UpdateCoin();
            ChangeChooseView();
            return;
        }
        GameTempDate.diamond = SaturatingSub(GameTempDate.diamond, price);
    } else {
        if (GameTempDate.money < price) {
            openRewardPage(0);
            UpdateCoin();
            ChangeChooseView();
            return;
        }
        GameTempDate.money = SaturatingSub(GameTempDate.money, price);
    }
    // The price is already off the balance and the flag is set before the save, so the payment and
    // the bus belong to the same state.
    GameTempDate.carUnlockNum[static_cast<size_t>(bus)] = 1;
    // The new bus becomes the one to go back to, just as any owned bus does when shown.
    GameTempDate.cartmpIndex = bus;
    GameTempDate.TrackEvent("sj_buy_car" + std::to_string(bus));
    GameTempDate.SaveAllDate();
    GameDataManager::SetIntArray("carUnlockNum", GameTempDate.carUnlockNum);
    UpeateLevelMakeViable();
    UpdateCoin();
    ChangeChooseView();
}

void MainUICtr::ShowCar(int bus) {
    if (!isBus(bus)) {
        engine::Log::Info("ShowCar: no bus {}", bus);
        return;
    }
    if (BusHolder* holder = BusHolder::Instance.get()) {
        // ChangeChooseView below works from carIndex, not from the argument, so the change of bus
        // has to come first.
        holder->ChangeCar(bus);
    } else if (bus != GameTempDate.carIndex) {
        // No showroom to show it in: the choice still counts.
        GameTempDate.carIndex = bus;
        UpdateCameraFview(bus);
    }
    ChangeChooseView();
}

void MainUICtr::ShowPrevCar() {
    // Adding kBusCount before the remainder keeps the value from going negative: bus 0 wraps to
    // the last bus and bus 1 gives 0. An invalid carIndex starts again at bus 0.
    ShowCar(isBus(GameTempDate.carIndex) ? (GameTempDate.carIndex + kBusCount - 1) % kBusCount : 0);
}
void MainUICtr::ShowNextCar() { ShowCar(isBus(GameTempDate.carIndex) ? (GameTempDate.carIndex + 1) % kBusCount : 0); }

void MainUICtr::OpenCarChoose() {
    setActive(exitChoosePanel.get(), true);
    setActive(MainUI.get(), false);
    setActive(ChooseCarView.get(), true);
}

void MainUICtr::OpenGarage() {
    setActive(exitChoosePanel.get(), true);
    setActive(MainUI.get(), false);
    setActive(PaintView.get(), true);
    setActive(ChooseCarView.get(), false);  // the garage paints the bus shown, it does not pick one
    // Both grids start closed; "colorpanel" or "tuanPanel" opens one.
    setActive(tyBtn.get(), false);
    setActive(ColorPanel.get(), false);
    GameTempDate.TrackEvent("sj_click_gz");
    // cskinType still holds the grid used last, so the marks are refreshed for that one; opening
    // the other grid refreshes it in turn.
    DIYPanelChoose();
    ResetCarSkinIcon();
}

// ---- paint grids ------------------------------------------------------------------------------

void MainUICtr::ToggleColorGrid() {
    // DIYPanelChoose marks whichever grid cskinType names, so this is set before the refresh even
    // when the click closes the grid.
    cskinType = 1;
    if (GameObject* colors = tyBtn.get()) {
        colors->SetActive(!colors->activeSelf());
        // At most one grid is open: opening this one closes the patterns, while closing it leaves
        // them alone.
        if (colors->activeSelf()) setActive(ColorPanel.get(), false);
    }
    DIYPanelChoose();
}

void MainUICtr::TogglePatternGrid() {
    cskinType = 2;
    if (GameObject* patterns = ColorPanel.get()) {
        patterns->SetActive(!patterns->activeSelf());
        if (patterns->activeSelf() && tyBtn && tyBtn->activeSelf()) tyBtn->SetActive(false);
    }
    // The pattern pictures differ from bus to bus, so they are set again for the bus on show; the
    // colour swatches are the same for all and need no such step.
    ResetCarSkinIcon();
    DIYPanelChoose();
}

void MainUICtr::ResetCarSkinIcon() {
    GameObject* grid = SkinChoosePanel.get();
    if (!grid) return;
    const int bus = GameTempDate.carIndex;
    for (int k = 0; k < kPaintChoices && k < grid->childCount(); ++k) {
        GameObject* picture = grid->child(k)->child(0);
        engine::Image* image = picture ? picture->GetComponent<engine::Image>() : nullptr;
        // The sprites lie bus after bus, 13 to each: pattern 5 of bus 2 is sprite 5 + 13 * 2 = 31.
        // Past the end of the list an entry keeps its old picture.
        const int sprite = k + kPaintChoices * bus;
        if (image && sprite >= 0 && sprite < static_cast<int>(SkinSprite.size()))
            image->sprite = SkinSprite[static_cast<size_t>(sprite)];
    }
}

void MainUICtr::DIYPanelChoose() {
    const int bus = GameTempDate.carIndex;
    if (!isBus(bus)) return;
    // Grid, chosen entry and unlock list must all come from the same side, so this one flag
    // selects all three.
    const bool skins = cskinType == 2;
    GameObject* grid = (skins ? SkinChoosePanel : SkinColorPanel).get();
    if (!grid) return;
    const int chosen = at(skins ? GameTempDate.skinCSNum : GameTempDate.colorCSNum, bus);
    const std::vector<int>& unlocked = unlockedOf(skins ? GameTempDate.SkinsNum_cs : GameTempDate.SColorNum_cs, bus);
    for (int k = 0; k < grid->childCount(); ++k) {
        GameObject* entry = grid->child(k);
        setChildActive(entry, 1, k == chosen);
        // The lock shows for anything but a 1, so an entry beyond the unlock list appears locked.
        setChildActive(entry, 2, at(unlocked, k) != 1);
    }
}

// ---- previews and unlocks ---------------------------------------------------------------------

void MainUICtr::PreviewSkin(int index) {
    const int bus = GameTempDate.carIndex;
    if (index < 0 || index >= kPaintChoices || !isBus(bus)) {
        engine::Log::Info("PreviewSkin: no skin {} for bus {}", index, bus);
        return;
    }
    // The paint goes on the bus whether or not it is unlocked; what differs below is whether it
    // becomes the one to keep.
    if (PlayerCtr* shown = PlayerCtr::Instance.get()) shown->ChangeSkin(index);
    if (at(unlockedOf(GameTempDate.SkinsNum_cs, bus), index) == 1) {
        // Only an unlocked skin replaces the fallback. After trying skin 3 unlocked and then skin
        // 5 locked, tmpskinNum is still 3, and LeaveGarage can put that back.
        GameTempDate.tmpskinNum = index;
        UnlockBtn(true, 0, 0);
    } else {
        // Arms the button with this skin, replacing any earlier preview that was not bought.
        UnlockBtn(false, kSkinType, index);
    }
}

void MainUICtr::PreviewColor(int index) {
    const int bus = GameTempDate.carIndex;
    if (index < 0 || index >= kPaintChoices || !isBus(bus)) {
        engine::Log::Info("PreviewColor: no colour {} for bus {}", index, bus);
        return;
    }
    if (PlayerCtr* shown = PlayerCtr::Instance.get()) shown->ChangeSkinColor(index);
    if (at(unlockedOf(GameTempDate.SColorNum_cs, bus), index) == 1) {
        // Colours have a fallback of their own, so trying out a colour never disturbs the skin to
        // go back to.
        GameTempDate.tmpcolorNum = index;
        UnlockBtn(true, 0, 0);
    } else {
        UnlockBtn(false, kColorType, index);
    }
}

void MainUICtr::UnlockBtn(bool unlocked, int type, int index) {
    // Stored before the early return, because UnlockClick and SaveSkins act on these two fields.
    // Type 0 means nothing is on offer, and UnlockClick then does nothing.
    s_type = type;
    s_index = index;
    GameObject* button = unlockBtn.get();
    if (!button) return;
    // Both looks are switched off first, so the one left from the previous preview cannot show
    // beside the new one.
    setChildActive(button, 0, false);
    setChildActive(button, 1, false);
    if (unlocked) {
        button->SetActive(false);
        return;
    }
    button->SetActive(true);
    // Odd entries are sold for coins and even ones for a video, the same split as in SkinPrice and
    // ColorPrice.
    if (index % 2 == 1) {
        GameObject* coinLook = button->child(0);
        setActive(coinLook, true);
        GameObject* label = coinLook ? coinLook->child(0) : nullptr;
        if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr)
            text->text = type == kSkinType ? std::to_string(SkinPrice(index)) : "2000";
    } else {
        setChildActive(button, 1, true);  // the price text keeps what it showed before
    }
}

void MainUICtr::UnlockClick() {
    // Type 0, left by UnlockBtn(true, 0, 0), stops here, so a click with nothing on offer costs
    // nothing.
    if ((s_type != kSkinType && s_type != kColorType) || s_index < 0 || s_index >= kPaintChoices) return;
    if (s_index % 2 == 1) {
        GameObject* coinLook = unlockBtn ? unlockBtn->child(0) : nullptr;
        GameObject* label = coinLook ? coinLook->child(0) : nullptr;
        auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
        int price = 0;
        // The charge is read back from the label that UnlockBtn filled in, so the player pays the
        // number on the button. Without a label the text is empty and fails to parse.
        const std::string shown = text ? text->text : std::string();
        // from_chars stops at the first character that is not a digit, so the end is compared too:
        // "2000" passes, but "2000 x" would otherwise be taken as 2000.
        const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), price);
        if (error != std::errc() || end != shown.data() + shown.size() || price < 0) {
            // A price that cannot be read is never taken as free.
            engine::Log::Info("UnlockClick: unreadable price '{}'", shown);
            UpdateCoin();
            return;
        }
        if (GameTempDate.money < price) {
            openRewardPage(0);
        } else {
            // Taken before SaveSkins, whose save then runs with the reduced balance.
            GameTempDate.money = SaturatingSub(GameTempDate.money, price);
            SaveSkins();
            DIYPanelChoose();
        }
    } else {
        // The menu can be gone by the time the video reports back; the handle then turns the
        // callback into nothing.
        engine::Handle<MainUICtr> self(this);
        Kivra_SDK::ins().showVideoAd(Kivra_SDK::SCId, [self] {
            if (self) self->ADvideoOver(3);
        });
    }
    UpdateCoin();
}

void MainUICtr::SaveSkins() {
    setActive(unlockBtn.get(), false);
    const int bus = GameTempDate.carIndex;
    if (!isBus(bus) || s_index < 0 || s_index >= kPaintCount) return;
    const size_t b = static_cast<size_t>(bus);
    auto& g = GameTempDate;
    // All four lists are indexed by bus below, so each must reach this far before anything is
    // written.
    if (b >= g.skinCSNum.size() || b >= g.colorCSNum.size() || b >= g.SkinsNum_cs.size() || b >= g.SColorNum_cs.size())
        return;
    const size_t k = static_cast<size_t>(s_index);
    std::string event;
    if (s_type == kSkinType) {
        // Unlocking also selects: the flag keeps the skin owned and skinCSNum makes it the bus's
        // current one.
        if (k < GameTempDate.SkinsNum_cs[b].size()) GameTempDate.SkinsNum_cs[b][k] = 1;
        GameTempDate.skinCSNum[b] = s_index;
        event = "sj_buy_skin" + std::to_string(s_index);
        if (s_index <= 4) GameTempDate.TrackEvent("sj_buy_DIYskin");
    } else {
        if (k < GameTempDate.SColorNum_cs[b].size()) GameTempDate.SColorNum_cs[b][k] = 1;
        GameTempDate.colorCSNum[b] = s_index;
        event = "sj_buy_color" + std::to_string(s_index);
    }
    // What was just bought becomes the fallback as well; otherwise LeaveGarage would see a
    // difference and put the earlier paint back.
    GameTempDate.tmpskinNum = GameTempDate.skinCSNum[b];
    GameTempDate.tmpcolorNum = GameTempDate.colorCSNum[b];
    GameTempDate.TrackEvent(event);
    GameTempDate.SaveAllDate();
    DIYPanelChoose();
}

// ---- leaving and the camera -------------------------------------------------------------------

void MainUICtr::LeaveGarage() {
    const int bus = GameTempDate.carIndex;
    if (isBus(bus) && static_cast<size_t>(bus) < GameTempDate.skinCSNum.size() &&
        static_cast<size_t>(bus) < GameTempDate.colorCSNum.size()) {
        const size_t b = static_cast<size_t>(bus);
        PlayerCtr* shown = PlayerCtr::Instance.get();
        // skinOrcolor decides which of the two is restored for this bus: the skin when it is not
        // 0, otherwise the colour.
        if (at(GameTempDate.skinOrcolor, bus) != 0) {
            // A difference means the current skin is not the last unlocked one tried, so the
            // stored choice and the bus on show both go back to that one. Equal values need no
            // repaint.
            if (GameTempDate.tmpskinNum != at(GameTempDate.skinCSNum, bus)) {
                GameTempDate.skinCSNum[b] = GameTempDate.tmpskinNum;
                if (shown) shown->ChangeSkin(GameTempDate.tmpskinNum);
            }
        } else if (GameTempDate.tmpcolorNum != at(GameTempDate.colorCSNum, bus)) {
            GameTempDate.colorCSNum[b] = GameTempDate.tmpcolorNum;
            if (shown) shown->ChangeSkinColor(GameTempDate.tmpcolorNum);
        }
    }
    // The preview it would have paid for has just been taken back.
    UnlockBtn(true, 0, 0);
    setActive(ChooseCarView.get(), false);
    // Goes back to the last owned bus when a locked one is on show. This comes after the paint is
    // restored, since that works on the bus in carIndex, which changes here.
    ShowCar(GameTempDate.cartmpIndex);
}

void MainUICtr::UpdateCameraFview(int bus) {
    engine::Camera* camera = showCamera.get();
    // A bus without an entry in the list leaves the camera, and a tween still running, as they
    // are.
    if (!camera || bus < 0 || bus >= static_cast<int>(CameraFivew.size())) return;
    // Two tweens running at once would both write the field of view. The new one starts from the
    // current value, so flicking quickly through the buses does not make the view jump.
    if (fovTween) fovTween->Kill();
    // The tween runs for a second and the camera may go before it ends, so the callback checks a
    // handle.
    engine::Handle<engine::Camera> target(camera);
    fovTween = engine::tween::Float(
        camera->fieldOfView, CameraFivew[static_cast<size_t>(bus)], 1.0f,
        [target](float v) {
            if (target) target->fieldOfView = v;
        },
        camera->gameObject());
}
