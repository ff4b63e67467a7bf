// Icons, panels, frames and scenery, painted from distance functions so every edge is smooth
// at the size the picture is made.
#include "frontend/Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/PictureColours.h"
#include "frontend/PixelOps.h"

namespace frontend {

namespace {

using namespace pixelops;

constexpr float kPi = 3.14159265f;

// Channels are meant to run 0 to 1, with colour kept separate from alpha (not premultiplied),
// which is the form Painter::blend expects. Leaving out the fourth value gives an opaque colour.
struct Col {
    float r, g, b, a = 1.0f;
};

// Multiplies the alpha the colour already has, so it can be applied to a translucent ink: an alpha
// of 0.8 passed with 0.5 becomes 0.4.
Col withA(Col c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// Blends all four channels linearly, t = 0 giving x and t = 1 giving y. t is not clamped, so a
// value outside 0 to 1 runs on past the end colours; callers that map a shape's height to t rely
// on the shape keeping v in range.
Col mixCol(Col x, Col y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// The hue goes to hsv as given, in turns rather than degrees. Some callers count upwards from a
// picture's number and pass more than 1, such as 376/360 for avatar number 8. The result is
// opaque.
Col hsvCol(float h, float s, float v) {
    const Rgb c = hsv(h, s, v);
    return {c.r, c.g, c.b};
}

// A point in picture units, with y growing downwards: (0, 0) is the top left corner and (1, 1) the
// bottom right.
struct V2 {
    float x, y;
};

// ---- distance functions, in picture units (0..1 across), negative inside --------------------

float circle(float u, float v, float cx, float cy, float r) { return std::hypot(u - cx, v - cy) - r; }
// w is the full thickness, split evenly about r: a radius of 0.29 with w 0.035 covers distances
// 0.2725 to 0.3075 from the centre.
float ring(float u, float v, float cx, float cy, float r, float w) {
    return std::fabs(std::hypot(u - cx, v - cy) - r) - w * 0.5f;
}
float box(float u, float v, float cx, float cy, float hw, float hh, float radius) {
    const float qx = std::fabs(u - cx) - hw + radius, qy = std::fabs(v - cy) - hh + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}
// A line of full thickness w with round ends, which reach w/2 beyond a and b.
float segment(float u, float v, V2 a, V2 b, float w) {
    const float px = u - a.x, py = v - a.y, ex = b.x - a.x, ey = b.y - a.y;
    // t is the nearest place along the line, clamped so that points past an end measure to that
    // end. The tiny floor keeps a zero-length segment from dividing by zero; it then becomes a
    // disc around a.
    const float t = std::clamp((px * ex + py * ey) / std::max(ex * ex + ey * ey, 1e-9f), 0.0f, 1.0f);
    return std::hypot(px - ex * t, py - ey * t) - w * 0.5f;
}
// Takes the nearest edge for the size of the distance and counts edge crossings for its sign.
// Outlines may be concave and run in either direction, and the last point joins the first by
// itself. pts must hold at least one point, as pts[0] is read straight away.
float polygon(float u, float v, const std::vector<V2>& pts) {
    float d = (u - pts[0].x) * (u - pts[0].x) + (v - pts[0].y) * (v - pts[0].y);
    float s = 1.0f;
    // j trails i by one and starts at the last point, so the first edge handled is the one that
    // closes the outline.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i, ++i) {
        const float ex = pts[j].x - pts[i].x, ey = pts[j].y - pts[i].y;
        const float wx = u - pts[i].x, wy = v - pts[i].y;
        const float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-9f), 0.0f, 1.0f);
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // A crossing is counted when the point's horizontal line cuts this edge on one particular
        // side. The tests are half open (>= at one end, < at the other), so a corner shared by two
        // edges is not counted twice, which would turn the inside out along that row.
        const bool c1 = v >= pts[i].y, c2 = v<pts[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    // d holds squared distances through the loop, so one square root at the end is enough.
    return s * std::sqrt(d);
}
// Turns a shape's distance into its outline. The line straddles the edge, so half of w falls
// outside the shape: a stroke of 0.06 on a box edge adds 0.03 all round.
float stroke(float d, float w) { return std::fabs(d) - w * 0.5f; }

// Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first angle is
// -90 degrees, which is upwards because y grows down: with cy 0.54 and outer 0.47 the top point
// lies at v = 0.07.
std::vector<V2> starPoints(float cx, float cy, float outer, float inner) {
    std::vector<V2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// A small generator for the layouts of maps and skylines, seeded by the picture's id.
struct Dice {
    // The whole state. Equal seeds give equal sequences, which is what makes a picture come out
    // the same each time it is painted.
    uint32_t s;
    // Returns 0 to 1 with both ends possible, since 65535/65535 is 1. The multiplication wraps at
    // 32 bits as unsigned arithmetic allows. Each call moves the sequence on, so adding, removing
    // or reordering calls in a layout changes everything drawn from later draws.
    float next() {
        s = s * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after short cycles, so the value is taken
        // from bits 8 to 23.
        return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
    }
};

// Paints shapes with coverage from their distance, one pixel of soft edge, over what is there.
class Painter {
public:
    // Layers gather in a float buffer that starts fully transparent, so stacking many of them does
    // not round to bytes each time. The Pixels object is held by reference and must outlive the
    // painter, and its rgba needs room for width * height * 4 bytes.
    explicit Painter(Pixels& p) : p_(p), buf_(static_cast<size_t>(p.width) * p.height * 4, 0.0f) {
        // The size of one pixel in picture units, taken from the shorter side. u and v run 0 to 1
        // on both sides, so a picture that is not square stretches its shapes: at 200 by 100 px_
        // is 0.01, which is one pixel down but two across, and upright edges are softer. The inner
        // max keeps an empty picture from dividing by zero.
        px_ = 1.0f / static_cast<float>(std::max(1, std::min(p.width, p.height)));
    }
    // The bytes are written here and nowhere else in the class, so p holds no painted result until
    // the painter goes out of scope.
    ~Painter() {
        for (size_t i = 0; i < buf_.size(); ++i) p_.rgba[i] = byte(buf_[i]);
    }
    // Paints one flat colour; the shape is any callable that takes (u, v) and returns a distance.
    template <class Sdf>
    void fill(Sdf&& sdf, Col c) {
        paint(sdf, [c](float, float) { return c; });
    }
    // Visits the whole picture for each shape, so cost grows with pixels times shapes. Later calls
    // land on top of earlier ones, and the order of calls in the drawing functions is therefore
    // their back-to-front order. The shade receives picture coordinates, not coordinates within
    // the shape.
    template <class Sdf, class Shade>
    void paint(Sdf&& sdf, Shade&& shade) {
        const int w = p_.width, h = p_.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Sampling at pixel centres keeps symmetric shapes symmetric: in a picture 4 wide,
                // u takes 0.125, 0.375, 0.625 and 0.875.
                const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                // A pixel whose centre is on the edge is half covered, and coverage reaches 1 half
                // a pixel inside and 0 half a pixel outside. At 100 pixels a distance of 0.0025
                // gives 0.5 - 0.25 = 0.25. A constant distance of -1 gives full coverage at any
                // size, which is how backgrounds fill the picture.
                const float cov = std::clamp(0.5f - sdf(u, v) / px_, 0.0f, 1.0f);
                if (cov <= 0.0f) continue;
                blend(x, y, shade(u, v), cov);
            }
    }

private:
    // The usual "over" blend for colours that are not premultiplied. Dividing by the resulting
    // alpha keeps edges on a transparent ground from darkening: white at half coverage over
    // nothing gives outA 0.5 and colour 1 * 0.5 / 0.5 = 1.
    void blend(int x, int y, Col c, float cov) {
        float* d = &buf_[(static_cast<size_t>(y) * p_.width + x) * 4];
        const float a = std::clamp(c.a * cov, 0.0f, 1.0f);
        const float outA = a + d[3] * (1.0f - a);
        // With nothing painted and nothing beneath there is no colour to work out, and the
        // division below would be by zero.
        if (outA <= 0.0f) return;
        d[0] = (c.r * a + d[0] * d[3] * (1.0f - a)) / outA;
        d[1] = (c.g * a + d[1] * d[3] * (1.0f - a)) / outA;
        d[2] = (c.b * a + d[2] * d[3] * (1.0f - a)) / outA;
        d[3] = outA;
    }
    Pixels& p_;
    std::vector<float> buf_;
    float px_;
};

const Col kWhiteC{1, 1, 1};
const Col kDark{0.12f, 0.13f, 0.16f};

// ---- icons ----------------------------------------------------------------------------------

void coin(Painter& g) {
    g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.46f); }, {0.72f, 0.48f, 0.08f});
    // The gradient runs over the picture's height, not the coin's, so the face, from v 0.1 to 0.9,
    // shows the middle four fifths of it.
    g.paint([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.40f); },
            [](float, float v) {
                return mixCol({1.0f, 0.88f, 0.38f}, {0.93f, 0.66f, 0.14f}, v);
            });
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.29f, 0.035f); }, {0.8f, 0.55f, 0.1f});
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.08f, 0.08f, 0.015f); }, {0.72f, 0.48f, 0.08f});
    // A glint on the upper left. Taking the max of distances keeps the part common to the shapes,
    // here the ring, the area above v = 0.42 and the area left of u = 0.5.
    g.fill(
        [](float u, float v) { return std::max(ring(u, v, 0.5f, 0.5f, 0.35f, 0.035f), std::max(v - 0.42f, u - 0.5f)); },
        withA(kWhiteC, 0.7f));
}

