// One physics step of a level-sized world through the engine, against the same world built and
// stepped with Box2D alone, in one process; the ratio of the two (printed at the end) is the engine's
// overhead, the aim at most 1.10. Also counts heap allocations in steady-state engine steps (the aim
// is none).
//
// The balls bounce chaotically, so a world stepped for as long as the benchmark library likes ends up
// somewhere else on every run (clustered balls cost more than spread ones). Each iteration therefore
// builds its world afresh (untimed), lets it settle for 100 steps and times the next kSteps: both
// sides always time the same stretch of the same simulation.
//
// The engine puts static pieces that code never moved on one shared Box2D body, which a plain Box2D
// program does not; BM_RawBox2DStepOneStaticBody builds the raw world that way too, so the second
// ratio shows the engine's own overhead with that saving taken out.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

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

constexpr int kWarmup = 100;  // also long enough for resting boxes to fall asleep (0.5 s at rest)
constexpr int kSteps = 250;

void buildEngineWorld(ef::World& world) {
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
}

/// Each iteration makes a fresh world (untimed), steps it kWarmup times untimed and times the next
/// kSteps; the allocations of the timed steps are counted when `countAllocs`.
template <class Make, class Step>
void timeSteps(benchmark::State& state, Make make, Step step, bool countAllocs) {
    long allocs = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto world = make();
            for (int i = 0; i < kWarmup; ++i) step(*world);
            long before = gAllocations.load();
            state.ResumeTiming();
            for (int i = 0; i < kSteps; ++i) step(*world);
            state.PauseTiming();
            allocs += gAllocations.load() - before;
            steps += kSteps;
        }
        state.ResumeTiming();
    }
    if (countAllocs) state.counters["allocs_per_step"] = double(allocs) / double(steps ? steps : 1);
    state.counters["time_per_step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineStep(benchmark::State& state) {
    timeSteps(
        state,
        [] {
            auto world = std::make_unique<ef::World>();
            buildEngineWorld(*world);
            return world;
        },
        [](ef::World& world) { world.physics().step(); }, true);
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMillisecond);

void buildRawWorld(b2World& world, bool oneStaticBody) {
    b2BodyDef origin;
    b2Body* shared = oneStaticBody ? world.CreateBody(&origin) : nullptr;
    forEachPiece(
        [&](Piece p) {
            b2PolygonShape box;
            if (shared) {
                box.SetAsBox(p.w / 2, p.h / 2, {p.x, p.y}, 0);
                shared->CreateFixture(&box, 0);
                return;
            }
            b2BodyDef def;
            def.position.Set(p.x, p.y);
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
            b2PolygonShape box;
            b2FixtureDef fd;
            fd.shape = &box;
            fd.isSensor = true;
            if (shared) {
                box.SetAsBox(p.w / 2, p.h / 2, {p.x, p.y}, 0);
                shared->CreateFixture(&fd);
                return;
            }
            b2BodyDef def;
            def.position.Set(p.x, p.y);
            box.SetAsBox(p.w / 2, p.h / 2);
            world.CreateBody(&def)->CreateFixture(&fd);
        });
}

void rawSteps(benchmark::State& state, bool oneStaticBody) {
    timeSteps(
        state,
        [oneStaticBody] {
            auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
            buildRawWorld(*world, oneStaticBody);
            return world;
        },
        [](b2World& world) { world.Step(0.02f, 8, 3); }, false);
}

void BM_RawBox2DStep(benchmark::State& state) {
    rawSteps(state, false);
}
BENCHMARK(BM_RawBox2DStep)->Unit(benchmark::kMillisecond);

void BM_RawBox2DStepOneStaticBody(benchmark::State& state) {
    rawSteps(state, true);
}
BENCHMARK(BM_RawBox2DStepOneStaticBody)->Unit(benchmark::kMillisecond);

// 100 boxes asleep on a floor, against the floor alone, through the engine and in Box2D alone: what
// the sleeping boxes add to a step on each side (the goal: the engine's addition at most 2 x Box2D's).
constexpr int kBoxes = 100;

void buildEngineBoxes(ef::World& world, int boxes) {
    for (int i = 0; i < 130; ++i) {
        auto& o = world.createObject("floor");
        o.setPosition({i * 1.0f - 65, -0.5f, 0});
        o.add<ef::BoxCollider>().size = {1, 1};
    }
    for (int i = 0; i < boxes; ++i) {
        auto& o = world.createObject("box");
        o.setPosition({i * 1.25f - 62, 0.4f, 0});
        o.add<ef::RigidBody>();
        o.add<ef::BoxCollider>().size = {0.8f, 0.8f};
    }
}

void buildRawBoxes(b2World& world, int boxes) {
    b2BodyDef origin;
    b2Body* floor = world.CreateBody(&origin);
    for (int i = 0; i < 130; ++i) {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f, {i * 1.0f - 65, -0.5f}, 0);
        floor->CreateFixture(&box, 0);
    }
    for (int i = 0; i < boxes; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(i * 1.25f - 62, 0.4f);
        b2PolygonShape box;
        box.SetAsBox(0.4f, 0.4f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1;
        fd.friction = 0.4f;
        world.CreateBody(&def)->CreateFixture(&fd);
    }
}

void engineBoxes(benchmark::State& state, int boxes) {
    timeSteps(
        state,
        [boxes] {
            auto world = std::make_unique<ef::World>();
            buildEngineBoxes(*world, boxes);
            return world;
        },
        [](ef::World& world) { world.physics().step(); }, true);
}

void rawBoxes(benchmark::State& state, int boxes) {
    timeSteps(
        state,
        [boxes] {
            auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
            buildRawBoxes(*world, boxes);
            return world;
        },
        [](b2World& world) { world.Step(0.02f, 8, 3); }, false);
}

void BM_EngineSleepingBoxes(benchmark::State& state) {
    engineBoxes(state, kBoxes);
}
BENCHMARK(BM_EngineSleepingBoxes)->Unit(benchmark::kMicrosecond);
void BM_EngineFloorAlone(benchmark::State& state) {
    engineBoxes(state, 0);
}
BENCHMARK(BM_EngineFloorAlone)->Unit(benchmark::kMicrosecond);
void BM_RawBox2DSleepingBoxes(benchmark::State& state) {
    rawBoxes(state, kBoxes);
}
BENCHMARK(BM_RawBox2DSleepingBoxes)->Unit(benchmark::kMicrosecond);
void BM_RawBox2DFloorAlone(benchmark::State& state) {
    rawBoxes(state, 0);
}
BENCHMARK(BM_RawBox2DFloorAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv,
                         {{"BM_EngineStep", "BM_RawBox2DStep"}, {"BM_EngineStep", "BM_RawBox2DStepOneStaticBody"}},
                         {{"BM_EngineSleepingBoxes", "BM_EngineFloorAlone", "BM_RawBox2DSleepingBoxes",
                           "BM_RawBox2DFloorAlone"}});
}
