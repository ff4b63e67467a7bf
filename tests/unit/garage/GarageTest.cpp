// The bus selection and the garage, played through their buttons: the lists, showing and buying
// buses, previews taken back on leaving, paid and video unlocks with their events and records.
#include <string>
#include <vector>

#include "game/data/GameDataManager.h"
#include "tests/unit/garage/GarageTestSupport.h"

namespace {

using garagetest::GarageTest;
using garagetest::runFrames;

class BusSelectionTest : public GarageTest {
protected:
    // The flag is stored before the scene loads, so the menu's start already finds it. The list is
    // opened last, because the entries are clicked by name and a click needs a shown button.
    void SetUp() override {
        GarageTest::SetUp();
        GameDataManager::SetBool("hasCreateCmp3", true);
        loadGarage();
        menu()->OpenCarChoose();
    }
    // The child index is the bus index, so the list has to keep catalogue order. Within an entry
    // the children are also read by position: 0 is the selection frame, 1 the icon, 2 the lock and
    // 3 the name.
    static engine::GameObject* entry(int bus) { return menu()->ChooseCarPanel->child(bus); }
    static bool frameShown(int bus) { return entry(bus)->child(0)->activeSelf(); }
    static bool lockShown(int bus) { return entry(bus)->child(2)->activeSelf(); }
};

TEST_F(BusSelectionTest, TheListHasAnEntryPerBusWithItsIconNameAndLock) {
    engine::GameObject* list = menu()->ChooseCarPanel.get();
    ASSERT_EQ(list->childCount(), 15);
    for (int bus = 0; bus < 15; ++bus) {
        engine::GameObject* e = entry(bus);
        EXPECT_EQ(e->name, "carc_" + std::to_string(bus));
        EXPECT_EQ(e->child(1)->GetComponent<engine::Image>()->sprite, menu()->carIcon[static_cast<size_t>(bus)]);
        EXPECT_EQ(e->child(3)->GetComponent<engine::Text>()->text, GameTempDate.carName[static_cast<size_t>(bus)]);
        // A new profile owns bus 0 alone and also has it selected, so that one entry has a frame
        // and no lock.
        EXPECT_EQ(lockShown(bus), bus != 0) << bus;
        EXPECT_EQ(frameShown(bus), bus == 0) << bus;
    }
}

TEST_F(BusSelectionTest, TheArrowsGoRoundTheCatalogue) {
    // With 15 buses the index wraps at both ends: one step back from 0 gives 14, and one step
    // forward from 14 gives 0. A direct click on an entry sets the same index, and the frame moves
    // with it.
    click("carTup");
    EXPECT_EQ(GameTempDate.carIndex, 14);
    EXPECT_TRUE(frameShown(14));
    EXPECT_FALSE(frameShown(0));
    click("carDown");
    EXPECT_EQ(GameTempDate.carIndex, 0);
    click("carDown");
    EXPECT_EQ(GameTempDate.carIndex, 1);
    click("carc_9");
    EXPECT_EQ(GameTempDate.carIndex, 9);
    EXPECT_TRUE(frameShown(9));
}

TEST_F(BusSelectionTest, TheBuyButtonShowsThePriceInItsCurrency) {
    struct Case {
        int bus;
        bool shown;
        bool coinLook;
        std::string price;
    };
    // Bus 1 at 70000 lies above the diamond limit and shows coins; bus 2 at 120 shows diamonds.
    // Bus 0 comes last because it is owned: the button has to disappear again after having been
    // shown for the others.
    const Case cases[] = {{1, true, true, "70000"},
                          {2, true, false, "120"},
                          {6, true, false, "220"},
                          {14, true, true, "250000"},
                          {0, false, false, ""}};
    for (const Case& c : cases) {
        click("carc_" + std::to_string(c.bus));
        engine::GameObject* buy = menu()->unlockCarBtn.get();
        EXPECT_EQ(buy->activeSelf(), c.shown) << c.bus;
        // A hidden button's look and text are not checked, since nothing requires them to be
        // reset.
        if (!c.shown) continue;
        EXPECT_EQ(buy->child(0)->activeSelf(), c.coinLook) << c.bus;
        EXPECT_EQ(buy->child(1)->activeSelf(), !c.coinLook) << c.bus;
        // The text array follows the order of the button's children: slot 0 belongs to the coin
        // look and slot 1 to the diamond look.
        EXPECT_EQ(menu()->unlockCarBtnText[c.coinLook ? 0 : 1]->text, c.price) << c.bus;
    }
}

TEST_F(BusSelectionTest, BuyingBus2WithTooFewDiamondsOpensTheDiamondPage) {
    // Bus 2 costs 120, so 100 is 20 short. The refused purchase must leave the balance, ownership,
    // lock and event queue untouched, and only open the page for the missing currency.
    GameTempDate.diamond = 100;
    click("carc_2");
    click("unlockCarBtn");
    EXPECT_TRUE(activeNow("GetCoins/GetCoinsView/diamondPage"));
    EXPECT_FALSE(activeNow("GetCoins/GetCoinsView/coinPage"));
    EXPECT_EQ(GameTempDate.diamond, 100);
    EXPECT_EQ(GameTempDate.carUnlockNum[2], 0);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(lockShown(2));
}

TEST_F(BusSelectionTest, BuyingBus2With150DiamondsLeaves30AndOwnsIt) {
    GameTempDate.diamond = 150;
    click("carc_2");
    click("unlockCarBtn");
    EXPECT_EQ(GameTempDate.diamond, 30);
    EXPECT_EQ(GameTempDate.carUnlockNum[2], 1);
    // Buying makes the bus the last owned choice, so leaving the garage afterwards would keep bus
    // 2 instead of going back to bus 0.
    EXPECT_EQ(GameTempDate.cartmpIndex, 2);
    EXPECT_EQ(events(), std::vector<std::string>{"sj_buy_car2"});
    // Both the new balance and the ownership array must reach the store during the click; no
    // separate save is made here.
    EXPECT_EQ(store->GetInt("diamond"), 30);
    EXPECT_EQ(GameDataManager::GetIntArray("carUnlockNum")[2], 1);
    EXPECT_FALSE(menu()->unlockCarBtn->activeSelf());
    EXPECT_FALSE(lockShown(2));
    EXPECT_FALSE(activeNow("GetCoins/GetCoinsView"));
}

TEST_F(BusSelectionTest, ACoinBusShortOfCoinsOpensTheCoinPage) {
    // One coin below the price of 70000 is refused, and the exact price is accepted and leaves 0.
    // The second attempt does not select the bus again, because the refusal keeps bus 1 selected.
    GameTempDate.money = 69999;
    click("carc_1");
    click("unlockCarBtn");
    EXPECT_TRUE(activeNow("GetCoins/GetCoinsView/coinPage"));
    EXPECT_EQ(GameTempDate.money, 69999);
    EXPECT_EQ(GameTempDate.carUnlockNum[1], 0);
    GameTempDate.money = 70000;
    click("unlockCarBtn");
    EXPECT_EQ(GameTempDate.money, 0);
    EXPECT_EQ(GameTempDate.carUnlockNum[1], 1);
}

TEST_F(BusSelectionTest, LeavingAfterLookingAtAnUnownedBusShowsTheLastOwnedOne) {
    // Ownership is written after the list was opened, so the click on bus 3 has to read the live
    // record to accept it as owned.
    GameTempDate.carUnlockNum[3] = 1;
    click("carc_3");
    click("carc_8");  // not owned: a preview only
    EXPECT_EQ(GameTempDate.carIndex, 8);
    // Two indices are at work: carIndex follows whatever is shown, while cartmpIndex moves only
    // when the clicked bus is owned. Here they split into 8 and 3, and leaving copies the owned
    // one back and swaps the visible models.
    EXPECT_EQ(GameTempDate.cartmpIndex, 3);
    menu()->LeaveGarage();
    EXPECT_EQ(GameTempDate.carIndex, 3);
    EXPECT_TRUE(BusHolder::Instance->Cars[3]->activeSelf());
    EXPECT_FALSE(BusHolder::Instance->Cars[8]->activeSelf());
    EXPECT_FALSE(menu()->ChooseCarView->activeSelf());
}

// ---- the garage -------------------------------------------------------------------------------

class PaintTest : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        GameDataManager::SetBool("hasCreateCmp3", true);
        loadGarage();
        menu()->OpenGarage();
        // Reading the events also empties the queue, so anything sent while the garage opened
        // cannot appear in a test's first comparison.
        events();
    }
    static engine::GameObject* unlockBtn() { return menu()->unlockBtn.get(); }
    // This text sits under the button's coin look, child 0. It can be read while that look is
    // hidden, and then still holds the last price written.
    static std::string unlockPrice() { return unlockBtn()->child(0)->child(0)->GetComponent<engine::Text>()->text; }
    // Searches the shown bus's body renderers for the first material whose base name is the body
    // material of the current bus, and returns its texture. The fallback text matches no real
    // texture, so a missing material fails the comparison visibly.
    static std::string bodyTexture() {
        for (auto& r : PlayerCtr::Instance->carbodymr)
            for (auto& m : r->materials)
                if (PlayerCtr::MaterialBaseName(m->name) == PlayerCtr::BodyMaterialName(GameTempDate.carIndex))
                    return m->texture;
        return "<no body>";
    }
    static engine::GameObject* gridEntry(const std::string& name) { return find(name); }
};