// The full outline is filled first and lighter facets are laid over it, so the lower right facet
// is simply the base blue left showing. The facets repeat the corner coordinates of gem; moving a
// corner means moving it in each list.
void diamond(Painter& g) {
    const std::vector<V2> gem{{0.12f, 0.36f}, {0.31f, 0.14f}, {0.69f, 0.14f}, {0.88f, 0.36f}, {0.5f, 0.9f}};
    g.fill([&](float u, float v) { return polygon(u, v, gem); }, {0.25f, 0.55f, 0.92f});
    const std::vector<V2> crown{{0.12f, 0.36f}, {0.31f, 0.14f}, {0.69f, 0.14f}, {0.88f, 0.36f}};
    g.fill([&](float u, float v) { return polygon(u, v, crown); }, {0.6f, 0.84f, 1.0f});
    const std::vector<V2> left{{0.12f, 0.36f}, {0.5f, 0.36f}, {0.5f, 0.9f}};
    g.fill([&](float u, float v) { return polygon(u, v, left); }, {0.42f, 0.72f, 1.0f});
    const std::vector<V2> table{{0.34f, 0.36f}, {0.5f, 0.14f}, {0.66f, 0.36f}};
    g.fill([&](float u, float v) { return polygon(u, v, table); }, {0.88f, 0.96f, 1.0f});
    // Drawn last so that it covers the soft edges where the facets meet the outline.
    g.fill([&](float u, float v) { return stroke(polygon(u, v, gem), 0.035f); }, {0.12f, 0.32f, 0.66f});
}

void star(Painter& g, bool lit) {
    const auto pts = starPoints(0.5f, 0.54f, 0.47f, 0.2f);
    g.paint([&](float u, float v) { return polygon(u, v, pts); },
            [lit](float, float v) {
                return lit ? mixCol({1, 1, 1}, {0.88f, 0.88f, 0.88f}, v) : Col{0.82f, 0.82f, 0.84f};
            });
    g.fill([&](float u, float v) { return stroke(polygon(u, v, pts), 0.04f); }, withA({0.45f, 0.42f, 0.38f}, 0.8f));
}

void lock(Painter& g) {
    // The upper half of a ring, carried on by two legs. The legs stand at 0.5 - 0.19 and 0.5 +
    // 0.19 with the ring's own thickness, so the joint does not show.
    auto shackle = [](float u, float v) {
        const float arch = std::max(ring(u, v, 0.5f, 0.42f, 0.19f, 0.09f), v - 0.42f);
        const float legs = std::min(segment(u, v, {0.31f, 0.42f}, {0.31f, 0.56f}, 0.09f),
                                    segment(u, v, {0.69f, 0.42f}, {0.69f, 0.56f}, 0.09f));
        return std::min(arch, legs);
    };
    auto body = [](float u, float v) { return box(u, v, 0.5f, 0.7f, 0.31f, 0.22f, 0.06f); };
    // Subtracting from a distance grows the shape and rounds its corners, here by 0.035 for a dark
    // surround. The surround is made from the union of both parts and painted first, which leaves
    // no dark line between shackle and body. The legs run down to v = 0.56 so that the body, whose
    // top is at 0.48, hides their ends.
    g.fill([&](float u, float v) { return std::min(shackle(u, v), body(u, v)) - 0.035f; }, withA(kDark, 0.85f));
    g.fill(shackle, {0.78f, 0.8f, 0.84f});
    g.paint(body, [](float, float v) {
        // Maps the body's own height, v 0.48 to 0.92, onto the full gradient.
        return mixCol({1.0f, 0.84f, 0.3f}, {0.88f, 0.62f, 0.12f}, (v - 0.48f) / 0.44f);
    });
    g.fill(
        [](float u, float v) {
            return std::min(circle(u, v, 0.5f, 0.66f, 0.06f), box(u, v, 0.5f, 0.75f, 0.025f, 0.07f, 0.01f));
        },
        kDark);
}

void video(Painter& g) {
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.45f, 0.33f, 0.09f); }, {0.9f, 0.26f, 0.24f});
    const std::vector<V2> play{{0.41f, 0.33f}, {0.41f, 0.67f}, {0.7f, 0.5f}};
    g.fill([&](float u, float v) { return polygon(u, v, play) - 0.01f; }, kWhiteC);
}

// A ticket: a rounded strip with a notch either side and a dashed tear line.
void ticket(Painter& g, Col paper) {
    auto shape = [](float u, float v) {
        // The max with a negated distance cuts one shape out of another. The notch circles are
        // centred on the strip's side edges, 0.5 - 0.44 and 0.5 + 0.44, so half of each bites into
        // the paper.
        return std::max(box(u, v, 0.5f, 0.5f, 0.44f, 0.26f, 0.05f),
                        -std::min(circle(u, v, 0.06f, 0.5f, 0.08f), circle(u, v, 0.94f, 0.5f, 0.08f)));
    };
    g.fill([&](float u, float v) { return shape(u, v) - 0.03f; }, withA(kDark, 0.8f));
    g.paint(shape, [paper](float, float v) {
        return mixCol(paper, {paper.r * 0.85f, paper.g * 0.85f, paper.b * 0.85f}, v);
    });
    // The dashes are centred at v 0.3, 0.4, 0.5, 0.6 and 0.7 and are 0.06 long, so the gaps are
    // 0.04 and the row stays within the strip's 0.24 to 0.76.
    for (int i = 0; i < 5; ++i) {
        const float y = 0.3f + 0.1f * static_cast<float>(i);
        g.fill([y](float u, float v) { return box(u, v, 0.68f, y, 0.012f, 0.03f, 0.0f); }, withA(kWhiteC, 0.8f));
    }
}

