// What makes the window playable beyond drawing: keyboard shortcuts onto the driving screen's
// buttons, panels whose controllers let clicks through, turned and scaled interface elements
// (the lucky wheel, the steering wheel, the joystick knob), and what sprite ids draw as.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include <cmath>

#include "../engine/EngineTestSupport.h"
#include "engine/ui/Widgets.h"
#include <SDL2/SDL_gamecontroller.h>

#include "frontend/KeyShortcuts.h"
#include "frontend/ProceduralTextures.h"
#include "engine/render/PictureColours.h"
#include "frontend/UiLayout.h"

using namespace engine;

namespace {

// A controller of the game's own that handles nothing itself.
class PanelController : public Component {};

// A rect is measured from the parent's corner, which the turned-element tests rely on: a child at
// x 90 in a parent at x 100 is laid out at 190. A null parent makes the object a root of the
// scene.
GameObject* element(Scene& s, const char* name, GameObject* parent, UiRect r) {
    GameObject* g = s.CreateObject(name, parent);
    g->rect = r;
    return g;
}

// The picture and the button share one object, while the label is a child of the same size lying
// over it. A hit on the label's area must therefore still resolve to the button's own object, the
// one whose name the tests compare. The label's rect starts at 0, 0 because it is relative to the
// button.
GameObject* button(Scene& s, const char* name, GameObject* parent, UiRect r) {
    GameObject* g = element(s, name, parent, r);
    g->AddComponent<Image>();
    g->AddComponent<Button>();
    element(s, "label", g, {0, 0, r.w, r.h})->AddComponent<Text>()->text = name;
    return g;
}

// Looks the key up in the real shortcut table, so the tests follow the table and not a copy of it.
// A key that is missing records a failure and yields an empty shortcut, which lets the rest of the
// test run on.
const frontend::KeyShortcut& shortcut(const char* key) {
    // Wrapping the key in a string compares the characters; two plain character pointers would be
    // compared by address.
    for (const auto& s : frontend::keyShortcuts())
        if (std::string(s.key) == key) return s;
    // Static because the function returns a reference, which has to outlive the call.
    static const frontend::KeyShortcut none{"", {}, ""};
    ADD_FAILURE() << "no shortcut for " << key;
    return none;
}

// A small driving screen whose order of creation matters: the pause panel and the gear cover are
// made after the dashboard buttons, so they lie over them once shown. Both start inactive, leaving
// the dashboard reachable until a test switches one on.
class DrivingScreen : public enginetest::EngineTest {
protected:
    void SetUp() override {
        enginetest::loadScene([this](Scene& s) {
            GameObject* hud = element(s, "PlayUI", nullptr, {0, 0, 1280, 720});
            hud->AddComponent<Canvas>();
            button(s, "SetEngine", hud, {20, 540, 110, 60});
            button(s, "Dashboard_2", hud, {280, 540, 64, 60});
            gear = button(s, "GearChange", hud, {1000, 540, 70, 60});
            button(s, "Pause", hud, {1220, 4, 52, 48});
            // A screen-sized controller over the dashboard, as the scheme switcher is.
            GameObject* controls = element(s, "MobileControls", hud, {0, 0, 1280, 720});
            // This object has a controller but no picture, and it spans the whole screen after the
            // buttons. If a bare component were enough to take clicks, every dashboard button
            // below it would be out of reach.
            controls->AddComponent<PanelController>();
            element(s, "buttonsGroup", controls, {0, 0, 1280, 720});
            pause = element(s, "pausePanel", hud, {0, 0, 1280, 720});
            pause->AddComponent<Image>();
            button(s, "exitpause", pause, {430, 160, 420, 50});
            pause->SetActive(false);
            // The cover spans 990 to 1090 across and 530 to 610 down, so it hides the gear switch
            // (1000 to 1070, 540 to 600) entirely and reaches no other button.
            cover = element(s, "gearCover", hud, {990, 530, 100, 80});
            cover->AddComponent<Image>();
            cover->SetActive(false);
        });
    }
    // Lays the interface out anew on each call, so a change to an active flag or to interactable
    // just before it is taken into account. No target gives an empty string, which compares
    // cleanly with a name. The returned pointer belongs to the object's name and lasts as long as
    // that object does.
    const char* target(const char* key) {
        GameObject* g = frontend::shortcutTarget(frontend::collectUi(SceneManager::LoadedScenes()), shortcut(key));
        return g ? g->name.c_str() : "";
    }
    GameObject* gear = nullptr;
    GameObject* pause = nullptr;
    GameObject* cover = nullptr;
};

TEST_F(DrivingScreen, ShortcutsClickOnlyWhatAMouseCouldClick) {
    EXPECT_STREQ(target("e"), "SetEngine") << "through the screen-sized controller above it";
    EXPECT_STREQ(target("3"), "Dashboard_2");
    EXPECT_STREQ(target("g"), "GearChange");
    EXPECT_STREQ(target("escape"), "Pause");
    EXPECT_STREQ(target("1"), "") << "no wiper switch on this screen";

    pause->SetActive(true);
    EXPECT_STREQ(target("escape"), "exitpause") << "the open pause panel's resume comes first";
    EXPECT_STREQ(target("p"), "exitpause");
    // SetEngine is itself still active and enabled here; what rules it out is the panel's
    // screen-sized picture lying above it.
    EXPECT_STREQ(target("e"), "") << "the pause panel covers the dashboard";
    pause->SetActive(false);

    cover->SetActive(true);
    EXPECT_STREQ(target("g"), "") << "a picture over the gear switch";
    cover->SetActive(false);
    // The cover is hidden again first, so the disabled flag is the one thing left that can refuse
    // the click.
    gear->GetComponent<Button>()->interactable = false;
    EXPECT_STREQ(target("g"), "") << "a disabled button";
}

TEST(GameControllerButtons, StandForTheKeysOfTheSameActions) {
    const struct {
        int button;
        const char* key;
        const char* action;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "return", "start driving / collect"},
        {SDL_CONTROLLER_BUTTON_B, "space", "handbrake"},
        {SDL_CONTROLLER_BUTTON_X, "h", "horn, held"},
        {SDL_CONTROLLER_BUTTON_Y, "c", "next camera view"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "z", "left indicator"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "x", "right indicator"},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, "v", "hazard lamps"},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "m", "big map"},
        {SDL_CONTROLLER_BUTTON_BACK, "f1", "key help"},
        {SDL_CONTROLLER_BUTTON_START, "escape", "pause"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "up", "accelerate"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left", "steer"},
    };
    for (const auto& c : cases) {
        const char* key = frontend::controllerButtonKey(c.button);
        // A button without a key comes back as null; it is turned into an empty string so the
        // failure shows a plain mismatch beside the action's name.
        EXPECT_STREQ(key ? key : "", c.key) << c.action;
    }
    EXPECT_EQ(frontend::controllerButtonKey(SDL_CONTROLLER_BUTTON_GUIDE), nullptr) << "the system's own button";
}

