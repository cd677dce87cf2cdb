// Front-end pictures: the menu's backdrop, the locked level tile, the unlit star, the sound and
// music switch icons, the cross-promotion placeholder icon, and the medals and won mark.
#include <cmath>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// Night sky from deep blue to ember red, with a glow rising from the bottom and a few sparks.
LookSpec backdrop() {
    Image img(320, 180);
    img.fill([](float, float) { return -1.0f; }, vertical(rgb(0x0d1430), rgb(0x3a1624), 0, 180));
    img.fill(ellipse(80, 200, 170, 90), radial(rgb(0xff7a2a, 0.35f), rgb(0xff7a2a, 0), 80, 200, 170));
    img.fill(ellipse(250, 200, 150, 80), radial(rgb(0x5ad0ff, 0.3f), rgb(0x5ad0ff, 0), 250, 200, 150));
    for (int i = 0; i < 60; ++i) {
        float x = hash01(i, 1, 7) * 320, y = hash01(i, 2, 7) * 150;
        float r = 0.5f + hash01(i, 3, 7) * 1.2f;
        Rgba c = i % 2 ? rgb(0xffd0a0, 0.7f) : rgb(0xc8e8ff, 0.7f);
        img.fill(circle(x, y, r), c);
    }
    return still(std::move(img));
}

LookSpec lockedTile() {
    Image img(64, 64);
    auto box = roundRect(3, 3, 61, 61, 12);
    img.fill(box, vertical(rgb(0x3a3f52), rgb(0x23263a), 3, 61));
    img.stroke(box, 2, rgb(0x0a0c14, 0.9f));
    LookSpec s = still(std::move(img));
    s.fit = LookFit::NineSlice;
    s.slice = 20;
    return s;
}

Sdf starShape(float cx, float cy, float r0, float r1) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + static_cast<float>(i) * kPi / 5, r = i % 2 ? r1 : r0;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return polygon(std::move(pts));
}

LookSpec emptyStar() {
    Image img(64, 64);
    auto s = starShape(32, 34, 29, 12);
    img.fill(grow(s, 2), rgb(0x0a0c14, 0.6f));
    img.fill(s, rgb(0x4a5070));
    img.stroke(s, 2, rgb(0x9aa4c8));
    return still(std::move(img));
}

// White glyph with a soft dark rim, drawn over a button.
LookSpec icon(const Sdf& glyph) {
    Image img(64, 64);
    img.fill(grow(glyph, 3), rgb(0x0a0c14, 0.5f));
    img.fill(glyph, vertical(rgb(0xffffff), rgb(0xd0d8f0), 8, 56));
    return still(std::move(img));
}

Sdf speaker() {
    return unite(roundRect(10, 24, 22, 40, 2), polygon({{20, 24}, {34, 12}, {34, 52}, {20, 40}}));
}

// Sound waves: two arcs right of the speaker.
Sdf waves() {
    auto arc = [](float r) {
        return [r](float x, float y) {
            float a = std::atan2(y - 32, x - 30);
            float ring = std::fabs(len2(x - 30, y - 32) - r) - 2.5f;
            return std::fabs(a) < 0.8f ? ring : 99.0f;
        };
    };
    return unite(arc(12), arc(22));
}

Sdf cross(float cx, float cy, float r) {
    return unite(segment({cx - r, cy - r}, {cx + r, cy + r}, 3), segment({cx - r, cy + r}, {cx + r, cy - r}, 3));
}

Sdf note() {
    auto heads = unite(ellipse(20, 46, 8, 6), ellipse(44, 40, 8, 6));
    auto stems = unite(roundRect(25, 14, 29, 46, 1), roundRect(49, 8, 53, 40, 1));
    return unite(unite(heads, stems), polygon({{25, 14}, {53, 8}, {53, 16}, {25, 22}}));
}