TEST_F(PaintTest, BothGridsAreClosedUntilTheirButtonOpensOne) {
    EXPECT_FALSE(menu()->tyBtn->activeSelf());
    EXPECT_FALSE(menu()->ColorPanel->activeSelf());
    struct Step {
        const char* button;
        bool colours;
        bool patterns;
    };
    // Opening one grid closes the other, and pressing the button of an open grid closes it. The
    // steps cover both switches and both closings.
    const Step steps[] = {{"colorpanel", true, false},  {"tuanPanel", false, true}, {"colorpanel", true, false},
                          {"colorpanel", false, false}, {"tuanPanel", false, true}, {"tuanPanel", false, false}};
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(menu()->tyBtn->activeSelf(), s.colours) << s.button;
        EXPECT_EQ(menu()->ColorPanel->activeSelf(), s.patterns) << s.button;
    }
    // The kind stays at 2, for skins, even after the skin grid has been closed again.
    EXPECT_EQ(menu()->cskinType, 2);
}

TEST_F(PaintTest, TheGridsHoldThirteenEntriesShowingTheShownBusSkins) {
    engine::GameObject* skins = menu()->SkinChoosePanel.get();
    engine::GameObject* colours = menu()->SkinColorPanel.get();
    ASSERT_EQ(skins->childCount(), 13);
    ASSERT_EQ(colours->childCount(), 13);
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(skins->child(k)->name, "Skin_" + std::to_string(k));
        EXPECT_EQ(colours->child(k)->name, "Color_" + std::to_string(k));
        // Entry 0 is left out of the tint check; only entries 1 to 12 have to match the colour
        // table.
        if (k > 0) {
            EXPECT_EQ(colours->child(k)->child(0)->GetComponent<engine::Image>()->color,
                      menu()->busSkincolor[static_cast<size_t>(k)]);
        }
    }
    // The sprites lie in one flat array with 13 per bus, so entry 4 of bus 2 is sprite 4 + 13 * 2
    // = 30. The bus is changed before the grid opens, which shows that the entries follow the bus
    // on display and not the one from loading.
    menu()->ShowCar(2);
    click("tuanPanel");
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(skins->child(k)->child(0)->GetComponent<engine::Image>()->sprite,
                  menu()->SkinSprite[static_cast<size_t>(k + 13 * 2)]);
}

