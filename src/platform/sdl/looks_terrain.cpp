// Ground, slopes, ledges and the liquid pools, in two looks: the stone room of the easy track and the
// jade temple of the normal track (chosen by the level's tileset and kit).
#include <cmath>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

constexpr int kTile = 64;
// Stone courses: two rows of bricks per tile, offset by half a brick, each shaded and grained.
Image stoneTile(int seed) {
    Image img(kTile, kTile);
    img.fill([](float, float) { return -1.0f; }, rgb(0x2a2f3d));
    for (int row = 0; row < 2; ++row) {
        float y0 = row * 32.0f;
        float shift = row == 0 ? 0.0f : -16.0f;
        for (int col = -1; col < 3; ++col) {
            float x0 = shift + col * 32.0f;
            float tone = 0.85f + 0.3f * hash01(col + 7, row, seed);
            Rgba top = scale(rgb(0x6b7286), tone), bottom = scale(rgb(0x474c5e), tone);
            auto brick = roundRect(x0 + 1.5f, y0 + 1.5f, x0 + 30.5f, y0 + 30.5f, 4);
            img.fill(brick, vertical(top, bottom, y0, y0 + 32));
            // Bevel: light upper edge, dark lower edge.
            img.fill(intersect(brick, [=](float, float y) { return y - (y0 + 4.5f); }), rgb(0xa3aabd, 0.45f));
            img.fill(intersect(brick, [=](float, float y) { return (y0 + 27.5f) - y; }),
                     rgb(0x1c1f29, 0.35f));
        }
    }
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            float n = hash01(x, y, seed);
            if (n > 0.93f)
                img.blend(x, y, rgb(0xffffff), 0.10f);
            else if (n < 0.07f)
                img.blend(x, y, rgb(0x000000), 0.15f);
        }
    return img;
}

// The walkable top: a frosted, mossy crust with a wavy lower edge.
void crust(Image& img, float height) {
    auto wave = [=](float x, float y) { return y - (height + 3 * std::sin(x / kTile * 4 * kPi)); };
    img.fill(wave, vertical(rgb(0xcfe8d8), rgb(0x5fa37a), 0, height + 3));
    img.fill([](float, float y) { return y - 3.0f; }, rgb(0xffffff, 0.45f));
    img.stroke(wave, 2, rgb(0x2d5a43, 0.8f));
}

LookSpec terrain() {
    LookSpec s;
    s.fit = LookFit::Tile;
    s.frames.push_back(stoneTile(1));
    Image top = stoneTile(2);
    crust(top, 12);
    s.top.push_back(std::move(top));
    return s;
}

// A right triangle rising to the right; the sprite's flip and rotation orient it.
LookSpec slope() {
    LookSpec s;
    Image img = stoneTile(3);
    Image out(kTile, kTile);
    auto tri = polygon({{0, kTile}, {kTile, 0}, {kTile, kTile}});
    out.fill(tri, [&](float x, float y) {
        return img.at(std::min(kTile - 1, static_cast<int>(x)), std::min(kTile - 1, static_cast<int>(y)));
    });
    auto edge = segment({0, kTile}, {kTile, 0}, 5);
    out.fill(intersect(edge, grow(tri, 1)), vertical(rgb(0xcfe8d8), rgb(0x5fa37a), 0, kTile));
    out.stroke(tri, 2, rgb(0x1c1f29, 0.7f));
    s.frames.push_back(std::move(out));
    return s;
}

// A wooden plank on iron brackets, one tile per unit of length.
LookSpec ledge() {
    LookSpec s;
    s.fit = LookFit::Tile;
    Image img(kTile, 32);
    auto plank = roundRect(0, 4, kTile, 24, 3);
    img.fill(plank, vertical(rgb(0xc48a52), rgb(0x7a4a26), 4, 24));
    for (int i = 0; i < 3; ++i) {
        float y = 9.0f + i * 5;
        img.fill(roundRect(4, y, kTile - 4, y + 1, 0.5f), rgb(0x5c3518, 0.35f));
    }
    img.fill(roundRect(0, 4, kTile, 7, 1), rgb(0xffe0b0, 0.5f));
    img.fill(circle(10, 14, 2.2f), rgb(0x3b3f48));
    img.fill(circle(kTile - 10, 14, 2.2f), rgb(0x3b3f48));
    img.fill(polygon({{22, 24}, {42, 24}, {32, 31}}), rgb(0x4a4f5c, 0.8f));
    s.frames.push_back(std::move(img));
    return s;
}

