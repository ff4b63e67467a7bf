// Opens the real window on test scenes, draws, and checks what the screenshots show: the 3D box
// in the middle, the Chinese button text, sprites, skins, the mini-map render target, shadows;
// and that mouse, keyboard and text input reach the widgets.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "frontend/AudioOut.h"
#include "frontend/Png.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "tests/render/RenderWindow.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

struct Shot {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    glm::vec3 at(int x, int y) const {
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    // Pixels of the region (x, y, w, h) that pass the test.
    int count(int x0, int y0, int rw, int rh, const std::function<bool(glm::vec3)>& test) const {
        int n = 0;
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    glm::vec3 mean(int x0, int y0, int rw, int rh) const {
        glm::vec3 s(0);
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x) s += at(x, y);
        return s / static_cast<float>(rw * rh);
    }
    std::set<uint32_t> colours(int x0, int y0, int rw, int rh) const {
        std::set<uint32_t> out;
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x) {
                const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                out.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        return out;
    }
};

bool reddish(glm::vec3 c) { return c.r > 0.35f && c.r > 2.0f * c.g && c.r > 2.0f * c.b; }
bool whiteish(glm::vec3 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }

struct Handles {
    GameObject* camera = nullptr;
    GameObject* box = nullptr;
    GameObject* light = nullptr;
    Button* start = nullptr;
    Text* startText = nullptr;
    InputField* name = nullptr;
    Dropdown* quality = nullptr;
    Slider* volume = nullptr;
    int clicks = 0;
};

// The test scene: ground, a red box in the middle, a sun; a HUD with the start button, an icon,
// a name field, a quality drop-down, a slider, and the mini-map fed by a camera above the box.
void buildScene(Scene& s, Handles& h) {
    h.camera = s.CreateObject("Main Camera");
    h.camera->tag = "MainCamera";
    auto* cam = h.camera->AddComponent<Camera>();
    cam->fieldOfView = 50.0f;
    h.camera->transform.localPosition = {0, 2.2f, -6};
    h.camera->transform.LookAt({0, 0.6f, 0});

    h.light = s.CreateObject("Sun");
    h.light->AddComponent<Light>();
    h.light->transform.localEulerAngles = {55, 20, 0};

    auto* ground = s.CreateObject("Ground");
    ground->transform.localScale = {60, 1, 60};
    auto* gr = ground->AddComponent<MeshRenderer>();
    gr->mesh = SharedShape(MeshShape::Plane);
    gr->materials = {MakeMaterial("ground", {0.62f, 0.66f, 0.6f, 1})};

    h.box = s.CreateObject("Box");
    h.box->transform.localPosition = {0, 0.6f, 0};
    h.box->transform.localScale = {1.2f, 1.2f, 1.2f};
    auto* br = h.box->AddComponent<MeshRenderer>();
    br->mesh = SharedShape(MeshShape::Box);
    br->materials = {MakeMaterial("red", {0.9f, 0.08f, 0.06f, 1})};

    for (int i = 0; i < 2; ++i) {  // two buses' worth of skins either side
        auto* b = s.CreateObject(i ? "SkinBoxB" : "SkinBoxA");
        b->transform.localPosition = {i ? 2.6f : -2.6f, 0.75f, 0.5f};
        b->transform.localScale = {1.5f, 1.5f, 1.5f};
        auto* r = b->AddComponent<MeshRenderer>();
        r->mesh = SharedShape(MeshShape::Box);
        r->materials = {MakeMaterial("skin", {1, 1, 1, 1}, i ? "skin_4" : "skin_2")};
    }

    auto* route = s.CreateObject("RouteLine")->AddComponent<LineRenderer>();
    route->positions = {{-1.5f, 0.05f, -2.0f}, {0.0f, 0.05f, -2.0f}, {1.5f, 0.05f, -2.0f}};
    route->width = 0.4f;
    route->color = {0.0f, 0.3f, 1.0f, 1.0f};

    auto* mini = s.CreateObject("MiniMapCamera");
    auto* mc = mini->AddComponent<Camera>();
    mc->orthographic = true;
    mc->orthographicSize = 4;
    mc->targetTexture = "minimap";
    mc->backgroundColor = {0.1f, 0.2f, 0.1f, 1};
    mini->transform.localPosition = {0, 30, 0};
    mini->transform.localEulerAngles = {90, 0, 0};

    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->rect = {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};

    auto* btn = s.CreateObject("StartButton", canvas);
    btn->rect = {490, 560, 300, 90};
    btn->AddComponent<Image>()->color = {0.15f, 0.35f, 0.8f, 1};
    h.start = btn->AddComponent<Button>();
    h.start->onClick.AddListener([&h] { ++h.clicks; });
    auto* label = s.CreateObject("Text", btn);
    label->rect = {0, 0, 300, 90};
    h.startText = label->AddComponent<Text>();
    h.startText->text = "开始游戏";
    h.startText->fontSize = 44;
    h.startText->color = {1, 1, 1, 1};

    auto* icon = s.CreateObject("Icon_3", canvas);
    icon->rect = {40, 40, 120, 120};
    icon->AddComponent<Image>()->sprite = "Icon_3";

    auto* field = s.CreateObject("NameField", canvas);
    field->rect = {40, 200, 320, 56};
    h.name = field->AddComponent<InputField>();
    h.name->placeholder = "请输入名字";
    h.name->characterLimit = 6;

    auto* dd = s.CreateObject("QualitySet", canvas);
    dd->rect = {40, 280, 240, 48};
    h.quality = dd->AddComponent<Dropdown>();
    h.quality->options = {"低", "中", "高"};

    auto* slider = s.CreateObject("Volume", canvas);
    slider->rect = {40, 480, 300, 30};
    h.volume = slider->AddComponent<Slider>();
    h.volume->value = 0.5f;

    auto* map = s.CreateObject("MiniMap", canvas);
    map->rect = {1060, 20, 200, 200};
    map->AddComponent<RawImage>()->texture = "minimap";
}

class RenderCheck : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Register("RenderCheck", 91, [this](Scene& s) { buildScene(s, h); });
        SceneManager::LoadScene("RenderCheck");
        Engine::Frame(1.0f / 60.0f);
        ASSERT_NE(h.box, nullptr);
        std::string error;
        ASSERT_TRUE(render_check::OpenWindow(window, kW, kH, error)) << error;
        ASSERT_EQ(window.pixelWidth(), kW);
    }
    void TearDown() override {
        window.close();
        Engine::Shutdown();
        SceneManager::clearRegistry();
        QualitySettings::reset();
        Input::reset();
        EventSystem::reset();
    }
    Shot frame(const char* saveAs = nullptr) {
        window.pumpEvents();
        Engine::Frame(1.0f / 60.0f);
        window.draw();
        Shot s;
        EXPECT_TRUE(window.readPixels(s.px, s.w, s.h));
        if (saveAs) {
            std::string error;
            EXPECT_TRUE(window.screenshot(render_check::OutDir() + "/" + saveAs, error)) << error;
        }
        return s;
    }
    // Window coordinates are pixels here: the window is not scaled.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        e.button.windowID = 0;
        SDL_PushEvent(&e);
    }
    void click(int x, int y) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        frame();
    }
    glm::ivec2 toScreen(glm::vec3 world) const {
        const glm::mat4 vp = frontend::projectionMatrix(*h.camera->GetComponent<Camera>(), float(kW) / kH) *
                             frontend::viewMatrix(h.camera->transform.localToWorld());
        const glm::vec4 c = vp * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(c) / c.w;
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH)};
    }
    Handles h;
    frontend::Window window;
};