TEST_F(PaintTest, TheMarksFollowTheChoiceAndTheUnlocks) {
    GameTempDate.SColorNum_cs[0][4] = 1;
    click("colorpanel");
    engine::GameObject* grid = menu()->SkinColorPanel.get();
    // The pair holds the chosen mark, child 1, and then the lock mark, child 2.
    auto marks = [&](int k) {
        return std::make_pair(grid->child(k)->child(1)->activeSelf(), grid->child(k)->child(2)->activeSelf());
    };
    EXPECT_EQ(marks(0), std::make_pair(true, false));
    EXPECT_EQ(marks(4), std::make_pair(false, false));
    EXPECT_EQ(marks(5), std::make_pair(false, true));
    click("Color_4");
    EXPECT_EQ(marks(0), std::make_pair(false, false));
    EXPECT_EQ(marks(4), std::make_pair(true, false));
    click("Color_5");
    // The two marks are independent: a preview moves the chosen mark to colour 5 but does not
    // remove its lock.
    EXPECT_EQ(marks(5), std::make_pair(true, true)) << "previewed, still locked";
}

TEST_F(PaintTest, ALockedSkinPreviewedAndNotBoughtIsTakenBackOnLeaving) {
    click("tuanPanel");
    click("Skin_3");
    // A preview writes the live choice and repaints the body at once, although the unlock array
    // still holds 0 for this skin. Leaving therefore has to undo both the record and the texture.
    EXPECT_EQ(GameTempDate.skinCSNum[0], 3);
    EXPECT_EQ(bodyTexture(), PlayerCtr::Instance->busSkin[3]);
    EXPECT_TRUE(unlockBtn()->activeSelf());
    EXPECT_TRUE(unlockBtn()->child(0)->activeSelf());
    EXPECT_EQ(unlockPrice(), "12000");
    menu()->LeaveGarage();
    EXPECT_EQ(GameTempDate.skinCSNum[0], 0);
    EXPECT_EQ(bodyTexture(), PlayerCtr::Instance->busSkin[0]);
    EXPECT_FALSE(unlockBtn()->activeSelf());
    EXPECT_EQ(GameTempDate.SkinsNum_cs[0][3], 0);
}

