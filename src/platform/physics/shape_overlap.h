#pragma once
// The overlap test of trigger areas: Box2D's b2TestOverlap, with its distance iteration skipped where
// circles and polygons are clearly apart or clearly overlapping.

#include <box2d/box2d.h>

namespace ef::detail {

/// Whether child `childA` of `a` placed at `xfA` and child `childB` of `b` placed at `xfB` overlap:
/// always b2TestOverlap's answer. Pairs of circles and polygons are judged directly unless their
/// gap is within a millimetre of touching, where the float rounding of either method could tip
/// the answer; those, and all other shapes, go to b2TestOverlap.
bool shapesOverlap(const b2Shape& a, int childA, const b2Shape& b, int childB, const b2Transform& xfA,
                   const b2Transform& xfB);

}  // namespace ef::detail