// The item shop's goods, by their place in the shop: an energy drink, the quick-boarding ticket,
// the star ticket, the repair kit, the fuel can and the full-restore pack.
void shopItem(Painter& g, int which) {
    // The remainder of a negative number is negative in C++, so 6 is added before the second
    // remainder. Number 7 gives 1, the quick-boarding ticket, and -1 gives 5, the default pack.
    switch (((which % 6) + 6) % 6) {
        case 0: {  // a can: red body, silver lid and foot, a gold band
            auto can = [](float u, float v) { return box(u, v, 0.5f, 0.52f, 0.22f, 0.38f, 0.06f); };
            g.fill([&](float u, float v) { return can(u, v) - 0.03f; }, withA(kDark, 0.8f));
            g.paint(can, [](float u, float) {
                // Shades across instead of down to make the can look round: brightest at u = 0.42,
                // a little left of the middle, and reaching t = 0.9 at the right edge, u = 0.72.
                return mixCol({0.95f, 0.2f, 0.2f}, {0.65f, 0.08f, 0.1f}, std::fabs(u - 0.42f) * 3.0f);
            });
            g.fill([](float u, float v) { return box(u, v, 0.5f, 0.17f, 0.2f, 0.035f, 0.02f); }, {0.82f, 0.84f, 0.88f});
            g.fill([](float u, float v) { return box(u, v, 0.5f, 0.87f, 0.2f, 0.03f, 0.02f); }, {0.82f, 0.84f, 0.88f});
            g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.22f, 0.09f, 0.0f); }, {1.0f, 0.8f, 0.2f});
            const std::vector<V2> bolt{{0.53f, 0.42f}, {0.44f, 0.52f}, {0.5f, 0.52f},
                                       {0.46f, 0.6f},  {0.57f, 0.48f}, {0.51f, 0.48f}};
            g.fill([&](float u, float v) { return polygon(u, v, bolt); }, {0.75f, 0.1f, 0.1f});
            break;
        }
        case 1: {  // an orange ticket with a forward arrow: boarding goes faster
            ticket(g, {1.0f, 0.62f, 0.2f});
            g.fill([](float u, float v) { return segment(u, v, {0.22f, 0.5f}, {0.5f, 0.5f}, 0.07f); }, kWhiteC);
            const std::vector<V2> head{{0.47f, 0.38f}, {0.6f, 0.5f}, {0.47f, 0.62f}};
            g.fill([&](float u, float v) { return polygon(u, v, head); }, kWhiteC);
            break;
        }
        case 2: {  // a purple ticket with a gold star
            ticket(g, {0.62f, 0.4f, 0.9f});
            const auto pts = starPoints(0.4f, 0.51f, 0.17f, 0.075f);
            g.fill([&](float u, float v) { return polygon(u, v, pts); }, {1.0f, 0.82f, 0.2f});
            break;
        }
        case 3: {  // a red tool box with a handle and a white cross
            // Adding ten times the depth below v = 0.36 removes the ring's lower half almost at
            // once: the deepest point of the band, -0.03, is used up by v = 0.363. The arch
            // therefore ends behind the box's dark surround, which starts at 0.35 and is painted
            // over it.
            g.fill([](float u,
                      float v) { return ring(u, v, 0.5f, 0.36f, 0.14f, 0.06f) + std::max(0.0f, (v - 0.36f)) * 10.0f; },
                   {0.3f, 0.3f, 0.33f});
            auto body = [](float u, float v) { return box(u, v, 0.5f, 0.62f, 0.4f, 0.24f, 0.05f); };
            g.fill([&](float u, float v) { return body(u, v) - 0.03f; }, withA(kDark, 0.8f));
            g.paint(body, [](float, float v) {
                return mixCol({0.92f, 0.25f, 0.2f}, {0.7f, 0.12f, 0.1f}, (v - 0.38f) / 0.48f);
            });
            g.fill([](float u, float v) { return box(u, v, 0.5f, 0.52f, 0.4f, 0.02f, 0.0f); }, withA(kDark, 0.5f));
            g.fill(
                [](float u, float v) {
                    return std::min(box(u, v, 0.5f, 0.66f, 0.04f, 0.12f, 0.01f),
                                    box(u, v, 0.5f, 0.66f, 0.12f, 0.04f, 0.01f));
                },
                kWhiteC);
            break;
        }
        case 4: {  // a green fuel can with its spout and a drop
            const std::vector<V2> can{{0.2f, 0.3f}, {0.62f, 0.3f}, {0.8f, 0.45f}, {0.8f, 0.9f}, {0.2f, 0.9f}};
            g.fill([&](float u, float v) { return polygon(u, v, can) - 0.03f; }, withA(kDark, 0.8f));
            g.paint([&](float u, float v) { return polygon(u, v, can); },
                    [](float, float v) {
                        return mixCol({0.3f, 0.75f, 0.35f}, {0.15f, 0.5f, 0.2f}, (v - 0.3f) / 0.6f);
                    });
            g.fill(
                [](float u, float v) {
                    return segment(u, v, {0.66f, 0.3f}, {0.8f, 0.14f}, 0.08f);
                },
                {0.3f, 0.3f, 0.33f});
            g.fill([](float u, float v) { return box(u, v, 0.38f, 0.22f, 0.1f, 0.04f, 0.02f); }, {0.3f, 0.3f, 0.33f});
            g.fill(
                [](float u, float v) {
                    // A drop made of a disc and a triangle. The triangle's base, at v = 0.63, is
                    // nearly as wide as the disc is there (half widths 0.09 and about 0.095), so
                    // the sides run on without a step.
                    return std::min(circle(u, v, 0.5f, 0.66f, 0.1f),
                                    polygon(u, v, {{0.41f, 0.63f}, {0.5f, 0.44f}, {0.59f, 0.63f}}));
                },
                {1.0f, 0.85f, 0.25f});
            break;
        }
        default: {  // a gift pack: a blue box with a gold ribbon and bow
            auto box0 = [](float u, float v) { return box(u, v, 0.5f, 0.62f, 0.38f, 0.26f, 0.04f); };
            g.fill([&](float u, float v) { return box0(u, v) - 0.03f; }, withA(kDark, 0.8f));
            g.paint(box0, [](float, float v) {
                return mixCol({0.3f, 0.6f, 0.95f}, {0.15f, 0.4f, 0.75f}, (v - 0.36f) / 0.52f);
            });
            g.fill([](float u, float v) { return box(u, v, 0.5f, 0.62f, 0.06f, 0.26f, 0.0f); }, {1.0f, 0.8f, 0.2f});
            g.fill([](float u, float v) { return box(u, v, 0.5f, 0.47f, 0.38f, 0.05f, 0.0f); }, {1.0f, 0.8f, 0.2f});
            g.fill(
                [](float u, float v) {
                    return std::min(circle(u, v, 0.39f, 0.28f, 0.09f), circle(u, v, 0.61f, 0.28f, 0.09f));
                },
                {1.0f, 0.8f, 0.2f});
            break;
        }
    }
}

