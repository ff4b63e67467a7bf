// Traffic lights a driver can read: at every approach of a signalled junction a pole with an
// arm over the lanes at the stop line, and a second one across the junction (what a driver
// waiting at the line looks at), each with a horizontal head of red, yellow and green facing the
// approach. The dark lenses are part of the merged city mesh; the lit ones hang under the
// junction's own lamp objects, which its light cycle switches, so they show exactly what the
// junction shows (and nothing while it is dark).
#include <fmt/format.h>

#include "content/city/CityDressing.h"
#include "content/city/CityMesh.h"
#include "engine/render/RenderData.h"
#include "game/road/Traffic_LightCtr.h"

namespace content::city {
namespace {

constexpr float kHeadHeight = 5.6f;
constexpr float kLens = 0.42f;
constexpr float kLensSpacing = 0.5f;

const glm::vec4 kLitRed{1.0f, 0.12f, 0.08f, 1.0f};
const glm::vec4 kLitYellow{1.0f, 0.78f, 0.05f, 1.0f};
const glm::vec4 kLitGreen{0.1f, 1.0f, 0.4f, 1.0f};

float yawOf(glm::vec2 f) { return glm::degrees(std::atan2(f.x, f.y)); }

// A lit lens under `lamp` (kept in place in the world as the lamp's own object is wherever the
// junction builder put it).
void litLens(engine::GameObject* lamp, glm::vec3 world, float facingYaw, glm::vec4 colour, int index) {
    if (!lamp) return;
    engine::GameObject* g = lamp->CreateChild(fmt::format("lens_{}", index));
    g->transform.setPosition(world);
    g->transform.setRotation(engine::eulerToQuat({0.0f, facingYaw, 0.0f}));
    g->transform.localScale = {kLens, kLens, 0.1f};
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::SharedShape(engine::MeshShape::Sphere);
    engine::MaterialPtr m = engine::MakeMaterial("signal_lens_lit", colour);
    m->emissive = true;
    r->materials = {m};
    r->castShadows = false;
}

struct Lamps {
    engine::GameObject *red, *yellow, *green;
};

// A pole on the kerb at `foot` with its arm reaching to `over`, the head hanging there facing
// back along `heading` (towards the traffic that must read it).
void signalPole(CityMesh& m, glm::vec2 foot, glm::vec2 over, glm::vec2 heading, const Lamps& lamps, int index) {
    const float poleYaw = yawOf(over - foot);
    const float reach = glm::length(over - foot);
    m.box(Paint::DarkSteel, Lift(foot, 0.0f), {0.28f, kHeadHeight + 0.9f, 0.28f}, 0.0f);
    m.box(Paint::DarkSteel, Lift((foot + over) * 0.5f, kHeadHeight + 0.55f), {0.16f, 0.16f, reach + 0.3f}, poleYaw);
    // The head: a black housing, lens holes facing the traffic, seen left to right red, yellow, green.
    const glm::vec2 facing = -heading;
    const glm::vec2 across = Right2(heading);  // the driver's right
    const float yaw = yawOf(heading);
    m.box(Paint::SignalBlack, Lift(over, kHeadHeight - 0.35f), {kLensSpacing * 3 + 0.25f, 0.7f, 0.32f}, yaw);
    m.box(Paint::DarkSteel, Lift(over, kHeadHeight + 0.35f), {0.08f, 0.2f, 0.08f}, 0.0f, false);
    const Paint dark[3] = {Paint::LampOffRed, Paint::LampOffYellow, Paint::LampOffGreen};
    engine::GameObject* lit[3] = {lamps.red, lamps.yellow, lamps.green};
    const glm::vec4 colours[3] = {kLitRed, kLitYellow, kLitGreen};
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 at = over + across * (kLensSpacing * (i - 1)) + facing * 0.17f;
        // The dark lens: a small square face on the housing's front.
        m.upright(PaletteSurface(false), Lift(at, kHeadHeight - 0.35f - kLens * 0.5f), facing, kLens * 0.9f,
                  kLens * 0.9f, PaletteUv(dark[i]), PaletteUv(dark[i]));
        // The lit one a little proud of it, so it covers the dark one while on.
        litLens(lit[i], Lift(at + facing * 0.03f, kHeadHeight - 0.35f), yawOf(facing), colours[i], index);
        // A visor over each lens.
        m.box(Paint::SignalBlack, Lift(at + facing * 0.12f, kHeadHeight - 0.35f + kLens * 0.5f), {kLens, 0.04f, 0.25f},
              yaw, false);
    }
}

const RouteJunction* junctionNamed(const RouteFile& r, const std::string& name) {
    for (const RouteJunction& j : r.junctions)
        if (j.name == name) return &j;
    return nullptr;
}

}  // namespace