TEST_F(DrivingScreen, AContainerWithAControllerLetsClicksThrough) {
    const auto nodes = frontend::collectUi(SceneManager::LoadedScenes());
    // The point is the middle of SetEngine: 20 + 110 / 2 = 75 and 540 + 60 / 2 = 570.
    EXPECT_EQ(frontend::hitTest(nodes, {75, 570}).receiver->name, "SetEngine");
    // At the screen's centre lie the canvas, the controls container and its group, none of which
    // has a picture or a button. The exitpause panel covers this point too, but it is inactive.
    EXPECT_EQ(frontend::hitTest(nodes, {640, 360}).receiver, nullptr) << "nothing in the middle takes the click";
}

// ---- turned and scaled elements ----------------------------------------------------------

class TurnedElements : public enginetest::EngineTest {
protected:
    // The canvas starts at 0, 0, so the rects of its direct children can be read as screen
    // positions. The prize is the one element nested deeper, which shows whether a parent's turn
    // reaches its children.
    void SetUp() override {
        enginetest::loadScene([this](Scene& s) {
            GameObject* canvas = element(s, "Canvas", nullptr, {0, 0, 1280, 720});
            canvas->AddComponent<Canvas>();
            wheel = element(s, "wheel", canvas, {100, 100, 200, 200});
            // A prize at the top of the wheel: turning the wheel carries it round the centre.
            prize = element(s, "prize", wheel, {90, 0, 20, 20});
            knob = element(s, "knob", canvas, {500, 500, 40, 40});
            badge = element(s, "badge", canvas, {700, 100, 40, 20});
        });
    }
    // Collects the interface again each time, so a transform edited just before the call shows in
    // the result. The node is returned by value because the collected list is gone when the
    // function ends.
    frontend::UiNode node(GameObject* g) {
        for (const auto& n : frontend::collectUi(SceneManager::LoadedScenes()))
            if (n.object == g) return n;
        ADD_FAILURE() << "not laid out: " << g->name;
        return {};
    }
    // Maps the middle of the element, in its own unturned coordinates, through its transform. The
    // third component of 1 makes the translation count. The upright prize's middle (10, 10) comes
    // out at (200, 110).
    static glm::vec2 centre(const frontend::UiNode& n) {
        return glm::vec2(n.transform * glm::vec3(n.object->rect.w / 2, n.object->rect.h / 2, 1.0f));
    }
    GameObject *wheel = nullptr, *prize = nullptr, *knob = nullptr, *badge = nullptr;
};

