// The fire and the ice character in each pose, their glows and the control arrow.
#include <algorithm>
#include <cmath>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// The canvas is square and the figures are laid out around its middle column, so the bare 48 in
// the posing maths and the shapes is half of this. Changing the size means changing those too.
constexpr int kSize = 96;
constexpr float kFeet = 88;  // the characters stand on this row

enum class Eyes { Open, Happy, Shut, Surprised };

// The defaults describe the figure standing still, so each pose below sets only what differs.
struct Pose {
    float sx = 1, sy = 1;  // squash and stretch about the feet
    float lean = 0;        // shear: positive leans the top to the right
    float lift = 0;        // pixels above the ground
    float flicker = 0;     // 0..1 phase of the flame tips / frost sparkle
    float fade = 1;        // alpha
    Eyes eyes = Eyes::Open;
    float stride = 0;  // -1..1 feet apart
};

float smin(float a, float b, float k) {
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1 - h);
}

// Maps a picture point to the unposed figure's coordinates.
Sdf posed(Sdf s, const Pose& p) {
    // Works backwards, from a picture point to the figure point that lands there. With sy = 0.5
    // and no lift, row 58 reads figure row (58 - 88) / 0.5 + 88 = 28, so the figure is squashed
    // towards its feet. The shape and pose are captured by value, so the result may outlive both.
    return [=](float x, float y) {
        float baseY = kFeet - p.lift;
        float v = (y - baseY) / p.sy + kFeet;
        float u = (x - 48 - p.lean * (baseY - y)) / p.sx + 48;
        // The distance comes back in figure units; the smaller scale turns it into a cautious
        // pixel distance, so rims don't swell when the figure is squashed.
        return s(u, v) * std::min(p.sx, p.sy);
    };
}
// Must undo the pose with the same formula as posed(), or the gradients would slide over the
// figure as it moves. It also applies the fade, so colours sent through here must not be faded
// beforehand.
Shader posedShader(Shader s, const Pose& p) {
    return [=](float x, float y) {
        float baseY = kFeet - p.lift;
        Rgba c = s((x - 48 - p.lean * (baseY - y)) / p.sx + 48, (y - baseY) / p.sy + kFeet);
        c.a *= p.fade;
        return c;
    };
}

// Face parts are drawn about the origin, moved to their place on the figure and only then posed,
// so they squash and lean with the body. Their flat colours skip posedShader(), hence the fade is
// put into the alpha here.
void face(Image& img, const Pose& p, float eyeY, Rgba pupil) {
    auto at = [&](float x, float y, Sdf s) {
        return posed([=](float u, float v) { return s(u - x, v - y); }, p);
    };
    Rgba white{1, 1, 1, p.fade}, ink{pupil.r, pupil.g, pupil.b, p.fade};
    for (float ex : {38.0f, 58.0f}) {
        switch (p.eyes) {
            case Eyes::Open:
            case Eyes::Surprised: {
                // Surprise is a larger white (8.5 against 7.5) around a smaller pupil (3 against
                // 4).
                float r = p.eyes == Eyes::Surprised ? 8.5f : 7.5f;
                img.fill(at(ex, eyeY, ellipse(0, 0, r - 1, r)), white);
                img.fill(at(ex + 1.5f, eyeY + 1, circle(0, 0, p.eyes == Eyes::Surprised ? 3 : 4)), ink);
                img.fill(at(ex + 3, eyeY - 2, circle(0, 0, 1.5f)), white);
                break;
            }
            case Eyes::Happy:
                // Taking away the same circle moved down 3 leaves only its upper edge, an arched
                // closed eye. The smile below removes a circle from above instead, leaving the
                // lower edge.
                img.fill(at(ex, eyeY, subtract(circle(0, 2, 6), circle(0, 5, 6))), ink);
                break;
            case Eyes::Shut:
                img.fill(
                    at(ex, eyeY, unite(segment({-5, -5}, {5, 5}, 1.6f), segment({-5, 5}, {5, -5}, 1.6f))),
                    ink);
                break;
        }
    }
    if (p.eyes == Eyes::Happy)
        img.fill(at(48, eyeY + 12, subtract(circle(0, -2, 7), circle(0, -6, 8))), ink);
    else if (p.eyes == Eyes::Surprised)
        img.fill(at(48, eyeY + 13, ellipse(0, 0, 3, 4)), ink);
}

