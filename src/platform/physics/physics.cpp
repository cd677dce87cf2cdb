// The physics world: one fixed step, and ray casts.
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_impl.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace ef {

namespace {
// Box2D's recommended iterations; fixed so that runs repeat exactly.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
}  // namespace

uint64_t detail::pairKey(const Collider& x, const Collider& y) {
    // The smaller serial goes in the high half, so both argument orders give one key: serials 7
    // and 3 give 3 << 32 | 7. detach() splits the key the same way to find a collider's pairs.
    uint64_t lo = std::min(x.serial(), y.serial()), hi = std::max(x.serial(), y.serial());
    return lo << 32 | hi;
}

Physics::Impl::Impl(Physics& p, World& w) : physics(p), world(w), b2(detail::toB2(p.settings().gravity)) {
    gravity = p.settings().gravity;
    b2.SetContactListener(this);
    b2BodyDef def;
    // A default body definition is static and at the origin. `anchor` is the other end of hinges
    // without a connected body; `sharedStatic` carries the shapes of static colliders until
    // unshare() gives their object a body of its own.
    anchor = b2.CreateBody(&def);
    sharedStatic = b2.CreateBody(&def);
    touching.reserve(64);
    previous.reserve(64);
    restingContacts.reserve(256);
    subs.reserve(128);
    contactEvents.reserve(64);
    triggerEvents.reserve(64);
    passing.reserve(64);
    triggerPairs.reserve(256);
    restingPairs.reserve(256);
    movedColliders.reserve(64);
    movedSerials.reserve(64);
    syncing.reserve(64);
}

Physics::Impl::~Impl() = default;

void Physics::Impl::step() {
    if (!(physics.settings().gravity == gravity)) {
        gravity = physics.settings().gravity;
        b2.SetGravity(detail::toB2(gravity));
    }
    // Queued joins and code-moved transforms must reach Box2D before it steps. Events are
    // delivered last, after the results are back in the transforms, so handlers see the positions
    // of this step.
    flush();
    pushTransforms();
    b2.Step(Time::kStep, kVelocityIterations, kPositionIterations);
    writeBack();
    updateTriggers();
    gatherContacts();
    deliverContacts();
    deliverTriggers();
    movedColliders.clear();
    ++stepIndex;
}

namespace {

struct Best {
    Collider* collider = nullptr;
    // Hit fractions lie in 0..1, so starting at 2 lets the first hit win.
    float fraction = 2;
    b2Vec2 point, normal;
};

class FixtureRay : public b2RayCastCallback {
  public:
    explicit FixtureRay(Best& best) : best_(best) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        auto* tag = reinterpret_cast<detail::PartTag*>(f->GetUserData().pointer);
        // Box2D takes -1 as "ignore this fixture and go on with the same ray".
        if (tag->collider->object().layer() == kLayerIgnoreRaycast) return -1;
        if (fraction < best_.fraction) best_ = {tag->collider, fraction, point, normal};
        // Clips the ray at this hit, so farther fixtures drop out. Fixtures are not reported in
        // order of distance.
        return fraction;
    }

  private:
    Best& best_;
};

// The first solid fixture that holds a point. Box2D's ray cast skips a shape the ray starts inside,
// so a ray starting within a box would pass through it.
class FixtureAtPoint : public b2QueryCallback {
  public:
    explicit FixtureAtPoint(b2Vec2 point) : point_(point) {}
    bool ReportFixture(b2Fixture* f) override {
        auto* tag = reinterpret_cast<detail::PartTag*>(f->GetUserData().pointer);
        // The query matches bounding boxes, so the exact shape is tested here. Returning true
        // keeps the query going.
        if (tag->collider->object().layer() == kLayerIgnoreRaycast || !f->TestPoint(point_)) return true;
        // With overlapping shapes the object with the lowest serial wins, whatever order the tree
        // reports them in.
        if (!found || tag->collider->object().serial() < found->object().serial()) found = tag->collider;
        return true;
    }
    Collider* found = nullptr;

  private:
    b2Vec2 point_;
};

// Casts against trigger shapes, which live in their own tree and not in Box2D's fixtures. It
// shares `best` with FixtureRay, so a trigger replaces a solid hit only when it is strictly
// nearer.
class TriggerRay {
  public:
    TriggerRay(const b2DynamicTree& tree, Best& best) : tree_(tree), best_(best) {}
    float RayCastCallback(const b2RayCastInput& in, int32 proxy) {
        auto* tag = static_cast<detail::PartTag*>(tree_.GetUserData(proxy));
        Collider& c = *tag->collider;
        // Returning the current maxFraction leaves the ray unclipped, which skips this shape.
        if (c.object().layer() == kLayerIgnoreRaycast) return in.maxFraction;
        auto& host = *Physics::Impl::nodeOf(c).host;
        const b2Transform& xf = host.body->GetTransform();
        b2RayCastOutput out;
        if (!Physics::Impl::nodeOf(c).parts[tag->part].shape->RayCast(&out, in, xf, tag->child))
            return in.maxFraction;
        if (out.fraction < best_.fraction) {
            // A shape's ray cast gives only a fraction and a normal, so the point is worked out
            // along the ray.
            best_ = {&c, out.fraction, in.p1 + out.fraction * (in.p2 - in.p1), out.normal};
        }
        return out.fraction;
    }

  private:
    const b2DynamicTree& tree_;
    Best& best_;
};

// Grows `reach` to the distance from `o` to the farthest corner of the box. From (0, 0), a box
// from (1, 1) to (3, 4) gives dx 3, dy 4 and so 5.
void growReach(float& reach, Vec2 o, const b2AABB& box) {
    float dx = std::max(std::fabs(box.lowerBound.x - o.x), std::fabs(box.upperBound.x - o.x));
    float dy = std::max(std::fabs(box.lowerBound.y - o.y), std::fabs(box.upperBound.y - o.y));
    reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
}

}  // namespace

