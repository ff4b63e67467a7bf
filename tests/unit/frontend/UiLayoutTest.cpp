// Interface layout and pointer hits: which element is under the pointer and who gets the event.
#ifdef CITYBUS_HAS_FRONTEND
#include <gtest/gtest.h>

#include "../engine/EngineTestSupport.h"
#include "engine/ui/Widgets.h"
#include "frontend/UiLayout.h"

using namespace engine;
using frontend::hitTest;

namespace {

// A behaviour of the game's own (a drag surface), not a widget.
class DragSurface : public Component {
public:
    // The body is empty because the tests ask only which object is chosen. Having a drag handler
    // is what should make this object a receiver.
    void OnDrag(glm::vec2) override {}
};

// The rectangle is relative to the parent. OK at (20, 20) inside Panel at (100, 100) covers x 120
// to 220 and y 120 to 170 on the screen.
GameObject* element(Scene& s, const char* name, GameObject* parent, UiRect r) {
    GameObject* g = s.CreateObject(name, parent);
    g->rect = r;
    return g;
}

class UiLayout : public enginetest::EngineTest {
protected:
    // The nodes are collected once here, after the scene is loaded. A test that adds or changes a
    // canvas has to call collectUi again before it asks for a hit.
    void SetUp() override {
        enginetest::loadScene([this](Scene& s) {
            // A canvas made first but sorted above the main one: its button wins where they overlap.
            GameObject* top = s.CreateObject("TopCanvas");
            top->AddComponent<Canvas>()->sortingOrder = 5;
            // Look, on the main canvas, spans x 600 to 800 and y 100 to 300 and so covers this
            // button completely. Only the sorting order can give the button the hit.
            element(s, "TopButton", top, {700, 150, 50, 50})->AddComponent<Button>();

            GameObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            GameObject* panel = element(s, "Panel", canvas, {100, 100, 400, 300});
            // "OK" with a picture child and a label child, inside the panel (offset from it).
            GameObject* ok = element(s, "OK", panel, {20, 20, 100, 50});
            ok->AddComponent<Image>();
            ok->AddComponent<Button>();
            // The icon has a picture but no handler. A point on its 30-pixel width, such as (130,
            // 140), must find its receiver in the parent.
            element(s, "Icon", ok, {0, 0, 30, 50})->AddComponent<Image>();
            element(s, "Label", ok, {0, 0, 100, 50})->AddComponent<Text>()->text = "确定";
            // Two overlapping buttons: the later one lies on top.
            element(s, "Under", panel, {200, 20, 100, 50})->AddComponent<Button>();
            // On the screen Under spans x 300 to 400 and Over 350 to 450. The point at 380 lies in
            // both, 320 only in Under and 430 only in Over.
            element(s, "Over", panel, {250, 20, 100, 50})->AddComponent<Button>();
            // A see-through group over "Through", and a picture that blocks over "Blocked".
            element(s, "Through", panel, {20, 120, 100, 50})->AddComponent<Button>();
            GameObject* glass = element(s, "Glass", panel, {0, 110, 150, 80});
            glass->AddComponent<Image>();
            // Glass covers x 100 to 250 and y 210 to 290, all of Through. Without this flag its
            // picture would stop the pointer just as Cover does below.
            glass->AddComponent<CanvasGroup>()->blocksRaycasts = false;
            element(s, "Blocked", panel, {200, 120, 100, 50})->AddComponent<Button>();
            // Cover spans x 290 to 440 and y 210 to 290, which encloses Blocked. It has no
            // handler, and its parent has none either, so the expected receiver is empty.
            element(s, "Cover", panel, {190, 110, 150, 80})->AddComponent<Image>();
            element(s, "Hidden", panel, {20, 220, 100, 50})->AddComponent<Button>();
            s.FindObject("Hidden")->SetActive(false);
            // The panel offset puts this at (300, 320), exactly the point the test asks about, so
            // only the missing size can rule it out.
            element(s, "Empty", panel, {200, 220, 0, 0})->AddComponent<Button>();
            element(s, "Look", canvas, {600, 100, 200, 200})->AddComponent<DragSurface>();
            GameObject* dd = element(s, "Quality", canvas, {600, 400, 200, 40});
            dd->AddComponent<Dropdown>()->options = {"低", "中", "高"};
        });
        nodes = frontend::collectUi(SceneManager::LoadedScenes());
    }
    // An empty string stands for no receiver, which lets the tables compare plain text without a
    // null case. The returned pointer belongs to the object's name, so use it while that object is
    // alive.
    const char* receiverAt(float x, float y) const {
        const auto h = hitTest(nodes, {x, y});
        return h.receiver ? h.receiver->name.c_str() : "";
    }
    std::vector<frontend::UiNode> nodes;
};

}  // namespace

TEST_F(UiLayout, PointerEventsGoToTheTopmostElementThatTakesThem) {
    const struct {
        float x, y;
        const char* receiver;
        const char* why;
    } cases[] = {
        {130, 140, "OK", "a picture child passes the event to its button"},
        {200, 140, "OK", "a text child takes no rays; the button under it does"},
        {119, 119, "", "offsets add up: (100,100) + (20,20) is the button's corner, 119 is outside"},
        {380, 140, "Over", "where they overlap the later sibling lies on top"},
        {320, 140, "Under", "outside the top one"},
        {430, 140, "Over", ""},
        {150, 240, "Through", "a group that does not block rays lets the pointer through"},
        {350, 240, "", "a picture on top blocks, though it handles nothing"},
        {150, 340, "", "inactive objects are not there"},
        {300, 320, "", "an element without size is never hit"},
        {650, 150, "Look", "a behaviour of the game's own receives drags"},
        {720, 170, "TopButton", "a canvas with a higher sorting order lies above"},
        {50, 50, "", "nothing there"},
    };
    for (auto& c : cases) EXPECT_STREQ(receiverAt(c.x, c.y), c.receiver) << c.x << "," << c.y << ": " << c.why;
}

