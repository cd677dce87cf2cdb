// Overlap of two shapes without b2Distance's iteration where the answer is plain. b2TestOverlap
// says "overlap" when the distance between the shapes' cores (polygons without their skin radius,
// circles as their centres) is at most the sum of the radii, give or take 10 float epsilons. The
// same comparison is made here from the exact geometry; only gaps within kBand of the radii are
// handed to b2TestOverlap, so both always agree.
#include "platform/physics/shape_overlap.h"

#include <algorithm>
#include <cmath>

namespace ef::detail {

namespace {

// Far above the float rounding of either computation at level sizes (about 1e-5 m), far below
// any gap a player could see.
constexpr float kBand = 1e-3f;

enum class Answer { Apart, Overlap, Unsure };

/// The answer for a core distance known exactly (up to rounding).
Answer byDistance(float distance, float radii) {
    if (distance > radii + kBand) return Answer::Apart;
    if (distance < radii - kBand) return Answer::Overlap;
    return Answer::Unsure;
}

Answer circles(const b2CircleShape& a, const b2Transform& xfA, const b2CircleShape& b, const b2Transform& xfB) {
    float d = b2Distance(b2Mul(xfA, a.m_p), b2Mul(xfB, b.m_p));
    return byDistance(d, a.m_radius + b.m_radius);
}

float segmentDistanceSquared(b2Vec2 p, b2Vec2 v1, b2Vec2 v2) {
    b2Vec2 e = v2 - v1;
    float len2 = b2Dot(e, e);
    float t = len2 > 0 ? std::clamp(b2Dot(p - v1, e) / len2, 0.0f, 1.0f) : 0.0f;
    return b2DistanceSquared(p, v1 + t * e);
}

Answer polygonCircle(const b2PolygonShape& poly, const b2Transform& xfP, const b2CircleShape& circle,
                     const b2Transform& xfC) {
    b2Vec2 c = b2MulT(xfP, b2Mul(xfC, circle.m_p));
    float radii = poly.m_radius + circle.m_radius;
    float separation = -b2_maxFloat;
    for (int i = 0; i < poly.m_count; ++i)
        separation = std::max(separation, b2Dot(poly.m_normals[i], c - poly.m_vertices[i]));
    // A face's separation never exceeds the distance to the polygon.
    if (separation > radii + kBand) return Answer::Apart;
    // The centre well inside the core: distance 0.
    if (separation < -kBand) return Answer::Overlap;
    if (separation <= 0) return Answer::Unsure;
    float d2 = b2_maxFloat;
    for (int i = 0; i < poly.m_count; ++i)
        d2 = std::min(d2, segmentDistanceSquared(c, poly.m_vertices[i], poly.m_vertices[i + 1 < poly.m_count ? i + 1 : 0]));
    return byDistance(std::sqrt(d2), radii);
}

/// The largest separation of b's vertices from a face of a, b's vertices given in a's frame.
float maxSeparation(const b2PolygonShape& a, const b2Vec2* bVerts, int bCount) {
    float best = -b2_maxFloat;
    for (int i = 0; i < a.m_count; ++i) {
        float least = b2_maxFloat;
        for (int j = 0; j < bCount; ++j) least = std::min(least, b2Dot(a.m_normals[i], bVerts[j] - a.m_vertices[i]));
        best = std::max(best, least);
    }
    return best;
}

Answer polygons(const b2PolygonShape& a, const b2Transform& xfA, const b2PolygonShape& b, const b2Transform& xfB) {
    // Each polygon's vertices in the other's frame; both tested along every face normal.
    b2Transform bInA = b2MulT(xfA, xfB), aInB = b2MulT(xfB, xfA);
    b2Vec2 bVerts[b2_maxPolygonVertices], aVerts[b2_maxPolygonVertices];
    for (int j = 0; j < b.m_count; ++j) bVerts[j] = b2Mul(bInA, b.m_vertices[j]);
    for (int j = 0; j < a.m_count; ++j) aVerts[j] = b2Mul(aInB, a.m_vertices[j]);
    float separation = std::max(maxSeparation(a, bVerts, b.m_count), maxSeparation(b, aVerts, a.m_count));
    // Separated along an axis: the cores are at least that far apart.
    if (separation > a.m_radius + b.m_radius + kBand) return Answer::Apart;
    // No axis separates two convex polygons: they intersect.
    if (separation < -kBand) return Answer::Overlap;
    return Answer::Unsure;
}

Answer judge(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB) {
    b2Shape::Type ta = a.GetType(), tb = b.GetType();
    if (ta == b2Shape::e_circle && tb == b2Shape::e_circle)
        return circles(static_cast<const b2CircleShape&>(a), xfA, static_cast<const b2CircleShape&>(b), xfB);
    if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle)
        return polygonCircle(static_cast<const b2PolygonShape&>(a), xfA, static_cast<const b2CircleShape&>(b), xfB);
    if (ta == b2Shape::e_circle && tb == b2Shape::e_polygon)
        return polygonCircle(static_cast<const b2PolygonShape&>(b), xfB, static_cast<const b2CircleShape&>(a), xfA);
    if (ta == b2Shape::e_polygon && tb == b2Shape::e_polygon)
        return polygons(static_cast<const b2PolygonShape&>(a), xfA, static_cast<const b2PolygonShape&>(b), xfB);
    return Answer::Unsure;
}

}  // namespace

bool shapesOverlap(const b2Shape& a, int childA, const b2Shape& b, int childB, const b2Transform& xfA,
                   const b2Transform& xfB) {
    Answer answer = judge(a, xfA, b, xfB);
    if (answer == Answer::Unsure) return b2TestOverlap(&a, childA, &b, childB, xfA, xfB);
    return answer == Answer::Overlap;
}

}  // namespace ef::detail