TEST_F(TurnedElements, TransformsMoveTurnAndScaleAboutTheCentre) {
    const frontend::UiNode upright = node(prize);
    EXPECT_TRUE(frontend::isUpright(upright.transform));
    EXPECT_FLOAT_EQ(upright.rect.x, 190);
    EXPECT_FLOAT_EQ(upright.rect.y, 100);

    // A quarter turn counter-clockwise (the game's +90) brings the top of the wheel to its left.
    wheel->transform.localEulerAngles.z = 90.0f;
    const frontend::UiNode turned = node(prize);
    EXPECT_FALSE(frontend::isUpright(turned.transform));
    // The wheel's centre is (200, 200) and the upright prize's centre (200, 110), 90 above it.
    // After the quarter turn the prize is 90 to the left instead, at (110, 200).
    EXPECT_NEAR(centre(turned).x, 110, 1e-3);
    EXPECT_NEAR(centre(turned).y, 200, 1e-3);
    // For a turned element the rect is the box around it, not its own outline.
    EXPECT_NEAR(node(wheel).rect.x, 100, 1e-3) << "a square turned a quarter covers the same box";

    // The joystick knob's offset: x to the right, y up as the game writes it.
    knob->transform.localPosition = {12.0f, 8.0f, 0.0f};
    EXPECT_FLOAT_EQ(node(knob).rect.x, 512);
    // The screen's y grows downwards, so an offset of 8 up is subtracted: 500 - 8 = 492.
    EXPECT_FLOAT_EQ(node(knob).rect.y, 492);

    // A pulsing icon grows about its centre.
    badge->transform.localScale = glm::vec3(2.0f);
    const engine::UiRect grown = node(badge).rect;
    // The badge's centre (720, 110) stays put while 40 x 20 becomes 80 x 40, so the left edge is
    // 720 - 40 = 680 and the top 110 - 20 = 90.
    EXPECT_NEAR(grown.x, 680, 1e-3);
    EXPECT_NEAR(grown.y, 90, 1e-3);
    EXPECT_NEAR(grown.w, 80, 1e-3);
    EXPECT_NEAR(grown.h, 40, 1e-3);
}

// ---- sprite ids ------------------------------------------------------------------------------

