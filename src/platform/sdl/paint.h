#pragma once
// Software painting for the procedural looks: an RGBA image and anti-aliased shapes given by signed
// distance functions (negative inside, in pixels), filled with flat colours or gradients.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"

namespace ef::paint {

/// Linear 0..1 colour with straight (not premultiplied) alpha.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba rgb(int hex, float a = 1) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}
Rgba mix(Rgba a, Rgba b, float t);
Rgba scale(Rgba c, float k);  // brightness

/// Length of (x, y); cheaper than std::hypot, which guards against overflow we never meet.
inline float len2(float x, float y) {
    return std::sqrt(x * x + y * y);
}

/// Signed distance in pixels at a point (pixel centres are at +0.5).
using Sdf = std::function<float(float x, float y)>;
/// Colour at a point.
using Shader = std::function<Rgba(float x, float y)>;

class Image {
  public:
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba at(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }
    /// Blends colour c over pixel (x, y) with extra coverage k.
    void blend(int x, int y, Rgba c, float k);
    /// Fills the shape with the shader, anti-aliased over one pixel.
    void fill(const Sdf& shape, const Shader& shader);
    void fill(const Sdf& shape, Rgba c);
    /// One layer of a layered fill: the shape grown by `grow` pixels filled with `shader`, or, when
    /// `stroke` > 0, only its outline that wide.
    struct Layer {
        float grow = 0;
        Shader shader;
        float stroke = 0;
    };
    /// Fills several layers of one shape, back to front, evaluating the shape once per pixel.
    void fillLayers(const Sdf& shape, const std::vector<Layer>& layers);
    /// Draws the shape's outline, `width` pixels wide, centred on the edge.
    void stroke(const Sdf& shape, float width, Rgba c);
    /// Packed 0xAARRGGBB pixels for SDL_PIXELFORMAT_ARGB8888.
    std::vector<uint32_t> argb() const;

  private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Shapes (centre / corner coordinates in pixels).
Sdf circle(float cx, float cy, float r);
Sdf ellipse(float cx, float cy, float rx, float ry);
Sdf roundRect(float x0, float y0, float x1, float y1, float radius);
/// Convex or concave polygon, points in order.
Sdf polygon(std::vector<Vec2> pts);
/// A capsule: the segment a-b widened by r.
Sdf segment(Vec2 a, Vec2 b, float r);
Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
/// Moves the edge outward (d > 0) or inward.
Sdf grow(Sdf a, float d);

// Shaders.
Shader flat(Rgba c);
/// Top-to-bottom gradient between rows y0 and y1.
Shader vertical(Rgba top, Rgba bottom, float y0, float y1);
/// Centre-to-edge gradient.
Shader radial(Rgba inner, Rgba outer, float cx, float cy, float r);

/// A small deterministic hash in 0..1 for grain and speckles (looks only; never game rules).
float hash01(int x, int y, int seed);

}  // namespace ef::paint