TEST_F(RenderCheck, BoxInTheMiddleAndTheChineseButtonTextIsDrawn) {
    const Shot s = frame("scene.png");
    // The red box fills the middle of the view.
    EXPECT_GT(s.count(600, 300, 80, 80, reddish), 80 * 80 * 9 / 10);
    // The button: blue with white glyphs, and four different characters (no missing-glyph boxes).
    EXPECT_GT(s.colours(490, 560, 300, 90).size(), 20u);
    const int white = s.count(490, 560, 300, 90, whiteish);
    EXPECT_GT(white, 600);
    int left = 490 + 300, right = 490;
    for (int y = 560; y < 650; ++y)
        for (int x = 490; x < 790; ++x)
            if (whiteish(s.at(x, y))) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right - left, 120);
    std::vector<std::vector<bool>> cells(4);
    const int cw = (right - left + 1) / 4;
    for (int c = 0; c < 4; ++c)
        for (int y = 560; y < 650; ++y)
            for (int x = 0; x < cw; ++x) cells[c].push_back(whiteish(s.at(left + c * cw + x, y)));
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(cells[a], cells[b]) << "characters " << a << " and " << b;
    // The route line lies on the ground in front of the box.
    const glm::ivec2 onLine = toScreen({0.5f, 0.05f, -2.0f});
    EXPECT_GT(s.count(onLine.x - 3, onLine.y - 1, 6, 3, [](glm::vec3 c) { return c.b > 0.6f && c.r < 0.3f; }), 12);
    // The sky above the horizon is not the clear colour, and the icon sprite is drawn.
    EXPECT_GT(s.at(640, 5).b, 0.6f);
    EXPECT_GT(s.colours(40, 40, 120, 120).size(), 10u);
}

