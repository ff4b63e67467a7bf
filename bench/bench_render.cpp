// Frames per second of the window on a level at 1280x720: the dressed streets of route 1 (Beijing)
// with the dressed player bus and its riders, 25 traffic cars of the game's kinds, the route line,
// the mini-map camera and a HUD of Chinese texts, at quality 1 and quality 5 (engine quality levels 1 and 2, far clip
// 500 and 1000). Each quality is also measured as a bare pass in the same run: the same geometry in flat colours
// without textures, shadows, sky, fog or edge smoothing; `bare_ratio` is the full rate over the bare one, measured in
// alternating rounds of ten frames each so that a busy machine weighs on both alike. Run it under Xvfb (xvfb-run -a
// bench_render) or with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>

#ifdef CITYBUS_HAS_FRONTEND
#include <fmt/format.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "content/BusModels.h"
#include "content/RoadPieces.h"
#include "content/RouteFile.h"
#include "content/RouteScenes.h"
#include "content/TrafficCars.h"
#include "content/city/CityDressing.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "frontend/Window.h"
#include "game/bus/PlayerCtr.h"

using namespace engine;

namespace {

struct City {
    std::vector<GameObject*> cars;
    Text* clock = nullptr;
    Text* speed = nullptr;
    Image* fuel = nullptr;
    Camera* camera = nullptr;
};

MeshRenderer* part(Scene& s, GameObject* parent, const char* name, MeshShape shape, glm::vec3 pos, glm::vec3 scale,
                   const MaterialPtr& m) {
    GameObject* g = s.CreateObject(name, parent);
    g->transform.localPosition = pos;
    g->transform.localScale = scale;
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = SharedShape(shape);
    r->materials = {m};
    return r;
}

// The streets of route 1 as a level shows them: the signalled junctions and the city dressing.
// The bench's bus, cars and camera then stand on the route's main street. False when the route
// cannot be read (the bench then keeps its own plain block).
bool buildRouteWorld(Scene& s, std::vector<GameObject*>& onStreet) {
    content::RouteLoad load = content::LoadRoute(1);
    if (!load.ok()) return false;
    const content::RouteFile& r = *load.route;
    GameObject* city = s.CreateObject("City");
    content::BuildRouteJunctions(city, r);
    content::DressCity(city, r);
    GameObject* view = city->FindDeep("CityView_street");
    if (!view) return false;
    GameObject* street = s.CreateObject("Street");
    // The view stands in the inner lane, where the bench's bus goes; its cars take the outer lane
    // and the oncoming one, 3.5 either side.
    street->transform.setPosition(view->transform.position());
    street->transform.setRotation(view->transform.rotation());
    for (GameObject* g : onStreet) g->SetParent(street, false);
    return true;
}

void buildPlainBlock(Scene& s) {
    auto grass = MakeMaterial("grass", {1, 1, 1, 1}, "grass");
    auto road = MakeMaterial("road", {1, 1, 1, 1}, "road");
    auto glass = MakeMaterial("glass", {0.5f, 0.6f, 0.7f, 1});
    auto tyre = MakeMaterial("tyre", {0.1f, 0.1f, 0.1f, 1});
    auto ground = s.CreateObject("Ground");
    ground->transform.localScale = {1200, 1, 1200};
    ground->AddComponent<MeshRenderer>()->mesh = SharedShape(MeshShape::Plane);
    ground->GetComponent<MeshRenderer>()->materials = {grass};
    for (int i = 0; i < 12; ++i)
        part(s, nullptr, "Road", MeshShape::Plane, {0, 0.02f, -300.0f + i * 60.0f}, {14, 1, 60}, road);
    for (int i = 0; i < 160; ++i) {  // two rows of buildings along the road
        const float z = -300.0f + static_cast<float>(i / 2) * 8.0f;
        const float h = 8.0f + static_cast<float>((i * 37) % 40);
        auto m = MakeMaterial("building", {0.7f + (i % 3) * 0.1f, 0.7f, 0.75f, 1}, i % 4 ? "building" : "brick");
        part(s, nullptr, "Building", MeshShape::Box, {(i % 2 ? 1.0f : -1.0f) * 20.0f, h * 0.5f, z}, {10, h, 6}, m);
    }
}

void buildCity(Scene& s, City& c, int carCount) {
    // The game's 12 m bus dressed for driving (interior, cab, lamps), with a rider in every seat
    // and passengers waiting at the kerb.
    GameObject* holder = s.CreateObject("PlayerBus");
    GameObject* bus = content::BuildBusModel(9, holder);
    bus->transform.localEulerAngles = glm::vec3(0.0f);
    bus->SetActive(true);
    auto* ctr = bus->GetComponent<PlayerCtr>();
    content::DressBusForDriving(bus, ctr);
    int rider = 0;
    for (int g = 0; g < ctr->Seats->childCount(); ++g)
        for (int j = 0; j < ctr->Seats->child(g)->childCount(); ++j, ++rider)
            content::BuildPassengerFigure(ctr->Seats->child(g)->child(j), fmt::format("rider_{}", rider),
                                          {0.3f + 0.1f * (rider % 6), 0.4f, 0.6f - 0.08f * (rider % 5), 1}, "Sitting");
    for (int i = 0; i < 8; ++i)
        content::BuildPassengerFigure(holder, fmt::format("wait_people_{}", i), {0.8f, 0.3f + 0.07f * i, 0.3f, 1},
                                      i % 2 ? "Walk" : "Idle")
            ->transform.localPosition = {5.5f, 0.0f, 4.0f + 1.2f * i};
    auto* line = s.CreateObject("RouteLine")->AddComponent<LineRenderer>();
    line->width = 2.0f;
    for (int i = 0; i < 120; ++i) line->positions.push_back({std::sin(i * 0.05f) * 2.0f, 0.1f, -300.0f + i * 5.0f});

    GameObject* sun = s.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform.localEulerAngles = {50, 30, 0};
    // The traffic: the game's kinds of car in turn, as its pool clones them (after the sun, which
    // the renderer takes as the first light it meets; the cars' head lights are not it).
    GameObject* traffic = s.CreateObject("Traffic");
    for (int i = 0; i < carCount; ++i) {
        GameObject* car = content::BuildTrafficCar(traffic, i % content::kTrafficCarKinds, 0);
        car->transform.localPosition = {(i % 2 ? 3.5f : -3.5f), 0, -200.0f + i * 16.0f};
        c.cars.push_back(car);
    }
    GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    c.camera = cam->AddComponent<Camera>();
    c.camera->cullingMask = ~(1 << content::kBusCabLayer);  // as the level's chase camera: not the cab's insides
    cam->transform.localPosition = {0, 5.5f, -14};
    cam->transform.LookAt({0, 1.5f, 6});
    GameObject* mini = s.CreateObject("MiniMapCamera");
    auto* mc = mini->AddComponent<Camera>();
    mc->orthographic = true;
    mc->orthographicSize = 60;
    mc->targetTexture = "minimap";
    mc->cullingMask = ~((1 << content::kBusInsideLayer) | (1 << content::kBusCabLayer));  // as the level's
    mini->transform.localPosition = {0, 150, 0};
    mini->transform.localEulerAngles = {90, 0, 0};

    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto text = [&](const char* name, UiRect r, const std::string& t, int size) {
        GameObject* g = s.CreateObject(name, canvas);
        g->rect = r;
        auto* tx = g->AddComponent<Text>();
        tx->text = t;
        tx->fontSize = size;
        tx->color = {1, 1, 1, 1};
        return tx;
    };
    const char* labels[] = {"开门", "关门", "喇叭", "手刹", "发动机", "暂停", "视角", "地图"};
    for (int i = 0; i < 8; ++i) {
        GameObject* b = s.CreateObject(labels[i], canvas);
        b->rect = {20.0f + i * 110.0f, 630, 100, 70};
        b->AddComponent<Image>()->color = {0.1f, 0.3f, 0.6f, 0.85f};
        b->AddComponent<Button>();
        GameObject* l = s.CreateObject("Text", b);
        l->rect = {0, 0, 100, 70};
        auto* tx = l->AddComponent<Text>();
        tx->text = labels[i];
        tx->fontSize = 26;
        tx->color = {1, 1, 1, 1};
    }
    for (int i = 0; i < 3; ++i) {
        GameObject* bar = s.CreateObject("Gauge", canvas);
        bar->rect = {20, 20.0f + i * 34.0f, 260, 26};
        auto* img = bar->AddComponent<Image>();
        img->color = {0.9f, 0.6f - i * 0.2f, 0.1f, 1};
        img->fillAmount = 0.8f - i * 0.2f;
        if (i == 0) c.fuel = img;
        text("GaugeText", {290, 20.0f + i * 34.0f, 160, 26},
             i == 0   ? "油量 80%"
             : i == 1 ? "体力 60%"
                      : "车况 40%",
             20);
    }
    std::vector<GameObject*> onStreet;
    for (const char* name : {"PlayerBus", "Traffic", "RouteLine", "Main Camera", "MiniMapCamera"})
        for (auto& r : s.roots())
            if (r->name == name) onStreet.push_back(r.get());
    line->useWorldSpace = false;
    if (!buildRouteWorld(s, onStreet)) {
        line->useWorldSpace = true;
        buildPlainBlock(s);
    }
    c.clock = text("MapTime", {560, 10, 160, 40}, "00:00:00", 30);
    c.speed = text("speedText", {1060, 560, 200, 60}, "0 km/h", 40);
    text("centerHint", {340, 120, 600, 50}, "请前往站台接乘客，注意红绿灯", 30);
    GameObject* map = s.CreateObject("MiniMap", canvas);
    map->rect = {1060, 20, 200, 200};
    map->AddComponent<RawImage>()->texture = "minimap";
}

void BM_RenderLevel(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    City city;
    SceneManager::Register("BenchCity", 92, [&](Scene& s) { buildCity(s, city, 25); });
    SceneManager::LoadScene("BenchCity");
    Engine::Frame(1.0f / 60.0f);
    QualitySettings::SetQualityLevel(std::min(quality, 2));
    city.camera->farClipPlane = quality >= 5 ? 1000.0f : quality >= 1 ? 500.0f : 450.0f;

    // SDL would turn SIGTERM and SIGINT into quit events, which the run never reads: left to
    // themselves they end it, as any program's.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    frontend::Window window;
    frontend::WindowOptions o;
    o.vsync = false;
    o.audio = false;
    std::string error;
    if (!window.open(o, error)) {
        state.SkipWithError(("no window: " + error).c_str());
        Engine::Shutdown();
        SceneManager::clearRegistry();
        return;
    }
    long frame = 0;
    for (int i = 0; i < 5; ++i) window.draw();  // textures and texts made once, as in the game
    window.finish();
    auto processSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    auto step = [&](long f) {
        for (size_t i = 0; i < city.cars.size(); ++i) city.cars[i]->transform.localPosition.z += 0.2f;
        const long secs = f / 60;
        city.clock->text = fmt::format("{:02d}:{:02d}:{:02d}", secs / 3600, secs / 60 % 60, secs % 60);
        city.speed->text = fmt::format("{} km/h", 30 + f % 20);
        city.fuel->fillAmount = 0.8f - static_cast<float>(f % 100) / 1000.0f;
        window.pumpEvents();
        Engine::Frame(1.0f / 60.0f);
    };
    auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double cpuBefore = processSeconds(), mainBefore = threadSeconds();
    // Frames follow one another as in the game's loop, without waiting for each to be drawn: on
    // a software rasterizer the window finishes a frame in the next draw (one frame in flight).
    for (auto _ : state) {
        step(++frame);
        window.draw();
    }
    window.finish();
    if (const char* dir = std::getenv("CITYBUS_BENCH_SHOT")) {  // to see what was measured
        std::string why;
        window.screenshot(fmt::format("{}/bench_quality{}.png", dir, quality), why);
    }
    const double cpuAfter = processSeconds(), mainAfter = threadSeconds();
    // The bare pass over the same scene. On a machine busy with other work the rate drifts, so
    // the two passes take turns in rounds of ten frames and the ratio compares their sums.
    const int drawsFull = window.lastDrawCalls();
    const long trianglesFull = window.lastTriangles();
    std::string shotDir;
    if (const char* dir = std::getenv("CITYBUS_BENCH_SHOT")) shotDir = dir;
    double timed[2] = {0.0, 0.0};
    int64_t counted[2] = {0, 0};
    const int64_t rounds = std::max<int64_t>(3, state.iterations() / 10);
    for (int64_t r = 0; r < rounds; ++r)
        for (int bare = 0; bare < 2; ++bare) {
            window.setBarePass(bare == 1);
            window.draw();  // the first frame of a pass sets its buffers up
            window.finish();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 10; ++i) {
                step(++frame);
                window.draw();
            }
            window.finish();
            timed[bare] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            counted[bare] += 10;
            if (bare == 1 && r + 1 == rounds && !shotDir.empty()) {
                std::string why;
                window.screenshot(fmt::format("{}/bench_quality{}_bare.png", shotDir, quality), why);
            }
        }
    window.setBarePass(false);
    const double fullRate = static_cast<double>(counted[0]) / std::max(1e-9, timed[0]);
    const double bareRate = static_cast<double>(counted[1]) / std::max(1e-9, timed[1]);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bare_fps"] = bareRate;
    state.counters["bare_ratio"] = fullRate / bareRate;
    state.counters["draws"] = drawsFull;
    state.counters["triangles"] = static_cast<double>(trianglesFull);
    // Processor time of all threads (the software rasterizer's too) per frame: what a frame costs
    // on a machine that is busy with other work, where frames per second mislead.
    state.counters["cpu_ms_per_frame"] =
        (cpuAfter - cpuBefore) * 1000.0 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    // The program's own thread alone: on a software rasterizer it sends every triangle and is the
    // first to hold a frame up; its time is steadier than the rates when other work shares the machine.
    state.counters["main_ms_per_frame"] =
        (mainAfter - mainBefore) * 1000.0 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    window.close();
    Engine::Shutdown();
    SceneManager::clearRegistry();
    QualitySettings::reset();
}
BENCHMARK(BM_RenderLevel)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
#endif

BENCHMARK_MAIN();
