#pragma once
// The 16:9 area of a window or target where the game is drawn, black bars around it.

#include <algorithm>

#include "platform/ui/input.h"
#include "platform/core/math.h"

namespace ef {

struct Letterbox {
    float x = 0, y = 0, w = kRefWidth, h = kRefHeight;

    /// The largest centred 16:9 area of a `width` x `height` pixel target.
    static Letterbox fit(int width, int height) {
        float fw = static_cast<float>(std::max(width, 1)), fh = static_cast<float>(std::max(height, 1));
        float s = std::min(fw / kRefWidth, fh / kRefHeight);
        Letterbox b;
        b.w = kRefWidth * s, b.h = kRefHeight * s;
        b.x = (fw - b.w) / 2, b.y = (fh - b.h) / 2;
        return b;
    }
    /// Target pixels per reference pixel.
    float scale() const { return w / kRefWidth; }
    /// Target pixel -> reference screen point (outside the area maps past its edges).
    Vec2 toReference(Vec2 pixel) const { return {(pixel.x - x) / scale(), (pixel.y - y) / scale()}; }
    Vec2 toPixels(Vec2 ref) const { return {x + ref.x * scale(), y + ref.y * scale()}; }
};

}  // namespace ef
