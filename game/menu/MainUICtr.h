// The main-menu controller: profile header, currency bar, reward pop-ups, button dispatch,
// route map, garage, gift codes and company profile. Its operations are defined in one file per
// module (MainUICtr.cpp, RouteMap.cpp, Garage.cpp, GiftCodes.cpp, CompanyProfile.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameTempDate.h"

class MainUICtr : public engine::Component {
public:
    static inline engine::Handle<MainUICtr> Instance;

    // ==== menu: fields and operations of the menu, route map, gift codes and profile ====
    const char* typeName() const override { return "MainUICtr"; }

    // ---- pages and panels (MainUICtr.cpp) ----
    engine::Handle<engine::GameObject> MainUI;
    engine::Handle<engine::GameObject> MapChoose;
    engine::Handle<engine::GameObject> exitChoosePanel;  // the back bar over the map, bus list and garage
    engine::Handle<engine::GameObject> CreateCmpPlane;
    engine::Handle<engine::GameObject> LoadView;
    engine::Handle<engine::GameObject> UpdateGmPanel;
    engine::Handle<engine::GameObject> signPanel;
    engine::Handle<engine::GameObject> JlPanel;
    engine::Handle<engine::GameObject> lotteryPanel;
    engine::Handle<engine::GameObject> moreGame;
    engine::Handle<engine::Text> money;
    engine::Handle<engine::Text> diamond;
    engine::Handle<engine::Text> Toast;  // its parent is the toast box
    // [0], [1] the name hints of the creation panel; [2] the player level of the header.
    std::vector<engine::Handle<engine::Text>> hint;
    std::vector<engine::Handle<engine::Text>> CmpName;
    std::vector<engine::Handle<engine::Image>> UIIcon;  // [0] player icon, [1] company icon
    // [0] the daily gift's claim button; [6] re-enabled after a paint unlock by video.
    std::vector<engine::Handle<engine::Button>> everyBtns;
    // [0] the menu music, [1] the click sound.
    std::vector<engine::Handle<engine::AudioSource>> Sounds;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Every menu button: the selected object's name up to the first "_" is the command.
    void A_ClickBottom();
    void UpdateCoin();
    void ShowToast(const std::string& text);
    void CheckShowPanel(int step);
    void LaodScene();
    void ADvideoOver(int kind);
    engine::Routine OpenTimer();
    engine::Routine CloseToast();

    // ---- route map (RouteMap.cpp) ----
    engine::Handle<engine::GameObject> lvInfos;  // card containers; the first card is the template
    engine::Handle<engine::GameObject> guangzhoulvInfos;
    engine::Handle<engine::GameObject> shanghailvInfos;
    engine::Handle<engine::ToggleGroup> toggleGroup;  // the city tabs "1", "2", "3"
    engine::Handle<engine::GameObject> guangzhouLevelMask;
    engine::Handle<engine::GameObject> shanghaiLevelMask;
    engine::Handle<engine::GameObject> resetTimeBtn;
    engine::Handle<engine::Text> MapTime;
    engine::Handle<engine::GameObject> startLevel;  // the starred-route panel
    std::vector<std::string> levelBimg;             // route pictures by the table's picture column
    std::vector<std::string> carIcon;               // bus icons by bus index, shared with the garage
    bool notInitMap = true;

    engine::Routine ResetRandDate();
    // Starts the randomiser unless it is already running (a second start is ignored).
    void StartRandomiser();
    void MapchooseInit();
    // MapchooseInit without its refresh check: fills the cards from the current lists.
    void BuildRouteCards();
    // MapchooseInit once the lists exist in this run, the randomiser before that.
    void BuildRouteLists();
    void InitLvInfoView(engine::GameObject* container, int n);
    void UpdateLvInfos(LevelTable& table, engine::GameObject* container, const std::vector<int>& list, int n,
                       int offset);
    void ResetMapViewInfo(LevelTable& table, engine::GameObject* container, int n, const std::vector<int>& list,
                          int offset);
    void ResteLvInfo(LevelTable& table, const std::vector<int>& list, int n, int offset);
    void UpeateLevelMakeViable();
    void showResetTimeBtn(int city);
    // Bound to the city tabs: the tab switched on decides the refresh button.
    void A_CityTabChanged(bool on);
    bool RefreshDue() const;
    void OpenMap();
    void ChooseRoute(int card);
    void PlayStarred();
    void PlayNormal();
    void RefreshByVideo();
    void CountdownStep();

    // ---- gift codes and the menu's configuration fetch (GiftCodes.cpp) ----
    engine::Handle<engine::InputField> cdk_Text;

    void tStart();
    engine::Routine GetPhotos();
    engine::Routine CheckCDK();
    void RedeemGiftCode();
    void CheckCDKNums();