// Feet bypass posed() and take only lift, width and fade, so they stay flat when the body leans or
// squashes. Stride 1 puts them at x = 31 and 65 with the right one raised 3; stride -1 puts them
// at 43 and 53 with the left one raised.
void feet(Image& img, const Pose& p, Rgba c) {
    for (float side : {-1.0f, 1.0f}) {
        float x = 48 + side * 11 + p.stride * side * 6;
        float y = kFeet - p.lift - 3 - (p.stride * side > 0 ? 3.0f : 0.0f);
        img.fill(ellipse(x, y, 8 * p.sx, 4), Rgba{c.r, c.g, c.b, p.fade});
    }
}

Image fireFigure(const Pose& p) {
    Image img(kSize, kSize);
    feet(img, p, rgb(0xa8200a));
    // One flicker cycle is a full swing: phases 0, 0.25, 0.5 and 0.75 give 0, 6, 0 and -6 pixels.
    // The side tongues move against the main tip, and less.
    float wob = 6 * std::sin(p.flicker * 2 * kPi);
    auto flame = [wob](float grow) {
        return [=](float x, float y) {
            float body = len2(x - 48, y - 60) - (25 + grow);
            float tip = segment({48, 60}, {48 + wob, 10 - grow}, 4 + grow)(x, y);
            float side = segment({40, 56}, {28 - wob * 0.5f, 26}, 3 + grow)(x, y);
            float side2 = segment({56, 56}, {67 - wob * 0.3f, 30}, 3 + grow)(x, y);
            return smin(smin(body, tip, 14), smin(side, side2, 6), 10);
        };
    };
    Shader glowTint = flat(rgb(0xffa040, 0.35f)), outline = flat(Rgba{0.55f, 0.08f, 0.02f, 0.8f});
    img.fillLayers(posed(flame(0), p), {{5, posedShader(glowTint, p)},
                                        {0, posedShader(vertical(rgb(0xffd24a), rgb(0xe8380e), 10, 86), p)},
                                        {-9, posedShader(vertical(rgb(0xfff6b0), rgb(0xffa030), 30, 86), p)},
                                        {0, posedShader(outline, p), 2}});
    face(img, p, 60, rgb(0x3a0a02));
    return img;
}

Image iceFigure(const Pose& p) {
    Image img(kSize, kSize);
    feet(img, p, rgb(0x2a6ab0));
    auto body = [](float grow) {
        auto block = roundRect(22 - grow, 32 - grow, 74 + grow, 86 + grow, 12 + grow);
        auto crest = polygon({{34, 36}, {40, 16}, {48, 30}, {56, 12}, {62, 36}});
        return [=](float x, float y) { return smin(block(x, y), crest(x, y) - grow, 4); };
    };
    // Posed once and shared by the body, the facets and the outline, so they cannot drift apart.
    Sdf shape = posed(body(0), p);
    img.fillLayers(shape, {{4, posedShader(flat(rgb(0x9fe8ff, 0.3f)), p)},
                           {0, posedShader(vertical(rgb(0xeafaff), rgb(0x4aa8f0), 12, 86), p)}});
    // Facets: a lighter pane on the left, a darker one on the right.
    img.fill(intersect(grow(shape, -4), posed(polygon({{22, 32}, {44, 32}, {30, 86}, {22, 86}}), p)),
             posedShader(flat(rgb(0xffffff, 0.35f)), p));
    img.fill(intersect(grow(shape, -4), posed(polygon({{60, 40}, {74, 40}, {74, 86}, {66, 86}}), p)),
             posedShader(flat(rgb(0x1a5aa0, 0.25f)), p));
    // A plain colour carries no posedShader() fade, so the alpha is multiplied by hand.
    img.stroke(shape, 2, Rgba{0.08f, 0.25f, 0.5f, 0.8f * p.fade});
    // The sparkle's height follows the phase: full at 0.25, gone at 0.75.
    float tw = 0.5f + 0.5f * std::sin(p.flicker * 2 * kPi);
    img.fill(posed(polygon({{30, 46 - 4 * tw}, {31.2f, 46}, {30, 46 + 4 * tw}, {28.8f, 46}}), p),
             Rgba{1, 1, 1, p.fade});
    face(img, p, 58, rgb(0x0a2a5a));
    return img;
}

