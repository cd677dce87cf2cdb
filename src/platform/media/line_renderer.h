#pragma once
// A polyline drawn with a look (the laser beam) through a list of points.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_traits.h"
#include "platform/core/math.h"

namespace ef {

template <class T>
class ClassBuilder;

class LineRenderer : public Component {
  public:
    static void describe(ClassBuilder<LineRenderer>& c);

    /// The points in order; world coordinates when useWorldSpace, else local to the object.
    std::vector<Vec3> points;
    /// Line width in world units.
    float width = 0.1f;
    Color color;
    /// Name of the line's look.
    std::string look = "laser";
    bool useWorldSpace = true;

    /// Sets point i, growing the list when i is past its end.
    void setPoint(int i, Vec3 p);
    Vec3 point(int i) const { return points.at(static_cast<size_t>(i)); }
    int pointCount() const { return static_cast<int>(points.size()); }
    /// Resizes the list; new points are at the origin.
    void setPointCount(int n);
    /// Point i in world coordinates.
    Vec2 worldPoint(int i) const;
};

}  // namespace ef
