// Procedural skins, surfaces and badges.
#include "frontend/ProceduralTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "frontend/Pictures.h"
#include "frontend/PixelOps.h"

namespace frontend {

namespace {

using namespace pixelops;

std::string lower(std::string_view s) {
    std::string o(s);
    // The cast matters: tolower is undefined for negative values, which bytes above 127 become
    // where char is signed.
    for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

// The number that follows `word` in the id ("bus2_skin_5" -> 5), or -1.
int numberAfter(const std::string& id, const std::string& word) {
    // Only the first occurrence is tried, and it may sit inside a longer word. If no digit follows
    // it, the result is -1 even when a later occurrence has one.
    const size_t at = id.find(word);
    if (at == std::string::npos) return -1;
    size_t i = at + word.size();
    while (i < id.size() && (id[i] == '_' || id[i] == '-' || id[i] == ' ')) ++i;
    if (i >= id.size() || !std::isdigit(static_cast<unsigned char>(id[i]))) return -1;
    int n = 0;
    // Stopping once n reaches 100000 keeps it at six digits or fewer, so it cannot overflow:
    // "skin1234567" gives 123456.
    for (; i < id.size() && std::isdigit(static_cast<unsigned char>(id[i])) && n < 100000; ++i)
        n = n * 10 + (id[i] - '0');
    return n;
}

int trailingNumber(const std::string& id) {
    size_t i = id.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(id[i - 1]))) --i;
    // No digits at the end, or more than six, count as no number, which also keeps stoi within
    // range.
    if (i == id.size() || id.size() - i > 6) return -1;
    return std::stoi(id.substr(i));
}

// The words of an id: runs of letters, split at anything else ("ui/star_off" -> ui, star, off).
std::vector<std::string> words(const std::string& id) {
    std::vector<std::string> out;
    std::string w;
    for (char c : id) {
        // Digits split words just as separators do, so "bus2_door" gives bus and door.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            w += c;
        } else if (!w.empty()) {
            out.push_back(w);
            w.clear();
        }
    }
    // A word that runs to the end of the id has no separator to close it, so it is stored here.
    if (!w.empty()) out.push_back(w);
    return out;
}

// What an interface picture shows, from the words of its id; empty when it is no known icon.
std::string iconFor(const std::vector<std::string>& w) {
    // Compares whole words, so "starter" is not a star. The tests run from specific to general and
    // the first hit wins: "ctrl_joystick" has to be caught by the ctrl test before the plain
    // joystick one.
    auto has = [&w](const char* word) { return std::find(w.begin(), w.end(), word) != w.end(); };
    if (has("route")) return "route";
    if (has("hue")) return "hue";
    if (has("shade")) return "shade";
    if (has("ctrl")) {
        // A ctrl id with none of these words falls through to the tests below.
        for (const char* k : {"buttons", "tilt", "wheel", "joystick"})
            if (has(k)) return std::string("ctrl_") + k;
    }
    if (has("dashboard")) return "dashboard";
    if (has("porp")) return "shop_item";
    if (has("zoom")) return has("out") ? "zoom_out" : "zoom_in";
    if (has("lottery") && has("wheel")) return "prize_wheel";
    if (has("steering")) return "steering";
    if (has("joystick")) return has("knob") ? "knob" : "joystick";
    if (has("star")) return has("off") ? "star_off" : "star";
    if (has("color") && has("default")) return "own_paint";
    if (has("picker") || has("ring")) return "ring";
    // The order settles ids that name several things: "bus_door" is a door, because door stands
    // before bus.
    static const char* const kPlain[] = {"coin",        "diamond", "lock", "video", "warning", "forward", "reverse",
                                         "speedometer", "pointer", "lamp", "door",  "bus",     "avatar"};
    for (const char* k : kPlain)
        if (has(k)) return k;
    if (has("cmplogo") || has("logo")) return "logo";
    return {};
}