TEST_F(RenderCheck, SkinsAreTexturesThatDifferAndTheMiniMapShowsItsCamera) {
    const Shot s = frame("skins.png");
    const glm::ivec2 a = toScreen({-2.6f, 0.75f, -0.25f}), b = toScreen({2.6f, 0.75f, -0.25f});
    EXPECT_GT(s.colours(a.x - 20, a.y - 20, 40, 40).size(), 8u) << "a skin is a picture, not a flat colour";
    EXPECT_GT(glm::length(s.mean(a.x - 20, a.y - 20, 40, 40) - s.mean(b.x - 20, b.y - 20, 40, 40)), 0.15f);
    // The mini-map camera looks straight down on the red box; its picture sits in the HUD.
    EXPECT_GT(s.count(1110, 70, 100, 100, reddish), 500);
    EXPECT_GT(s.count(1062, 22, 20, 20, [](glm::vec3 c) { return c.g > c.r; }), 300);
}

TEST_F(RenderCheck, TheMiniMapIsNeverMoreThanAFrameBehindAndANewMapCameraShowsAtOnce) {
    // A software rasterizer draws the mini-map every other frame: what it shows may be a frame
    // old, never two; a camera that takes the map over shows its own picture from its first frame.
    const auto redOnMap = [](const Shot& s) { return s.count(1110, 70, 100, 100, reddish); };
    EXPECT_GT(redOnMap(frame()), 500);
    h.box->transform.localPosition = {12.0f, 0.6f, 0.0f};  // out of the map camera's sight
    frame();
    EXPECT_LT(redOnMap(frame()), 20) << "the map still shows where the box stood two frames ago";

    SceneManager::GetActiveScene()->FindObject("MiniMapCamera")->SetActive(false);
    auto* other = SceneManager::GetActiveScene()->CreateObject("OtherMapCamera");
    auto* oc = other->AddComponent<Camera>();
    oc->orthographic = true;
    oc->orthographicSize = 4;
    oc->targetTexture = "minimap";
    other->transform.localPosition = {12, 30, 0};  // above the box where it stands now
    other->transform.localEulerAngles = {90, 0, 0};
    EXPECT_GT(redOnMap(frame()), 500) << "the new map camera's first frame shows the old camera's picture";
}

// A custom mesh of two triangles: the unit box's face towards the camera.
MeshPtr squareMesh() {
    auto square = std::make_shared<Mesh>();
    square->shape = MeshShape::Custom;
    square->positions = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}};
    square->normals.assign(4, {0.0f, 0.0f, -1.0f});
    square->uvs.assign(4, {0.0f, 0.0f});
    square->indices = {0, 1, 2, 0, 2, 3};
    return square;
}

