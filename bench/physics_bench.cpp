// One physics step of a level-sized world through the engine, against the same world built and
// stepped with Box2D alone, in one process; the ratio of the two (printed at the end) is the engine's
// overhead, the aim at most 1.10. Also counts heap allocations in steady-state engine steps (the aim
// is none).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "counting_allocator.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/shape_colliders.h"
#include "platform/core/world.h"
#include "ratio_reporter.h"

namespace {

// The level: a floor of 40 tiles, 2 walls of 15 blocks, 30 platforms, 15 bouncing balls (no friction,
// full restitution, so they never sleep) and 30 trigger areas they fly through.
struct Piece {
    float x, y, w, h;
};

template <class F>
void forEachPiece(F&& staticBox, auto&& ball, auto&& area) {
    for (int i = 0; i < 40; ++i) staticBox(Piece{i * 1.0f - 20, -0.5f, 1, 1});
    for (int i = 0; i < 15; ++i) {
        staticBox(Piece{-20.5f, 0.5f + i, 1, 1});
        staticBox(Piece{19.5f, 0.5f + i, 1, 1});
    }
    for (int i = 0; i < 30; ++i) staticBox(Piece{-18.0f + (i % 10) * 4, 3.0f + (i / 10) * 4, 2, 0.3f});
    for (int i = 0; i < 15; ++i) ball(-15.0f + i * 2, 2.0f + (i % 3) * 4, i % 2 ? 3.0f : -3.0f);
    for (int i = 0; i < 30; ++i) area(Piece{-17.0f + (i % 10) * 3.5f, 1.5f + (i / 10) * 4, 1.5f, 1.5f});
}

void BM_EngineStep(benchmark::State& state) {
    ef::World world;
    forEachPiece(
        [&](Piece p) {
            auto& o = world.createObject("block");
            o.setPosition({p.x, p.y, 0});
            o.add<ef::BoxCollider>().size = {p.w, p.h};
        },
        [&](float x, float y, float vx) {
            auto& o = world.createObject("ball");
            o.setPosition({x, y, 0});
            o.add<ef::RigidBody>().startVelocity = {vx, 0};
            auto& c = o.add<ef::CircleCollider>();
            c.radius = 0.3f;
            c.friction = 0;
            c.bounciness = 1;
        },
        [&](Piece p) {
            auto& o = world.createObject("area");
            o.setPosition({p.x, p.y, 0});
            auto& c = o.add<ef::BoxCollider>();
            c.size = {p.w, p.h};
            c.isTrigger = true;
        });
    for (int i = 0; i < 100; ++i) world.physics().step();
    long before = gAllocations.load();
    long steps = 0;
    for (auto _ : state) {
        world.physics().step();
        ++steps;
    }
    state.counters["allocs_per_step"] = double(gAllocations.load() - before) / double(steps ? steps : 1);
}
BENCHMARK(BM_EngineStep);

void BM_RawBox2DStep(benchmark::State& state) {
    b2World world({0, -9.81f});
    forEachPiece(
        [&](Piece p) {
            b2BodyDef def;
            def.position.Set(p.x, p.y);
            b2PolygonShape box;
            box.SetAsBox(p.w / 2, p.h / 2);
            world.CreateBody(&def)->CreateFixture(&box, 0);
        },
        [&](float x, float y, float vx) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(x, y);
            def.linearVelocity.Set(vx, 0);
            b2CircleShape circle;
            circle.m_radius = 0.3f;
            b2FixtureDef fd;
            fd.shape = &circle;
            fd.density = 1;
            fd.friction = 0;
            fd.restitution = 1;
            world.CreateBody(&def)->CreateFixture(&fd);
        },
        [&](Piece p) {
            b2BodyDef def;
            def.position.Set(p.x, p.y);
            b2PolygonShape box;
            box.SetAsBox(p.w / 2, p.h / 2);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.isSensor = true;
            world.CreateBody(&def)->CreateFixture(&fd);
        });
    for (int i = 0; i < 100; ++i) world.Step(0.02f, 8, 3);
    for (auto _ : state) world.Step(0.02f, 8, 3);
}
BENCHMARK(BM_RawBox2DStep);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv, {{"BM_EngineStep", "BM_RawBox2DStep"}});
}
