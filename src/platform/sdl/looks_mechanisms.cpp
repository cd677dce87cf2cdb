// Diamonds, the door, boxes, levers, buttons, platforms, lasers, throwers, bubbles and small props.
#include <cmath>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// A cut gem with a crown and a pavilion, lit from the top left, with a sparkle that travels.
LookSpec diamond(Rgba light, Rgba mid, Rgba dark) {
    // Six frames at 8 per second give a loop of 0.75 seconds. The gem is the same in each; only
    // the glint moves.
    LookSpec s;
    s.fps = 8;
    for (int f = 0; f < 6; ++f) {
        Image img(64, 64);
        // The widest row is 24, and the facets all meet at its middle, (32, 24). Move one of these
        // corners and the facets follow, but that centre is written out in each polygon.
        Vec2 l{8, 24}, r{56, 24}, tl{20, 10}, tr{44, 10}, b{32, 58};
        img.fill(circle(32, 32, 30), radial(Rgba{light.r, light.g, light.b, 0.35f},
                                            Rgba{light.r, light.g, light.b, 0}, 32, 32, 30));
        // The whole outline is filled first, so any hairline between two facets shows the gem's
        // own colour and not the background.
        img.fill(polygon({l, tl, tr, r, b}), mid);
        img.fill(polygon({l, tl, {32, 24}}), light);
        img.fill(polygon({tl, tr, {32, 24}}), mix(light, Rgba{1, 1, 1, 1}, 0.35f));
        img.fill(polygon({tr, r, {32, 24}}), mid);
        img.fill(polygon({l, {32, 24}, b}), mix(mid, light, 0.3f));
        img.fill(polygon({{32, 24}, r, b}), dark);
        img.stroke(polygon({l, tl, tr, r, b}), 1.5f, scale(dark, 0.6f));
        // Travelling glint.
        float gx = 14 + f * 7.0f, gy = 20 + (f % 3) * 3.0f;
        // Two thin crossed diamonds make the star. Its centre moves from x = 14 to 49 over the
        // frames, while its row cycles through 20, 23 and 26.
        img.fill(polygon({{gx, gy - 6}, {gx + 1.5f, gy}, {gx, gy + 6}, {gx - 1.5f, gy}}),
                 Rgba{1, 1, 1, 0.85f});
        img.fill(polygon({{gx - 6, gy}, {gx, gy - 1.5f}, {gx + 6, gy}, {gx, gy + 1.5f}}),
                 Rgba{1, 1, 1, 0.85f});
        s.frames.push_back(std::move(img));
    }
    return s;
}

// An expanding ring of sparkles that fades out.
LookSpec pickupFx() {
    LookSpec s;
    s.fps = 20;
    s.loop = false;
    s.additive = true;
    for (int f = 0; f < 8; ++f) {
        Image img(64, 64);
        // Dividing by 7 makes the eighth frame reach t = 1 exactly. Its alpha is then 0, so the
        // last frame held by this non-looping look is invisible.
        float t = f / 7.0f, r = 6 + 22 * t, a = 1 - t;
        img.stroke(circle(32, 32, r), 3 * (1 - t) + 1, Rgba{1, 0.95f, 0.7f, a * 0.8f});
        for (int i = 0; i < 8; ++i) {
            // Adding t turns the sparkles by one radian in all as the ring widens from 6 to 28.
            float ang = i * kPi / 4 + t;
            img.fill(circle(32 + std::cos(ang) * r, 32 + std::sin(ang) * r, 2.5f * (1 - t) + 0.5f),
                     Rgba{1, 1, 1, a});
        }
        s.frames.push_back(std::move(img));
    }
    return s;
}

// Common to the shut and open door, so the stonework doesn't shift when one look replaces the
// other.
Image doorFrame() {
    Image img(64, 96);
    auto arch = unite(roundRect(4, 24, 60, 96, 2), circle(32, 30, 28));
    img.fill(arch, vertical(rgb(0x8a8fa3), rgb(0x4c5163), 0, 96));
    img.stroke(arch, 2, rgb(0x23262f));
    // Rows grow downwards, so angles from half a turn to a full turn trace the upper arch. Seven
    // joints, 30 degrees apart, cross the band between radius 20 and 28.
    for (int i = 0; i < 7; ++i) {
        float ang = kPi + i * kPi / 6;
        img.fill(segment({32 + std::cos(ang) * 20, 30 + std::sin(ang) * 20},
                         {32 + std::cos(ang) * 28, 30 + std::sin(ang) * 28}, 0.8f),
                 rgb(0x23262f, 0.6f));
    }
    return img;
}