TEST_F(RenderCheck, AShapeEditedInPlaceIsDrawnAsItIsNow) {
    // The red box becomes a square of its own shape facing the camera, then the same mesh is
    // moved to the right and marked with a new version: the picture follows each change.
    auto* r = h.box->GetComponent<MeshRenderer>();
    const MeshPtr square = squareMesh();
    r->mesh = square;
    const glm::ivec2 middle = toScreen({0.0f, 0.6f, -0.6f}), right = toScreen({2.4f, 0.6f, -0.6f});
    Shot s = frame();
    EXPECT_GT(s.count(middle.x - 10, middle.y - 10, 20, 20, reddish), 350);
    EXPECT_LT(s.count(right.x - 10, right.y - 10, 20, 20, reddish), 50);

    for (auto& p : square->positions) p.x += 2.0f;
    s = frame();  // the same version: what was uploaded stands
    EXPECT_GT(s.count(middle.x - 10, middle.y - 10, 20, 20, reddish), 350);
    ++square->version;
    s = frame();
    EXPECT_LT(s.count(middle.x - 10, middle.y - 10, 20, 20, reddish), 50);
    EXPECT_GT(s.count(right.x - 10, right.y - 10, 20, 20, reddish), 350);
}

TEST_F(RenderCheck, AMeshWhosePartsDoNotCoverItsTrianglesOnceIsDrawnWhole) {
    // The square's two triangles, with parts that leave one out, run past the indices or overlap:
    // each time the whole square shows, nothing is read outside the mesh.
    auto* r = h.box->GetComponent<MeshRenderer>();
    const MeshPtr square = squareMesh();
    r->mesh = square;
    // Either triangle's half of the square: below right of its diagonal, and above left.
    const glm::ivec2 lowRight = toScreen({0.25f, 0.35f, -0.6f}), highLeft = toScreen({-0.25f, 0.85f, -0.6f});
    const std::vector<std::vector<Mesh::Part>> bad = {{{0, 3}}, {{0, 3}, {3, 300}}, {{0, 6}, {3, 3}}, {{3, 3}, {0, 3}}};
    for (const auto& parts : bad) {
        square->parts = parts;
        ++square->version;
        Shot s = frame();
        EXPECT_GT(s.count(lowRight.x - 5, lowRight.y - 5, 10, 10, reddish), 80) << parts.size() << " parts";
        EXPECT_GT(s.count(highLeft.x - 5, highLeft.y - 5, 10, 10, reddish), 80) << parts.size() << " parts";
    }
}

TEST_F(RenderCheck, RoundShapesShowEveryOuterFaceLitFromOutside) {
    // The faces a closed shape turns away from the camera are skipped, so each face must turn
    // towards whoever sees it from outside: a cap wound the other way would show the ground
    // through the shape, a sphere wound inside out its inner side, lit from below.
    auto* r = h.box->GetComponent<MeshRenderer>();
    const glm::ivec2 middle = toScreen({0.0f, 0.6f, -0.6f});
    struct Case {
        MeshShape shape;
        glm::vec3 turn;
        const char* seen;
    };
    const Case cases[] = {{MeshShape::Cylinder, {0, 0, 0}, "cylinder's side"},
                          {MeshShape::Cylinder, {90, 0, 0}, "one cap"},
                          {MeshShape::Cylinder, {-90, 0, 0}, "the other cap"},
                          {MeshShape::Sphere, {0, 0, 0}, "sphere"},
                          {MeshShape::Sphere, {180, 0, 0}, "sphere upside down"}};
    for (const Case& c : cases) {
        r->mesh = SharedShape(c.shape);
        h.box->transform.localEulerAngles = c.turn;
        const Shot s = frame();
        EXPECT_GT(s.count(middle.x - 10, middle.y - 10, 20, 20, reddish), 380) << c.seen;
        if (c.shape != MeshShape::Sphere) continue;
        // Under the sun its top is brighter than its underside.
        const glm::ivec2 top = toScreen({0.0f, 1.05f, -0.35f}), under = toScreen({0.0f, 0.25f, -0.45f});
        EXPECT_GT(s.mean(top.x - 3, top.y - 3, 6, 6).r, s.mean(under.x - 3, under.y - 3, 6, 6).r + 0.1f) << c.seen;
    }
}