template <class Figure>
void addCharacter(LookPainters& set, const std::string& who, Figure figure) {
    // The phase is i / n and never reaches 1, so a loop doesn't show its first pose twice.
    auto frames = [figure](int n, float fps, bool loop, auto poseAt) {
        LookSpec s;
        s.fps = fps;
        s.loop = loop;
        for (int i = 0; i < n; ++i) s.frames.push_back(figure(poseAt(i, static_cast<float>(i) / n)));
        return s;
    };
    set[who + "_idle"] = [frames] {
        return frames(4, 5, true, [](int, float t) {
            Pose p;
            p.sy = 1 - 0.03f * std::sin(t * 2 * kPi);
            p.sx = 1 + 0.02f * std::sin(t * 2 * kPi);
            p.flicker = t;
            return p;
        });
    };
    set[who + "_run"] = [frames] {
        return frames(4, 12, true, [](int i, float t) {
            Pose p;
            p.lean = 0.12f;
            // The body bobs on every second frame while the feet swap every two, giving two bobs
            // per stride cycle.
            p.lift = (i % 2) ? 3.0f : 0.0f;
            p.stride = (i < 2) ? 1.0f : -1.0f;
            p.flicker = t;
            return p;
        });
    };
    set[who + "_jump"] = [frames] {
        return frames(2, 10, true, [](int, float t) {
            Pose p;
            p.sx = 0.9f, p.sy = 1.08f, p.lift = 4, p.flicker = t;
            return p;
        });
    };
    set[who + "_fall"] = [frames] {
        return frames(2, 10, true, [](int, float t) {
            Pose p;
            p.sx = 1.06f, p.sy = 0.96f, p.eyes = Eyes::Surprised, p.flicker = t;
            return p;
        });
    };
    set[who + "_die"] = [frames] {
        return frames(6, 10, false, [](int, float t) {
            Pose p;
            p.eyes = Eyes::Shut;
            // The last of six frames has t = 5/6, so the figure ends about 1.33 wide, 0.42 high
            // and a third opaque, and holds there because the look doesn't loop.
            p.sx = 1 + 0.4f * t, p.sy = 1 - 0.7f * t, p.fade = 1 - 0.8f * t;
            return p;
        });
    };
    set[who + "_victory"] = [frames] {
        return frames(4, 8, true, [](int, float t) {
            Pose p;
            p.eyes = Eyes::Happy;
            // The absolute sine makes two hops per loop: lifts 0, 6, 0, 6.
            p.lift = 6 * std::fabs(std::sin(t * 2 * kPi));
            p.sy = 1 + 0.04f * std::sin(t * 2 * kPi);
            p.flicker = t;
            return p;
        });
    };
}

LookSpec glow(Rgba c) {
    Image img(128, 128);
    img.fill(circle(64, 64, 64), [=](float x, float y) {
        // Clamped because beyond the rim (1 - d) squared would grow again. Halfway out a quarter
        // of the alpha is left.
        float d = std::min(1.0f, len2(x - 64, y - 64) / 64);
        return Rgba{c.r, c.g, c.b, c.a * (1 - d) * (1 - d)};
    });
    LookSpec s;
    s.additive = true;
    s.frames.push_back(std::move(img));
    return s;
}

LookSpec arrow() {
    LookSpec s;
    s.fps = 6;
    for (int f = 0; f < 6; ++f) {
        Image img(48, 48);
        // Six steps of 60 degrees make one full bob, so the frame after the last would equal the
        // first.
        float dy = 4 * std::sin(f * kPi / 3);
        auto shape = polygon({{10, 14 + dy}, {38, 14 + dy}, {24, 38 + dy}});
        img.fill(grow(shape, 2), rgb(0x1a1a2a, 0.8f));
        img.fill(shape, vertical(rgb(0xfff7c0), rgb(0xffc63a), 14, 38));
        s.frames.push_back(std::move(img));
    }
    return s;
}

}  // namespace

// The arrow is registered here alone; a set filled only by addIcePainters() lacks it.
void addFirePainters(LookPainters& set) {
    addCharacter(set, "fire", fireFigure);
    set["fire_glow"] = [] { return glow(rgb(0xff8a2a, 0.75f)); };
    set["arrow"] = [] { return arrow(); };
}

void addIcePainters(LookPainters& set) {
    addCharacter(set, "ice", iceFigure);
    set["ice_glow"] = [] { return glow(rgb(0x5ad0ff, 0.7f)); };
}

}  // namespace ef