TEST(InterfacePictures, SpriteIdsDrawAsWhatTheyName) {
    using frontend::TextureKind;
    // Each row gives an id and the recipe expected for it. The icon name is empty for kinds other
    // than Icon, and numbered ids such as route_12 share one icon name without the number.
    const struct {
        const char* id;
        TextureKind kind;
        const char* icon;
        bool keepAspect;
    } cases[] = {
        {"ui/coin", TextureKind::Icon, "coin", true},
        {"ui/icon_diamond", TextureKind::Icon, "diamond", true},
        {"ui/star_off", TextureKind::Icon, "star_off", true},
        {"badge_star", TextureKind::Icon, "star", true},
        {"bus_icon_4", TextureKind::Icon, "bus", true},
        {"avatar_2", TextureKind::Icon, "avatar", true},
        {"cmplogo_5", TextureKind::Icon, "logo", true},
        {"route_12", TextureKind::Icon, "route", false},
        {"ui/hue_strip", TextureKind::Icon, "hue", false},
        {"ui/shade_square", TextureKind::Icon, "shade", false},
        {"ui/lottery_wheel", TextureKind::Icon, "prize_wheel", true},
        {"ui/steering_wheel", TextureKind::Icon, "steering", true},
        {"ui/joystick_knob", TextureKind::Icon, "knob", true},
        {"ui/dashboard_3", TextureKind::Icon, "dashboard", true},
        {"ui/ctrl_tilt", TextureKind::Icon, "ctrl_tilt", true},
        {"ui/panel_sign", TextureKind::Panel, "", false},
        {"ui/sign_day", TextureKind::Panel, "", false},
        {"ui/frame_selected", TextureKind::Frame, "", false},
        {"ui/sign_today", TextureKind::Frame, "", false},
        {"start_background", TextureKind::Scenery, "", false},
        {"background", TextureKind::Badge, "", false},
        {"ui/porp_3", TextureKind::Icon, "shop_item", true},
    };
    for (auto& c : cases) {
        const auto r = frontend::recipeFor(c.id);
        EXPECT_EQ(r.kind, c.kind) << c.id;
        EXPECT_EQ(r.icon, c.icon) << c.id;
        EXPECT_EQ(r.keepAspect, c.keepAspect) << c.id;
        EXPECT_TRUE(r.label.empty() || r.kind == TextureKind::Badge) << c.id << ": only badges carry a number";
    }
    // The number is kept apart from the icon name, so one dashboard icon can serve several
    // variants.
    EXPECT_EQ(frontend::recipeFor("ui/dashboard_3").number, 3);
}

TEST(InterfacePictures, IconsAreShapesOnAClearGroundAndDifferByNumber) {
    for (const char* id : {"ui/coin", "ui/diamond", "ui/star_on", "ui/lock", "bus_icon_0", "avatar_1"}) {
        const frontend::Pixels p = frontend::makeTexture(id, 64);
        EXPECT_EQ(p.rgba[3], 0) << id << ": the corner is clear";
        // Four bytes a pixel, rows of 64: this is the alpha of the pixel at column 32, row 32.
        EXPECT_GT(p.rgba[(32 * 64 + 32) * 4 + 3], 200) << id << ": the middle is drawn";
    }
    EXPECT_NE(frontend::makeTexture("bus_icon_1", 32).rgba, frontend::makeTexture("bus_icon_2", 32).rgba);
    EXPECT_NE(frontend::makeTexture("route_1", 32).rgba, frontend::makeTexture("route_2", 32).rgba);
}