TEST_F(PaintTest, ALockedColourPreviewedOverAConfirmedOneFallsBackToIt) {
    // Unlocking colour 6 in the record makes its click a confirmed choice. The later fallback must
    // then go to 6; a plain reset to the default would give 0.
    GameTempDate.SColorNum_cs[0][6] = 1;
    click("colorpanel");
    click("Color_6");  // unlocked: confirmed at once, nothing to pay
    EXPECT_FALSE(unlockBtn()->activeSelf());
    click("Color_7");
    EXPECT_EQ(GameTempDate.colorCSNum[0], 7);
    EXPECT_EQ(unlockPrice(), "2000");
    menu()->LeaveGarage();
    EXPECT_EQ(GameTempDate.colorCSNum[0], 6);
    EXPECT_EQ(GameTempDate.skinOrcolor[0], 0);
    // Neither the preview nor the fallback costs anything, so the starting 5000 coins remain.
    EXPECT_EQ(GameTempDate.money, 5000);
}

TEST_F(PaintTest, PaidUnlocksChargeRecordAndReportThemselves) {
    struct Case {
        const char* button;
        int money;
        int left;
        std::vector<std::string> sent;
    };
    // The cases share one garage, so unlocks pile up and each entry is used once. Skins 1 and 3
    // send the extra sj_buy_DIYskin event before their own, skins 5 and 11 send only their own,
    // and colours send one event each. Two of the skin cases and one colour case pay with the
    // exact price.
    const Case cases[] = {
        {"Skin_3", 20000, 8000, {"sj_buy_DIYskin", "sj_buy_skin3"}},
        {"Skin_1", 10000, 0, {"sj_buy_DIYskin", "sj_buy_skin1"}},
        {"Skin_5", 6000, 0, {"sj_buy_skin5"}},
        {"Skin_11", 12500, 500, {"sj_buy_skin11"}},
        {"Color_3", 2000, 0, {"sj_buy_color3"}},
        {"Color_11", 9000, 7000, {"sj_buy_color11"}},
    };
    for (const Case& c : cases) {
        const std::string name = c.button;
        const bool skin = name.rfind("Skin_", 0) == 0;
        const int k = std::stoi(name.substr(name.find('_') + 1));
        GameTempDate.money = c.money;
        // A grid button toggles, so it is pressed only when the kind changes; pressing it for a
        // second skin in a row would close the grid and make the entry unclickable.
        if (skin != (menu()->cskinType == 2)) click(skin ? "tuanPanel" : "colorpanel");
        click(c.button);
        click("unlockBtn");
        EXPECT_EQ(GameTempDate.money, c.left) << c.button;
        EXPECT_EQ(events(), c.sent) << c.button;
        const auto& unlocked = (skin ? GameTempDate.SkinsNum_cs : GameTempDate.SColorNum_cs)[0];
        EXPECT_EQ(unlocked[static_cast<size_t>(k)], 1) << c.button;
        // The stored key is the kind followed by the bus number, here SkinsNum0 or SColorNum0,
        // because bus 0 is shown throughout.
        EXPECT_EQ(
            GameDataManager::GetIntArray(std::string(skin ? "SkinsNum" : "SColorNum") + "0")[static_cast<size_t>(k)], 1)
            << c.button << " is stored";
        EXPECT_EQ(store->GetInt("money"), c.left) << c.button;
        EXPECT_FALSE(unlockBtn()->activeSelf()) << c.button;
        // Paying turns the preview into the confirmed choice, which is what leaving falls back to.
        EXPECT_EQ(skin ? GameTempDate.tmpskinNum : GameTempDate.tmpcolorNum, k)
            << c.button << " is the confirmed choice";
        EXPECT_FALSE(gridEntry(c.button)->child(2)->activeSelf()) << c.button << " lock mark";
    }
    // The last case bought colour 11, so this is the choice that has to survive.
    menu()->LeaveGarage();
    EXPECT_EQ(GameTempDate.colorCSNum[0], 11) << "a bought paint stays after leaving";
}