// The canvases are found once and kept while nothing comes, goes or is switched: a canvas made,
// switched off or given another sorting order later still counts at once.
TEST_F(UiLayout, CanvasesMadeOrChangedAfterALayoutCountAtOnce) {
    Scene* s = SceneManager::GetActiveScene();
    GameObject* late = s->CreateObject("LateCanvas");
    late->AddComponent<Canvas>()->sortingOrder = 9;
    // This has the same rectangle as TopButton, so the canvas order alone decides between the two.
    element(*s, "LateButton", late, {700, 150, 50, 50})->AddComponent<Button>();
    nodes = frontend::collectUi(SceneManager::LoadedScenes());
    EXPECT_STREQ(receiverAt(720, 170), "LateButton");
    late->GetComponent<Canvas>()->sortingOrder = 1;  // now under TopCanvas (5)
    nodes = frontend::collectUi(SceneManager::LoadedScenes());
    EXPECT_STREQ(receiverAt(720, 170), "TopButton");
    s->FindObject("TopCanvas")->SetActive(false);
    nodes = frontend::collectUi(SceneManager::LoadedScenes());
    // Look on the main canvas also covers this point. With TopCanvas off, order 1 still has to
    // beat the main canvas.
    EXPECT_STREQ(receiverAt(720, 170), "LateButton");
}

TEST_F(UiLayout, AnExpandedDropdownListLiesAboveEverything) {
    auto* dd = FindObject("Quality")->GetComponent<Dropdown>();
    // The flag is set after the nodes were collected, and no new collectUi follows. The hit test
    // has to read the dropdown's present state.
    dd->expanded = true;
    const struct {
        float x, y;
        int option;
    } cases[] = {{700, 460, 0}, {700, 500, 1}, {700, 540, 2}, {700, 420, -1}, {50, 50, -1}};
    // The field ends at y 440 and each row is 40 high, so the rows start at 440, 480 and 520, and
    // y 500 is option 1. The field itself (420) and a far point (50, 50) give option -1 but still
    // report the dropdown, because an open list takes the pointer outside its rows too.
    for (auto& c : cases) {
        const auto h = hitTest(nodes, {c.x, c.y});
        EXPECT_EQ(h.dropdown, dd->gameObject()) << c.y;
        EXPECT_EQ(h.dropdownOption, c.option) << c.y;
    }
    dd->expanded = false;
    EXPECT_EQ(hitTest(nodes, {700, 460}).dropdown, nullptr);
}

TEST(UiLayoutRules, DropdownListOpensUpwardsNearTheBottom) {
    const auto below = frontend::dropdownOptionRects({0, 100, 200, 40}, 3);
    ASSERT_EQ(below.size(), 3u);
    EXPECT_FLOAT_EQ(below[0].y, 140);
    EXPECT_FLOAT_EQ(below[2].y, 220);
    // Opening downwards, three rows would start at 690 and end at 810, past the 720 reference
    // height. They go above the field instead: 650 - 3 * 40 = 530, with the last row ending at the
    // field's top edge.
    const auto above = frontend::dropdownOptionRects({0, 650, 200, 40}, 3);
    EXPECT_FLOAT_EQ(above[0].y, 530);
    EXPECT_FLOAT_EQ(above[2].y + above[2].h, 650);
    EXPECT_TRUE(frontend::dropdownOptionRects({0, 0, 10, 10}, 0).empty());
}

TEST(UiLayoutRules, ReferenceScreenScalesUniformlyAndCentres) {
    const struct {
        int w, h;
        float scale, ox, oy;
    } cases[] = {{1280, 720, 1, 0, 0},
                 {1920, 1080, 1.5f, 0, 0},
                 {1280, 1024, 1, 0, 152},
                 {2560, 720, 1, 640, 0},
                 {640, 360, 0.5f, 0, 0}};
    // The scale is the smaller of w / 1280 and h / 720, and the space left over is split evenly.
    // For 1280 x 1024 the scale is 1 and the vertical offset is (1024 - 720) / 2 = 152.
    for (auto& c : cases) {
        const auto s = frontend::UiScale::forWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(s.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.offset.x, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.offset.y, c.oy) << c.w << "x" << c.h;
        // The two conversions must undo each other, offset included, or pointer positions would
        // not match what is drawn.
        const glm::vec2 p = s.toReference(s.toPixels({333, 222}));
        EXPECT_NEAR(p.x, 333, 1e-3);
        EXPECT_NEAR(p.y, 222, 1e-3);
    }
}

TEST(UiLayoutRules, SliderValueFollowsThePointerAlongTheTrack) {
    const engine::UiRect track{100, 0, 200, 20};
    const struct {
        float x, lo, hi, value;
    } cases[] = {{50, 0, 1, 0},  {100, 0, 1, 0},    {200, 0, 1, 0.5f},
                 {400, 0, 1, 1}, {150, 10, 30, 15}, {200, 1, 0, 0.5f}};
    // The value is lo plus the travelled share of hi - lo, with the share held between 0 and 1. At
    // x 150 the share is 50 / 200, so 10 to 30 gives 15. A reversed range, 1 to 0, works the same
    // way.
    for (auto& c : cases) EXPECT_FLOAT_EQ(frontend::sliderValueAt(track, c.x, c.lo, c.hi), c.value) << c.x;
    // The share would need a division by zero here, so the low end is expected.
    EXPECT_FLOAT_EQ(frontend::sliderValueAt({0, 0, 0, 0}, 5, 2, 3), 2) << "a track without width";
}
#endif
