// The application icon: each installed size is the same picture, transparent outside its rounded
// tile, with the fire character warm on the left and the ice character cool on the right.
#include <gtest/gtest.h>

#include "platform/sdl/app_icon.h"

namespace {

using ef::paint::Image;
using ef::paint::Rgba;

// Mean colour (premultiplied, then divided by the covered weight) and mean alpha of a square of the
// picture given in fractions of its side.
struct Patch {
    Rgba colour;
    float alpha = 0;
};
Patch patch(const Image& img, float fx0, float fy0, float fx1, float fy1) {
    int n = img.width(), x0 = static_cast<int>(fx0 * n), x1 = static_cast<int>(fx1 * n);
    int y0 = static_cast<int>(fy0 * n), y1 = static_cast<int>(fy1 * n);
    Patch p;
    float count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgba c = img.at(x, y);
            p.colour.r += c.r * c.a, p.colour.g += c.g * c.a, p.colour.b += c.b * c.a, p.alpha += c.a;
            ++count;
        }
    if (p.alpha > 0) p.colour = {p.colour.r / p.alpha, p.colour.g / p.alpha, p.colour.b / p.alpha, 1};
    p.alpha /= count;
    return p;
}

TEST(AppIcon, EverySizeShowsTheSameTileAndCharacters) {
    const Image big = ef::paintAppIcon(256);
    for (int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        const Image icon = ef::paintAppIcon(size);
        ASSERT_EQ(icon.width(), size);
        ASSERT_EQ(icon.height(), size);
        // Corners are clear, the tile inside is opaque.
        for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {0.96f, 0.0f}, {0.0f, 0.96f}, {0.96f, 0.96f}})
            EXPECT_LT(patch(icon, fx, fy, fx + 0.04f, fy + 0.04f).alpha, 0.05f);
        EXPECT_GT(patch(icon, 0.1f, 0.1f, 0.9f, 0.9f).alpha, 0.99f);
        // The fire character's body is warm, the ice character's cool.
        Patch fire = patch(icon, 0.25f, 0.5f, 0.4f, 0.7f), ice = patch(icon, 0.6f, 0.5f, 0.75f, 0.7f);
        EXPECT_GT(fire.colour.r, fire.colour.b + 0.3f);
        EXPECT_GT(ice.colour.b, ice.colour.r + 0.1f);
        // The small sizes are the big picture averaged down, not a different one.
        for (auto [fx, fy] : {std::pair{0.3f, 0.55f}, {0.65f, 0.55f}, {0.5f, 0.2f}}) {
            Patch a = patch(icon, fx, fy, fx + 0.1f, fy + 0.1f), b = patch(big, fx, fy, fx + 0.1f, fy + 0.1f);
            EXPECT_NEAR(a.colour.r, b.colour.r, 0.05f);
            EXPECT_NEAR(a.colour.g, b.colour.g, 0.05f);
            EXPECT_NEAR(a.colour.b, b.colour.b, 0.05f);
        }
    }
}

}  // namespace