TEST_F(RenderCheck, AShotShowsTheFrameJustDrawnThoughTheWindowShowsItADrawLater) {
    // On a software rasterizer the window finishes each frame in the next draw; a shot taken
    // after a draw still shows that draw, and a second shot the same picture.
    auto* r = h.box->GetComponent<MeshRenderer>();
    const auto green = [](glm::vec3 c) { return c.g > 0.5f && c.r < 0.3f; };
    for (int i = 0; i < 3; ++i) {  // frames drawn and never read
        window.pumpEvents();
        Engine::Frame(1.0f / 60.0f);
        window.draw();
    }
    r->materials = {MakeMaterial("green", {0.1f, 0.85f, 0.1f, 1})};
    window.pumpEvents();
    Engine::Frame(1.0f / 60.0f);
    window.draw();
    Shot first, second;
    ASSERT_TRUE(window.readPixels(first.px, first.w, first.h));
    ASSERT_TRUE(window.readPixels(second.px, second.w, second.h));
    EXPECT_GT(first.count(600, 300, 80, 80, green), 80 * 80 * 9 / 10);
    EXPECT_EQ(first.count(600, 300, 80, 80, reddish), 0);
    EXPECT_EQ(first.px, second.px);
    // And the next frames go on as before: the box turns red again in the very next shot.
    r->materials = {MakeMaterial("red", {0.9f, 0.08f, 0.06f, 1})};
    EXPECT_GT(frame().count(600, 300, 80, 80, reddish), 80 * 80 * 9 / 10);
}

TEST_F(RenderCheck, AFrameCopiedIntoTheWindowLooksAsTheDriversSwapShowsIt) {
    // A software rasterizer in an X11 window copies its frames into the window: the 3D view
    // smoothed and the interface (translucent panels, text, the mini-map) laid over it in one last
    // pass. The same frame shown by the driver's swap draws the interface straight onto the view.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "x11") {
        EXPECT_TRUE(window.copiesToWindow());
    }
    if (!window.copiesToWindow()) GTEST_SKIP() << "this window shows its frames by the driver's swap";
    const Shot copied = frame("copied.png");
    window.close();
    std::string error;
    ASSERT_TRUE(render_check::OpenWindow(window, kW, kH, error, false)) << error;
    EXPECT_FALSE(window.copiesToWindow());
    const Shot swapped = frame("swapped.png");
    ASSERT_EQ(copied.px.size(), swapped.px.size());
    size_t apart = 0;
    int most = 0;
    for (size_t i = 0; i < copied.px.size(); ++i) {
        const int d = std::abs(int(copied.px[i]) - int(swapped.px[i]));
        most = std::max(most, d);
        apart += d > 2 ? 1 : 0;
    }
    // Rounding in the blend may differ by a step or two; nothing more, and nowhere much.
    EXPECT_LT(apart, copied.px.size() / 1000) << "largest difference " << most;
    EXPECT_GT(copied.count(1110, 70, 100, 100, reddish), 500) << "the mini-map is in the copied frame";
}

TEST_F(RenderCheck, AWindowMadeSmallerAndLargerAgainShowsWholeFramesOfItsNewSize) {
    // The player drags the window's corner: the frames (copied into the window or swapped) follow
    // its size at once, whole, and the scene and the interface still stand in them; also at a
    // width the window copy's last pass cannot take four pixels at a time.
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    for (const glm::ivec2 size : {glm::ivec2(800, 600), glm::ivec2(802, 601), glm::ivec2(kW, kH)}) {
        SDL_SetWindowSize(sdl, size.x, size.y);
        for (int i = 0; i < 10 && window.pixelWidth() != size.x; ++i) {
            SDL_Delay(20);
            frame();
        }
        ASSERT_EQ(window.pixelWidth(), size.x);
        ASSERT_EQ(window.pixelHeight(), size.y);
        frame();
        const std::string name = "resized_" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png";
        const Shot s = frame(size.x == kW ? nullptr : name.c_str());
        ASSERT_EQ(s.w, size.x);
        ASSERT_EQ(s.h, size.y);
        EXPECT_GT(s.count(s.w / 2 - 20, s.h / 2 - 40, 40, 40, reddish), 40 * 40 / 2) << "the box in the middle";
        EXPECT_GT(s.at(s.w / 2, 5).b, 0.6f) << "the sky at the top";
        EXPECT_GT(s.count(0, 0, s.w, s.h, whiteish), 200) << "the interface's texts";
    }
}

