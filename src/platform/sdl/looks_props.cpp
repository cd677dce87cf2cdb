// The props' moving looks: the snowball thrower's wind-up and throw, vanishing boxes for each
// character and their crumbling, the foam block that a bubble holds up, fire bubbles and their vent,
// and the jet pad's stream.
#include <cmath>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// The thrower: a stout snow figure on a blue base, its throwing arm at `arm` radians from straight
// up (negative: back over its shoulder, to the right; positive: forward, to the left). It faces left.
Image throwerPose(float arm, float squash) {
    Image img(64, 64);
    float top = 22 + 4 * squash;
    img.fill(roundRect(8, 46, 56, 62, 5), vertical(rgb(0x7fa8d8), rgb(0x2f5a8a), 46, 62));
    img.stroke(roundRect(8, 46, 56, 62, 5), 1.5f, rgb(0x142238));
    auto body = unite(ellipse(32, 40, 16, 10 - 2 * squash), circle(32, top, 10));
    img.fill(body, vertical(rgb(0xffffff), rgb(0xa8c0dc), top - 10, 50));
    img.stroke(body, 1.2f, rgb(0x6a8ab0));
    // Eyes look the way it throws (left).
    img.fill(circle(26, top - 1, 2.2f), rgb(0x1c2a40));
    img.fill(circle(33, top - 1, 2.2f), rgb(0x1c2a40));
    img.fill(polygon({{24, top + 4}, {18, top + 6}, {24, top + 6.5f}}), rgb(0xf08a30));
    // The arm from the shoulder.
    Vec2 shoulder{40, top + 10};
    Vec2 hand{shoulder.x - std::sin(arm) * 16, shoulder.y - std::cos(arm) * 16};
    img.fill(segment(shoulder, hand, 3), rgb(0x6a4a2a));
    img.fill(circle(hand.x, hand.y, 3.5f), rgb(0x6a4a2a));
    return img;
}

LookSpec throwerWindUp() {
    LookSpec s;
    s.fps = 6;
    s.loop = false;
    for (int f = 0; f < 6; ++f) s.frames.push_back(throwerPose(-0.4f - 0.25f * f, 0.15f * (f % 2)));
    return s;
}

LookSpec throwerThrow() {
    LookSpec s;
    s.fps = 10;
    s.loop = false;
    for (int f = 0; f < 4; ++f) s.frames.push_back(throwerPose(-1.6f + 1.1f * f, 0.3f - 0.1f * f));
    return s;
}

// A crate of coloured glass that breaks under the characters named by `fire` and `ice`. It wears
// the colour and sign of the character that can stand on it: a box that melts under the fire
// character is blue ice with a snowflake (the ice character's floor), one that the ice character
// quenches is orange with a flame; one that breaks under both is violet and marked with both.
// Hairline cracks show at rest that it will not hold everyone. `crack` 0..1 breaks it up and fades it.
Image markedBox(bool fire, bool ice, float crack) {
    Image img(64, 64);
    float a = 1 - 0.85f * crack;
    bool both = fire && ice, iceFloor = fire && !ice;
    Rgba hi = both ? rgb(0xd8b0ff, a) : iceFloor ? rgb(0xa8e4ff, a) : rgb(0xffb070, a);
    Rgba lo = both ? rgb(0x6a3aa8, a) : iceFloor ? rgb(0x2a6ab0, a) : rgb(0xb0401a, a);
    float shrink = 6 * crack;
    auto outer = roundRect(2 + shrink, 2 + shrink, 62 - shrink, 62 - shrink, 5);
    img.fill(outer, vertical(hi, lo, 0, 64));
    img.fill(subtract(outer, grow(outer, -6)), scale(lo, 0.8f));
    img.stroke(outer, 2, rgb(0x1c1f29, a));
    auto flame = [&](float cx, float cy, float k) {
        img.fill(unite(circle(cx, cy + 4 * k, 6 * k),
                       polygon({{cx - 6 * k, cy + 3 * k}, {cx, cy - 10 * k}, {cx + 6 * k, cy + 3 * k}})),
                 rgb(0xffe08a, a));
    };
    auto flake = [&](float cx, float cy, float k) {
        for (int i = 0; i < 3; ++i) {
            float ang = i * kPi / 3;
            Vec2 d{std::cos(ang) * 10 * k, std::sin(ang) * 10 * k};
            img.fill(segment({cx - d.x, cy - d.y}, {cx + d.x, cy + d.y}, 1.6f * k), rgb(0xffffff, a));
        }
    };
    if (both) {
        flame(22, 32, 0.9f);
        flake(42, 32, 0.9f);
    } else if (iceFloor) {
        flake(32, 32, 1.3f);
    } else {
        flame(32, 32, 1.3f);
    }
    Rgba hair = rgb(0x10121a, 0.45f * a);
    img.fill(segment({7, 9}, {15, 17}, 0.7f), hair);
    img.fill(segment({15, 17}, {13, 24}, 0.7f), hair);
    img.fill(segment({57, 55}, {48, 49}, 0.7f), hair);
    img.fill(segment({48, 49}, {50, 42}, 0.7f), hair);
    // Cracks spreading from the corners as it goes.
    if (crack > 0) {
        Rgba ink = rgb(0x10121a, 0.8f * a);
        for (int i = 0; i < 4; ++i) {
            float ang = kPi / 4 + i * kPi / 2;
            Vec2 from{32 + std::cos(ang) * 30, 32 + std::sin(ang) * 30};
            Vec2 to{32 + std::cos(ang + 0.3f) * (30 - 26 * crack),
                    32 + std::sin(ang + 0.3f) * (30 - 26 * crack)};
            img.fill(segment(from, to, 1.2f), ink);
        }
    }
    return img;
}