// The jade temple: large carved blocks, one per tile, each with an engraved ring, in a green that
// belongs to neither character.
Image templeTile(int seed) {
    Image img(kTile, kTile);
    img.fill([](float, float) { return -1.0f; }, rgb(0x16221c));
    float tone = 0.88f + 0.24f * hash01(seed, 3, 17);
    auto block = roundRect(2, 2, kTile - 2, kTile - 2, 6);
    img.fill(block, vertical(scale(rgb(0x7f9f86), tone), scale(rgb(0x41604c), tone), 0, kTile));
    img.fill(intersect(block, [](float, float y) { return y - 6.0f; }), rgb(0xd8f0d8, 0.35f));
    img.fill(intersect(block, [](float, float y) { return (kTile - 7.0f) - y; }), rgb(0x0c140f, 0.4f));
    // The engraving: a ring and a cross-bar, cut in (dark) with a lit lower lip.
    img.stroke(circle(32, 33, 14), 3, rgb(0xc8e6c8, 0.35f));
    img.stroke(circle(32, 32, 14), 3, rgb(0x14241a, 0.7f));
    img.fill(roundRect(26, 30, 38, 34, 1.5f), rgb(0x14241a, 0.6f));
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            float n = hash01(x, y, seed + 40);
            if (n > 0.95f)
                img.blend(x, y, rgb(0xffffff), 0.08f);
            else if (n < 0.06f)
                img.blend(x, y, rgb(0x000000), 0.18f);
        }
    return img;
}

// The temple's walkable top: pale sand over the block with a scalloped lower edge.
void sandCrust(Image& img, float height) {
    auto scallop = [=](float x, float y) {
        float u = std::fmod(x, 16.0f) - 8;
        return y - (height + 2 - 0.05f * u * u + 1.5f);
    };
    img.fill(scallop, vertical(rgb(0xf4efc8), rgb(0xb8b07a), 0, height + 3));
    img.fill([](float, float y) { return y - 2.5f; }, rgb(0xffffff, 0.5f));
    img.stroke(scallop, 1.5f, rgb(0x5a5632, 0.8f));
}

LookSpec templeTerrain() {
    LookSpec s;
    s.fit = LookFit::Tile;
    s.frames.push_back(templeTile(1));
    Image top = templeTile(2);
    sandCrust(top, 11);
    s.top.push_back(std::move(top));
    return s;
}

LookSpec templeSlope() {
    LookSpec s;
    Image img = templeTile(3);
    Image out(kTile, kTile);
    auto tri = polygon({{0, kTile}, {kTile, 0}, {kTile, kTile}});
    out.fill(tri, [&](float x, float y) {
        return img.at(std::min(kTile - 1, static_cast<int>(x)), std::min(kTile - 1, static_cast<int>(y)));
    });
    auto edge = segment({0, kTile}, {kTile, 0}, 5);
    out.fill(intersect(edge, grow(tri, 1)), vertical(rgb(0xf4efc8), rgb(0xb8b07a), 0, kTile));
    out.stroke(tri, 2, rgb(0x0c140f, 0.7f));
    s.frames.push_back(std::move(out));
    return s;
}

// A pale stone slab on two carved corbels.
LookSpec templeLedge() {
    LookSpec s;
    s.fit = LookFit::Tile;
    Image img(kTile, 32);
    auto slab = roundRect(0, 4, kTile, 20, 2);
    img.fill(slab, vertical(rgb(0xe6e2c4), rgb(0x9a9670), 4, 20));
    img.fill(roundRect(0, 4, kTile, 7, 1), rgb(0xffffff, 0.5f));
    img.fill(roundRect(0, 18, kTile, 20, 0.5f), rgb(0x3a3820, 0.5f));
    for (float x : {12.0f, 52.0f}) img.fill(polygon({{x - 6, 20}, {x + 6, 20}, {x + 2, 30}, {x - 2, 30}}), rgb(0x5f7f6a));
    s.frames.push_back(std::move(img));
    return s;
}

// The temple's far wall: dim carved columns and lintels, one tile per unit, dark enough that
// everything in play stands out against it.
LookSpec templeBackdrop() {
    Image img(kTile, kTile);
    img.fill([](float, float) { return -1.0f; }, vertical(rgb(0x183028), rgb(0x10221c), 0, kTile));
    auto column = roundRect(20, -2, 44, kTile + 2, 3);
    img.fill(column, [](float x, float) {
        float t = std::fabs(x - 32) / 12;
        return mix(rgb(0x2e4a3c), rgb(0x1a2e25), t);
    });
    for (float x : {25.0f, 32.0f, 39.0f}) img.fill(roundRect(x - 0.8f, 0, x + 0.8f, kTile, 0.5f), rgb(0x0a1510, 0.5f));
    img.fill(roundRect(-2, 0, kTile + 2, 6, 1), rgb(0x2a4236));
    img.fill(roundRect(-2, 6, kTile + 2, 8, 0.5f), rgb(0x08120d, 0.6f));
    for (int i = 0; i < 5; ++i) {
        float x = hash01(i, 5, 23) * kTile, y = 12 + hash01(i, 6, 23) * 48;
        img.fill(circle(x, y, 0.8f + hash01(i, 7, 23)), rgb(0x6fa088, 0.25f));
    }
    return still(std::move(img), LookFit::Tile);
}

