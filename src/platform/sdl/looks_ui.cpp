// Interface pieces: panels, buttons in their states, slider parts, marks, the star and the
// on-screen button icons.
#include <cmath>
#include <functional>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// The slice is a border width in image pixels and has to cover the rounded corners. The panel's
// corner, for example, ends at 2 + 14 = 16, inside its slice of 20; a larger radius or inset needs
// a larger slice.
LookSpec nineSlice(Image img, int slice) {
    LookSpec s = still(std::move(img));
    s.fit = LookFit::NineSlice;
    s.slice = slice;
    return s;
}

LookSpec panel() {
    Image img(64, 64);
    auto box = roundRect(2, 2, 62, 62, 14);
    // Painted first and 1.5 pixels larger than the box, so that only a thin dark rim shows around
    // it.
    img.fill(grow(box, 1.5f), rgb(0x000000, 0.35f));
    img.fill(box, vertical(rgb(0x2c3350, 0.96f), rgb(0x171b2c, 0.96f), 0, 64));
    img.stroke(grow(box, -3), 1.5f, rgb(0x7a86c0, 0.55f));
    img.stroke(box, 2, rgb(0x0a0c14));
    return nineSlice(std::move(img), 20);
}

// The sink moves the face down in pixels, while textureAlpha fades just the shadow and the gloss;
// the face itself stays opaque.
LookSpec uiButton(Rgba top, Rgba bottom, float sink, float textureAlpha) {
    Image img(64, 64);
    auto face = roundRect(3, 3 + sink, 61, 57 + sink, 12);
    // The shadow ignores the sink. A resting face ends at y = 57 and leaves 5 pixels of shadow
    // below it; with a sink of 4 it ends at 61 and leaves 1, which makes the button look pushed
    // in.
    img.fill(roundRect(3, 8, 61, 62, 12), rgb(0x0a0c14, 0.55f * textureAlpha));
    img.fill(face, vertical(top, bottom, 3 + sink, 57 + sink));
    img.fill(intersect(face, [=](float, float y) { return y - (20 + sink); }),
             rgb(0xffffff, 0.18f * textureAlpha));
    img.stroke(face, 2, rgb(0x0a0c14, 0.9f));
    return nineSlice(std::move(img), 20);
}

// Ten corners in steps of 36 degrees, alternating between the outer radius r0 (even) and the inner
// radius r1 (odd). Starting at -90 degrees puts the first tip at the top, since y grows downwards:
// for the star below, at (32, 5).
std::vector<Vec2> starPoints(float cx, float cy, float r0, float r1) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? r1 : r0;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return pts;
}

LookSpec star() {
    Image img(64, 64);
    auto s = polygon(starPoints(32, 34, 29, 12));
    img.fill(grow(s, 2), rgb(0x5a3a00, 0.8f));
    img.fill(s, vertical(rgb(0xfff3a0), rgb(0xf0a010), 4, 60));
    img.fill(intersect(s, [](float, float y) { return y - 30; }), rgb(0xffffff, 0.25f));
    return still(std::move(img));
}

LookSpec lock() {
    Image img(64, 64);
    // Subtracting the half-plane below y = 30 keeps the upper part of the shackle. The body starts
    // at y = 28 and must be painted afterwards, to overlap the cut end.
    img.stroke(subtract(roundRect(18, 6, 46, 40, 14), [](float, float y) { return 30 - y; }), 6,
               rgb(0xb8bfd0));
    auto body = roundRect(12, 28, 52, 60, 6);
    img.fill(body, vertical(rgb(0xffd35a), rgb(0xc08010), 28, 60));
    img.stroke(body, 2, rgb(0x4a3000));
    img.fill(circle(32, 41, 4.5f), rgb(0x3a2400));
    img.fill(polygon({{30, 43}, {34, 43}, {35.5f, 52}, {28.5f, 52}}), rgb(0x3a2400));
    return still(std::move(img));
}

// White glyph with a soft dark rim, drawn over a button.
LookSpec icon(Sdf glyph) {
    Image img(64, 64);
    img.fill(grow(glyph, 3), rgb(0x0a0c14, 0.5f));
    img.fill(glyph, vertical(rgb(0xffffff), rgb(0xd0d8f0), 8, 56));
    return still(std::move(img));
}

// Offsets are measured from the centre line x = 32, so the sign alone mirrors the arrow: the tip
// at offset 20 lands on 52 for right and on 12 for left.
Sdf arrowGlyph(bool right) {
    float s = right ? 1.0f : -1.0f;
    auto x = [=](float v) { return 32 + s * v; };
    return polygon({{x(-16), 24}, {x(2), 24}, {x(2), 12}, {x(20), 32}, {x(2), 52}, {x(2), 40}, {x(-16), 40}});
}

Sdf swapGlyph() {
    auto arc = [](float a0, float a1) {
        // Captures by value, because the returned function outlives this call and its a0 and a1.
        return [=](float x, float y) {
            float a = std::atan2(y - 32, x - 32);
            // A band 3.5 pixels to either side of radius 16. At distance 18 the value is 2 - 3.5 =
            // -1.5, which is inside; at distance 20 it is 0.5, outside.
            float ring = std::fabs(len2(x - 32, y - 32) - 16) - 3.5f;
            bool inArc = a0 < a1 ? (a > a0 && a < a1) : (a > a0 || a < a1);
            return inArc ? ring : 99.0f;
        };
    };
    // With y growing downwards, atan2 is negative in the upper half, so this range is the top arc.
    // The 0.5 radian gaps at both ends make room for the arrowheads.
    auto top = unite(arc(-kPi + 0.5f, -0.5f), polygon({{40, 20}, {54, 22}, {50, 36}}));
    auto bottom = unite(arc(0.5f, kPi - 0.5f), polygon({{24, 44}, {10, 42}, {14, 28}}));
    return unite(top, bottom);
}