LookSpec doorShut() {
    Image img = doorFrame();
    // Has to match the hole in doorOpen(), or the opening would seem to change size.
    auto leaf = unite(roundRect(12, 30, 52, 96, 1), circle(32, 32, 20));
    img.fill(leaf, vertical(rgb(0xa8703e), rgb(0x5e3a1c), 10, 96));
    for (float x : {22.0f, 32.0f, 42.0f})
        img.fill(roundRect(x - 0.7f, 14, x + 0.7f, 96, 0.5f), rgb(0x3d2410, 0.5f));
    // The iron bands come after the plank grooves so that they cover them.
    img.fill(roundRect(12, 50, 52, 55, 1), rgb(0x3b3f48));
    img.fill(roundRect(12, 78, 52, 83, 1), rgb(0x3b3f48));
    img.fill(circle(44, 66, 3), rgb(0xe8c45a));
    img.stroke(leaf, 1.5f, rgb(0x2a1808));
    return still(std::move(img));
}

LookSpec doorOpen() {
    LookSpec s;
    s.fps = 6;
    for (int f = 0; f < 4; ++f) {
        Image img = doorFrame();
        auto hole = unite(roundRect(12, 30, 52, 96, 1), circle(32, 32, 20));
        img.fill(hole, vertical(rgb(0xfff6c8), rgb(0xffb347), 10, 96));
        // The glow's central alpha climbs from 0.55 to 0.85 over four frames, then drops back as
        // the loop restarts.
        float pulse = 0.25f + 0.1f * f;
        // Shrinking the hole by 6 keeps the glow off the door's edge.
        img.fill(grow(hole, -6), radial(Rgba{1, 1, 1, pulse + 0.3f}, Rgba{1, 1, 1, 0}, 32, 56, 30));
        img.stroke(hole, 1.5f, rgb(0x6a4a10));
        s.frames.push_back(std::move(img));
    }
    return s;
}

// `alpha` goes into each colour but the dashes, which keep 0.9 so that a faint box still has a
// clear edge.
Image crate(float alpha, bool dashed) {
    Image img(64, 64);
    Rgba hi = rgb(0xc8924f, alpha), lo = rgb(0x7a4f26, alpha), dark = rgb(0x3d2410, alpha);
    auto outer = roundRect(2, 2, 62, 62, 4);
    img.fill(outer, vertical(hi, lo, 0, 64));
    img.fill(subtract(outer, roundRect(9, 9, 55, 55, 2)), rgb(0x9a6535, alpha));
    // The brace and its dark line are cut to the inner panel, so their round ends don't spill over
    // the frame.
    img.fill(intersect(roundRect(9, 9, 55, 55, 2), segment({10, 54}, {54, 10}, 4)), rgb(0x9a6535, alpha));
    img.fill(intersect(roundRect(9, 9, 55, 55, 2), segment({10, 10}, {54, 54}, 1)),
             Rgba{dark.r, dark.g, dark.b, 0.4f * alpha});
    if (dashed) {
        // Eight dashes of 4 pixels every 8: the first covers x = 2 to 6, the last 58 to 62,
        // matching the crate's sides.
        for (int i = 0; i < 8; ++i) {
            float a0 = i * 8.0f;
            img.fill(roundRect(2 + a0, 1, 6 + a0, 3.5f, 1), rgb(0xffffff, 0.9f));
            img.fill(roundRect(2 + a0, 60.5f, 6 + a0, 63, 1), rgb(0xffffff, 0.9f));
        }
    }
    img.stroke(outer, 2, dark);
    // Only the first corner names std::pair; the list takes its element type from it.
    for (auto [x, y] : {std::pair{6.0f, 6.0f}, {58.0f, 6.0f}, {6.0f, 58.0f}, {58.0f, 58.0f}})
        img.fill(circle(x, y, 2), rgb(0xd9d9d9, alpha));
    return img;
}

LookSpec leverBase() {
    Image img(64, 32);
    // The second shape is a half-plane, negative above row 32, so the circle is cut flat on the
    // picture's bottom edge.
    auto dome = intersect(circle(32, 32, 26), [](float, float y) { return y - 32; });
    img.fill(dome, vertical(rgb(0x9aa1b5), rgb(0x4c5163), 6, 32));
    img.stroke(dome, 2, rgb(0x23262f));
    img.fill(circle(32, 30, 5), rgb(0x23262f));
    return still(std::move(img));
}