// The black pool: near-black tar with pale diagonal hatching and a dark, oily crest, so that it
// reads as neither water nor fire by its pattern as much as by its colour.
LookSpec blackPool() {
    LookSpec s;
    s.fit = LookFit::Pool;
    Image body(kTile, kTile);
    body.fill([](float, float) { return -1.0f; }, vertical(rgb(0x141018), rgb(0x030205), 0, kTile));
    for (int i = -2; i < 3; ++i) {
        float x0 = i * 32.0f;
        body.fill(segment({x0, kTile + 4}, {x0 + kTile + 8, -4}, 3.5f), rgb(0x8a8098, 0.32f));
    }
    for (int i = 0; i < 5; ++i) {
        float x = hash01(i, 1, 13) * kTile, y = 10 + hash01(i, 2, 13) * (kTile - 16);
        body.stroke(circle(x, y, 2 + 2 * hash01(i, 3, 13)), 1, rgb(0xb0a8c0, 0.35f));
    }
    s.frames.push_back(std::move(body));
    Image top(kTile, 24);
    auto wave = [](float phase, float amp, float base) {
        return [=](float x, float y) { return (base + amp * std::sin(x / kTile * 2 * kPi * 2 + phase)) - y; };
    };
    top.fill(wave(1.3f, 2, 10), rgb(0x2a2432, 0.8f));
    top.fill(wave(0, 2.5f, 12), vertical(rgb(0x221c2a), rgb(0x141018), 8, 24));
    top.stroke(wave(0, 2.5f, 12), 1.5f, rgb(0xc8c0d8, 0.7f));
    s.top.push_back(std::move(top));
    return s;
}

// A liquid: body gradient with bubbles, and a scrolling crest strip of one tile.
LookSpec pool(Rgba crestHi, Rgba crestLo, Rgba deep, Rgba speck, int seed) {
    LookSpec s;
    s.fit = LookFit::Pool;
    Image body(kTile, kTile);
    body.fill([](float, float) { return -1.0f; }, vertical(crestLo, deep, 0, kTile));
    for (int i = 0; i < 9; ++i) {
        float x = hash01(i, 1, seed) * kTile, y = 8 + hash01(i, 2, seed) * (kTile - 12);
        body.fill(circle(x, y, 1 + 2.5f * hash01(i, 3, seed)), Rgba{speck.r, speck.g, speck.b, 0.35f});
    }
    s.frames.push_back(std::move(body));
    // The crest: two phase-shifted sine waves, periodic over the tile so it scrolls seamlessly.
    Image top(kTile, 24);
    auto wave = [](float phase, float amp, float base) {
        return [=](float x, float y) { return (base + amp * std::sin(x / kTile * 2 * kPi * 2 + phase)) - y; };
    };
    // Liquid lies below each wave line: a fainter back wave, then the front one with a bright rim.
    top.fill(wave(1.3f, 2.5f, 9), Rgba{crestHi.r, crestHi.g, crestHi.b, 0.5f});
    top.fill(wave(0, 3, 12), vertical(crestHi, crestLo, 8, 24));
    top.stroke(wave(0, 3, 12), 2, Rgba{1, 1, 1, 0.6f});
    s.top.push_back(std::move(top));
    return s;
}

}  // namespace

void addTerrainPainters(LookPainters& set) {
    set["terrain"] = [] { return terrain(); };
    set["slope"] = [] { return slope(); };
    set["ledge"] = [] { return ledge(); };
    set["water"] = [] { return pool(rgb(0x9fe3ff), rgb(0x2f8fe0), rgb(0x123a8a), rgb(0xd8f4ff), 11); };
    set["fire_pool"] = [] { return pool(rgb(0xfff0a0), rgb(0xff7a1a), rgb(0x9c1a08), rgb(0xffe070), 12); };
    set["black_pool"] = [] { return blackPool(); };
    set["temple_terrain"] = [] { return templeTerrain(); };
    set["temple_slope"] = [] { return templeSlope(); };
    set["temple_ledge"] = [] { return templeLedge(); };
    set["temple_backdrop"] = [] { return templeBackdrop(); };
}

}  // namespace ef
