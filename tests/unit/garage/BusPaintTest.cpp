// The paint of the bus models: which materials a skin or colour reaches, what they get, what is
// recorded and stored, and the company identity that a created profile puts on the bus.
#include <string>
#include <vector>

#include "content/BusModels.h"
#include "engine/physics/Rigidbody.h"
#include "game/data/GameDataManager.h"
#include "tests/unit/garage/GarageTestSupport.h"

namespace {

using garagetest::GarageTest;

// Checks what skins and colours do to the materials of a bus and what is recorded for them. Two
// plain tests cover the name functions. The scene tests copy the look of the paintable renderers'
// materials, act on the bus and compare, telling paint from other materials by base name.
// BusPaintTest sets the company flag before a garage is loaded, and NoCompanyTest leaves it unset.
// Buses are changed through BusHolder, so a scene with a holder must be loaded first.
TEST(BusBodyMaterial, NameByBusIndex) {
    const char* expected[] = {"M_jianghuai_body", "M_Minibus_BODY", "M_VW_body_1", "minivan_body", "T_bashu_04_body",
                              "M_K9_1",           "M_yutong_body",  "BK652",       "opalin_0",     "opalin_0",
                              "M_yutong_body",    "opalin_0",       "opalin_0",    "opalin_0",     "opalin_0"};
    for (int bus = 0; bus < 15; ++bus) EXPECT_EQ(PlayerCtr::BodyMaterialName(bus), expected[bus]) << "bus " << bus;
    // An index on either side of 0 to 14 gives an empty name, not a failure.
    EXPECT_EQ(PlayerCtr::BodyMaterialName(-1), "");
    EXPECT_EQ(PlayerCtr::BodyMaterialName(15), "");
}

// A name that begins with a space has an empty base, so " (Instance)" counts as unnamed just like
// "". The paint tests rely on this to find the unnamed materials.
TEST(BusBodyMaterial, NameUpToTheFirstSpace) {
    const std::pair<std::string, std::string> cases[] = {
        {"M_K9_1 (Instance)", "M_K9_1"}, {"opalin_0", "opalin_0"}, {"", ""}, {" (Instance)", ""}, {"a b c", "a"}};
    for (const auto& [name, base] : cases) EXPECT_EQ(PlayerCtr::MaterialBaseName(name), base) << "'" << name << "'";
}

// What one material of the shown bus looks like.
struct Look {
    // The full material name, with any suffix after a space. Use base() before comparing it with a
    // body name.
    std::string name;
    glm::vec4 color;
    std::string texture;
};

// Fixture for a player who has a company. The flag is set in SetUp, so it is in place before a
// test loads the garage and the bus is dressed.
class BusPaintTest : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        GameDataManager::SetBool("hasCreateCmp3", true);
    }
    // Every material of the bus's paintable renderers, in order.
    static std::vector<Look> looks(PlayerCtr* bus) {
        // The values are copied, so a list taken before painting keeps the old look. The order is
        // by renderer and then by material, which lets two lists of the same bus be compared index
        // by index.
        std::vector<Look> out;
        for (auto& r : bus->carbodymr)
            for (auto& m : r->materials) out.push_back({m->name, m->color, m->texture});
        return out;
    }
    static std::string base(const Look& l) { return PlayerCtr::MaterialBaseName(l.name); }
    // Shows bus `bus` on the showroom point (it becomes the shown bus).
    static PlayerCtr* show(int bus) {
        // ChangeCar does nothing for the bus already selected, so the call is left out and the
        // current instance is returned.
        if (bus != GameTempDate.carIndex) BusHolder::Instance->ChangeCar(bus);
        return PlayerCtr::Instance.get();
    }
};

TEST_F(BusPaintTest, EveryModelCarriesItsBodyMaterialAnUnnamedOneAndItsSpots) {
    loadGarage();
    BusHolder* holder = BusHolder::Instance.get();
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->Cars.size(), 15u);
    for (int bus = 0; bus < 15; ++bus) {
        engine::GameObject* model = holder->Cars[static_cast<size_t>(bus)].get();
        ASSERT_TRUE(model) << bus;
        EXPECT_EQ(model->name, "Cars_" + std::to_string(bus));
        auto* ctr = model->GetComponent<PlayerCtr>();
        ASSERT_TRUE(ctr) << bus;
        // The two materials may sit on different renderers, so the flags collect over the whole
        // model. Both must exist, because the tests below find their paint through them.
        bool body = false, unnamed = false;
        for (auto& r : ctr->carbodymr)
            for (auto& m : r->materials) {
                body = body || PlayerCtr::MaterialBaseName(m->name) == PlayerCtr::BodyMaterialName(bus);
                unnamed = unnamed || PlayerCtr::MaterialBaseName(m->name).empty();
            }
        EXPECT_TRUE(body && unnamed) << "bus " << bus;
        EXPECT_FALSE(ctr->carID.empty()) << bus;
        EXPECT_FALSE(ctr->cmpImg.empty()) << bus;
        EXPECT_FALSE(ctr->cmpname.empty()) << bus;
        // Valid skin indices are therefore 0 to 12, which makes 13 the first one to be refused
        // further down.
        EXPECT_EQ(ctr->busSkin.size(), 13u) << bus;
        auto* rigidbody = model->GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(rigidbody) << bus;
        EXPECT_TRUE(rigidbody->isKinematic) << "bus " << bus << " stands still in the showroom";
        // The trigger reference points back to the model object itself.
        EXPECT_EQ(ctr->trig.get(), model) << bus;
        EXPECT_EQ(model->activeSelf(), bus == 0) << "only the selected bus stands in the showroom";
    }
}