    // ---- company and player profile (CompanyProfile.cpp) ----
    std::vector<engine::Handle<engine::InputField>> Cmpnames;  // [0] company, [1] player
    std::vector<engine::Handle<engine::Image>> twoIcons;       // previews on the form
    std::vector<int> twoIconsImgs = {0, 0};                    // chosen company and player icon
    std::vector<std::string> CmpImg;
    std::vector<std::string> PeopleImg;
    engine::Handle<engine::GameObject> IconPanel;
    int cIconType = 1;  // the icon the chooser edits: 1 company, 2 player

    void A_TextHint1(std::string text);  // NOLINT(performance-unnecessary-value-param): a field's change event passes
                                         // its text by value
    void A_TextHint2(std::string text);  // NOLINT(performance-unnecessary-value-param)
    void OpenIconChooser(int type);
    void ChooseIcon(int n);
    void TakeChosenIcon();
    void CreateCompany();

    // ---- daily gift (MainUICtr.cpp) ----
    void OpenDailyGift();
    void ClaimDailyGift();
    // ==== end menu ====

    // ==== garage: fields and operations of the bus selection and garage (Garage.cpp) ====
    // ---- bus selection ----
    // The bus selection's own view (list, arrows, buy button): shown by carChoose, gone on leaving.
    engine::Handle<engine::GameObject> ChooseCarView;
    // The bus list; its first child is the entry "carc_0" and the template of the others.
    // Entry children: 0 selection frame, 1 bus icon, 2 lock mark, 3 name text.
    engine::Handle<engine::GameObject> ChooseCarPanel;
    // The buy button: child 0 the coin-price look, child 1 the diamond-price look.
    engine::Handle<engine::GameObject> unlockCarBtn;
    std::vector<engine::Handle<engine::Text>> unlockCarBtnText;  // [0] coin price, [1] diamond price

    // ---- garage (paint view) ----
    engine::Handle<engine::GameObject> PaintView;
    engine::Handle<engine::GameObject> SkinPanel;        // the skin grid is its child 0 / 0 / 0
    engine::Handle<engine::GameObject> tyBtn;            // colour grid container (grid at child 0 / 0 / 0)
    engine::Handle<engine::GameObject> ColorPanel;       // pattern (skin) grid container
    engine::Handle<engine::GameObject> SkinChoosePanel;  // the skin grid, taken at menu start
    engine::Handle<engine::GameObject> SkinColorPanel;   // the colour grid, taken at menu start
    std::vector<std::string> SkinSprite;                 // skin pictures, 13 per bus: skin k of bus b at k + 13 * b
    std::vector<glm::vec4> busSkincolor;                 // swatch of colour k at entry k (1 to 12)
    std::vector<glm::vec4> DefCarColors;                 // each bus's own colour, for colour 0 and skin 0
    // The unlock button of a locked preview: child 0 the coin-price look (its child 0 holds the
    // price text), child 1 the video look.
    engine::Handle<engine::GameObject> unlockBtn;
    engine::Handle<engine::Camera> showCamera;
    std::vector<float> CameraFivew = {23, 27, 24, 28, 28, 20, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    int cskinType = 1;  // the grid the marks refer to: 1 colours, 2 skins
    int s_type = 0;     // the locked preview the unlock button would unlock: 1 skin, 2 colour
    int s_index = 0;
    engine::TweenPtr fovTween;

    // Takes the two grids from their containers (menu start); harmless to call again.
    void TakePaintGrids();
    void carChooseInit();
    void ChangeChooseView();
    void unlockCarBtnClick();
    void SkinInit();
    void colorInit();
    void ResetCarSkinIcon();
    void DIYPanelChoose();
    void UnlockBtn(bool unlocked, int type, int index);
    void UnlockClick();
    void SaveSkins();
    void UpdateCameraFview(int bus);
    void ShowHeldBus();  // the bus holder showed another bus: the garage camera frames it

    // The dispatcher's commands of the bus selection and the garage.
    void OpenCarChoose();          // carChoose
    void OpenGarage();             // carChange
    void ShowPrevCar();            // carTup
    void ShowNextCar();            // carDown
    void ShowCar(int bus);         // carc_N
    void ToggleColorGrid();        // colorpanel
    void TogglePatternGrid();      // tuanPanel
    void PreviewSkin(int index);   // Skin_N
    void PreviewColor(int index);  // Color_N
    void LeaveGarage();            // the garage's step of exitToMainUI: previews taken back

    // Price rules: coins for a skin or colour (0 for the ones unlocked by a video).
    static int SkinPrice(int index);
    static int ColorPrice(int index);
    static bool BusPaidInDiamonds(int price);   // at most 10000
    static bool BusPriceShowsCoins(int price);  // the buy button's coin look, from 1001
    // ==== end garage ====
};
