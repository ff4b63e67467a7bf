// Founding the company with the icon chooser, the developer company setting, and gift codes.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "game/menu/Mui_IconChooseView.h"
#include "tests/unit/menu/MenuTestSupport.h"

namespace {

using menutest::MenuTest;
using menutest::runFrames;
using menutest::runSeconds;

// The chosen state is a tint on the entry's own Image, not on a child. Nothing is checked here, so
// the chooser must exist and entry must be below childCount().
glm::vec4 frameOf(int entry) {
    return Mui_IconChooseView::Instance->Content->child(entry)->GetComponent<engine::Image>()->color;
}

TEST_F(MenuTest, NameHintsFollowTheInputsButCreationNeedsTwoCharacters) {
    openMenu();
    ASSERT_TRUE(shown("CreateCmpPlane"));
    // While typing, the hint objects to an empty name but not to a single character. The
    // two-character minimum is enforced when the player clicks CreateCMP.
    type("Cmpnames_0", "a");
    EXPECT_EQ(textOf("hint_0"), "");
    type("Cmpnames_0", "");
    EXPECT_EQ(textOf("hint_0"), "名字过短!");
    // One character but three bytes in UTF-8, so a minimum measured in bytes would let this name
    // through.
    type("Cmpnames_0", "公");
    type("Cmpnames_1", "小王");
    EXPECT_EQ(textOf("hint_0"), "");
    click("CreateCMP");
    EXPECT_EQ(textOf("hint_0"), "名字过短!");
    // The player name has two characters, yet its hint appears as well: a refused creation marks
    // both inputs, whichever one was short.
    EXPECT_EQ(textOf("hint_1"), "名字过短!");
    EXPECT_FALSE(store->HasKey("hasCreateCmp3Bool"));
    EXPECT_TRUE(shown("CreateCmpPlane/form"));
}

TEST_F(MenuTest, CreatingStoresTheProfileAndShowsItInTheHeader) {
    openMenu();
    type("Cmpnames_0", "城市公交");
    type("Cmpnames_1", "小王");
    click("CreateCMP");
    EXPECT_TRUE(GameDataManager::GetBool("hasCreateCmp3"));
    EXPECT_EQ(store->GetString("CmpName"), "城市公交");
    EXPECT_EQ(store->GetString("PlayerName"), "小王");
    EXPECT_EQ(store->Get("icon1").type, engine::KeyValueStore::Type::Int);
    // The -1 fallback tells a stored 0 apart from a key that was never written, which would
    // otherwise read as the same icon.
    EXPECT_EQ(store->GetInt("icon1", -1), 0) << "the chooser was never opened: the scene's initial icons";
    EXPECT_EQ(store->GetInt("icon2", -1), 0);
    EXPECT_FALSE(shown("CreateCmpPlane/form"));
    EXPECT_TRUE(shown("CreateCmpPlane/created"));
    EXPECT_EQ(textOf("CmpName_0"), "小王");
    // Both labels carry the player's name despite their object names; the company name is checked
    // in the store instead.
    EXPECT_EQ(textOf("CmpName_1"), "小王");
    EXPECT_EQ(find("UIIcon_1")->GetComponent<engine::Image>()->sprite, "cmplogo_0");
    EXPECT_EQ(GameTempDate.money, 5000);
    for (const char* panel : {"signPanel", "JlPanel", "lotteryPanel"}) EXPECT_FALSE(shown(panel)) << panel;
}

TEST_F(MenuTest, TheIconChooserEditsOneIconAtATime) {
    openMenu();
    click("cicon2");
    ASSERT_TRUE(shown("IconPanel"));
    EXPECT_EQ(textOf("infotext"), "选择玩家头像");
    // The chooser is expected to hold one entry per picture of the list being edited, here the
    // player avatars and later the company logos.
    const int entries = menu()->PeopleImg.size();
    EXPECT_EQ(Mui_IconChooseView::Instance->Content->childCount(), entries);
    click("Icon_3");
    EXPECT_EQ(frameOf(3), Mui_IconChooseView::kChosenFrame);
    // Entry 0 was the choice on opening, so picking entry 3 must also reset the old frame, or two
    // entries would look chosen.
    EXPECT_EQ(frameOf(0), Mui_IconChooseView::kOtherFrame);
    click("changIcon");
    EXPECT_FALSE(shown("IconPanel"));
    EXPECT_EQ(find("twoIcons_1")->GetComponent<engine::Image>()->sprite, "avatar_3");
    // Slot 0 holds the company icon and slot 1 the player's, the same order as twoIcons_0 and
    // twoIcons_1.
    EXPECT_EQ(menu()->twoIconsImgs, (std::vector<int>{0, 3})) << "the company icon choice is unchanged";

    click("cicon1");
    EXPECT_EQ(textOf("infotext"), "选择公司头像");
    EXPECT_EQ(frameOf(0), Mui_IconChooseView::kChosenFrame) << "the company's own choice is framed";
    click("Icon_5");
    click("changIcon");
    EXPECT_EQ(find("twoIcons_0")->GetComponent<engine::Image>()->sprite, "cmplogo_5");

    type("Cmpnames_0", "城市公交");
    type("Cmpnames_1", "小王");
    click("CreateCMP");
    EXPECT_EQ(store->GetInt("icon1"), 5);
    EXPECT_EQ(store->GetInt("icon2"), 3);
    // The header counts the other way round: UIIcon_0 is the player's avatar and UIIcon_1 the
    // company logo.
    EXPECT_EQ(find("UIIcon_0")->GetComponent<engine::Image>()->sprite, "avatar_3");
}

TEST_F(MenuTest, AShorterIconListHidesTheEntriesLeftOver) {
    openMenu();
    click("cicon1");
    Mui_IconChooseView* chooser = Mui_IconChooseView::Instance.get();
    chooser->ResetIcon({"a", "b", "c"});
    int visible = 0;
    // activeSelf() adds 0 or 1 per child. Counting over all the children matters, since surplus
    // entries may stay in the container while hidden.
    for (int k = 0; k < chooser->Content->childCount(); ++k) visible += chooser->Content->child(k)->activeSelf();
    EXPECT_EQ(visible, 3);
    chooser->ResetIcon(menu()->CmpImg);
    // Growing the list again must bring back an entry that the three-item list had hidden. Index 7
    // needs at least eight company pictures.
    EXPECT_TRUE(chooser->Content->child(7)->activeSelf());
}

TEST_F(MenuTest, TheDeveloperCompanyGrantsItsCurrencyOnceAtCreation) {
    struct Case {
        const char* what;
        const char* settings;  // settings.json's developer entry, or null for none
        const char* company;
        bool granted;
    } cases[] = {
        {"built-in name", nullptr, "lumfard", true},
        {"another name", nullptr, "lumfard2", false},
        {"name from the settings", R"({"developerCompanyName":"测试公司"})", "测试公司", true},
        {"the built-in name no longer counts", R"({"developerCompanyName":"测试公司"})", "lumfard", false},
        {"a wrong type keeps the built-in name", R"({"developerCompanyName":5})", "lumfard", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are static and outlive a case, so without this the name applied by one case
        // would decide the next one.
        MenuSettings::Reset();
        if (c.settings) MenuSettings::Apply(nlohmann::json::parse(c.settings));
        openMenu();
        type("Cmpnames_0", c.company);
        type("Cmpnames_1", "小王");
        click("CreateCMP");
        // With the grant, money is 5000 + 8000000 = 8005000 and diamonds are 10 + 1000000 =
        // 1000010; any other company name leaves 5000 and 10.
        EXPECT_EQ(GameTempDate.money, c.granted ? 5000 + 8000000 : 5000);
        EXPECT_EQ(GameTempDate.diamond, c.granted ? 10 + 1000000 : 10);
        EXPECT_EQ(store->GetInt("money"), 5000) << "stored at the next save point";
        runSeconds(1.05);
        EXPECT_EQ(textOf("money"), std::to_string(GameTempDate.money));
        engine::Engine::Shutdown();
        store->DeleteAll();
        // The order matters: the menu is gone before its data is wiped, and the save then writes a
        // fresh profile into the emptied store, as the fixture's SetUp does.
        GameTempDate.resetToInitialValues();
        GameTempDate.SaveAllDate();
    }
}

TEST(MenuSettingsFile, ReadsTheDeveloperNameAndKeepsTheDefaultOtherwise) {
    // A folder of its own: ctest runs the tests side by side, and other checkouts' tests too.
    std::string folder = (std::filesystem::temp_directory_path() / "citybus-menu-settings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the folder name is a mutable string. The
    // assertion stops the test before it writes to a folder that was not made.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/menu_settings.json";
    const std::string named = R"({"developerCompanyName":"开发公司"})";
    struct Case {
        std::string body;
        const char* name;
    } cases[] = {
        {R"({"developerCompanyName":"开发公司","configUrl":"https://x"})", "开发公司"},
        {R"({"configUrl":"https://x"})", "lumfard"},
        {"not json", "lumfard"},
        {"[1,2]", "lumfard"},
        {R"({"developerCompanyName":"开发公司","x":)" + std::string(300000, '[') + std::string(300000, ']') + "}",
         "lumfard"},
        {named + std::string(2 * 1024 * 1024, ' '), "lumfard"},
    };
    for (const auto& c : cases) {
        {
            // The inner scope closes the stream and so flushes it before LoadFile reads the path.
            // Truncating drops the previous, possibly longer, body.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.body;
        }
        // Back to the default first, so that a rejected file shows "lumfard" and not the name
        // loaded by an earlier case. The last two bodies contain a valid name but are refused for
        // extreme nesting and for size.
        MenuSettings::Reset();
        MenuSettings::LoadFile(path);
        EXPECT_EQ(MenuSettings::DeveloperCompanyName(), c.name) << c.body.substr(0, 80);
    }
    MenuSettings::Reset();
    MenuSettings::LoadFile(path + ".missing");
    EXPECT_EQ(MenuSettings::DeveloperCompanyName(), "lumfard");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// ---- gift codes -------------------------------------------------------------------------------

class GiftCodeTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        foundedCompany();
        openMenu();
        // As a configuration that arrived would leave them.
        GameTempDate.NetworkOk = true;
        GameTempDate.cdk_checknum = "CITYBUS2024";
        GameTempDate.cdk_money = 188;
        GameTempDate.cdk_diamond = 2;
        // Month 13 and day 32 are no calendar date, yet the code must still count as valid, so the
        // end time cannot depend on strict date parsing.
        GameTempDate.cdk_endTime = "2099_13_32";
        toasts();
    }
    void redeem(const std::string& code) {
        type("cdk_Text", code);
        click("CDkbtn");
    }
};

TEST_F(GiftCodeTest, ACodeIsPaidOnceInHundredsAndMustMatchExactly) {
    struct Case {
        const char* code;
        const char* toast;
    } wrong[] = {{"CITYBUS2024 ", "兑换码错误"}, {"citybus2024", "兑换码错误"}, {"", "兑换码错误"}};
    // A trailing space, a different case and an empty input are all refused: the code is neither
    // trimmed nor case-folded.
    for (const auto& c : wrong) {
        redeem(c.code);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast}) << "'" << c.code << "'";
    }
    EXPECT_EQ(GameTempDate.money, 5000);

    redeem("CITYBUS2024");
    EXPECT_EQ(toasts(), std::vector<std::string>{"兑换成功! 金币: 18800  钻石: 200"});
    EXPECT_EQ(GameTempDate.money, 5000 + 18800);
    EXPECT_EQ(GameTempDate.diamond, 10 + 200);
    // The configured 188 and 2 are hundreds: 188 * 100 = 18800 coins and 2 * 100 = 200 diamonds.
    // The new total of 23800 is already in the store, unlike the developer grant, which waits for
    // a save point.
    EXPECT_EQ(store->GetInt("money"), 23800);
    // The code's own text is the key of the claimed flag, and this flag is what a second attempt
    // runs into.
    EXPECT_TRUE(GameDataManager::GetBool("CITYBUS2024"));

    redeem("CITYBUS2024");
    EXPECT_EQ(toasts(), std::vector<std::string>{"已领取"});
    EXPECT_EQ(GameTempDate.money, 23800);
}

TEST_F(GiftCodeTest, AnExpiredCodePaysNothing) {
    GameTempDate.cdk_endTime = "2024_5_9";
    redeem("CITYBUS2024");
    EXPECT_EQ(toasts(), std::vector<std::string>{"领取失败,已过领取时效"});
    EXPECT_EQ(GameTempDate.money, 5000);
    // A refused code must not be marked as claimed, or it would stay unusable even if its end time
    // were extended.
    EXPECT_FALSE(GameDataManager::GetBool("CITYBUS2024"));
}

TEST_F(GiftCodeTest, WithoutConfigurationOrNetworkTheCodeCannotBeRedeemed) {
    // The code, amounts and end time from SetUp stay valid, so the refusal can come from this flag
    // alone.
    GameTempDate.NetworkOk = false;
    redeem("CITYBUS2024");
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络错误无法兑换"});
    EXPECT_EQ(GameTempDate.money, 5000);
}

}  // namespace