// Over a square of the hue, the shade picture gives what the colour picker reads at that spot:
// (white + (hue - white) * across) * brightness, brightness 1 at the top and 0 at the foot.
// The bus icons wear the body colour the game gives each model; the shop's goods and the skins
// are pictures, not numbers.
TEST(InterfacePictures, BusIconsWearTheirModelsPaintAndGoodsArePictures) {
    const struct {
        int bus;
        glm::vec3 paint;
    } cases[] = {{0, {0.2f, 0.55f, 0.85f}}, {2, {0.9f, 0.3f, 0.2f}}, {4, {0.95f, 0.75f, 0.2f}}};
    // The list is indexed by bus number, so it needs five entries to reach bus 4. Buses 1 and 3
    // are not under test and stay grey.
    std::vector<glm::vec4> colours(5, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    for (const auto& c : cases) colours[static_cast<size_t>(c.bus)] = glm::vec4(c.paint, 1.0f);
    engine::PictureColours::Set("bus", colours);
    for (const auto& c : cases) {
        const frontend::Pixels p = frontend::makeTexture("bus_icon_" + std::to_string(c.bus), 64);
        const uint8_t* body = &p.rgba[(35 * 64 + 12) * 4];  // the lower body, left of the door
        const glm::vec3 seen{body[0] / 255.0f, body[1] / 255.0f, body[2] / 255.0f};
        // The body is the paint, a touch darker towards its foot.
        const glm::vec3 ratio = seen / c.paint;
        // Shading scales the three channels alike, so equal ratios mean the paint's hue is kept.
        // Paint (0.9, 0.3, 0.2) at nine tenths is (0.81, 0.27, 0.18), a ratio of 0.9 in each
        // channel.
        EXPECT_NEAR(ratio.r, ratio.g, 0.08f) << "bus " << c.bus;
        EXPECT_NEAR(ratio.g, ratio.b, 0.08f) << "bus " << c.bus;
        EXPECT_GT(ratio.r, 0.8f) << "bus " << c.bus;
    }
    // The colours are shared state outside this test, so they are emptied again before other
    // pictures are made.
    engine::PictureColours::Set("bus", {});
    std::vector<std::vector<uint8_t>> goods;
    for (int i = 0; i < 6; ++i) {
        const auto r = frontend::recipeFor("ui/porp_" + std::to_string(i));
        EXPECT_TRUE(r.label.empty()) << "item " << i << " carries a numeral";
        goods.push_back(frontend::makeTexture("ui/porp_" + std::to_string(i), 32).rgba);
        // Comparing each picture with the earlier ones covers every pair once, 15 for six items.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(goods[static_cast<size_t>(i)], goods[static_cast<size_t>(j)]) << i << " and " << j;
    }
    EXPECT_TRUE(frontend::recipeFor("skin_3").label.empty()) << "a skin is its swatch, without a numeral";
}

TEST(InterfacePictures, ShadeSquareOverItsHueIsThePickersSquare) {
    const int n = 64;
    const frontend::Pixels p = frontend::makeTexture("ui/shade_square", n);
    const glm::vec3 hue{0.1f, 0.8f, 0.3f};
    for (int y : {0, 20, 40, 63})
        for (int x : {0, 31, 63}) {
            const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * n + x) * 4];
            const float a = px[3] / 255.0f;
            // Lays the picture over the flat hue as ordinary alpha blending does: the picture's
            // colour weighted by its alpha, plus the hue weighted by the rest.
            const glm::vec3 drawn = glm::vec3(px[0], px[1], px[2]) / 255.0f * a + hue * (1.0f - a);
            // Positions are taken at pixel centres, hence the half. At x 63, y 0 both across and
            // bright are 63.5 / 64, about 0.992, and the red wanted is (1 - 0.9 * 0.992) * 0.992,
            // about 0.106.
            const float across = (x + 0.5f) / n, bright = 1.0f - (y + 0.5f) / n;
            const glm::vec3 want = (glm::vec3(1.0f) + (hue - glm::vec3(1.0f)) * across) * bright;
            // The tolerance leaves room for colour and alpha having been rounded to 8 bits.
            EXPECT_NEAR(glm::length(drawn - want), 0.0f, 0.02f) << x << "," << y;
        }
}

}  // namespace
#endif