void warning(Painter& g) {
    const std::vector<V2> tri{{0.5f, 0.1f}, {0.93f, 0.86f}, {0.07f, 0.86f}};
    g.fill([&](float u, float v) { return polygon(u, v, tri) - 0.03f; }, kWhiteC);
    g.fill(
        [](float u, float v) {
            return std::min(segment(u, v, {0.5f, 0.38f}, {0.5f, 0.62f}, 0.09f), circle(u, v, 0.5f, 0.75f, 0.05f));
        },
        kDark);
}

void arrow(Painter& g, bool up) {
    std::vector<V2> pts{{0.5f, 0.1f},  {0.88f, 0.5f}, {0.64f, 0.5f}, {0.64f, 0.9f},
                        {0.36f, 0.9f}, {0.36f, 0.5f}, {0.12f, 0.5f}};
    // Mirrors top to bottom, moving the tip from v = 0.1 to 0.9. This also reverses the direction
    // of the outline, which polygon accepts.
    if (!up)
        for (V2& p : pts) p.y = 1.0f - p.y;
    g.fill([&](float u, float v) { return polygon(u, v, pts) - 0.02f; }, withA(kDark, 0.5f));
    g.fill([&](float u, float v) { return polygon(u, v, pts); }, kWhiteC);
}

// Paints the dial and its marks but no needle or figures.
void speedometer(Painter& g) {
    g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.48f); }, {0.1f, 0.12f, 0.17f, 0.88f});
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.44f, 0.02f); }, {0.75f, 0.78f, 0.84f});
    for (int i = 0; i <= 10; ++i) {
        // The eleven marks sweep 270 degrees, 27 apart. Mark 0 is at 135 degrees, the lower left
        // since y grows down, mark 5 points straight up, and mark 10 is at the lower right.
        const float a = kPi * (0.75f + 1.5f * static_cast<float>(i) / 10.0f);
        const V2 from{0.5f + 0.32f * std::cos(a), 0.5f + 0.32f * std::sin(a)};
        const V2 to{0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)};
        // The last three marks, 8 to 10, are the red zone.
        const Col c = i >= 8 ? Col{0.95f, 0.3f, 0.25f} : kWhiteC;
        g.fill([&](float u, float v) { return segment(u, v, from, to, 0.025f); }, c);
    }
}

// scale shrinks the wheel about the picture's centre and must be above zero. At 0.7 the rim's
// outer edge moves from 0.43 to 0.301 from the centre, which fits within the tile that
// controlScheme draws behind it.
void steeringWheel(Painter& g, float scale = 1.0f) {
    auto shape = [scale](float u, float v) {
        u = 0.5f + (u - 0.5f) / scale;
        v = 0.5f + (v - 0.5f) / scale;
        float d = ring(u, v, 0.5f, 0.5f, 0.38f, 0.1f);
        d = std::min(d, circle(u, v, 0.5f, 0.5f, 0.11f));
        d = std::min(d, segment(u, v, {0.5f, 0.5f}, {0.14f, 0.5f}, 0.08f));
        d = std::min(d, segment(u, v, {0.5f, 0.5f}, {0.86f, 0.5f}, 0.08f));
        d = std::min(d, segment(u, v, {0.5f, 0.5f}, {0.5f, 0.86f}, 0.08f));
        // The point was divided by scale, so the distance is multiplied back into picture units.
        // Without this the edge would no longer be one pixel soft and the 0.025 surround would
        // change width with the scale.
        return d * scale;
    };
    g.fill([&](float u, float v) { return shape(u, v) - 0.025f; }, withA(kDark, 0.6f));
    g.fill(shape, {0.95f, 0.95f, 0.96f});
}

// The disc is mostly transparent, so what lies behind the stick stays visible; the nearly opaque
// rim marks its reach.
void joystickBase(Painter& g) {
    g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.48f); }, {0.9f, 0.92f, 0.95f, 0.35f});
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.46f, 0.03f); }, withA(kWhiteC, 0.85f));
}

void knob(Painter& g) {
    g.paint([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.46f); },
            [](float, float v) {
                return mixCol({1, 1, 1}, {0.8f, 0.82f, 0.86f}, v);
            });
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.44f, 0.05f); }, {0.35f, 0.38f, 0.45f});
}

void lamp(Painter& g) {
    g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.48f); }, withA(kWhiteC, 0.3f));
    g.paint([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.38f); },
            [](float u, float v) {
                // The bright spot sits up and left of the centre for a domed look. At the far edge
                // the distance is about 0.508, so t reaches about 1.12 and the grey there ends
                // slightly below 0.85.
                return mixCol({1, 1, 1}, {0.85f, 0.85f, 0.85f}, std::hypot(u - 0.42f, v - 0.4f) * 2.2f);
            });
}

// Only the horizontal centre can move, so that the dashboard can leave room for an arrow at one
// side. The glass colour also draws the upright line below the window.
void doorGlyph(Painter& g, float cx, Col frame, Col glass) {
    g.fill([cx](float u, float v) { return box(u, v, cx, 0.52f, 0.2f, 0.34f, 0.04f); }, frame);
    g.fill([cx](float u, float v) { return box(u, v, cx, 0.4f, 0.13f, 0.14f, 0.02f); }, glass);
    g.fill(
        [cx](float u, float v) {
            return segment(u, v, {cx - 0.005f, 0.58f}, {cx - 0.005f, 0.8f}, 0.03f);
        },
        withA(glass, 0.9f));
}

void door(Painter& g) {
    // A larger dark box behind the glyph, leaving a border of 0.04 at the sides and 0.06 above and
    // below.
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.52f, 0.24f, 0.4f, 0.06f); }, kDark);
    doorGlyph(g, 0.5f, {0.93f, 0.95f, 0.98f}, {0.58f, 0.78f, 0.95f});
}

void bus(Painter& g, int number) {
    // The model's own paint when the game gave the bus pictures their colours.
    Col paint = hsvCol(0.58f + 0.13f * static_cast<float>(std::max(number, 0)), 0.65f, 0.88f);
    // The lookup uses the number as given, not the clamped one above.
    if (const auto own = engine::PictureColours::Get("bus", number)) paint = {own->r, own->g, own->b};
    const Col glass{0.78f, 0.9f, 1.0f};
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.52f, 0.47f, 0.27f, 0.07f); }, withA(kDark, 0.7f));
    g.paint([](float u, float v) { return box(u, v, 0.5f, 0.52f, 0.45f, 0.25f, 0.06f); },
            [paint](float, float v) {
                return mixCol(paint, {paint.r * 0.8f, paint.g * 0.8f, paint.b * 0.8f}, v);
            });
    for (int i = 0; i < 4; ++i) {
        const float cx = 0.17f + 0.17f * static_cast<float>(i);
        g.fill([cx](float u, float v) { return box(u, v, cx, 0.42f, 0.065f, 0.08f, 0.015f); }, glass);
    }
    g.fill([](float u, float v) { return box(u, v, 0.86f, 0.47f, 0.06f, 0.14f, 0.015f); }, glass);
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.64f, 0.43f, 0.02f, 0.0f); }, withA(kWhiteC, 0.85f));
    // The wheels come last because they are centred on the body's lower edge, v = 0.77, and must
    // cover it.
    for (float cx : {0.26f, 0.74f}) {
        g.fill([cx](float u, float v) { return circle(u, v, cx, 0.77f, 0.11f); }, {0.12f, 0.12f, 0.13f});
        g.fill([cx](float u, float v) { return circle(u, v, cx, 0.77f, 0.045f); }, {0.7f, 0.72f, 0.75f});
    }
}