LookSpec leverHandle() {
    // The pivot is the sprite's centre: the stick points up from the middle of the bottom half.
    Image img(16, 64);
    // The centre is (8, 32), so the stick starts just below it. Lengthening the picture at one end
    // only would move the pivot off the stick's foot.
    img.fill(segment({8, 34}, {8, 12}, 3), vertical(rgb(0xd0d4de), rgb(0x7a8092), 0, 64));
    img.fill(circle(8, 9, 6.5f), radial(rgb(0xff9a7a), rgb(0xc02a1a), 6, 6, 8));
    img.stroke(circle(8, 9, 6.5f), 1.2f, rgb(0x5a0e06));
    return still(std::move(img));
}

LookSpec pressureButton() {
    Image img(64, 24);
    // The red cap is drawn before the base, which hides its rows from 15 down and makes it look
    // set into the base.
    img.fill(roundRect(10, 4, 54, 18, 6), vertical(rgb(0xff8a6a), rgb(0xb8301c), 4, 18));
    img.fill(roundRect(16, 5, 48, 8, 2), rgb(0xffffff, 0.45f));
    img.fill(roundRect(2, 15, 62, 24, 3), vertical(rgb(0x8a8fa3), rgb(0x4c5163), 15, 24));
    img.stroke(roundRect(2, 15, 62, 24, 3), 1.5f, rgb(0x23262f));
    return still(std::move(img));
}

LookSpec platform() {
    Image img(64, 32);
    auto body = roundRect(0, 2, 64, 30, 3);
    img.fill(body, vertical(rgb(0xb9c0d0), rgb(0x5d6478), 2, 30));
    // Starts left of the picture because the stripes lean right by 14 pixels: the one at x = -12
    // reaches x = 2 to 8 at the top and fills the left corner. The intersection cuts them all to
    // rows 9 to 23.
    for (int i = -2; i < 8; ++i) {
        float x = i * 12.0f;
        img.fill(
            intersect(roundRect(0, 9, 64, 23, 0), polygon({{x, 23}, {x + 6, 23}, {x + 20, 9}, {x + 14, 9}})),
            rgb(0xf2c230, 0.85f));
    }
    img.fill(roundRect(0, 2, 64, 5, 1), rgb(0xffffff, 0.45f));
    img.stroke(body, 1.5f, rgb(0x23262f));
    return still(std::move(img), LookFit::Tile);
}

// A beam across its width: hot white core, red glow; drawn along each segment of a line.
LookSpec laser() {
    // Four pixels are enough for the length, as the colour depends only on the row.
    Image img(4, 32);
    // A distance of -1 everywhere counts as inside, so the shader reaches every pixel.
    img.fill([](float, float) { return -1.0f; },
             [](float, float y) {
                 float d = std::fabs(y - 16) / 16;
                 // The white core lives only within 4 pixels of the middle row. At row 16 it is 1;
                 // at row 20, d is 0.25, the core is 0 and the red glow has alpha 0.5625.
                 float core = std::max(0.0f, 1 - d * 4);
                 Rgba glow{1, 0.15f, 0.1f, (1 - d) * (1 - d)};
                 return mix(glow, Rgba{1, 0.95f, 0.9f, 1}, core);
             });
    LookSpec s = still(std::move(img));
    s.additive = true;
    return s;
}

// Drawn facing right, with the lens centred at (54, 32); a beam meant to leave the lens has to
// start there, not at the picture's middle.
LookSpec laserEmitter() {
    Image img(64, 64);
    img.fill(roundRect(6, 14, 58, 50, 8), vertical(rgb(0x9aa1b5), rgb(0x3c4152), 14, 50));
    img.stroke(roundRect(6, 14, 58, 50, 8), 2, rgb(0x1c1f29));
    img.fill(roundRect(44, 22, 62, 42, 4), rgb(0x2a2e3a));
    img.fill(circle(54, 32, 7), radial(rgb(0xffffff), rgb(0xff2a1a), 54, 32, 7));
    img.fill(circle(54, 32, 12), radial(rgb(0xff4a3a, 0.6f), rgb(0xff2a1a, 0), 54, 32, 12));
    for (float x : {16.0f, 24.0f, 32.0f}) img.fill(roundRect(x, 20, x + 3, 44, 1.5f), rgb(0x1c1f29, 0.6f));
    return still(std::move(img));
}