TEST_F(RenderCheck, TheCopiesOfMeshesThatHaveGoneAreFreed) {
    // A street of custom meshes, as a level's city is, drawn and then unloaded: the renderer's
    // copies go with it, and a mesh still drawn keeps its copy.
    const size_t before = window.uploadedMeshes();
    Scene* scene = SceneManager::GetActiveScene();
    GameObject* street = scene->CreateObject("Street");
    for (int i = 0; i < 20; ++i) {
        auto piece = std::make_shared<Mesh>();
        piece->shape = MeshShape::Custom;
        piece->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        piece->indices = {0, 1, 2};
        GameObject* g = street->CreateChild("piece");
        g->transform.localPosition = {-2.0f + 0.2f * i, 0.5f, -1.0f};
        g->AddComponent<MeshRenderer>()->mesh = piece;
    }
    frame();
    EXPECT_EQ(window.uploadedMeshes(), before + 20);
    Destroy(street);
    frame();
    frame();
    EXPECT_EQ(window.uploadedMeshes(), before);
}

TEST_F(RenderCheck, ShadowsFollowTheQualitySettings) {
    // A spot on the ground right of the box: seen past the box's edge, and in its shadow (the
    // ray back to the sun passes through the box).
    const glm::vec3 spot{0.75f, 0.0f, 0.2f};
    const glm::vec3 towardsSun = -h.light->transform.forward();
    const glm::vec3 inBox = spot + towardsSun * 1.0f;
    ASSERT_TRUE(std::abs(inBox.x) < 0.6f && inBox.y < 1.2f && std::abs(inBox.z) < 0.6f);
    const glm::ivec2 p = toScreen(spot);
    ASSERT_TRUE(p.x > 10 && p.x < kW - 10 && p.y > 10 && p.y < kH - 10);
    QualitySettings::SetQualityLevel(0);
    const float lit = glm::length(frame("quality0.png").mean(p.x - 3, p.y - 3, 6, 6));
    QualitySettings::SetQualityLevel(2);
    const float shaded = glm::length(frame("quality2.png").mean(p.x - 3, p.y - 3, 6, 6));
    EXPECT_LT(shaded, lit * 0.8f);
}

TEST_F(RenderCheck, ClicksReachTheButtonAndSelectIt) {
    frame();
    click(640, 605);
    EXPECT_EQ(h.clicks, 1);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), h.start->gameObject());
    // A press held on the button shows the pressed look, and clicks when released over it.
    mouse(SDL_MOUSEBUTTONDOWN, 640, 605);
    const Shot held = frame();
    EXPECT_TRUE(h.start->pressed);
    EXPECT_EQ(h.clicks, 1);
    mouse(SDL_MOUSEBUTTONUP, 640, 605);
    const Shot up = frame();
    EXPECT_FALSE(h.start->pressed);
    EXPECT_EQ(h.clicks, 2);
    EXPECT_LT(held.mean(500, 565, 20, 20).b, up.mean(500, 565, 20, 20).b - 0.1f);
    // A disabled button takes no click and looks greyed.
    h.start->interactable = false;
    click(640, 605);
    EXPECT_EQ(h.clicks, 2);
    const Shot disabled = frame("disabled.png");
    const glm::vec3 grey = disabled.mean(500, 565, 20, 20);
    EXPECT_LT(grey.b - grey.r, up.mean(500, 565, 20, 20).b - up.mean(500, 565, 20, 20).r - 0.2f);
    // A press that moves away before release is a drag, not a click.
    h.start->interactable = true;
    mouse(SDL_MOUSEBUTTONDOWN, 640, 605);
    mouse(SDL_MOUSEMOTION, 700, 605);
    mouse(SDL_MOUSEBUTTONUP, 700, 605);
    frame();
    EXPECT_EQ(h.clicks, 2);
}