// A number of zero or more picks the background by itself, 47 degrees of hue per step so that
// neighbours differ clearly. A negative number falls back on the hash, so the same hash keeps the
// same colour.
void avatar(Painter& g, uint32_t hash, int number) {
    const Col back =
        hsvCol(static_cast<float>(number >= 0 ? number * 47 : static_cast<int>(hash % 360)) / 360.0f, 0.5f, 0.85f);
    auto disc = [](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.48f); };
    g.fill(disc, back);
    g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.38f, 0.16f); }, kWhiteC);
    // The shoulders are the top of a large circle centred near the foot of the picture, clipped to
    // the disc so they do not spill outside it. They begin at v = 0.61, leaving a gap below the
    // head, which ends at 0.54.
    g.fill([&](float u, float v) { return std::max(circle(u, v, 0.5f, 0.95f, 0.34f), disc(u, v)); }, kWhiteC);
    g.fill([&](float u, float v) { return stroke(disc(u, v), 0.03f); }, withA(kWhiteC, 0.8f));
}

// Uses the same choice of hue as avatar, but with 61 degrees per step starting at 200. The
// windscreen and lamps of the white vehicle front are painted in the background colour, so they
// look like holes although the picture is opaque there.
void logo(Painter& g, uint32_t hash, int number) {
    const Col back =
        hsvCol(static_cast<float>(number >= 0 ? number * 61 + 200 : static_cast<int>(hash % 360)) / 360.0f, 0.6f, 0.8f);
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.44f, 0.44f, 0.12f); }, back);
    g.fill([](float u, float v) { return stroke(box(u, v, 0.5f, 0.5f, 0.4f, 0.4f, 0.1f), 0.025f); },
           withA(kWhiteC, 0.7f));
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.48f, 0.22f, 0.25f, 0.05f); }, kWhiteC);
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.4f, 0.16f, 0.09f, 0.02f); }, back);
    g.fill([](float u,
              float v) { return std::min(circle(u, v, 0.38f, 0.62f, 0.035f), circle(u, v, 0.62f, 0.62f, 0.035f)); },
           back);
    g.fill(
        [](float u, float v) {
            return std::min(box(u, v, 0.37f, 0.76f, 0.05f, 0.04f, 0.01f), box(u, v, 0.63f, 0.76f, 0.05f, 0.04f, 0.01f));
        },
        kWhiteC);
}

// A pale city map with a park, a river and the route drawn across it, start to end.
void routeMap(Painter& g, uint32_t hash, int number) {
    // The draws below happen in a fixed order, so one hash always gives one map. Further draws are
    // best added after the existing ones, or the parks, river, streets and route all move.
    Dice dice{hash ^ 0x9e3779b9u};
    g.fill([](float, float) { return -1.0f; }, {0.9f, 0.92f, 0.88f});
    for (int i = 0; i < 4; ++i) {
        const float cx = 0.1f + 0.8f * dice.next(), cy = 0.1f + 0.8f * dice.next();
        const float hw = 0.06f + 0.08f * dice.next(), hh = 0.06f + 0.08f * dice.next();
        g.fill([=](float u, float v) { return box(u, v, cx, cy, hw, hh, 0.02f); }, {0.78f, 0.9f, 0.74f});
    }
    const float riverY = 0.25f + 0.5f * dice.next(), phase = 6.0f * dice.next();
    // Measures straight up and down from a sine curve instead of to the nearest point, which is
    // close enough for so gentle a slope. The river is 0.07 tall at each u and wanders 0.06 either
    // side of riverY.
    g.fill([=](float u, float v) { return std::fabs(v - riverY - 0.06f * std::sin(u * 7.0f + phase)) - 0.035f; },
           {0.7f, 0.84f, 0.95f});
    for (int i = 1; i < 6; ++i) {
        // Streets sit at sixths of the picture, shifted by up to 0.015 either way. One draw serves
        // both the upright and the level street of each pair.
        const float at = static_cast<float>(i) / 6.0f + 0.03f * (dice.next() - 0.5f);
        g.fill([at](float u, float) { return std::fabs(u - at) - 0.012f; }, {0.99f, 0.99f, 0.98f});
        g.fill([at](float, float v) { return std::fabs(v - at) - 0.012f; }, {0.99f, 0.99f, 0.98f});
    }
    std::vector<V2> path;
    // The stops are evenly spaced from u 0.1 to 0.9 and only their height is drawn, between 0.2
    // and 0.8. The route therefore runs left to right without doubling back and keeps off the
    // border.
    for (int i = 0; i < 5; ++i) path.push_back({0.1f + 0.2f * static_cast<float>(i), 0.2f + 0.6f * dice.next()});
    const Col line = hsvCol(0.55f + 0.11f * static_cast<float>(std::max(number, 0)), 0.7f, 0.85f);
    // Writing i + 1 < size avoids subtracting from an unsigned size. Each leg lays a wide white
    // band and then the coloured line, to stand out from the streets and parks.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const V2 a = path[i], b = path[i + 1];
        g.fill([=](float u, float v) { return segment(u, v, a, b, 0.05f); }, withA(kWhiteC, 0.9f));
        g.fill([=](float u, float v) { return segment(u, v, a, b, 0.03f); }, withA(line, 0.85f));
    }
    // The end markers follow the legs so that they sit on top of the line: green at the left end,
    // red at the right.
    const V2 s = path.front(), e = path.back();
    g.fill([=](float u, float v) { return circle(u, v, s.x, s.y, 0.045f); }, kWhiteC);
    g.fill([=](float u, float v) { return circle(u, v, s.x, s.y, 0.03f); }, {0.2f, 0.7f, 0.35f});
    g.fill([=](float u, float v) { return circle(u, v, e.x, e.y, 0.045f); }, kWhiteC);
    g.fill([=](float u, float v) { return circle(u, v, e.x, e.y, 0.03f); }, {0.9f, 0.3f, 0.25f});
}