LookSpec thrower() {
    Image img(64, 64);
    img.fill(roundRect(8, 40, 56, 60, 5), vertical(rgb(0x7fa8d8), rgb(0x2f5a8a), 40, 60));
    // The barrel points up and to the right, ending under the mouth at (54, 16). It overlaps the
    // base, whose outline is stroked afterwards and so crosses it.
    img.fill(segment({30, 42}, {52, 18}, 9), vertical(rgb(0xdfe8f5), rgb(0x8a9ab8), 10, 48));
    img.fill(circle(54, 16, 8), rgb(0x1c2a40));
    img.fill(circle(54, 16, 5), rgb(0xffffff));
    img.stroke(roundRect(8, 40, 56, 60, 5), 2, rgb(0x142238));
    img.fill(circle(20, 50, 4), rgb(0xb8e4ff));
    img.fill(circle(36, 50, 4), rgb(0xb8e4ff));
    return still(std::move(img));
}

LookSpec snowball() {
    Image img(32, 32);
    // The light's centre sits up and left of the ball's, so the far lower right edge, more than 20
    // pixels away, gets the full shade.
    img.fill(circle(16, 16, 14), radial(rgb(0xffffff), rgb(0xa8c4e0), 11, 10, 20));
    img.stroke(circle(16, 16, 14), 1.2f, rgb(0x6a8ab0));
    img.fill(circle(11, 10, 3.5f), rgb(0xffffff, 0.9f));
    return still(std::move(img));
}

LookSpec bubble() {
    LookSpec s;
    s.fps = 4;
    for (int f = 0; f < 4; ++f) {
        Image img(64, 64);
        // Quarter turns give 0, 1.5, 0 and -1.5. Width gains what height loses, so the bubble
        // wobbles without seeming to grow.
        float wob = 1.5f * std::sin(f * kPi / 2);
        auto shell = ellipse(32, 32, 28 + wob, 28 - wob);
        // Nearly clear in the middle and denser towards the rim, so what is behind stays visible.
        img.fill(shell, radial(rgb(0xbfe8ff, 0.12f), rgb(0x7fd0ff, 0.45f), 32, 32, 29));
        img.stroke(shell, 2, rgb(0xd8f4ff, 0.8f));
        img.fill(ellipse(22, 18, 7, 4), rgb(0xffffff, 0.85f));
        img.fill(circle(44, 46, 2.5f), rgb(0xffffff, 0.6f));
        s.frames.push_back(std::move(img));
    }
    return s;
}

LookSpec bubbleBurst() {
    LookSpec s;
    s.fps = 20;
    s.loop = false;
    for (int f = 0; f < 6; ++f) {
        Image img(64, 64);
        // t runs from 0 to exactly 1. The drops fly from radius 16 to 30 and shrink from 4 to 0.5,
        // but the held last frame keeps an alpha of 0.2, unlike pickupFx().
        float t = f / 5.0f, r = 16 + 14 * t;
        for (int i = 0; i < 10; ++i) {
            float a = i * kPi / 5;
            img.fill(circle(32 + std::cos(a) * r, 32 + std::sin(a) * r, 3.5f * (1 - t) + 0.5f),
                     rgb(0xd8f4ff, 1 - t * 0.8f));
        }
        s.frames.push_back(std::move(img));
    }
    return s;
}

LookSpec jetPad() {
    LookSpec s;
    s.fps = 10;
    for (int f = 0; f < 4; ++f) {
        Image img(64, 64);
        // Rising air: chevrons drifting up.
        for (int i = 0; i < 3; ++i) {
            // Each frame lifts the chevrons 3 pixels, and four frames make 12, the gap between
            // them, so the loop closes without a jump. A change to the frame count, step or gap
            // must keep that match.
            float y = 36 - std::fmod(i * 12.0f + f * 3.0f, 36.0f);
            // Fades with height: 0.75 at y = 36, about 0.29 at y = 3.
            float a = 0.25f + 0.5f * (y / 36);
            img.fill(polygon({{18, y + 8}, {32, y}, {46, y + 8}, {46, y + 12}, {32, y + 4}, {18, y + 12}}),
                     rgb(0xbff6ff, a));
        }
        // Painted over the chevrons, so the lowest seems to come out of the pad.
        img.fill(roundRect(4, 46, 60, 62, 4), vertical(rgb(0x9aa1b5), rgb(0x3c4152), 46, 62));
        img.fill(roundRect(12, 44, 52, 50, 2), rgb(0x4ad0ff));
        img.stroke(roundRect(4, 46, 60, 62, 4), 1.5f, rgb(0x1c1f29));
        s.frames.push_back(std::move(img));
    }
    return s;
}

