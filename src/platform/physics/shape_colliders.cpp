/*
 * Turns the collider components of a scene into the primitives a ShapeSink accepts: boxes,
 * circles, convex polygons and chains. Each describe method binds scene field names to members,
 * the FieldTraits readers turn JSON into values, and emitShape later hands the geometry over in
 * object-local units with the offset applied. Convexity is tested by one function, used both when
 * points are read and again when a polygon is emitted, so the two places cannot disagree.
 */
#include "platform/physics/shape_colliders.h"

#include <cmath>

#include "platform/core/registry.h"

namespace ef {

namespace {
template <class T>
void describeCollider(ClassBuilder<T>& c) {
    c.template field<Vec2>("offset", &T::offset);
    c.template field<bool>("isTrigger", &T::isTrigger);
    c.template field<bool>("oneWay", &T::oneWay);
    c.template field<float>("friction", &T::friction);
    c.template field<float>("bounciness", &T::bounciness);
}

// Turn at b on the way from a to c: positive for a left turn, negative for a right turn, zero when
// the three are in line. For (0,0), (1,0), (1,1) it gives 1 * 1 - 0 * 0 = 1.
float cross(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}
}  // namespace

std::string convexFault(const std::vector<Vec2>& points) {
    size_t n = points.size();
    if (n < 3 || n > 8) return "a polygon needs 3 to 8 points, got " + std::to_string(n);
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        float c = cross(points[i], points[(i + 1) % n], points[(i + 2) % n]);
        // A repeated point makes one edge zero, so both products vanish and it is caught here too.
        if (c == 0)
            return "polygon point " + std::to_string((i + 1) % n) +
                   " repeats or lies on a line with its neighbours";
        int s = c > 0 ? 1 : -1;
        // The first corner only sets the sign, so either winding passes.
        if (sign && s != sign) return "polygon is not convex at point " + std::to_string((i + 1) % n);
        sign = s;
    }
    // Turning the same way at every corner still allows a star; the winding must go round once.
    float turned = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = points[(i + 1) % n] - points[i], b = points[(i + 2) % n] - points[(i + 1) % n];
        // The signed angle between consecutive edges. A square sums to 4 * 1.57 = 6.28, a
        // five-pointed star to 5 * 2.51 = 12.57.
        turned += std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    }
    // The limit sits between one full turn (6.28) and two (12.57), leaving room for rounding; fabs
    // covers clockwise outlines.
    if (std::fabs(turned) > 7.0f) return "polygon outline crosses itself";
    return {};
}

std::string FieldTraits<ConvexPoints>::read(const nlohmann::json& j, ConvexPoints& v,
                                            const FieldContext& ctx) {
    // Read into a local first, so v keeps its old points when parsing or the convexity test fails.
    std::vector<Vec2> pts;
    std::string err = FieldTraits<std::vector<Vec2>>::read(j, pts, ctx);
    if (err.empty()) err = convexFault(pts);
    if (!err.empty()) return err;
    v.assign(pts.begin(), pts.end());
    return {};
}

std::string FieldTraits<CapsuleDirection>::read(const nlohmann::json& j, CapsuleDirection& v,
                                                const FieldContext&) {
    // A JSON value that is not a string compares unequal to both words and ends in the error.
    if (j == "vertical")
        v = CapsuleDirection::Vertical;
    else if (j == "horizontal")
        v = CapsuleDirection::Horizontal;
    else
        return "expected \"vertical\" or \"horizontal\", got " + detail::describeJson(j);
    return {};
}

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    describeCollider(c);
    c.field("size", &BoxCollider::size);
}

void BoxCollider::emitShape(ShapeSink& sink) const {
    // The sink takes half extents: size 1 x 1 becomes 0.5 x 0.5.
    sink.box(offset, size * 0.5f);
}

void CircleCollider::describe(ClassBuilder<CircleCollider>& c) {
    describeCollider(c);
    c.field("radius", &CircleCollider::radius);
}

void CircleCollider::emitShape(ShapeSink& sink) const {
    sink.circle(offset, radius);
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    describeCollider(c);
    c.field("size", &CapsuleCollider::size);
    c.field("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::emitShape(ShapeSink& sink) const {
    bool vertical = direction == CapsuleDirection::Vertical;
    float width = vertical ? size.x : size.y;
    float length = vertical ? size.y : size.x;
    float r = width * 0.5f;
    // Length of the part between the two end circles. The default 1 x 2 vertical capsule has r =
    // 0.5 and straight = 1: a box of half extents 0.5 x 0.5 and circles 0.5 above and below the
    // offset, 2 high in all.
    float straight = length - width;
    // Without this return the box would get a zero or negative half extent.
    if (straight <= 0) {
        sink.circle(offset, r);
        return;
    }
    Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
    Vec2 half = vertical ? Vec2{r, straight * 0.5f} : Vec2{straight * 0.5f, r};
    sink.box(offset, half);
    sink.circle(offset + axis * (straight * 0.5f), r);
    sink.circle(offset - axis * (straight * 0.5f), r);
}

void PolygonCollider::describe(ClassBuilder<PolygonCollider>& c) {
    describeCollider(c);
    c.field("points", &PolygonCollider::points);
}

void PolygonCollider::emitShape(ShapeSink& sink) const {
    // Points set by code skip the load-time check.
    std::string err = convexFault(points);
    if (!err.empty()) {
        sink.fault(err.c_str());
        return;
    }
    // Moved in a copy, because the sink's polygon call takes no offset and the member must stay
    // unshifted for the next emit.
    std::vector<Vec2> moved(points.begin(), points.end());
    for (auto& p : moved) p = p + offset;
    sink.polygon(moved.data(), static_cast<int>(moved.size()));
}

void ChainCollider::describe(ClassBuilder<ChainCollider>& c) {
    describeCollider(c);
    c.field("points", &ChainCollider::points);
    c.field("loop", &ChainCollider::loop);
}

void ChainCollider::emitShape(ShapeSink& sink) const {
    std::vector<Vec2> moved(points);
    for (auto& p : moved) p = p + offset;
    // The closing edge is left to the loop flag; the first point is not repeated at the end.
    sink.chain(moved.data(), static_cast<int>(moved.size()), loop);
}

EF_COMPONENT(BoxCollider);
EF_COMPONENT(CircleCollider);
EF_COMPONENT(CapsuleCollider);
EF_COMPONENT(PolygonCollider);
EF_COMPONENT(ChainCollider);

}  // namespace ef