// Thirteen paint schemes per bus: a base colour from the skin number, a pattern from its
// place in the set, so neighbouring skins differ in both hue and layout.
void paintSkin(Pixels& p, int number) {
    // Skin 17 is scheme 4 of bus 1: its hue is 4/13 + 0.07, about 0.378, and 4 % 6 selects the
    // wave.
    const int k = number % 13, bus = number / 13;
    const float hue = static_cast<float>(k) / 13.0f + static_cast<float>(bus) * 0.07f;
    // Scheme 0 has almost no saturation, which makes it a near-white body whatever the hue.
    const Rgb base = hsv(hue, k == 0 ? 0.05f : 0.75f, k == 0 ? 0.95f : 0.85f);
    // The sum may pass 1; hsv wraps it.
    const Rgb accent = hsv(hue + 0.45f, 0.8f, 0.95f);
    const Rgb dark = hsv(hue, 0.6f, 0.3f);
    const Rgb white{0.97f, 0.97f, 0.97f};
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres in 0..1 keeps the layout the same at any texture size. v
            // grows downwards, so a large v is the lower part of the body.
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            Rgb c = base;
            switch (k % 6) {
                case 0:  // one broad band along the body
                    if (v > 0.55f && v < 0.72f) c = accent;
                    break;
                case 1:  // two thin pinstripes
                    if (std::fabs(v - 0.5f) < 0.03f || std::fabs(v - 0.62f) < 0.03f) c = accent;
                    break;
                case 2:  // diagonal stripes
                    if (std::fmod(u * 4 + v * 4, 1.0f) < 0.35f) c = accent;
                    break;
                case 3:  // checker block along the lower half
                    if (v > 0.5f && ((static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0)) c = accent;
                    break;
                case 4:  // a wave
                    // Two full waves across the width. The centre line swings 0.12 either side of
                    // 0.55 and the band reaches 0.07 further, so it stays between v = 0.36 and
                    // 0.74.
                    if (std::fabs(v - 0.55f - 0.12f * std::sin(u * 6.2831853f * 2)) < 0.07f) c = accent;
                    break;
                default:  // two-tone: upper white, lower colour with a dark skirt
                    if (v < 0.45f)
                        c = white;
                    else if (v > 0.85f)
                        c = dark;
                    break;
            }
            // Schemes 6 to 11 reuse layouts 0 to 5, so the skirt helps tell them apart. It comes
            // after the switch in order to cover the pattern.
            if (k >= 6 && k < 12 && v > 0.88f) c = dark;  // the second six carry a dark skirt
            // Scheme 12 also lands on layout 0, the broad band; the dashes above that band set it
            // apart.
            if (k == 12 && (static_cast<int>(u * 16) % 2 == 0) && v > 0.3f && v < 0.4f) c = white;  // dashes
            // Darkens each pixel by at most 4 percent. The skin number is the seed, so a skin gets
            // the same grain every time it is painted.
            const float grain = 0.96f + 0.04f * quickNoise(static_cast<uint32_t>(number), x, y);
            put(p, x, y, c * grain);
        }
}

void paintSurface(Pixels& p, const std::string& kind, uint32_t seed) {
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The noise is taken per pixel, not per u and v, so the grain gets finer relative to
            // the picture as the size grows.
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h, n = quickNoise(seed, x, y);
            // Mid grey remains for a kind that matches no branch below.
            Rgb c{0.5f, 0.5f, 0.5f};
            if (kind == "road") {
                c = mix({0.22f, 0.22f, 0.24f}, {0.3f, 0.3f, 0.32f}, n);
                // Four dashes down the centre, each 0.15 of a 0.25 step. As the step divides 1
                // evenly, the dashes carry on across a vertical repeat.
                if (std::fabs(u - 0.5f) < 0.015f && std::fmod(v, 0.25f) < 0.15f) c = {0.95f, 0.95f, 0.9f};
                if (u < 0.02f || u > 0.98f) c = {0.9f, 0.9f, 0.9f};
            } else if (kind == "grass") {
                c = mix({0.22f, 0.48f, 0.18f}, {0.32f, 0.6f, 0.24f}, n);
            } else if (kind == "sand") {
                c = mix({0.76f, 0.68f, 0.5f}, {0.84f, 0.76f, 0.58f}, n);
            } else if (kind == "brick") {
                const int row = static_cast<int>(v * 16);
                // Odd rows move by half a brick: 0.0625 * 8 = 0.5 of a brick's width. With 16
                // rows, an even number, the pattern still alternates when the texture repeats
                // vertically.
                const float shift = (row % 2) ? 0.0625f : 0.0f;
                const bool mortar = std::fmod(v * 16, 1.0f) < 0.12f || std::fmod(u * 8 + shift * 8, 1.0f) < 0.06f;
                c = mortar ? Rgb{0.8f, 0.78f, 0.74f} : mix({0.62f, 0.28f, 0.2f}, {0.7f, 0.35f, 0.25f}, n);
            } else if (kind == "glass") {
                const bool frame = std::fmod(u * 4, 1.0f) < 0.08f || std::fmod(v * 6, 1.0f) < 0.1f;
                c = frame ? Rgb{0.75f, 0.76f, 0.78f} : mix({0.35f, 0.5f, 0.65f}, {0.55f, 0.7f, 0.85f}, v);
            } else if (kind == "water") {
                // The sine is brought from -1..1 to 0..1 for mix; the noise shifts its phase by up
                // to one radian, which roughens the wave edges.
                c = mix({0.15f, 0.35f, 0.55f}, {0.25f, 0.5f, 0.7f}, 0.5f + 0.5f * std::sin((u + v * 0.3f) * 40 + n));
            } else if (kind == "wood") {
                // Apart from the noise, the phase depends on v alone, so the bands run across the
                // texture.
                c = mix({0.45f, 0.3f, 0.16f}, {0.58f, 0.4f, 0.22f}, 0.5f + 0.5f * std::sin(v * 60 + n * 2));
            }
            put(p, x, y, c);
        }
}