LookSpec promoIcon() {
    Image img(64, 64);
    auto box = roundRect(4, 4, 60, 60, 14);
    img.fill(box, vertical(rgb(0x7ad0ff), rgb(0xff8a4a), 4, 60));
    img.fill(circle(32, 32, 14), rgb(0xffffff, 0.85f));
    img.fill(polygon({{27, 23}, {42, 32}, {27, 41}}), rgb(0x2a3050));
    img.stroke(box, 2, rgb(0x0a0c14));
    return still(std::move(img));
}

// A round medal on a two-tailed ribbon, in the metal's light and dark shades.
LookSpec medal(int light, int dark) {
    Image img(64, 64);
    img.fill(polygon({{18, 2}, {30, 2}, {36, 26}, {24, 30}}), rgb(0xc83a3a));
    img.fill(polygon({{34, 2}, {46, 2}, {40, 30}, {28, 26}}), rgb(0x3a6ad0));
    auto disc = circle(32, 40, 20);
    img.fill(grow(disc, 2), rgb(0x0a0c14, 0.7f));
    img.fill(disc, vertical(rgb(light), rgb(dark), 20, 60));
    img.stroke(circle(32, 40, 14), 2, rgb(dark));
    img.fill(starShape(32, 41, 9, 4), rgb(0xffffff, 0.55f));
    return still(std::move(img));
}

// A gear: a ring with eight teeth.
Sdf gear() {
    Sdf teeth = segment({32, 8}, {32, 56}, 5);
    for (int i = 1; i < 4; ++i) {
        float a = static_cast<float>(i) * kPi / 4, c = std::cos(a) * 24, d = std::sin(a) * 24;
        teeth = unite(teeth, segment({32 - d, 32 - c}, {32 + d, 32 + c}, 5));
    }
    return subtract(unite(circle(32, 32, 17), teeth), circle(32, 32, 7));
}

// The place of a medal not won yet: a faint ring.
LookSpec noMedal() {
    Image img(64, 64);
    img.stroke(circle(32, 40, 18), 3, rgb(0x9aa4c8, 0.6f));
    return still(std::move(img));
}

// A won level without a medal: a green disc with a tick.
LookSpec wonMark() {
    Image img(64, 64);
    auto disc = circle(32, 34, 22);
    img.fill(grow(disc, 2), rgb(0x0a0c14, 0.7f));
    img.fill(disc, vertical(rgb(0x7ae07a), rgb(0x2a9a3a), 12, 56));
    img.fill(unite(segment({20, 34}, {29, 43}, 3.5f), segment({29, 43}, {45, 25}, 3.5f)), rgb(0xffffff));
    return still(std::move(img));
}

}  // namespace

void addFrontendPainters(LookPainters& set) {
    set["menu_backdrop"] = [] { return backdrop(); };
    set["level_locked"] = [] { return lockedTile(); };
    set["star_empty"] = [] { return emptyStar(); };
    set["icon_sound_on"] = [] { return icon(unite(speaker(), waves())); };
    set["icon_sound_off"] = [] { return icon(unite(speaker(), cross(46, 32, 8))); };
    set["icon_music_on"] = [] { return icon(note()); };
    set["icon_music_off"] = [] { return icon(unite(note(), segment({10, 54}, {54, 10}, 3))); };
    set["promo_icon"] = [] { return promoIcon(); };
    set["medal_gold"] = [] { return medal(0xffe680, 0xc08a10); };
    set["medal_silver"] = [] { return medal(0xf0f4ff, 0x8a94aa); };
    set["medal_bronze"] = [] { return medal(0xf0b080, 0x9a5a2a); };
    set["medal_none"] = [] { return noMedal(); };
    set["medal_won"] = [] { return wonMark(); };
    set["icon_options"] = [] { return icon(gear()); };
    set["icon_watch"] = [] { return icon(polygon({{22, 14}, {50, 32}, {22, 50}})); };
}

}  // namespace ef
