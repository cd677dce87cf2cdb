#include "platform/sdl/app_icon.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// Straight-alpha colour of `img` at pixel coordinates (u, v), bilinear; transparent outside. The
// texels are mixed premultiplied, so a figure's transparent surroundings put no dark fringe on it.
Rgba sample(const Image& img, float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    Rgba sum;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int tx = x0 + dx, ty = y0 + dy;
            if (tx < 0 || ty < 0 || tx >= img.width() || ty >= img.height()) continue;
            float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            Rgba t = img.at(tx, ty);
            sum.r += t.r * t.a * w, sum.g += t.g * t.a * w, sum.b += t.b * t.a * w, sum.a += t.a * w;
        }
    if (sum.a <= 0) return {};
    return {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a};
}

// Draws `img` over `out` stretched to the square of side `side` centred at (cx, cy), inside `clip`.
void place(Image& out, const Image& img, const Sdf& clip, float cx, float cy, float side) {
    float x0 = cx - side / 2, y0 = cy - side / 2, k = static_cast<float>(img.width()) / side;
    out.fill(intersect(clip, roundRect(x0, y0, x0 + side, y0 + side, 0)),
             [&img, x0, y0, k](float x, float y) { return sample(img, (x - x0) * k, (y - y0) * k); });
}

const Image& firstFrame(const LookPainters& painters, const char* name, LookSpec& keep) {
    keep = painters.at(name)();
    return keep.frames.at(0);
}

Image compose(int n) {
    LookPainters painters;
    addFrontendPainters(painters);
    addFirePainters(painters);
    addIcePainters(painters);
    LookSpec sky, fireGlow, iceGlow, fire, ice;
    const Image& skyImg = firstFrame(painters, "menu_backdrop", sky);
    const Image& fireGlowImg = firstFrame(painters, "fire_glow", fireGlow);
    const Image& iceGlowImg = firstFrame(painters, "ice_glow", iceGlow);
    const Image& fireImg = firstFrame(painters, "fire_victory", fire);
    const Image& iceImg = firstFrame(painters, "ice_victory", ice);

    const float s = static_cast<float>(n);
    Image out(n, n);
    Sdf tile = roundRect(0.04f * s, 0.04f * s, 0.96f * s, 0.96f * s, 0.2f * s);
    // The sky's middle square, its ember glow at the foot of the tile.
    float crop = static_cast<float>(skyImg.height()), left = (static_cast<float>(skyImg.width()) - crop) / 2;
    out.fill(tile, [&skyImg, crop, left, s](float x, float y) {
        Rgba c = sample(skyImg, left + x / s * crop, y / s * crop);
        c.a = 1;
        return c;
    });
    // The figures stand on the same row, the fire character a little behind and to the left.
    const float figure = 0.58f * s, feetRow = 0.86f * s;
    const float centreY = feetRow - figure * (88.0f / 96.0f - 0.5f);
    place(out, fireGlowImg, tile, 0.33f * s, centreY, 0.62f * s);
    place(out, iceGlowImg, tile, 0.67f * s, centreY, 0.62f * s);
    place(out, fireImg, tile, 0.33f * s, centreY, figure);
    place(out, iceImg, tile, 0.67f * s, centreY, figure);
    out.stroke(tile, 0.025f * s, rgb(0x0a0c14, 0.9f));
    return out;
}

}  // namespace

Image paintAppIcon(int size) {
    size = std::clamp(size, 16, 1024);
    const int k = std::max(1, (256 + size - 1) / size);
    Image big = compose(size * k);
    if (k == 1) return big;
    // Each pixel is the premultiplied average of its k x k block.
    Image out(size, size);
    const float area = static_cast<float>(k * k);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    Rgba t = big.at(x * k + i, y * k + j);
                    sum.r += t.r * t.a, sum.g += t.g * t.a, sum.b += t.b * t.a, sum.a += t.a;
                }
            if (sum.a > 0) out.blend(x, y, {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / area}, 1);
        }
    return out;
}

}  // namespace ef