TEST_F(RenderCheck, DropdownSliderAndKeysWorkAsAPlayerUsesThem) {
    frame();
    int changed = -1;
    h.quality->onValueChanged.AddListener([&](int v) { changed = v; });
    click(160, 304);
    EXPECT_TRUE(h.quality->expanded);
    frame("dropdown.png");
    click(160, 328 + 2 * 48 + 24);  // the third option: the list starts under the box
    EXPECT_EQ(h.quality->value, 2);
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(h.quality->expanded);

    // Pressing on the slider's track moves it there; dragging moves it on.
    mouse(SDL_MOUSEBUTTONDOWN, 40 + 75, 495);
    frame();
    EXPECT_NEAR(h.volume->value, 0.25f, 0.02f);
    mouse(SDL_MOUSEMOTION, 40 + 150, 495);
    mouse(SDL_MOUSEBUTTONUP, 40 + 150, 495);
    frame();
    EXPECT_NEAR(h.volume->value, 0.5f, 0.02f);

    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_w;
    k.key.state = SDL_PRESSED;
    SDL_PushEvent(&k);
    window.pumpEvents();
    EXPECT_TRUE(Input::GetKey("w"));
    k.type = SDL_KEYUP;
    k.key.state = SDL_RELEASED;
    SDL_PushEvent(&k);
    window.pumpEvents();
    EXPECT_FALSE(Input::GetKey("w"));
}

TEST_F(RenderCheck, TypedAndComposedTextGoesIntoTheFocusedField) {
    frame();
    click(200, 228);
    ASSERT_TRUE(h.name->focused);
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, "gong", sizeof e.edit.text);
    SDL_PushEvent(&e);
    window.pumpEvents();
    EXPECT_EQ(h.name->composition, "gong");
    e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "公交", sizeof e.text.text);
    SDL_PushEvent(&e);
    window.pumpEvents();
    EXPECT_EQ(h.name->text, "公交");
    EXPECT_TRUE(h.name->composition.empty());
    // Keys typed into the field do not drive.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&k);
    k.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&k);
    window.pumpEvents();
    EXPECT_FALSE(Input::GetKey("w"));
    EXPECT_EQ(h.name->text, "公");
    const Shot s = frame("input.png");
    EXPECT_GT(s.count(50, 205, 200, 46, [](glm::vec3 c) { return c.r < 0.3f; }), 40) << "the typed text is drawn";
    // Clicking elsewhere ends the edit.
    std::string ended;
    h.name->onEndEdit.AddListener([&](std::string t) { ended = t; });
    click(640, 100);
    EXPECT_FALSE(h.name->focused);
    EXPECT_EQ(ended, "公");
}

TEST_F(RenderCheck, ScreenshotIsThePngOfTheLastFrame) {
    const Shot s = frame();
    const std::string path = render_check::OutDir() + "/roundtrip.png";
    std::string error;
    ASSERT_TRUE(window.screenshot(path, error)) << error;
    frontend::RgbaImage img;
    ASSERT_TRUE(frontend::readPng(path, img, error)) << error;
    EXPECT_EQ(img.width, kW);
    EXPECT_EQ(img.height, kH);
    EXPECT_EQ(img.pixels, s.px);
    EXPECT_FALSE(window.screenshot("/nonexistent-dir/x.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

TEST_F(RenderCheck, AudioSourcesAreHeardWithTheirPitchAndMute) {
    ASSERT_NE(window.audio(), nullptr) << "SDL_AUDIODRIVER=dummy gives a device";
    auto* bus = h.box->AddComponent<AudioSource>();
    bus->clip = "engine_idle";
    bus->loop = true;
    bus->pitch = 1.5f;
    bus->Play();
    auto* horn = h.light->AddComponent<AudioSource>();
    horn->clip = "horn";
    horn->Play();
    frame();
    auto voices = window.audio()->voices();
    auto find = [&](const std::string& clip) {
        for (auto& v : voices)
            if (v.clip == clip) return &v;
        return static_cast<frontend::AudioOut::Voice*>(nullptr);
    };
    ASSERT_NE(find("engine_idle"), nullptr);
    EXPECT_TRUE(find("engine_idle")->loop);
    EXPECT_FLOAT_EQ(find("engine_idle")->pitch, 1.5f);
    EXPECT_NE(find("horn"), nullptr);
    bus->mute = true;
    horn->Stop();
    frame();
    voices = window.audio()->voices();
    EXPECT_EQ(find("engine_idle"), nullptr);
    EXPECT_EQ(find("horn"), nullptr);
}

}  // namespace
