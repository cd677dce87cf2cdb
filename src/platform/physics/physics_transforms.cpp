// Transforms both ways: code-moved objects to their bodies before a step, bodies to their objects
// after it.
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"

namespace ef {

detail::RelativePose detail::relativePose(const GameObject& obj, const BodyNode& host) {
    return {b2MulT(host.body->GetTransform(), toB2(obj.position().xy())),
            obj.rotation() - host.owner->rotation(), obj.lossyScale()};
}

using detail::BodyNode;
using detail::ColliderNode;
using detail::toB2;
using detail::toVec;

namespace {
class Waker : public b2QueryCallback {
  public:
    explicit Waker(b2Body* self) : self_(self) {}
    bool ReportFixture(b2Fixture* f) override {
        b2Body* b = f->GetBody();
        if (b != self_ && b->GetType() == b2_dynamicBody) b->SetAwake(true);
        return true;
    }

  private:
    b2Body* self_;
};
}  // namespace

void Physics::Impl::wakeAround(BodyNode& n) {
    // A sleeping body makes no new contacts, so what a moved static or kinematic body now touches
    // is woken.
    Waker w(n.body);
    for (b2Fixture* f = n.body->GetFixtureList(); f; f = f->GetNext())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) b2.QueryAABB(&w, f->GetAABB(i));
}

void Physics::Impl::pushTransforms() {
    // Bodies each step; static holders only when the world listed their object as moved. In creation
    // order either way.
    syncing.clear();
    for (GameObject* moved : world.movedObjects())
        if (auto it = holders.find(moved); it != holders.end()) syncing.push_back(it->second);
    world.clearMovedObjects();
    bool mixed = !syncing.empty();
    syncing.insert(syncing.end(), rigidBodies.begin(), rigidBodies.end());
    if (mixed)
        std::sort(syncing.begin(), syncing.end(),
                  [](const BodyNode* x, const BodyNode* y) { return x->order < y->order; });
    for (size_t i = 0; i < syncing.size(); ++i) {
        BodyNode& n = *syncing[i];
        GameObject& o = *n.owner;
        if (o.transformVersion() != n.version) {
            // Moved by code or by a moving parent: the body follows, keeping its velocity.
            unshare(n);
            b2Vec2 p = toB2(o.position().xy());
            float a = o.rotation() * kDegToRad;
            n.body->SetTransform(p, a);
            n.lastPos = p;
            n.lastAngle = a;
            n.version = o.transformVersion();
            if (n.body->GetType() != b2_staticBody) n.body->SetAwake(true);
            if (n.body->GetType() != b2_dynamicBody) wakeAround(n);
            Vec3 s = o.lossyScale();
            bool rescaled = !(s == n.scale);
            n.scale = s;
            for (Collider* c : n.colliders) {
                ColliderNode& cn = nodeOf(*c);
                markMoved(*c);
                if (rescaled && &c->object() == &o && !cn.dirty) {
                    cn.dirty = true;
                    dirtyColliders.push_back(c);
                }
            }
        }
        if (!n.rigid) continue;
        // Colliders on children of the body: rebuilt when code moved them relative to the body.
        for (Collider* c : n.colliders) {
            GameObject& co = c->object();
            ColliderNode& cn = nodeOf(*c);
            if (&co == &o || co.transformVersion() == cn.version) continue;
            cn.version = co.transformVersion();
            markMoved(*c);
            detail::RelativePose rp = detail::relativePose(co, n);
            bool same = b2DistanceSquared(rp.pos, cn.relPos) < 1e-12f &&
                        std::fabs(rp.rot - cn.relRot) < 1e-4f && rp.scale == cn.relScale;
            if (!same && !cn.dirty) {
                cn.dirty = true;
                dirtyColliders.push_back(c);
            }
        }
    }
    rebuildDirty();
}

void Physics::Impl::writeBack() {
    // Bodies go to their objects. Writing a body's object carries its children; a child that has its
    // own body is set back to that body's pose in the next pass, so bodies never carry bodies.
    for (int pass = 0; pass < 4; ++pass) {
        bool wrote = false;
        for (size_t i = 0; i < rigidBodies.size(); ++i) {
            BodyNode& n = *rigidBodies[i];
            GameObject& o = *n.owner;
            bool carried = o.transformVersion() != n.version;
            if (!carried && (pass > 0 || !n.body->IsAwake())) continue;
            b2Vec2 p = n.body->GetPosition();
            float a = n.body->GetAngle();
            // A root object's world z is its local z: read without recomputing its world matrix.
            if (carried || !(p == n.lastPos))
                o.setPosition({p.x, p.y, o.parent() ? o.position().z : o.localPosition().z});
            // Rotation only when it changed, so exact degrees set by code or data stay exact.
            if (a != n.lastAngle || (carried && std::fabs(o.rotation() * kDegToRad - a) > 1e-6f))
                o.setRotation(a / kDegToRad);
            n.lastPos = p;
            n.lastAngle = a;
            n.version = o.transformVersion();
            n.rigid->startVelocity = toVec(n.body->GetLinearVelocity());
            for (Collider* c : n.colliders) {
                markMoved(*c);
                if (&c->object() != &o) nodeOf(*c).version = c->object().transformVersion();
            }
            wrote = true;
        }
        if (!wrote) break;
    }
}

}  // namespace ef
