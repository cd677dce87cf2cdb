/*
 * Holds a line's points and drawing settings, and gives each point in world space whichever space
 * it is stored in.
 */
#include "platform/media/line_renderer.h"

#include "platform/core/registry.h"

namespace ef {

void LineRenderer::describe(ClassBuilder<LineRenderer>& c) {
    c.field("points", &LineRenderer::points);
    c.field("width", &LineRenderer::width);
    c.field("color", &LineRenderer::color);
    c.field("look", &LineRenderer::look);
    c.field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::setPoint(int i, Vec3 p) {
    if (i < 0) return;
    // Grows the list to fit: setting index 4 of a two-point line makes five points, with 2 and 3
    // value-initialised.
    if (static_cast<size_t>(i) >= points.size()) points.resize(static_cast<size_t>(i) + 1);
    points[static_cast<size_t>(i)] = p;
}

void LineRenderer::setPointCount(int n) {
    // Negative counts empty the line.
    points.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

Vec2 LineRenderer::worldPoint(int i) const {
    Vec2 p = point(i).xy();
    return useWorldSpace ? p : object().transformPoint(p);
}

EF_COMPONENT(LineRenderer);

}  // namespace ef
