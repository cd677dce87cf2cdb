#pragma once
// The collider kinds scenes use: BoxCollider, CircleCollider, CapsuleCollider, PolygonCollider and
// ChainCollider. Field names are the scene's.

#include <vector>

#include "platform/physics/collider.h"
#include "platform/core/field_traits.h"

namespace ef {

template <class T>
class ClassBuilder;

/// An axis-aligned box in the object's frame (rotates with the object).
class BoxCollider : public Collider {
  public:
    static void describe(ClassBuilder<BoxCollider>& c);
    /// Full width and height, object-local units.
    Vec2 size{1, 1};
    void emitShape(ShapeSink& sink) const override;
};

class CircleCollider : public Collider {
  public:
    static void describe(ClassBuilder<CircleCollider>& c);
    /// Object-local units; scaled by the larger of the absolute x and y scales.
    float radius = 0.5f;
    void emitShape(ShapeSink& sink) const override;
};

/// Long axis of a capsule.
enum class CapsuleDirection { Vertical, Horizontal };

/// Scene text "vertical" | "horizontal".
template <>
struct FieldTraits<CapsuleDirection> {
    static std::string typeName() { return "\"vertical\" | \"horizontal\""; }
    static std::string read(const nlohmann::json& j, CapsuleDirection& v, const FieldContext&);
    static nlohmann::ordered_json write(CapsuleDirection v) {
        return v == CapsuleDirection::Vertical ? "vertical" : "horizontal";
    }
    static void copy(CapsuleDirection& d, const CapsuleDirection& s, const CopyMap&) { d = s; }
};

/// A box with half-circle ends. Built from a box and two circles, yet each contact is reported once
/// for the whole capsule, with at most two points. When the length is not more than the width it is
/// a circle.
class CapsuleCollider : public Collider {
  public:
    static void describe(ClassBuilder<CapsuleCollider>& c);
    /// Width and height of the bounding box, object-local units.
    Vec2 size{1, 2};
    /// Along which axis the capsule is long.
    CapsuleDirection direction = CapsuleDirection::Vertical;
    void emitShape(ShapeSink& sink) const override;
};

/// The points of a convex polygon; loading refuses fewer than 3 or more than 8 points and outlines
/// that are not strictly convex.
struct ConvexPoints : std::vector<Vec2> {
    using std::vector<Vec2>::vector;
};

/// Why `points` is no strictly convex polygon of 3..8 points; empty when it is one.
std::string convexFault(const std::vector<Vec2>& points);

template <>
struct FieldTraits<ConvexPoints> {
    static std::string typeName() { return "array of 3..8 [x, y] forming a convex polygon"; }
    static std::string read(const nlohmann::json& j, ConvexPoints& v, const FieldContext& ctx);
    static nlohmann::ordered_json write(const ConvexPoints& v) {
        return FieldTraits<std::vector<Vec2>>::write(v);
    }
    static void copy(ConvexPoints& d, const ConvexPoints& s, const CopyMap&) { d = s; }
};

class PolygonCollider : public Collider {
  public:
    static void describe(ClassBuilder<PolygonCollider>& c);
    /// Convex outline, 3..8 points, object-local units, either winding.
    ConvexPoints points;
    void emitShape(ShapeSink& sink) const override;
};

/// A line outline for terrain: solid from both sides, smooth across its inner corners.
class ChainCollider : public Collider {
  public:
    static void describe(ClassBuilder<ChainCollider>& c);
    /// At least 2 points (3 for a loop), object-local units, neighbours not closer than 0.005.
    std::vector<Vec2> points;
    /// Joins the last point to the first.
    bool loop = false;
    void emitShape(ShapeSink& sink) const override;
};

}  // namespace ef