LookSpec vanishing(bool fire, bool ice) {
    LookSpec s;
    s.fps = 8;
    s.loop = false;
    for (int f = 0; f < 6; ++f) s.frames.push_back(markedBox(fire, ice, f / 5.0f));
    return s;
}

// A block of foam, frothy at the edges, with a faint sheen.
Image foam(float fade) {
    Image img(64, 64);
    Sdf shape = roundRect(6, 10, 58, 54, 10);
    for (int i = 0; i < 10; ++i) {
        float ang = i * kPi / 5;
        shape = unite(shape, circle(32 + std::cos(ang) * 22, 32 + std::sin(ang) * 18, 9));
    }
    img.fill(shape, radial(rgb(0xffffff, 0.95f * fade), rgb(0xc8e8ff, 0.85f * fade), 26, 24, 34));
    img.stroke(shape, 1.5f, rgb(0x7ab0d8, fade));
    for (int i = 0; i < 6; ++i)
        img.stroke(circle(16 + 6.5f * i, 30 + 5 * std::sin(i * 1.7f), 3 + (i % 3)), 1,
                   rgb(0x9ac8e8, 0.7f * fade));
    return img;
}

LookSpec foamBurst() {
    LookSpec s;
    s.fps = 16;
    s.loop = false;
    for (int f = 0; f < 6; ++f) {
        Image img(64, 64);
        float t = f / 5.0f;
        for (int i = 0; i < 12; ++i) {
            float ang = i * kPi / 6 + 0.3f * (i % 2);
            float r = 8 + 22 * t + 3 * (i % 3);
            img.fill(circle(32 + std::cos(ang) * r, 32 + std::sin(ang) * r, 5 * (1 - t) + 1),
                     rgb(0xffffff, 0.9f * (1 - t)));
        }
        s.frames.push_back(std::move(img));
    }
    return s;
}

// A snowball bursting into flakes.
LookSpec snowSplat() {
    LookSpec s;
    s.fps = 16;
    s.loop = false;
    for (int f = 0; f < 5; ++f) {
        Image img(32, 32);
        float t = f / 4.0f;
        for (int i = 0; i < 8; ++i) {
            float ang = i * kPi / 4;
            float r = 4 + 11 * t;
            img.fill(circle(16 + std::cos(ang) * r, 16 + std::sin(ang) * r, 3 * (1 - t) + 0.6f),
                     rgb(0xf0f8ff, 1 - 0.8f * t));
        }
        s.frames.push_back(std::move(img));
    }
    return s;
}