// The lucky wheel's disc: eight alternating segments under a rim of lights.
void prizeWheel(Painter& g) {
    // The second and fourth colours are the same on purpose of the pattern: round the eight
    // segments it reads yellow, orange, blue, orange, twice over.
    const Col colours[4] = {{1.0f, 0.86f, 0.4f}, {0.98f, 0.6f, 0.35f}, {0.55f, 0.8f, 0.98f}, {0.98f, 0.6f, 0.35f}};
    g.paint([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.44f); },
            [&](float u, float v) {
                // atan2 gives 0 to the right, so a quarter turn is added to start from the top,
                // and another eighth of pi to centre the first segment there. Straight up gives
                // pi/8, segment 0; straight right gives 5pi/8, and 2.5 segments truncates to
                // segment 2, blue.
                float a = std::atan2(v - 0.5f, u - 0.5f) + kPi / 2 + kPi / 8;
                // fmod keeps the sign of its input, so whole turns are added first to make the
                // angle positive; a negative one could give a negative index into colours.
                a = std::fmod(a + 4 * kPi, 2 * kPi);
                return colours[static_cast<int>(a / (kPi / 4)) % 4];
            });
    // The band spans 0.425 to 0.485 from the centre, covering the disc's edge at 0.44. The sixteen
    // lights sit on its middle line.
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.455f, 0.06f); }, {0.85f, 0.22f, 0.18f});
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * kPi / 8;
        const float cx = 0.5f + 0.455f * std::cos(a), cy = 0.5f + 0.455f * std::sin(a);
        g.fill([=](float u, float v) { return circle(u, v, cx, cy, 0.014f); }, {1.0f, 0.96f, 0.75f});
    }
    g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.07f); }, kWhiteC);
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.07f, 0.02f); }, {0.85f, 0.22f, 0.18f});
}

void pointer(Painter& g) {
    const std::vector<V2> tri{{0.14f, 0.1f}, {0.86f, 0.1f}, {0.5f, 0.92f}};
    g.fill([&](float u, float v) { return polygon(u, v, tri) - 0.03f; }, withA(kDark, 0.7f));
    g.fill([&](float u, float v) { return polygon(u, v, tri); }, kWhiteC);
}

// The white ring lies inside a dark one twice as wide, so the marker stands out on both light and
// dark colours.
void pickerRing(Painter& g) {
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.34f, 0.2f); }, withA(kDark, 0.7f));
    g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.34f, 0.1f); }, kWhiteC);
}

// The hue strip as the colour picker reads it: red at the top, then green, blue, and red again.
void hueStrip(Painter& g) {
    g.paint([](float, float) { return -1.0f; },
            [](float, float v) {
                // The strip has three equal parts, each a straight fade between two primaries. At
                // v = 0.5, pos is 1.5, part 1 and f 0.5, giving (0, 0.5, 0.5): the halfway colours
                // are half strength, not full brightness as in a usual hue circle. The picker's
                // reading has to use the same ramps.
                const float pos = 3.0f * v;
                // Keeps the last part in use should pos reach 3, where part would otherwise be 3
                // and f would start again at 0.
                const int part = std::min(static_cast<int>(pos), 2);
                const float f = pos - static_cast<float>(part);
                if (part == 0) return Col{1 - f, f, 0};
                if (part == 1) return Col{0, 1 - f, f};
                return Col{f, 0, 1 - f};
            });
}

// The colour picker's square over its hue: white to the left, black at the foot. Laid over a
// square of the hue, it gives (white + (hue - white) * across) * (1 - down), as the picker reads it.
void shadeOverlay(Painter& g) {
    g.paint([](float, float) { return -1.0f; },
            [](float u, float v) {
                const float across = u, bright = 1.0f - v;
                // The hue beneath must keep a weight of across * bright, and that weight is 1 - a.
                // Halfway along both sides a is 0.75 and grey 0.25 / 0.75 = 0.333; over pure red
                // this gives 0.25 + 0.25 = 0.5 for red and 0.25 for green, matching the formula.
                const float a = 1.0f - across * bright;
                // grey is divided by a because blend and the finished picture keep colour apart
                // from alpha. Near the top right corner a falls towards zero, where the pure hue
                // shows and the grey no longer matters.
                const float grey = a > 1e-4f ? (1.0f - across) * bright / a : 0.0f;
                return Col{grey, grey, grey, a};
            });
}

void ownPaint(Painter& g) {
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.08f); }, {0.96f, 0.96f, 0.97f});
    g.fill(
        [](float u, float v) {
            // The stripe is clipped to the tile, so its round ends cannot stick out past the
            // rounded corners.
            return std::max(segment(u, v, {0.18f, 0.82f}, {0.82f, 0.18f}, 0.07f),
                            box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.08f));
        },
        {0.85f, 0.27f, 0.22f});
}

// The dark backing shared by the dashboard switches, control schemes and zoom buttons. It has to
// be drawn before the glyph, which it would otherwise cover.
void tile(Painter& g) {
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.14f); }, {0.12f, 0.15f, 0.22f, 0.88f});
    g.fill([](float u, float v) { return stroke(box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.14f), 0.03f); },
           withA(kWhiteC, 0.4f));
}

// The dashboard switches: wipers, lights, front door, rear door.
void dashboard(Painter& g, int which) {
    tile(g);
    const Col ink = kWhiteC;
    switch (which) {
        case 0:
            // The upper half of a ring around the pivot at (0.5, 0.74), fainter than the blade,
            // shows the wiper's sweep.
            g.fill([](float u, float v) { return std::max(ring(u, v, 0.5f, 0.74f, 0.34f, 0.05f), v - 0.74f); },
                   withA(ink, 0.6f));
            g.fill([](float u, float v) { return segment(u, v, {0.5f, 0.74f}, {0.26f, 0.36f}, 0.07f); }, ink);
            g.fill([](float u, float v) { return circle(u, v, 0.5f, 0.74f, 0.06f); }, ink);
            break;
        case 1:
            g.fill([](float u, float v) { return std::max(circle(u, v, 0.46f, 0.5f, 0.2f), u - 0.46f); }, ink);
            g.fill([](float u, float v) { return box(u, v, 0.48f, 0.5f, 0.03f, 0.2f, 0.0f); }, ink);
            // The beams fan out from the lamp: the top one ends at 0.34 - 0.16 * 0.4 = 0.276, the
            // middle one stays level, and the bottom one ends at 0.724.
            for (float y : {0.34f, 0.5f, 0.66f})
                g.fill(
                    [y](float u, float v) {
                        return segment(u, v, {0.6f, y}, {0.82f, y + (y - 0.5f) * 0.4f}, 0.05f);
                    },
                    ink);
            break;
        default: {
            // 2 is the front door; 3 and any other number land here as the rear door. The two are
            // mirror images: for the front the door moves right and the arrow points left from the
            // space this frees.
            const bool front = which == 2;
            const float cx = front ? 0.58f : 0.42f;
            doorGlyph(g, cx, ink, {0.3f, 0.45f, 0.65f});
            const float tip = front ? 0.14f : 0.86f, base = front ? 0.3f : 0.7f;
            const std::vector<V2> head{{tip, 0.52f}, {base, 0.38f}, {base, 0.66f}};
            g.fill([&](float u, float v) { return polygon(u, v, head); }, {1.0f, 0.8f, 0.3f});
            break;
        }
    }
}

