// The bus model's controller: paint, company identity and the active-bus registration.
#include "game/bus/PlayerCtr.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameTempDate.h"
#include "game/data/EventCtrl.h"

namespace {

bool isBus(int bus) { return bus >= 0 && bus < kBusCount; }

// The palette arrays of the record are 15 long, but a console `set` can resize them; every paint
// path reads and writes through these so a short array is left alone instead of overrun.
bool fits(const std::vector<int>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()); }

}  // namespace

// ---- life cycle ---------------------------------------------------------------------------

void PlayerCtr::Awake() {
    // A bus with no separate body node is all body.
    car = gameObject();
    // With these fallbacks, code that switches the body on or off also works for a one-piece
    // model.
    if (!carBody) carBody = gameObject();
    if (!trig) trig = gameObject();
    // The paint is written into the renderers' own copies, never into a material another bus shares.
    for (auto& r : carbodymr)
        if (r) r->InstanceMaterials();
    Instance = this;
}

void PlayerCtr::OnEnable() {
    // Awake registers the bus too, but here the model enabled last takes over as the active one.
    Instance = this;
    if (copilot) copilot->Play("Sitting");
    // The paint is chosen by GameTempDate.carIndex, so the index has to be set before the model is
    // switched on, as BusHolder::ChangeCar does.
    SetBody();
}

// ---- paint --------------------------------------------------------------------------------

std::string PlayerCtr::BodyMaterialName(int bus) {
    // These must equal the material names up to their first space, letter for letter, or the body
    // is not painted. Some buses share a name, so it does not identify a bus.
    switch (bus) {
        case 0:
            return "M_jianghuai_body";
        case 1:
            return "M_Minibus_BODY";
        case 2:
            return "M_VW_body_1";
        case 3:
            return "minivan_body";
        case 4:
            return "T_bashu_04_body";
        case 5:
            return "M_K9_1";
        case 6:
        case 10:
            return "M_yutong_body";
        case 7:
            return "BK652";
        case 8:
        case 9:
        case 11:
        case 12:
        case 13:
        case 14:
            return "opalin_0";
        default:
            return "";
    }
}

// Drops whatever follows the first space: "M_K9_1 (Instance)" gives "M_K9_1". An empty name stays
// empty, a case the paint methods handle apart.
std::string PlayerCtr::MaterialBaseName(const std::string& name) {
    const size_t space = name.find(' ');
    return space == std::string::npos ? name : name.substr(0, space);
}

// The showroom's colours come first, then the built-in ones, then white. Only the upper bound is
// tested, so the caller must rule out negative indices. Of the 13 built-in colours the last is 12;
// 13 gives white unless the showroom has it.
glm::vec4 PlayerCtr::swatchColor(int index) {
    if (const auto* shown = BusPalette::showroom.get(); shown && index < static_cast<int>(shown->swatches->size()))
        return (*shown->swatches)[static_cast<size_t>(index)];
    const auto& fallback = BusPalette::Swatches();
    return index < static_cast<int>(fallback.size()) ? fallback[static_cast<size_t>(index)] : glm::vec4(1.0f);
}

// The colour a bus wears for choice 0, looked up in the same order as a swatch but by bus index,
// which must not be negative.
glm::vec4 PlayerCtr::ownColor(int bus) {
    if (const auto* shown = BusPalette::showroom.get(); shown && bus < static_cast<int>(shown->ownColors->size()))
        return (*shown->ownColors)[static_cast<size_t>(bus)];
    const auto& fallback = BusPalette::OwnColors();
    return bus < static_cast<int>(fallback.size()) ? fallback[static_cast<size_t>(bus)] : glm::vec4(1.0f);
}

// Sent after the record has changed, so listeners read the new choice. SetBody paints through the
// same methods, so enabling a bus can send it too.
void PlayerCtr::redrawGarageMarks() { EventCtrl::Instance().DispatchEvent(EventCtrlType::BusPaintChanged); }