std::optional<RayHit> Physics::Impl::rayCast(Vec2 origin, Vec2 direction) {
    float len = direction.length();
    // The negated comparison also turns away NaN.
    if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
    flush();
    pushTransforms();
    bool triggers = physics.settings().queriesHitTriggers;
    Vec2 d = direction * (1 / len);
    // Unlimited length: reach just past the farthest shape in the world.
    float reach = 1;
    for (b2Body* b = b2.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) growReach(reach, origin, f->GetAABB(i));
    if (triggers)
        for (Collider* c : colliders)
            for (auto& part : nodeOf(*c).parts)
                for (int32 p : part.proxies) growReach(reach, origin, triggerTree.GetFatAABB(p));
    // The margin keeps the far end of the ray beyond the last shape, not on its edge.
    reach += 1;
    Best best;
    b2Vec2 p1 = detail::toB2(origin), p2 = detail::toB2(origin + d * reach);
    FixtureAtPoint inside(p1);
    // A tiny box around the origin, because Box2D's query takes an area and not a point.
    b2AABB at{p1 - b2Vec2(1e-4f, 1e-4f), p1 + b2Vec2(1e-4f, 1e-4f)};
    b2.QueryAABB(&inside, at);
    if (inside.found) {
        RayHit hit;
        hit.collider = inside.found;
        hit.object = &inside.found->object();
        hit.point = origin;
        // There is no entry face when the ray starts inside, so the normal points back along the
        // ray.
        hit.normal = detail::snapToAxis(d * -1);
        hit.distance = 0;
        return hit;
    }
    FixtureRay fixtures(best);
    b2.RayCast(&fixtures, p1, p2);
    if (triggers) {
        TriggerRay tr(triggerTree, best);
        b2RayCastInput in{p1, p2, 1};
        triggerTree.RayCast(&tr, in);
    }
    if (!best.collider) return std::nullopt;
    RayHit hit;
    hit.collider = best.collider;
    hit.object = &best.collider->object();
    hit.point = detail::toVec(best.point);
    hit.normal = detail::snapToAxis(detail::toVec(best.normal));
    // `d` has unit length, so the fraction scales by the reach: 0.25 of a reach of 8 is 2 world
    // units.
    hit.distance = best.fraction * reach;
    return hit;
}

// Impl's constructor reads settings(), so settings_ must stay declared before impl_ in the class.
Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>(*this, world)) {}

// Defined here because destroying the unique_ptr needs the full type of Impl.
Physics::~Physics() = default;

void Physics::applySettings(const PhysicsSettings& s) {
    // Nothing is passed to Box2D yet: step() notices that the gravity differs and hands it on.
    settings_ = s;
}

void Physics::step() {
    impl_->step();
}

std::optional<RayHit> Physics::rayCast(Vec2 origin, Vec2 direction) const {
    return impl_->rayCast(origin, direction);
}

bool Physics::touching(const GameObject& a, const GameObject& b) const {
    return impl_->objectsTouch(a, b);
}

}  // namespace ef