TEST_F(BusPaintTest, ColourZeroOnBus3GivesThePlainTextureInTheBusOwnColour) {
    loadGarage();
    PlayerCtr* bus = show(3);
    ASSERT_TRUE(bus);
    bus->ChangeSkinColor(0);
    int body = 0, unnamed = 0;
    for (const Look& l : looks(bus)) {
        if (base(l) == "minivan_body") {
            ++body;
            // Both kinds of material get the same plain texture but different colours: the body
            // takes the menu's default for bus 3, an unnamed material the bus's own defColor.
            EXPECT_EQ(l.color, menu()->DefCarColors[3]);
            EXPECT_EQ(l.texture, bus->busSkin[0]);
        } else if (base(l).empty()) {
            ++unnamed;
            EXPECT_EQ(l.color, bus->defColor);
            EXPECT_EQ(l.texture, bus->busSkin[0]);
        }
    }
    // The checks in the loop run only for matching materials. Without these counts the test would
    // pass if none matched.
    EXPECT_GT(body, 0);
    EXPECT_GT(unnamed, 0);
    // In skinOrcolor 0 means that a colour was chosen last and 1 that a skin was. The index itself
    // goes to colorCSNum or skinCSNum.
    EXPECT_EQ(GameTempDate.skinOrcolor[3], 0);
    EXPECT_EQ(GameTempDate.colorCSNum[3], 0);
}

TEST_F(BusPaintTest, SkinsAndColoursReachOnlyTheBodyAndUnnamedMaterials) {
    loadGarage();
    PlayerCtr* bus = show(5);
    // Taken once, before the first case, so materials that are not paint must keep their look
    // through the whole sequence and not just from one step to the next.
    const std::vector<Look> before = looks(bus);
    struct Case {
        const char* what;
        bool skin;
        int index;
    };
    // The order matters, since each case starts from the look the last one left. Skin 5 has to
    // clear the tint of colour 4, and colour 0 has to end on the plain texture whatever came
    // before.
    const Case cases[] = {{"colour 4", false, 4}, {"skin 5", true, 5}, {"skin 0", true, 0}, {"colour 0", false, 0}};
    for (const Case& c : cases) {
        if (c.skin)
            bus->ChangeSkin(c.index);
        else
            bus->ChangeSkinColor(c.index);
        const std::vector<Look> after = looks(bus);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            const Look& l = after[i];
            const bool body = base(l) == "M_K9_1";
            const bool unnamed = base(l).empty();
            if (!body && !unnamed) {
                EXPECT_EQ(l.color, before[i].color) << c.what << ": " << l.name << " is not paint";
                EXPECT_EQ(l.texture, before[i].texture) << c.what << ": " << l.name;
                continue;
            }
            glm::vec4 colour;
            // A colour goes on the plain texture, so this holds for the colour cases. A skin
            // replaces it below.
            std::string texture = bus->busSkin[0];
            if (c.skin) {
                texture = bus->busSkin[static_cast<size_t>(c.index)];
                // A skin other than 0 is shown with white, so no tint alters its picture. Skin 0
                // is the plain texture and needs the default colours back.
                colour = c.index != 0 ? glm::vec4(1.0f) : (unnamed ? bus->defColor : menu()->DefCarColors[5]);
            } else {
                // An unnamed material keeps defColor whichever colour is chosen. With colour 4 the
                // body takes busSkincolor[4], while colour 0 brings back the default for bus 5.
                colour = unnamed ? bus->defColor
                                 : (c.index != 0 ? menu()->busSkincolor[static_cast<size_t>(c.index)]
                                                 : menu()->DefCarColors[5]);
            }
            EXPECT_EQ(l.color, colour) << c.what << ": " << l.name;
            EXPECT_EQ(l.texture, texture) << c.what << ": " << l.name;
        }
        EXPECT_EQ(GameTempDate.skinOrcolor[5], c.skin ? 1 : 0) << c.what;
        // The index is looked up in the array that belongs to the kind of choice, so after skin 5
        // it is skinCSNum[5] that must hold 5.
        EXPECT_EQ((c.skin ? GameTempDate.skinCSNum : GameTempDate.colorCSNum)[5], c.index) << c.what;
        // The stored array is compared with the one in memory after each case, so a choice that is
        // only kept in memory would fail.
        EXPECT_EQ(GameDataManager::GetIntArray("skinOrcolor"), GameTempDate.skinOrcolor) << c.what << " is stored";
    }
}