TEST_F(PaintTest, TooFewCoinsOpenTheCoinPageAndUnlockNothing) {
    click("tuanPanel");
    // Skin 5 costs 6000 against the starting 5000. The unlock button stays, so the player can try
    // again after earning coins.
    click("Skin_5");
    click("unlockBtn");
    EXPECT_TRUE(activeNow("GetCoins/GetCoinsView/coinPage"));
    EXPECT_EQ(GameTempDate.money, 5000);
    EXPECT_EQ(GameTempDate.SkinsNum_cs[0][5], 0);
    EXPECT_TRUE(unlockBtn()->activeSelf());
    EXPECT_TRUE(events().empty());
}

TEST_F(PaintTest, AnEvenEntryUnlocksByVideoWhateverPriceTheButtonLastShowed) {
    click("tuanPanel");
    click("Skin_3");
    // Going from a coin skin to a video skin swaps the button's look but does not rewrite the
    // price. The unlock must therefore be decided by the entry: had the old 12000 been used, the
    // 5000 coins would have opened the coin page.
    click("Skin_2");
    EXPECT_FALSE(unlockBtn()->child(0)->activeSelf());
    EXPECT_TRUE(unlockBtn()->child(1)->activeSelf());
    EXPECT_EQ(unlockPrice(), "12000") << "the video look keeps the old price text";
    click("unlockBtn");
    EXPECT_EQ(GameTempDate.money, 5000);
    EXPECT_EQ(GameTempDate.SkinsNum_cs[0][2], 1);
    EXPECT_EQ(GameTempDate.skinCSNum[0], 2);
    EXPECT_EQ(events(), (std::vector<std::string>{"sj_buy_DIYskin", "sj_buy_skin2"}));
    click("Skin_4");
    click("unlockBtn");
    // Skin 4 still sends the extra event and skin 6 no longer does.
    EXPECT_EQ(events(), (std::vector<std::string>{"sj_buy_DIYskin", "sj_buy_skin4"}));
    click("Skin_6");
    click("unlockBtn");
    EXPECT_EQ(events(), std::vector<std::string>{"sj_buy_skin6"});
    menu()->LeaveGarage();
    EXPECT_EQ(GameTempDate.skinCSNum[0], 6);
}

TEST_F(PaintTest, AFailedOrUnavailableVideoUnlocksNothing) {
    const std::pair<AdOutcome, std::vector<std::string>> cases[] = {{AdOutcome::Fail, {}},
                                                                    {AdOutcome::Unavailable, {"暂无广告"}}};
    click("colorpanel");
    for (const auto& [outcome, shown] : cases) {
        MyHelper::Configure(outcome, true);
        // Drops earlier messages, so the comparison below sees only those from this outcome. A
        // failed video is silent, while an unavailable one shows a message.
        toasts();
        // The first round unlocks nothing, so colour 8 is still locked and can be tried again in
        // the second.
        click("Color_8");
        click("unlockBtn");
        EXPECT_EQ(GameTempDate.SColorNum_cs[0][8], 0);
        EXPECT_TRUE(unlockBtn()->activeSelf()) << "the unlock button stays as it was";
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(toasts(), shown);
    }
    menu()->LeaveGarage();
    // A colour whose video gave no reward is still only a preview, and leaving returns to colour
    // 0.
    EXPECT_EQ(GameTempDate.colorCSNum[0], 0);
}

}  // namespace