// The control schemes of the settings: buttons, tilt, steering wheel, joystick.
void controlScheme(Painter& g, const std::string& which) {
    tile(g);
    if (which == "wheel") {
        steeringWheel(g, 0.7f);
    } else if (which == "joystick") {
        g.fill([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.3f, 0.04f); }, kWhiteC);
        g.fill([](float u, float v) { return circle(u, v, 0.58f, 0.44f, 0.14f); }, kWhiteC);
    } else if (which == "tilt") {
        const float c = std::cos(0.35f), s = std::sin(0.35f);
        g.fill(
            [=](float u, float v) {
                // Turns the sample point back by 0.35 radians, about 20 degrees, which makes the
                // box appear turned clockwise. A rotation keeps lengths, so the distance needs no
                // correction as it does for a scale.
                const float x = (u - 0.5f) * c + (v - 0.5f) * s, y = -(u - 0.5f) * s + (v - 0.5f) * c;
                return stroke(box(x, y, 0.0f, 0.0f, 0.17f, 0.3f, 0.05f), 0.05f);
            },
            kWhiteC);
    } else {
        const std::vector<V2> left{{0.14f, 0.5f}, {0.42f, 0.3f}, {0.42f, 0.7f}};
        const std::vector<V2> right{{0.86f, 0.5f}, {0.58f, 0.3f}, {0.58f, 0.7f}};
        g.fill([&](float u, float v) { return std::min(polygon(u, v, left), polygon(u, v, right)); }, kWhiteC);
    }
}

void zoom(Painter& g, bool in) {
    tile(g);
    g.fill(
        [in](float u, float v) {
            const float across = segment(u, v, {0.28f, 0.5f}, {0.72f, 0.5f}, 0.1f);
            // Plus and minus share the level bar; zooming in joins an upright one to it.
            return in ? std::min(across, segment(u, v, {0.5f, 0.28f}, {0.5f, 0.72f}, 0.1f)) : across;
        },
        kWhiteC);
}

// ---- the service stops' pictures --------------------------------------------------------

// A glyph drawn in a square of `size` centred at (cx, cy): 0 fuel pump, 1 cup, 2 spanner, 3 fuel
// can, 4 drink can, 5 toolbox, 6 clock.
void serviceGlyph(Painter& g, int which, float cx, float cy, float size, Col ink) {
    auto at = [=](auto&& sdf) {
        // Maps the point into the glyph's square and multiplies the distance back into picture
        // units, so edges stay one pixel soft at any size. With cy 0.3 and size 0.4, the glyph's
        // top and bottom fall at v 0.1 and 0.5. The shape is captured by copy, as the returned
        // lambda outlives the call to at.
        return [=](float u, float v) { return sdf(0.5f + (u - cx) / size, 0.5f + (v - cy) / size) * size; };
    };
    switch (which) {
        case 0:  // pump with its hose
            g.fill(at([](float u, float v) { return box(u, v, 0.42f, 0.55f, 0.2f, 0.33f, 0.04f); }), ink);
            g.fill(at([](float u, float v) { return box(u, v, 0.42f, 0.4f, 0.12f, 0.09f, 0.02f); }), {1, 1, 1, 0.9f});
            g.fill(at([](float u, float v) {
                       return std::min(segment(u, v, {0.62f, 0.32f}, {0.8f, 0.42f}, 0.05f),
                                       segment(u, v, {0.8f, 0.42f}, {0.8f, 0.72f}, 0.05f));
                   }),
                   ink);
            break;
        case 1:  // a steaming cup
            g.fill(at([](float u, float v) { return box(u, v, 0.45f, 0.62f, 0.22f, 0.2f, 0.08f); }), ink);
            g.fill(at([](float u, float v) { return ring(u, v, 0.7f, 0.6f, 0.09f, 0.05f); }), ink);
            for (float x : {0.36f, 0.54f})
                g.fill(at([x](float u, float v) { return segment(u, v, {x, 0.2f}, {x + 0.03f, 0.34f}, 0.04f); }), ink);
            break;
        case 2:  // spanner
            // The jaw is a disc with a smaller disc cut out of it towards the upper right, in line
            // with the handle.
            g.fill(at([](float u, float v) {
                       return std::min(segment(u, v, {0.3f, 0.72f}, {0.62f, 0.4f}, 0.12f),
                                       std::max(circle(u, v, 0.68f, 0.32f, 0.17f), -circle(u, v, 0.76f, 0.24f, 0.09f)));
                   }),
                   ink);
            break;
        case 3:  // fuel can
            g.fill(at([](float u, float v) { return box(u, v, 0.5f, 0.58f, 0.26f, 0.3f, 0.05f); }), ink);
            g.fill(at([](float u, float v) { return box(u, v, 0.62f, 0.22f, 0.08f, 0.06f, 0.02f); }), ink);
            g.fill(at([](float u, float v) {
                       return std::min(segment(u, v, {0.34f, 0.4f}, {0.66f, 0.76f}, 0.05f),
                                       segment(u, v, {0.66f, 0.4f}, {0.34f, 0.76f}, 0.05f));
                   }),
                   {1, 1, 1, 0.85f});
            break;
        case 4:  // drink can
            g.fill(at([](float u, float v) { return box(u, v, 0.5f, 0.55f, 0.17f, 0.33f, 0.06f); }), ink);
            g.fill(at([](float u, float v) { return box(u, v, 0.5f, 0.55f, 0.17f, 0.06f, 0.0f); }), {1, 1, 1, 0.85f});
            break;
        case 5:  // toolbox
            g.fill(at([](float u, float v) { return box(u, v, 0.5f, 0.6f, 0.34f, 0.22f, 0.04f); }), ink);
            // The handle is a box with a smaller one cut out, leaving a frame that stands on the
            // lid.
            g.fill(at([](float u, float v) {
                       return std::max(box(u, v, 0.5f, 0.34f, 0.13f, 0.08f, 0.03f),
                                       -box(u, v, 0.5f, 0.36f, 0.08f, 0.05f, 0.0f));
                   }),
                   ink);
            g.fill(at([](float u, float v) { return box(u, v, 0.5f, 0.56f, 0.34f, 0.02f, 0.0f); }), {1, 1, 1, 0.85f});
            break;
        default:  // clock
            g.fill(at([](float u, float v) { return ring(u, v, 0.5f, 0.5f, 0.34f, 0.08f); }), ink);
            g.fill(at([](float u, float v) {
                       return std::min(segment(u, v, {0.5f, 0.5f}, {0.5f, 0.28f}, 0.06f),
                                       segment(u, v, {0.5f, 0.5f}, {0.66f, 0.58f}, 0.06f));
                   }),
                   ink);
            break;
    }
}

// Red, green and blue for services 0, 1 and 2. Other numbers wrap, negatives included, so a caller
// can pass a picture number directly: 7 gives green.
Col serviceColour(int service) {
    static const Col colours[3] = {{0.88f, 0.32f, 0.24f}, {0.28f, 0.66f, 0.4f}, {0.3f, 0.42f, 0.88f}};
    return colours[((service % 3) + 3) % 3];
}

// The pictures of the service pop-ups, by number: 0-2 the stop (fuel, rest, repair), 6-8 the
// emergency supply on a white card with room for its labels below, 9-11 the wait.
void servicePicture(Painter& g, int n) {
    // The numbers come in groups of three in the same order, so the remainder is the service: 7 is
    // the rest stop's supply, and 10 the rest stop's wait.
    const int service = ((n % 3) + 3) % 3;
    const Col ink = serviceColour(service);
    if (n >= 6 && n <= 8) {
        g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.48f, 0.48f, 0.08f); }, kWhiteC);
        g.fill([](float u, float v) { return box(u, v, 0.5f, 0.3f, 0.22f, 0.22f, 0.06f); }, withA(ink, 0.15f));
        // The supply glyphs follow the stop glyphs in the same order, three further on: picture 7
        // draws glyph 4, the drink can, in green. It is kept to the upper half of the card.
        serviceGlyph(g, 3 + service, 0.5f, 0.3f, 0.4f, ink);
        return;
    }
    g.fill([](float u, float v) { return box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.12f); }, {0.97f, 0.97f, 0.98f});
    g.fill([](float u, float v) { return stroke(box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.12f), 0.03f); },
           withA(ink, 0.8f));
    // From 9 upwards the clock replaces the service's own glyph and only the colour tells the
    // services apart. Numbers below 6 show the stop, so 4 looks the same as 1.
    serviceGlyph(g, n >= 9 ? 6 : service, 0.5f, 0.5f, 0.7f, ink);
}

