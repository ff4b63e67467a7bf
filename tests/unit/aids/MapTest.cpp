// The big map's drag and the map icon's shrink.
#include "AidsTestSupport.h"

namespace aidstest {
namespace {

// Drags the big map through the event system and follows the map camera, then checks the arrow's
// scale. Each drag adds twice its distance to the camera's position, with screen y reversed into
// world z, and the height stays at 200.
TEST_F(AidsTest, DraggingTheBigMapMovesItsCameraTwiceAsFarAlongTheFinger) {
    ASSERT_TRUE(load(true));
    click("miniMap");
    engine::GameObject* map = findAny("BigMiniMap");
    ASSERT_TRUE(map && map->activeInHierarchy());
    engine::Transform& cam = gm->Player_CarData.MiniMapCamera->transform();
    EXPECT_EQ(cam.position(), glm::vec3(0.0f, 200.0f, 0.0f));
    struct Step {
        glm::vec2 drag;
        glm::vec3 at;
    };
    // The steps add up: after the second the camera is at x 20, z 30, and (-5, 5) takes it to 20 -
    // 10 = 10 and 30 - 10 = 20.
    const Step steps[] = {{{10.0f, 0.0f}, {20.0f, 200.0f, 0.0f}},
                          {{0.0f, -15.0f}, {20.0f, 200.0f, 30.0f}},  // up the screen: north
                          {{-5.0f, 5.0f}, {10.0f, 200.0f, 20.0f}}};
    engine::EventSystem::PointerDown(map);
    for (const Step& s : steps) {
        engine::EventSystem::Drag(map, s.drag);
        EXPECT_LT(glm::length(cam.position() - s.at), 1e-4f) << s.drag.x << " " << s.drag.y;
    }
    engine::EventSystem::PointerUp(map);
    click("resetPos");
    EXPECT_EQ(cam.position(), glm::vec3(0.0f, 200.0f, 0.0f));
}

TEST_F(AidsTest, TheMapIconsArrowIsShrunkToFit) {
    ASSERT_TRUE(load());
    engine::GameObject* arrow = findAny("miniMapArrow");
    ASSERT_TRUE(arrow);
    const glm::vec3 s = arrow->transform.localScale;
    EXPECT_LT(glm::length(s - glm::vec3(0.3f, 0.06f, 0.6f)), 1e-5f);
}

}  // namespace
}  // namespace aidstest