TEST_F(BusPaintTest, AnIndexOutsideTheGridIsRefusedWithoutAChange) {
    loadGarage();
    PlayerCtr* bus = show(2);
    // Starting from skin 7 makes a silent fall back to index 0 visible, in the texture as well as
    // in the record.
    bus->ChangeSkin(7);
    const std::vector<Look> before = looks(bus);
    // These are copies, so later writes to GameTempDate cannot change what is compared at the end.
    const auto record = GameTempDate.skinOrcolor;
    const auto skins = GameTempDate.skinCSNum;
    const auto colours = GameTempDate.colorCSNum;
    // Each bad index goes to both methods, because the skins and the colours have the same limit.
    for (int index : {-1, 13, 18, 1000}) {
        bus->ChangeSkin(index);
        bus->ChangeSkinColor(index);
    }
    const std::vector<Look> after = looks(bus);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].color, before[i].color) << after[i].name;
        EXPECT_EQ(after[i].texture, before[i].texture) << after[i].name;
    }
    EXPECT_EQ(GameTempDate.skinOrcolor, record);
    EXPECT_EQ(GameTempDate.skinCSNum, skins);
    EXPECT_EQ(GameTempDate.colorCSNum, colours);
}

TEST_F(BusPaintTest, ACreatedProfileDressesTheBusWhenItIsShown) {
    GameDataManager::SetString("CmpName", "飞驰客运");
    GameDataManager::SetInt("icon1", 2);
    // The 1 says that a skin is in use, so skin 9 is the one to show. Both values are set before
    // loading, and the bus must take them on when it is shown, with no call to ChangeSkin.
    GameTempDate.skinOrcolor[4] = 1;
    GameTempDate.skinCSNum[4] = 9;
    loadGarage();
    PlayerCtr* bus = show(4);
    for (auto& t : bus->cmpname) EXPECT_EQ(t->text, "飞驰客运");
    // The number plate text comes from the entry for this bus, unlike the company name, which does
    // not depend on the bus.
    for (auto& t : bus->carID) EXPECT_EQ(t->text, GameTempDate.carId[4]);
    for (auto& img : bus->cmpImg) EXPECT_FALSE(img->sprite.empty());
    for (const Look& l : looks(bus)) {
        if (base(l) == "T_bashu_04_body") {
            EXPECT_EQ(l.texture, bus->busSkin[9]);
        }
    }
}

TEST_F(BusPaintTest, WithoutAMainMenuTheBusTakesTheBuiltInPalette) {
    GameTempDate.carIndex = 8;
    GameTempDate.colorCSNum[8] = 7;
    // The null argument stands where a menu would be passed, so the showroom is built without one
    // and the palette cannot come from MainUICtr.
    engine::SceneManager::Register("NoMenu", 95, [](engine::Scene& scene) { content::BuildShowroom(scene, nullptr); });
    engine::SceneManager::LoadScene("NoMenu");
    garagetest::runFrames(1);
    // This confirms that no menu is present, since otherwise the colours could come from there and
    // prove nothing about the built-in ones.
    ASSERT_FALSE(MainUICtr::Instance);
    BusHolder::Instance->CarInit();
    PlayerCtr* bus = PlayerCtr::Instance.get();
    ASSERT_TRUE(bus);
    int painted = 0;
    for (const Look& l : looks(bus)) {
        if (base(l) != "opalin_0") continue;
        ++painted;
        // The recorded colour 7 must lead to swatch 7 of the built-in palette.
        EXPECT_EQ(l.color, BusPalette::Swatches()[7]);
    }
    EXPECT_GT(painted, 0);
}

// Derives from GarageTest directly, so hasCreateCmp3 is not set here as it is in BusPaintTest.
class NoCompanyTest : public GarageTest {};

TEST_F(NoCompanyTest, WithoutACompanyTheBusKeepsTheLookOfItsModel) {
    GameTempDate.colorCSNum[0] = 6;  // a choice that must not show before a company exists
    loadGarage();
    PlayerCtr* bus = PlayerCtr::Instance.get();
    ASSERT_TRUE(bus);
    for (auto& r : bus->carbodymr) {
        for (auto& m : r->materials) {
            if (PlayerCtr::MaterialBaseName(m->name) == "M_jianghuai_body") {
                // The body must have the built-in colour of bus 0, not the swatch for the recorded
                // choice 6.
                EXPECT_EQ(m->color, BusPalette::OwnColors()[0]);
            }
        }
    }
    // Name, plate and logo stay empty, since they belong to a company that has not been created.
    for (auto& t : bus->cmpname) EXPECT_EQ(t->text, "");
    for (auto& t : bus->carID) EXPECT_EQ(t->text, "");
    for (auto& img : bus->cmpImg) EXPECT_EQ(img->sprite, "");
    // One zero for each of the fifteen buses.
    EXPECT_EQ(GameDataManager::GetIntArray("skinOrcolor"), std::vector<int>(15, 0))
        << "nothing painted, nothing stored";
}

}  // namespace