// Picks the drawing function by exact name, and by prefix for the "ctrl_" schemes. A name that
// matches nothing paints nothing and leaves the picture transparent. The number and hash are
// passed on to the pictures that come in variants.
void icon(Painter& g, const TextureRecipe& r) {
    const std::string& i = r.icon;
    if (i == "coin")
        coin(g);
    else if (i == "diamond")
        diamond(g);
    else if (i == "star")
        star(g, true);
    else if (i == "star_off")
        star(g, false);
    else if (i == "lock")
        lock(g);
    else if (i == "video")
        video(g);
    else if (i == "warning")
        warning(g);
    else if (i == "forward")
        arrow(g, true);
    else if (i == "reverse")
        arrow(g, false);
    else if (i == "speedometer")
        speedometer(g);
    else if (i == "steering")
        steeringWheel(g);
    else if (i == "joystick")
        joystickBase(g);
    else if (i == "knob")
        knob(g);
    else if (i == "lamp")
        lamp(g);
    else if (i == "door")
        door(g);
    else if (i == "bus")
        bus(g, r.number);
    else if (i == "shop_item")
        shopItem(g, r.number);
    else if (i == "avatar")
        avatar(g, r.hash, r.number);
    else if (i == "logo")
        logo(g, r.hash, r.number);
    else if (i == "route")
        routeMap(g, r.hash, r.number);
    else if (i == "prize_wheel")
        prizeWheel(g);
    else if (i == "pointer")
        pointer(g);
    else if (i == "ring")
        pickerRing(g);
    else if (i == "hue")
        hueStrip(g);
    else if (i == "own_paint")
        ownPaint(g);
    else if (i == "shade")
        shadeOverlay(g);
    else if (i == "zoom_in" || i == "zoom_out")
        zoom(g, i == "zoom_in");
    else if (i == "service")
        servicePicture(g, r.number);
    else if (i == "dashboard")
        dashboard(g, r.number);
    else if (i.rfind("ctrl_", 0) == 0)
        controlScheme(g, i.substr(5));
}

// Light at the top, a touch darker at the foot; the colour comes from the image's tint.
void panel(Painter& g) {
    g.paint([](float, float) { return -1.0f; },
            [](float, float v) {
                return mixCol({1, 1, 1}, {0.9f, 0.91f, 0.93f}, v);
            });
}

void frame(Painter& g) {
    // The inside stays transparent. The line is centred 0.46 from the middle and 0.06 thick, so it
    // ends at 0.49, just within the picture.
    g.fill([](float u, float v) { return stroke(box(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.1f), 0.06f); }, kWhiteC);
}

// A morning sky over two rows of towers, a strip of green and the road along the bottom.
void skyline(Painter& g, uint32_t hash) {
    g.paint([](float, float) { return -1.0f; },
            [](float, float v) {
                // The sky reaches its palest colour at v = 0.66 and stays there, behind the lower
                // part of the towers.
                return mixCol({0.55f, 0.74f, 0.95f}, {0.9f, 0.94f, 0.98f}, std::min(v / 0.66f, 1.0f));
            });
    Dice dice{hash ^ 0x51ed270bu};
    // The far row is painted first, paler and taller, with heights of 0.08 to 0.5; the near row,
    // up to 0.38, covers its lower part.
    for (int row = 0; row < 2; ++row) {
        const Col tone = row == 0 ? Col{0.74f, 0.8f, 0.88f} : Col{0.52f, 0.6f, 0.72f};
        const float base = 0.8f, tallest = row == 0 ? 0.42f : 0.3f;
        // Starts a little off the left edge and runs until past the right one, so the row has no
        // bare ends. x grows by at least 0.044 per tower, so the loop ends.
        float x = -0.02f;
        while (x < 1.02f) {
            const float w = 0.04f + 0.07f * dice.next();
            const float h = 0.08f + tallest * dice.next();
            const float cx = x + w / 2, top = base - h;
            g.fill([=](float u, float v) { return box(u, v, cx, (top + base) / 2, w / 2 - 0.003f, h / 2, 0.004f); },
                   tone);
            // Only the near towers have windows. One draw is made for each window place, lit or
            // not, so changing the window spacing also changes the towers that follow.
            if (row == 1)
                for (float wy = top + 0.03f; wy < base - 0.03f; wy += 0.045f)
                    for (float wx = x + 0.012f; wx < x + w - 0.015f; wx += 0.022f)
                        if (dice.next() < 0.45f)
                            g.fill([=](float u, float v) { return box(u, v, wx + 0.005f, wy, 0.005f, 0.01f, 0.0f); },
                                   {0.96f, 0.93f, 0.78f});
            x += w + 0.004f;
        }
    }
    // Covers v 0.798 to 0.822, which hides the feet of the towers at 0.8 and meets the top of the
    // road at 0.82.
    g.fill([](float, float v) { return std::fabs(v - 0.81f) - 0.012f; }, {0.55f, 0.74f, 0.45f});
    g.fill([](float, float v) { return std::fabs(v - 0.91f) - 0.09f; }, {0.36f, 0.38f, 0.42f});
    // Lane dashes 0.044 long, one in the middle of each twelfth of the width, on the road's centre
    // line.
    for (int i = 0; i < 12; ++i) {
        const float cx = (static_cast<float>(i) + 0.5f) / 12.0f;
        g.fill([cx](float u, float v) { return box(u, v, cx, 0.91f, 0.022f, 0.004f, 0.0f); }, {0.95f, 0.95f, 0.9f});
    }
}

}  // namespace

// Replaces whatever p held. Its width, height and rgba size must be set beforehand, since nothing
// here resizes them. A kind without a case leaves the picture fully transparent.
void paintPicture(Pixels& p, const TextureRecipe& r) {
    std::fill(p.rgba.begin(), p.rgba.end(), 0);
    // The drawing calls work on the painter's own buffer. Its destructor copies the result into p
    // when this function returns, so p must not be read for the result before then.
    Painter g(p);
    switch (r.kind) {
        case TextureKind::Icon:
            icon(g, r);
            break;
        case TextureKind::Panel:
            // The panel covers the whole picture, so the service sign has to come after it. The
            // sign's number wraps to 0, 1 or 2, which keeps it on the stop glyphs and in step with
            // serviceColour.
            panel(g);
            // A service stop's box carries its sign, faint, behind the question.
            if (r.icon == "service")
                serviceGlyph(g, ((r.number % 3) + 3) % 3, 0.82f, 0.78f, 0.3f, withA(serviceColour(r.number), 0.25f));
            break;
        case TextureKind::Frame:
            frame(g);
            break;
        case TextureKind::Scenery:
            skyline(g, r.hash);
            break;
        default:
            break;
    }
}

}  // namespace frontend