// Track and fill share one outline and differ only in gradient, so they line up when laid over
// each other.
LookSpec slider(bool fill) {
    Image img(64, 16);
    auto bar = roundRect(1, 3, 63, 13, 5);
    img.fill(bar, fill ? vertical(rgb(0x9ff0a0), rgb(0x2aa04a), 3, 13)
                       : vertical(rgb(0x0a0c14), rgb(0x2a3048), 3, 13));
    img.stroke(bar, 1.5f, rgb(0x0a0c14));
    return nineSlice(std::move(img), 6);
}

LookSpec sliderKnob() {
    Image img(48, 48);
    // The shadow sits 3 pixels lower and is 1 pixel wider than the knob, so it shows mainly below:
    // it reaches y = 46, the knob's edge 42.
    img.fill(circle(24, 26, 20), rgb(0x000000, 0.4f));
    img.fill(circle(24, 23, 19), radial(rgb(0xffffff), rgb(0xa8b0c8), 18, 16, 24));
    img.stroke(circle(24, 23, 19), 2, rgb(0x0a0c14));
    return still(std::move(img));
}

}  // namespace

// Registers functions only; nothing is painted until a caller runs one. The keys are the names
// under which the finished looks are stored.
void addUiPainters(LookPainters& set) {
    set["panel"] = [] { return panel(); };
    // A plain white square: tinted by the sprite or image colour.
    set["solid"] = [] {
        Image solid(8, 8);
        solid.fill([](float, float) { return -1.0f; }, rgb(0xffffff));
        return still(std::move(solid));
    };
    set["button_ui"] = [] { return uiButton(rgb(0x6ac0ff), rgb(0x2a6ad0), 0, 1); };
    set["button_ui_pressed"] = [] { return uiButton(rgb(0x3a8ae0), rgb(0x1a4aa0), 4, 0.4f); };
    set["button_ui_disabled"] = [] { return uiButton(rgb(0x8a8f9a), rgb(0x585c66), 0, 0.5f); };
    set["slider_track"] = [] { return slider(false); };
    set["slider_fill"] = [] { return slider(true); };
    set["slider_knob"] = [] { return sliderKnob(); };
    set["star"] = [] { return star(); };
    set["lock"] = [] { return lock(); };
    set["icon_left"] = [] { return icon(arrowGlyph(false)); };
    set["icon_right"] = [] { return icon(arrowGlyph(true)); };
    set["icon_jump"] = [] {
        return icon(polygon({{32, 8}, {54, 32}, {40, 32}, {40, 54}, {24, 54}, {24, 32}, {10, 32}}));
    };
    set["icon_swap"] = [] { return icon(swapGlyph()); };
    set["icon_pause"] = [] {
        return icon(unite(roundRect(18, 14, 28, 50, 3), roundRect(36, 14, 46, 50, 3)));
    };
}

LookSpec placeholderLook() {
    Image img(16, 16);
    img.fill([](float, float) { return -1.0f; },
             [](float x, float y) {
                 // Integer division groups the pixels into 4 by 4 cells. Pixel (5, 2) gives 1 + 0
                 // = 1, black; pixel (5, 6) gives 1 + 1 = 2, magenta.
                 bool odd = (static_cast<int>(x) / 4 + static_cast<int>(y) / 4) % 2;
                 return odd ? rgb(0x000000) : rgb(0xff00ff);
             });
    LookSpec s;
    s.frames.push_back(std::move(img));
    return s;
}

namespace {

// Collects the group's painters in a temporary table and runs each at once, so the set receives
// finished looks. A look already stored under the same name is replaced.
void paintGroup(LookSet& set, void (*group)(LookPainters&)) {
    LookPainters painters;
    group(painters);
    for (auto& [name, paintLook] : painters) set[name] = paintLook();
}

}  // namespace

void addTerrainLooks(LookSet& set) {
    paintGroup(set, addTerrainPainters);
}
void addMechanismLooks(LookSet& set) {
    paintGroup(set, addMechanismPainters);
}
void addPropLooks(LookSet& set) {
    paintGroup(set, addPropPainters);
}
void addDeviceLooks(LookSet& set) {
    paintGroup(set, addDevicePainters);
}
void addFireLooks(LookSet& set) {
    paintGroup(set, addFirePainters);
}
void addIceLooks(LookSet& set) {
    paintGroup(set, addIcePainters);
}
void addUiLooks(LookSet& set) {
    paintGroup(set, addUiPainters);
}
void addFrontendLooks(LookSet& set) {
    paintGroup(set, addFrontendPainters);
}

// Returns the painters without running them, so a caller can paint single looks by name. If two
// groups used the same name, the later one in this list would win. A new group has to be added
// here as well, or buildAllLooks leaves it out.
LookPainters allLookPainters() {
    LookPainters all;
    for (auto* group : {addFirePainters, addIcePainters, addMechanismPainters, addPropPainters,
                        addDevicePainters, addTerrainPainters, addUiPainters, addFrontendPainters})
        group(all);
    return all;
}

// Paints every registered look before returning, so the whole cost falls on this one call.
LookSet buildAllLooks() {
    LookSet set;
    for (auto& [name, paintLook] : allLookPainters()) set[name] = paintLook();
    return set;
}

}  // namespace ef
