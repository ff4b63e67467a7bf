// Dragging in the in-cab view and on the orbit control: the pitch and yaw limits, the spring
// back, and the knob that follows the finger.
#include "AidsTestSupport.h"
#include "game/level/hud/ChangeFpsCamera.h"
#include "game/level/hud/ShowChangeCamera.h"

namespace aidstest {
namespace {

// A bare scene with a camera node and the control under test.
template <class Control>
class DragTest : public AidsTest {
protected:
    // Registers a small scene and loads it. The builder fills head, knob and control, and the
    // frame run afterwards lets the control start before a test drags it. Calling it again
    // replaces the pointers, so those from an earlier scene must not be kept.
    void build(bool withKnob = false) {
        engine::SceneManager::Register("Drag", 51, [this, withKnob](engine::Scene& s) {
            engine::GameObject* root = s.CreateObject("root");
            head = root->CreateChild("Ros");
            engine::GameObject* pad = root->CreateChild("pad");
            pad->rect = {0, 0, 120, 120};
            if (withKnob) {
                // The knob has to exist before the control starts, because the control looks it up
                // itself. At 35 with a width of 50 it sits in the middle of the 120 wide pad.
                knob = pad->CreateChild("knob");
                knob->rect = {35, 35, 50, 50};
            }
            control = pad->AddComponent<Control>();
            control->Ros = head;
        });
        engine::SceneManager::LoadScene("Drag");
        runFrames(1);
    }
    // Press, one drag step by (dx, dy) screen units (y grows downwards), no release.
    void drag(float dx, float dy) {
        // Pressing at the origin makes the drag point equal to the distance moved.
        control->MouseDown({0.0f, 0.0f});
        control->MouseDrag({dx, dy});
    }
    glm::vec3 angles() const { return head->transform.localEulerAngles; }
    engine::GameObject* head = nullptr;
    engine::GameObject* knob = nullptr;
    Control* control = nullptr;
};

using InCabLook = DragTest<ChangeFpsCamera>;
using OrbitPad = DragTest<ShowChangeCamera>;

TEST_F(InCabLook, PitchAndYawStayWithinTheDriversReach) {
    build();
    struct Step {
        glm::vec3 from;
        float dx, dy;
        glm::vec3 to;
        const char* why;
    };
    // A screen unit turns the view by 0.2 degrees: 50 up gives 10, while 500 up would give 100 and
    // is held at 15. Yaw stays between 0 and 30, so a drag to the left from 0 does nothing.
    const Step steps[] = {
        {{0, 0, 0}, 0, -50, {10, 0, 0}, "a finger moving up tips the view down"},
        {{0, 0, 0}, 0, -500, {15, 0, 0}, "at most 15 down"},
        {{0, 0, 0}, 0, 40, {-8, 0, 0}, "and up"},
        {{0, 0, 0}, 0, 100, {-20, 0, 0}, "one long step overshoots the 10 up ..."},
        {{-20, 0, 0}, 0, 5, {-10, 0, 0}, "... until the next step reads it back"},
        {{350, 0, 0}, 0, 30, {-10, 0, 0}, "read back above 300: held at 10 up"},
        {{0, 0, 0}, -50, 0, {0, 0, 0}, "the head turns only to one side"},
        {{0, 10, 0}, 100, 0, {0, 30, 0}, "by up to 30 degrees"},
        {{0, 10, 0}, -25, 0, {0, 5, 0}, ""},
    };
    for (const Step& s : steps) {
        head->transform.localEulerAngles = s.from;
        // The same control serves all the steps, so what the last one left here is cleared.
        control->angel.z = 0.0f;
        drag(s.dx, s.dy);
        const glm::vec3 a = angles();
        EXPECT_NEAR(a.x, s.to.x, 1e-4f) << s.why;
        EXPECT_NEAR(a.y, s.to.y, 1e-4f) << s.why;
        EXPECT_NEAR(a.z, s.to.z, 1e-4f) << s.why;
    }
}

TEST_F(InCabLook, TheViewSpringsBackWhenTheFingerLifts) {
    build();
    drag(80, -40);
    // 80 * 0.2 = 16 degrees of yaw and 40 * 0.2 = 8 of pitch, both inside the limits.
    ASSERT_EQ(angles(), glm::vec3(8.0f, 16.0f, 0.0f));
    control->MouseUp();
    runSeconds(0.25);
    // The return is gradual: still under way at 0.25 s and finished by 0.55 s.
    EXPECT_GT(angles().y, 0.5f);
    runSeconds(0.3);
    EXPECT_LT(glm::length(angles()), 1e-4f);
}

TEST_F(AidsTest, TheInCabDragSurfaceTurnsTheFollowCamerasPivotWithinItsLimits) {
    ASSERT_TRUE(load(true));
    click("ChangeCamera");
    ASSERT_TRUE(GameTempDate.isfps);
    engine::GameObject* surface = findAny("FpsDrag");
    engine::GameObject* pivot = follow()->pivot.get();
    follow()->inCabMaxPitch = 12.0f;  // the follow camera's own limits count
    // Goes through the event system instead of calling the control, so the surface's own wiring is
    // tested too.
    engine::EventSystem::PointerDown(surface);
    engine::EventSystem::Drag(surface, {500.0f, -500.0f});
    EXPECT_EQ(pivot->transform.localEulerAngles, glm::vec3(12.0f, 30.0f, 0.0f));
    engine::EventSystem::PointerUp(surface);
    runSeconds(0.6);
    EXPECT_LT(glm::length(pivot->transform.localEulerAngles), 1e-4f);
}

TEST_F(OrbitPad, PitchStaysBetween5AndTheHighestAndYawIsFree) {
    struct Case {
        bool knob;
        float dx, dy;
        glm::vec3 to;
    };
    // With the knob, 250 units turn the view by 90 degrees, or 0.36 a unit, so 50 units give 18.
    // The last case drags sideways only and still ends at pitch 5, because the lowest pitch is
    // enforced from a level start.
    const Case cases[] = {
        {false, 0, -500, {30, 0, 0}}, {false, 0, 500, {5, 0, 0}}, {true, 0, -500, {90, 0, 0}},
        {true, 0, -50, {18, 0, 0}},   {true, 250, 0, {5, 90, 0}},
    };
    for (const Case& c : cases) {
        build(c.knob);
        EXPECT_EQ(control->xzRosx, c.knob ? 90 : 30);
        drag(c.dx, c.dy);
        // The angles are read after a pause because the turn needs time to arrive.
        runSeconds(0.4);
        EXPECT_LT(glm::length(angles() - c.to), 1e-3f) << c.knob << " " << c.dx << " " << c.dy;
        // Shutting the engine down gives the next build() a fresh scene with a level camera.
        engine::Engine::Shutdown();
    }
}

TEST_F(OrbitPad, TheKnobFollowsTheFingerNearTheCentreAndReturnsOnRelease) {
    build(true);
    ASSERT_EQ(control->cs.get(), knob);
    control->MouseDown({0.0f, 0.0f});
    control->MouseDrag({30.0f, -20.0f});
    EXPECT_EQ(knob->rect.x, 35.0f + 30.0f);
    EXPECT_EQ(knob->rect.y, 35.0f - 20.0f);
    control->MouseDrag({130.0f, -20.0f});  // beyond reach: the knob stays
    // A drag out of reach leaves the knob at its last accepted place, 65, and does not pull it to
    // an edge.
    EXPECT_EQ(knob->rect.x, 35.0f + 30.0f);
    control->MouseUp();
    EXPECT_EQ(knob->rect.x, 35.0f);
    EXPECT_EQ(knob->rect.y, 35.0f);
}

}  // namespace
}  // namespace aidstest
