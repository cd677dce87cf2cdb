// The trigger overlap test gives Box2D's own answer for every pair of shapes, at every distance:
// deep inside, far apart, and just either side of touching, where a shortcut that is only close
// would tip the other way.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/shape_overlap.h"

namespace {

using ShapeMaker = std::function<std::unique_ptr<b2Shape>()>;

std::unique_ptr<b2Shape> circle(float radius, b2Vec2 center) {
    auto c = std::make_unique<b2CircleShape>();
    c->m_radius = radius;
    c->m_p = center;
    return c;
}

std::unique_ptr<b2Shape> box(float hx, float hy, b2Vec2 center = {0, 0}, float angle = 0) {
    auto p = std::make_unique<b2PolygonShape>();
    p->SetAsBox(hx, hy, center, angle);
    return p;
}

std::unique_ptr<b2Shape> polygon(std::vector<b2Vec2> points) {
    auto p = std::make_unique<b2PolygonShape>();
    p->Set(points.data(), static_cast<int32>(points.size()));
    return p;
}

std::unique_ptr<b2Shape> octagon(float r) {
    std::vector<b2Vec2> pts;
    for (int i = 0; i < 8; ++i) pts.push_back({r * std::cos(i * b2_pi / 4), r * std::sin(i * b2_pi / 4)});
    return polygon(pts);
}

std::unique_ptr<b2Shape> edge() {
    auto e = std::make_unique<b2EdgeShape>();
    e->SetTwoSided({-1, 0}, {1, 0.2f});
    return e;
}

struct Shape {
    const char* name;
    ShapeMaker make;
};

TEST(ShapeOverlap, AgreesWithBox2DAtEveryDistance) {
    std::vector<Shape> shapes = {
        {"ball", [] { return circle(0.3f, {0, 0}); }},
        {"small off-centre circle", [] { return circle(0.05f, {0.2f, -0.1f}); }},
        {"unit box", [] { return box(0.5f, 0.5f); }},
        {"long tilted off-centre box", [] { return box(1.0f, 0.15f, {0.3f, 0.1f}, 0.4f); }},
        {"triangle", [] { return polygon({{-0.5f, 0}, {0.5f, 0}, {0, 0.7f}}); }},
        {"octagon", [] { return octagon(0.6f); }},
        {"edge", edge},
    };
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<float> unit(0, 1);
    // Offsets from the touching distance: inside and outside the band left to Box2D, and well clear.
    const float offsets[] = {-0.5f, -0.02f, -3e-3f, -1.5e-3f, -1e-3f, -5e-4f, -1e-4f, 0,
                             1e-4f, 5e-4f,  1e-3f,  1.5e-3f, 3e-3f,  0.02f,  0.5f};
    int deep = 0, apart = 0;
    for (const Shape& sa : shapes) {
        for (const Shape& sb : shapes) {
            auto a = sa.make(), b = sb.make();
            for (int trial = 0; trial < 60; ++trial) {
                SCOPED_TRACE(std::string(sa.name) + " / " + sb.name + ", trial " + std::to_string(trial));
                // Level-sized coordinates, any turn, b approaching a from any side.
                b2Transform xfA({unit(rng) * 100 - 50, unit(rng) * 40 - 20}, b2Rot(unit(rng) * 2 * b2_pi));
                b2Rot turnB(unit(rng) * 2 * b2_pi);
                float heading = unit(rng) * 2 * b2_pi;
                b2Vec2 dir(std::cos(heading), std::sin(heading));
                auto at = [&](float d) { return b2Transform(xfA.p + d * dir, turnB); };
                auto box2d = [&](float d) { return b2TestOverlap(a.get(), 0, b.get(), 0, xfA, at(d)); };
                // The distance along dir where Box2D stops seeing an overlap.
                float lo = 0, hi = 4;
                if (!box2d(lo) || box2d(hi)) continue;
                for (int i = 0; i < 40; ++i) (box2d(0.5f * (lo + hi)) ? lo : hi) = 0.5f * (lo + hi);
                for (float off : offsets) {
                    float d = std::max(0.0f, lo + off);
                    bool expected = box2d(d);
                    EXPECT_EQ(ef::detail::shapesOverlap(*a, 0, *b, 0, xfA, at(d)), expected) << "offset " << off;
                    (expected ? deep : apart) += 1;
                }
            }
        }
    }
    // The sweep really straddled touching.
    EXPECT_GT(deep, 1000);
    EXPECT_GT(apart, 1000);
}

}  // namespace
