/*
 * Paints shapes into a float RGBA image by sampling distance functions at pixel centres. The shape
 * and shader builders return closures that hold their own copies of the arguments, so shapes can
 * be nested and outlive the call that built them. Filling turns the distance at each pixel into a
 * coverage, asks the shader for a colour and hands both to the blend step, the one place here that
 * writes pixels. Later fills therefore lie over earlier ones, and the result is packed to bytes at
 * the end.
 */
#include "platform/sdl/paint.h"

#include <algorithm>
#include <cmath>

namespace ef::paint {

// t is not clamped here; the gradients below clamp it before they call.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba scale(Rgba c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

// Source-over with straight alpha: colours are weighted by alpha, summed, then divided by the
// resulting alpha. White at alpha 0.5 over opaque black gives grey 0.5 at alpha 1; over an empty
// pixel it stays white at alpha 0.5. Pixels outside the image are ignored, so shapes may overhang
// it.
void Image::blend(int x, int y, Rgba c, float k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = std::clamp(c.a * k, 0.0f, 1.0f);
    if (a <= 0) return;
    Rgba& d = px_[static_cast<size_t>(y * w_ + x)];
    float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    auto ch = [&](float s, float dst) { return (s * a + dst * d.a * (1 - a)) / outA; };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA};
}

void Image::fill(const Sdf& shape, const Shader& shader) {
    // Blocks whose centre lies well outside the shape are skipped: the distance functions are
    // distances (or close to them), so nothing within the block can be covered.
    constexpr int kBlock = 8;
    for (int by = 0; by < h_; by += kBlock)
        for (int bx = 0; bx < w_; bx += kBlock) {
            int ex = std::min(bx + kBlock, w_), ey = std::min(by + kBlock, h_);
            float cx = (bx + ex) * 0.5f, cy = (by + ey) * 0.5f;
            // The limit is 8 pixels, while a block's farthest pixel centre is about 5 from its
            // middle. A shape function that grows faster than one per pixel would lose blocks
            // here.
            if (shape(cx, cy) > kBlock * 0.75f + 2) continue;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) {
                    float px = x + 0.5f, py = y + 0.5f;
                    // An edge through the pixel centre covers half; half a pixel further in covers
                    // all, half a pixel out nothing.
                    float cover = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
                    if (cover > 0) blend(x, y, shader(px, py), cover);
                }
        }
}

void Image::fillLayers(const Sdf& shape, const std::vector<Layer>& layers) {
    float reach = 0;
    // The farthest any layer extends beyond the shape, so the block test keeps the outermost one:
    // grow 3 with stroke 2 reaches 4.
    for (auto& l : layers) reach = std::max(reach, l.grow + l.stroke / 2);
    constexpr int kBlock = 8;
    for (int by = 0; by < h_; by += kBlock)
        for (int bx = 0; bx < w_; bx += kBlock) {
            int ex = std::min(bx + kBlock, w_), ey = std::min(by + kBlock, h_);
            if (shape((bx + ex) * 0.5f, (by + ey) * 0.5f) - reach > kBlock * 0.75f + 2) continue;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) {
                    float px = x + 0.5f, py = y + 0.5f;
                    float d = shape(px, py);
                    for (auto& l : layers) {
                        // A stroke is a band centred on the grown edge: grow 3 and stroke 2 cover
                        // distances 2 to 4.
                        float e = l.stroke > 0 ? std::fabs(d - l.grow) - l.stroke / 2 : d - l.grow;
                        float cover = std::clamp(0.5f - e, 0.0f, 1.0f);
                        if (cover > 0) blend(x, y, l.shader(px, py), cover);
                    }
                }
        }
}

void Image::fill(const Sdf& shape, Rgba c) {
    fill(shape, flat(c));
}

void Image::stroke(const Sdf& shape, float width, Rgba c) {
    // The absolute value folds the inside outward, so blocks deep inside are skipped too.
    fill([&](float x, float y) { return std::fabs(shape(x, y)) - width / 2; }, c);
}

std::vector<uint32_t> Image::argb() const {
    std::vector<uint32_t> out(px_.size());
    // Clamping comes first, as a value above 1 would spill into the neighbouring channel's bits.
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        const Rgba& p = px_[i];
        out[i] = q(p.a) << 24 | q(p.r) << 16 | q(p.g) << 8 | q(p.b);
    }
    return out;
}

Sdf circle(float cx, float cy, float r) {
    return [=](float x, float y) { return len2(x - cx, y - cy) - r; };
}

Sdf ellipse(float cx, float cy, float rx, float ry) {
    // Scaled-circle approximation: exact on the axes, close enough elsewhere for anti-aliasing.
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        // Using the smaller radius keeps the change per pixel at most 1, which the block skipping
        // relies on.
        return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
    };
}

Sdf roundRect(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the inner box left once the radius is taken off; the radius should not exceed
    // half the shorter side.
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = len2(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf polygon(std::vector<Vec2> pts) {
    return [pts = std::move(pts)](float x, float y) {
        float best = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            Vec2 a = pts[j], b = pts[i];
            Vec2 e = b - a, w{x - a.x, y - a.y};
            float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
            best = std::min(best, len2(w.x - e.x * t, w.y - e.y * t));
            // Even-odd crossing test. The strict comparison on both ends counts a shared corner
            // once and rules out level edges, so the division never meets zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside ? -best : best;
    };
}

Sdf segment(Vec2 a, Vec2 b, float r) {
    return [=](float x, float y) {
        Vec2 e = b - a, w{x - a.x, y - a.y};
        // Projects the point onto the segment, clamped to its ends; a and b must differ, as this
        // divides by the squared length.
        float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
        return len2(w.x - e.x * t, w.y - e.y * t) - r;
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
// Negating b swaps its inside and outside, so the maximum keeps what is in a but not in b.
Sdf subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf grow(Sdf a, float d) {
    return [=](float x, float y) { return a(x, y) - d; };
}

Shader flat(Rgba c) {
    return [=](float, float) { return c; };
}

Shader vertical(Rgba top, Rgba bottom, float y0, float y1) {
    // Rows beyond y0 and y1 keep the end colours; the two must differ.
    return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

Shader radial(Rgba inner, Rgba outer, float cx, float cy, float r) {
    return
        [=](float x, float y) { return mix(inner, outer, std::clamp(len2(x - cx, y - cy) / r, 0.0f, 1.0f)); };
}

float hash01(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // 24 bits fit a float exactly, so both 0 and 1 can occur.
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace ef::paint