// A rounded badge (or circle, diamond, hexagon by the id) with a light rim on a clear ground.
void paintBadge(Pixels& p, uint32_t hash) {
    // Hue and shape both come from the hash, so an id keeps its badge. A hash of 512 gives hue
    // 152/360 and, from bits 9 and 10, shape 1, the diamond.
    const Rgb fill = hsv(static_cast<float>(hash % 360) / 360.0f, 0.55f, 0.85f);
    const Rgb rim = mix(fill, {1, 1, 1}, 0.55f);
    const int shape = static_cast<int>((hash >> 9) % 4);
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
            float d;  // signed distance-like measure, inside < 1
            switch (shape) {
                case 0:
                    d = std::sqrt(u * u + v * v);
                    break;
                case 1:
                    d = std::fabs(u) + std::fabs(v);
                    break;
                case 2:
                    d = std::max(std::fabs(u) * 0.866f + std::fabs(v) * 0.5f, std::fabs(v));
                    break;
                default: {  // rounded square
                    const float ax = std::max(std::fabs(u) - 0.7f, 0.0f), ay = std::max(std::fabs(v) - 0.7f, 0.0f);
                    // The distance is 0.7 throughout the inner square and grows outside it. Along
                    // an axis the rim therefore starts at 0.86 and the badge ends at 0.98, the
                    // same limits the circle has.
                    d = 0.7f + std::sqrt(ax * ax + ay * ay);
                    break;
                }
            }
            if (d >= 0.98f) {
                // Transparent pixels still carry the fill colour. Plain averaging, as halved does,
                // mixes in their colour, and black or white there would show as a fringe round the
                // badge.
                put(p, x, y, fill, 0.0f);
                continue;
            }
            // Runs from 1 at the top to 0.82 at the bottom; the rim is left unshaded.
            const float shade = 1.0f - 0.18f * (v + 1) * 0.5f;  // lighter at the top
            Rgb c = d > 0.86f ? rim : fill * shade;
            put(p, x, y, c, 1.0f);
        }
}

}  // namespace