void PlayerCtr::SetBody() {
    if (!GameDataManager::GetBool("hasCreateCmp3")) return;  // no company yet: the model's own look
    const int bus = GameTempDate.carIndex;
    if (!isBus(bus)) return;
    // 1 means a skin, anything else a plain colour. Each kind keeps its own number, so choosing
    // one does not lose the last choice of the other.
    if (fits(GameTempDate.skinOrcolor, bus) && GameTempDate.skinOrcolor[bus] == 1) {
        if (fits(GameTempDate.skinCSNum, bus)) ChangeSkin(GameTempDate.skinCSNum[bus]);
    } else if (fits(GameTempDate.colorCSNum, bus)) {
        ChangeSkinColor(GameTempDate.colorCSNum[bus]);
    }

    const int icon = GameDataManager::GetInt("icon1");
    // The built-in name stands unless the showroom has an entry for this icon.
    std::string logo = BusPalette::LogoSprite(icon);
    if (const auto* shown = BusPalette::showroom.get();
        shown && icon >= 0 && icon < static_cast<int>(shown->logos->size()))
        logo = (*shown->logos)[static_cast<size_t>(icon)];
    for (auto& img : cmpImg)
        if (img) img->sprite = logo;
    const std::string company = GameDataManager::GetString("CmpName");
    for (auto& t : cmpname)
        if (t) t->text = company;
    // A record too short for this bus gives a blank plate instead of a read past the end.
    const std::string id = bus < static_cast<int>(GameTempDate.carId.size()) ? GameTempDate.carId[bus] : "";
    for (auto& t : carID)
        if (t) t->text = id;
}

// Everything is checked before the first write, so a refused call leaves both record and paint as
// they were.
void PlayerCtr::ChangeSkinColor(int index) {
    const int bus = GameTempDate.carIndex;
    if (index < 0 || index >= kPaintChoices || !isBus(bus) || !fits(GameTempDate.skinOrcolor, bus) ||
        !fits(GameTempDate.colorCSNum, bus)) {
        engine::Log::Info("ChangeSkinColor refused: colour {} on bus {}", index, bus);
        return;
    }
    GameTempDate.skinOrcolor[bus] = 0;
    GameTempDate.colorCSNum[bus] = index;
    const std::string body = BodyMaterialName(bus);
    const std::string plain = busSkin.empty() ? std::string() : busSkin[0];
    // Choice 0 is the bus's own colour, not swatch 0. Choice 4 without a showroom gives the
    // built-in green 0.45, 0.78, 0.22.
    const glm::vec4 tint = index != 0 ? swatchColor(index) : ownColor(bus);
    for (auto& r : carbodymr) {
        if (!r) continue;
        for (auto& m : r->materials) {
            if (!m) continue;
            const std::string t = MaterialBaseName(m->name);
            // Nameless materials take the default colour instead of the tint. Named ones other
            // than the body are left alone.
            if (t.empty()) {
                m->color = defColor;
                m->texture = plain;
            } else if (t == body) {
                m->color = tint;
                m->texture = plain;
            }
        }
    }
    GameDataManager::SetIntArray("skinOrcolor", GameTempDate.skinOrcolor);
    redrawGarageMarks();
}