// A fire bubble: a glowing orange shell with a hot core, wobbling.
LookSpec fireBubble() {
    LookSpec s;
    s.fps = 5;
    for (int f = 0; f < 4; ++f) {
        Image img(64, 64);
        float wob = 1.5f * std::sin(f * kPi / 2);
        auto shell = ellipse(32, 32, 27 + wob, 27 - wob);
        img.fill(shell, radial(rgb(0xffe08a, 0.55f), rgb(0xff5a1a, 0.5f), 32, 34, 28));
        img.stroke(shell, 2, rgb(0xffb040, 0.9f));
        img.fill(ellipse(22, 19, 7, 4), rgb(0xffffff, 0.7f));
        img.fill(circle(32, 36, 6 + f % 2), rgb(0xfff2c0, 0.6f));
        s.frames.push_back(std::move(img));
    }
    return s;
}

LookSpec fireBubbleBurst() {
    LookSpec s;
    s.fps = 20;
    s.loop = false;
    s.additive = true;
    for (int f = 0; f < 6; ++f) {
        Image img(64, 64);
        float t = f / 5.0f, r = 12 + 16 * t;
        for (int i = 0; i < 10; ++i) {
            float ang = i * kPi / 5 + 0.2f;
            img.fill(circle(32 + std::cos(ang) * r, 32 + std::sin(ang) * r, 4 * (1 - t) + 0.5f),
                     rgb(0xffa040, 1 - 0.8f * t));
        }
        s.frames.push_back(std::move(img));
    }
    return s;
}

// The bubble source: a grated vent in a stone sill, glowing from below.
LookSpec bubbleVent() {
    LookSpec s;
    s.fps = 4;
    for (int f = 0; f < 3; ++f) {
        Image img(128, 16);
        img.fill(roundRect(0, 2, 128, 16, 3), vertical(rgb(0x8a8fa3), rgb(0x3c4152), 2, 16));
        img.fill(roundRect(6, 5, 122, 12, 2), rgb(0x1c1f29));
        for (int i = 0; i < 14; ++i) {
            float x = 10 + i * 8.2f;
            float glow = 0.45f + 0.35f * std::sin((i + f * 3) * 1.3f);
            img.fill(roundRect(x, 6, x + 4, 11, 1), rgb(0xff8a30, glow));
        }
        img.stroke(roundRect(0, 2, 128, 16, 3), 1.2f, rgb(0x1c1f29));
        s.frames.push_back(std::move(img));
    }
    return s;
}

// The jet pad's column of rising air, drawn over the area it lifts.
LookSpec jetStream() {
    LookSpec s;
    s.fps = 12;
    s.additive = true;
    for (int f = 0; f < 6; ++f) {
        Image img(32, 96);
        for (int i = 0; i < 9; ++i) {
            float y = 96 - std::fmod(i * 11.0f + f * 4.0f, 96.0f);
            float x = 6 + std::fmod(i * 7.3f, 20.0f);
            float a = 0.5f * (y / 96);
            img.fill(segment({x, y}, {x, y - 8}, 1.2f), rgb(0xbff6ff, a));
        }
        s.frames.push_back(std::move(img));
    }
    return s;
}

}  // namespace

void addPropPainters(LookPainters& set) {
    set["thrower_windup"] = [] { return throwerWindUp(); };
    set["thrower_throw"] = [] { return throwerThrow(); };
    set["vanishing_fire"] = [] { return still(markedBox(true, false, 0)); };
    set["vanishing_ice"] = [] { return still(markedBox(false, true, 0)); };
    set["vanishing_both"] = [] { return still(markedBox(true, true, 0)); };
    set["vanishing_fire_go"] = [] { return vanishing(true, false); };
    set["vanishing_ice_go"] = [] { return vanishing(false, true); };
    set["vanishing_both_go"] = [] { return vanishing(true, true); };
    set["foam_block"] = [] { return still(foam(1)); };
    set["foam_burst"] = [] { return foamBurst(); };
    set["snow_splat"] = [] { return snowSplat(); };
    set["bubble_fire"] = [] { return fireBubble(); };
    set["bubble_fire_burst"] = [] { return fireBubbleBurst(); };
    set["bubble_vent"] = [] { return bubbleVent(); };
    set["jet_stream"] = [] { return jetStream(); };
}

}  // namespace ef