void BuildSignals(engine::GameObject* city, CityMesh& m, const RouteFile& route) {
    for (Traffic_LightCtr* lights : city->GetComponentsInChildren<Traffic_LightCtr>(true)) {
        const RouteJunction* j = junctionNamed(route, lights->gameObject()->name);
        const glm::vec2 centre = Flat(lights->transform().position());
        // The approaches in the order the cycle keeps them: the Z road's two, the X road's two.
        struct Approach {
            const Traffic_LightCtr::Lamps *red, *yellow, *green;
            size_t i;
        };
        const Approach approaches[4] = {{&lights->Z_RedLight, &lights->Z_YellowLight, &lights->Z_GreenLight, 0},
                                        {&lights->Z_RedLight, &lights->Z_YellowLight, &lights->Z_GreenLight, 1},
                                        {&lights->X_RedLight, &lights->X_YellowLight, &lights->X_GreenLight, 0},
                                        {&lights->X_RedLight, &lights->X_YellowLight, &lights->X_GreenLight, 1}};
        for (int k = 0; k < 4; ++k) {
            const Approach& a = approaches[k];
            auto lamp = [&](const Traffic_LightCtr::Lamps* l) -> engine::GameObject* {
                return a.i < l->size() ? (*l)[a.i].get() : nullptr;
            };
            const Lamps lamps{lamp(a.red), lamp(a.yellow), lamp(a.green)};
            if (!lamps.red) continue;
            // The lamp's pole stands on the stop line's object, which faces the traffic's way.
            engine::GameObject* line = lamps.red->parent() ? lamps.red->parent()->parent() : nullptr;
            if (!line) continue;
            glm::vec3 f3 = line->transform.forward();
            glm::vec2 heading = glm::normalize(glm::vec2(f3.x, f3.z));
            const glm::vec2 linePos = Flat(line->transform.position());
            const float toLine = glm::length(linePos - centre);
            // No head where no road arrives.
            if (j) {
                bool arm = false;
                for (const RouteArm& ra : j->arms) {
                    glm::vec2 v = ra.side == "+x"   ? glm::vec2(1, 0)
                                  : ra.side == "-x" ? glm::vec2(-1, 0)
                                  : ra.side == "+z" ? glm::vec2(0, 1)
                                                    : glm::vec2(0, -1);
                    if (ra.in && glm::dot(v, -heading) > 0.7f) arm = true;
                }
                if (!arm) continue;
            }
            const float half = toLine - 3.0f;  // the junction builder's half road width
            const glm::vec2 right = Right2(heading);
            const glm::vec2 nearFoot = centre - heading * (toLine + 0.8f) + right * (half + 1.2f);
            signalPole(m, nearFoot, centre - heading * (toLine + 0.8f) + right * (half * 0.5f), heading, lamps, 0);
            const glm::vec2 farFoot = centre + heading * (half + 2.0f) + right * (half + 1.2f);
            signalPole(m, farFoot, centre + heading * (half + 2.0f) + right * (half * 0.45f), heading, lamps, 1);
        }
    }
}

}  // namespace content::city