uint32_t stableHash(std::string_view s) {
    // FNV-1a, written out because std::hash may differ between libraries. Changing either constant
    // would change badge colours and shapes as well as surface grain.
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

TextureRecipe recipeFor(std::string_view id) {
    TextureRecipe r;
    // Matching and hashing both use the lowercase form, so ids that differ only in case give the
    // same picture.
    const std::string l = lower(id);
    r.hash = stableHash(l);
    // The rules below run in order and the first match wins. Skins come first, so "glass_skin_3"
    // is a skin; an id with "skin" but no number after it goes on to the later rules.
    if (const int n = numberAfter(l, "skin"); n >= 0) {
        // A swatch of the paint itself: no numeral over the pattern.
        r.kind = TextureKind::Skin;
        r.number = n;
        return r;
    }
    static const std::pair<const char*, const char*> surfaces[] = {
        {"road", "road"},    {"asphalt", "road"}, {"street", "road"}, {"grass", "grass"},    {"lawn", "grass"},
        {"sand", "sand"},    {"brick", "brick"},  {"wall", "brick"},  {"building", "glass"}, {"glass", "glass"},
        {"window", "glass"}, {"water", "water"},  {"river", "water"}, {"wood", "wood"}};
    // This looks for substrings, unlike the whole-word tests further down, and the table order
    // decides: "glass_wall" becomes brick because wall is listed before glass. Any id containing
    // one of these words never reaches the icon rules.
    for (auto& [word, kind] : surfaces)
        if (l.find(word) != std::string::npos) {
            r.kind = TextureKind::Surface;
            r.surface = kind;
            return r;
        }
    const std::vector<std::string> w = words(l);
    auto has = [&w](const char* word) { return std::find(w.begin(), w.end(), word) != w.end(); };
    r.number = trailingNumber(l);
    // The service pop-ups' pictures; numbers 3-5 are also the boxes that ask before a stop.
    if (has("pop") && r.number >= 0) {
        // "pop_4" becomes a panel that may be stretched and "pop_7" an icon that keeps its
        // proportions. Setting the icon on both lets preferredSize tell these panels from plain
        // ones.
        r.icon = "service";
        r.kind = r.number >= 3 && r.number <= 5 ? TextureKind::Panel : TextureKind::Icon;
        r.keepAspect = r.kind == TextureKind::Icon;
        return r;
    }
    if (has("panel") || has("bg") || (has("sign") && has("day"))) {
        r.kind = TextureKind::Panel;
        return r;
    }
    if (has("frame") || has("today")) {
        r.kind = TextureKind::Frame;
        return r;
    }
    // "start_background", "loading_background": the skyline behind the start screens.
    if (w.size() > 1 && w.back() == "background") {
        // The word needs company: a bare "background" is not scenery and ends up as a badge.
        r.kind = TextureKind::Scenery;
        return r;
    }
    if (std::string icon = iconFor(w); !icon.empty()) {
        r.kind = TextureKind::Icon;
        r.icon = std::move(icon);
        // The route map and the hue and shade pictures are the only icons from here that may be
        // stretched.
        r.keepAspect = r.icon != "route" && r.icon != "hue" && r.icon != "shade";
        return r;
    }
    // The fallback gives any unknown id a picture. "gift_12" gets the label "12", which stays in
    // the recipe: paintBadge receives only the hash and draws no text.
    r.kind = TextureKind::Badge;
    if (r.number >= 0) r.label = std::to_string(r.number);
    return r;
}

int preferredSize(const TextureRecipe& r) {
    switch (r.kind) {
        case TextureKind::Badge:
            return 128;
        case TextureKind::Icon:
            return r.icon == "route" || r.icon == "prize_wheel" ? 256 : r.icon == "hue" || r.icon == "shade" ? 64 : 128;
        case TextureKind::Panel:
            // A panel has an icon only when it came from the pop-up rule, and those get the larger
            // size.
            return r.icon.empty() ? 64 : 256;
        case TextureKind::Frame:
            return 64;
        case TextureKind::Scenery:
            return 512;
        default:
            return 256;
    }
}

Pixels makeTexture(std::string_view id, int size) {
    // Bounds the buffer to 2048 * 2048 * 4 bytes, 16 MiB, and keeps a zero or negative size from
    // reaching the allocation or the divisions by width and height.
    size = std::clamp(size, 4, 2048);
    Pixels p;
    p.width = p.height = size;
    // The buffer must have its full size before painting, since put does not check bounds. It
    // starts opaque white, so a pixel no painter touches stays that way.
    p.rgba.assign(static_cast<size_t>(size) * size * 4, 255);
    const TextureRecipe r = recipeFor(id);
    switch (r.kind) {
        case TextureKind::Skin:
            paintSkin(p, r.number);
            break;
        case TextureKind::Surface:
            paintSurface(p, r.surface, r.hash);
            break;
        case TextureKind::Badge:
            paintBadge(p, r.hash);
            break;
        // Icons, panels, frames and scenery need more than a number or a hash, so the painter gets
        // the whole recipe.
        default:
            paintPicture(p, r);
            break;
    }
    return p;
}

}  // namespace frontend