// Works as ChangeSkinColor does, with the same checks first, but marks the bus as wearing a skin
// and puts that skin's texture on.
void PlayerCtr::ChangeSkin(int index) {
    const int bus = GameTempDate.carIndex;
    if (index < 0 || index >= kPaintChoices || !isBus(bus) || !fits(GameTempDate.skinOrcolor, bus) ||
        !fits(GameTempDate.skinCSNum, bus)) {
        engine::Log::Info("ChangeSkin refused: skin {} on bus {}", index, bus);
        return;
    }
    GameTempDate.skinOrcolor[bus] = 1;
    GameTempDate.skinCSNum[bus] = index;
    const std::string body = BodyMaterialName(bus);
    const std::string texture = index < static_cast<int>(busSkin.size()) ? busSkin[static_cast<size_t>(index)] : "";
    // Skins other than 0 get white, while skin 0 carries the bus's own colour.
    const glm::vec4 tint = index != 0 ? glm::vec4(1.0f) : ownColor(bus);
    for (auto& r : carbodymr) {
        if (!r) continue;
        for (auto& m : r->materials) {
            if (!m) continue;
            const std::string t = MaterialBaseName(m->name);
            // Both the body and nameless materials pass here; other parts keep their look.
            if (t != body && !t.empty()) continue;
            m->texture = texture;
            m->color = tint;
            // Replaces the tint just set, so a nameless material looks the same under skin 0 as
            // under a plain colour.
            if (index == 0 && t.empty()) m->color = defColor;
        }
    }
    GameDataManager::SetIntArray("skinOrcolor", GameTempDate.skinOrcolor);
    redrawGarageMarks();
}

// ---- sound and scene changes --------------------------------------------------------------

void PlayerCtr::CarSoundSet(bool isActive) {
    // The vehicle package creates the node when it sets the bus up, so a miss is looked up again.
    if (!carSounds) carSounds = gameObject()->FindDeep("All Audio Sources");
    // If the node is still missing nothing happens, and the next call searches again.
    if (carSounds) carSounds->SetActive(isActive);
}

void PlayerCtr::DontDestroyOnLoadCar() { engine::DontDestroyOnLoad(gameObject()); }

// Hands over this component, whereas BusHolder::DestroySelf hands over its game object.
void PlayerCtr::DestroySelf() { engine::Destroy(this); }

// ---- palette ------------------------------------------------------------------------------

const std::vector<glm::vec4>& BusPalette::Swatches() {
    // The position is what colorCSNum stores, so reordering would repaint buses already coloured.
    // Entry 0 is not used for painting, as choice 0 goes to the own colours.
    static const std::vector<glm::vec4> colors = {
        {1.00f, 1.00f, 1.00f, 1}, {0.86f, 0.16f, 0.16f, 1}, {0.95f, 0.55f, 0.10f, 1}, {0.98f, 0.85f, 0.15f, 1},
        {0.45f, 0.78f, 0.22f, 1}, {0.10f, 0.55f, 0.30f, 1}, {0.15f, 0.70f, 0.75f, 1}, {0.18f, 0.42f, 0.85f, 1},
        {0.12f, 0.18f, 0.45f, 1}, {0.52f, 0.28f, 0.75f, 1}, {0.92f, 0.45f, 0.65f, 1}, {0.35f, 0.35f, 0.38f, 1},
        {0.08f, 0.08f, 0.09f, 1},
    };
    return colors;
}

const std::vector<glm::vec4>& BusPalette::OwnColors() {
    // One entry per bus index, in the same order as BodyMaterialName's cases.
    static const std::vector<glm::vec4> colors = {
        {0.20f, 0.55f, 0.85f, 1}, {0.95f, 0.95f, 0.92f, 1}, {0.90f, 0.30f, 0.20f, 1}, {0.30f, 0.65f, 0.35f, 1},
        {0.95f, 0.75f, 0.20f, 1}, {0.85f, 0.20f, 0.25f, 1}, {0.15f, 0.45f, 0.75f, 1}, {0.92f, 0.92f, 0.92f, 1},
        {0.25f, 0.60f, 0.55f, 1}, {0.80f, 0.45f, 0.15f, 1}, {0.40f, 0.70f, 0.90f, 1}, {0.60f, 0.25f, 0.55f, 1},
        {0.20f, 0.30f, 0.50f, 1}, {0.75f, 0.80f, 0.20f, 1}, {0.55f, 0.55f, 0.58f, 1},
    };
    return colors;
}

// The number is not checked: 3 gives "cmplogo_3", whether or not such a sprite exists.
std::string BusPalette::LogoSprite(int icon) { return fmt::format("cmplogo_{}", icon); }