LookSpec patrol() {
    LookSpec s;
    s.fps = 8;
    for (int f = 0; f < 2; ++f) {
        Image img(64, 64);
        std::vector<Vec2> spikes;
        for (int i = 0; i < 24; ++i) {
            // Alternating radii turn 24 points into 12 spikes. The second frame turns them 7.5
            // degrees, a quarter of the spacing, so the outline shivers; 0.85 flattens the body.
            float a = i * kPi / 12 + f * kPi / 24, r = (i % 2) ? 22.0f : 30.0f;
            spikes.push_back({32 + std::cos(a) * r, 34 + std::sin(a) * r * 0.85f});
        }
        img.fill(polygon(spikes), vertical(rgb(0x8a5ac8), rgb(0x3a1a6a), 4, 60));
        img.fill(circle(24, 30, 6), rgb(0xffffff));
        img.fill(circle(40, 30, 6), rgb(0xffffff));
        // The pupils shift one pixel in the second frame, while the whites stay put.
        img.fill(circle(25 + f, 31, 3), rgb(0x1a0a2a));
        img.fill(circle(41 + f, 31, 3), rgb(0x1a0a2a));
        img.fill(polygon({{22, 22}, {30, 25}, {29, 23}}), rgb(0x1a0a2a));
        img.fill(polygon({{42, 22}, {34, 25}, {35, 23}}), rgb(0x1a0a2a));
        s.frames.push_back(std::move(img));
    }
    return s;
}

LookSpec spinner() {
    Image img(64, 64);
    for (int i = 0; i < 4; ++i) {
        float a = i * kPi / 2;
        Vec2 tip{32 + std::cos(a) * 30, 32 + std::sin(a) * 30};
        // The blade's second corner trails the tip by half a radian at under half the radius,
        // which gives each blade a lopsided, hooked look.
        Vec2 side{32 + std::cos(a + 0.5f) * 14, 32 + std::sin(a + 0.5f) * 14};
        img.fill(polygon({{32, 32}, side, tip}), vertical(rgb(0xe0e4ee), rgb(0x7a8092), 0, 64));
        img.stroke(polygon({{32, 32}, side, tip}), 1, rgb(0x2a2e3a));
    }
    // The hub comes last to hide where the four blades meet.
    img.fill(circle(32, 32, 8), radial(rgb(0xff6a4a), rgb(0x8a1a0a), 30, 30, 9));
    img.stroke(circle(32, 32, 8), 1.5f, rgb(0x2a2e3a));
    return still(std::move(img));
}

}  // namespace

void addMechanismPainters(LookPainters& set) {
    set["diamond_red"] = [] { return diamond(rgb(0xffb0a0), rgb(0xf0303a), rgb(0x8a0a18)); };
    set["diamond_blue"] = [] { return diamond(rgb(0xb8ecff), rgb(0x2a9af0), rgb(0x0a3a8a)); };
    set["diamond_any"] = [] { return diamond(rgb(0xd8ffb8), rgb(0x4ad06a), rgb(0x0a6a2a)); };
    set["pickup_fx"] = [] { return pickupFx(); };
    set["door_shut"] = [] { return doorShut(); };
    set["door_open"] = [] { return doorOpen(); };
    set["box"] = [] { return still(crate(1, false)); };
    // The same crate as "box", at 0.6 alpha and with the dashes on.
    set["vanishing_box"] = [] { return still(crate(0.6f, true)); };
    set["lever_base"] = [] { return leverBase(); };
    set["lever_handle"] = [] { return leverHandle(); };
    set["button"] = [] { return pressureButton(); };
    set["platform"] = [] { return platform(); };
    set["laser"] = [] { return laser(); };
    set["laser_emitter"] = [] { return laserEmitter(); };
    set["thrower"] = [] { return thrower(); };
    set["snowball"] = [] { return snowball(); };
    set["bubble"] = [] { return bubble(); };
    set["bubble_burst"] = [] { return bubbleBurst(); };
    set["jet_pad"] = [] { return jetPad(); };
    set["patrol"] = [] { return patrol(); };
    set["spinner"] = [] { return spinner(); };
}

}  // namespace ef
