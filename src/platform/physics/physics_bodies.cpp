// Bodies, colliders and joints joining and leaving the Box2D world, and transforms going both ways.
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_impl.h"
#include "platform/core/registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"

namespace ef {

using detail::BodyNode;
using detail::ColliderNode;
using detail::toB2;
using detail::toVec;

namespace {
template <class T>
void eraseValue(std::vector<T*>& v, T* x) {
    // Keeps the order of the rest; a value that is not in the list changes nothing.
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Keeps the list sorted by creation order, so walking it does not depend on when colliders joined.
void insertBySerial(std::vector<Collider*>& v, Collider* c) {
    auto pos = std::lower_bound(v.begin(), v.end(), c, [](const Collider* a, const Collider* b) {
        return a->serial() < b->serial();
    });
    v.insert(pos, c);
}

}  // namespace

// --- Joining and leaving -----------------------------------------------------------------------

void Physics::Impl::addBody(RigidBody& rb) {
    // Adding twice is harmless. The Box2D body is made later, in flush(), so fields set in between
    // still count.
    if (rb.node_ || std::find(pendingBodies.begin(), pendingBodies.end(), &rb) != pendingBodies.end()) return;
    pendingBodies.push_back(&rb);
}

// Takes the body out of the world. Joints and colliders that used it go back to their queues,
// since they are still wanted, and the next flush() finds them a new place.
void Physics::Impl::removeBody(RigidBody& rb) {
    eraseValue(pendingBodies, &rb);
    if (!rb.node_) return;
    BodyNode& n = *rb.node_;
    // Box2D would destroy the joints with the body and leave our pointers dangling.
    for (size_t i = 0; i < joints.size();) {
        HingeJoint* j = joints[i];
        if (j->joint_->GetBodyA() == n.body || j->joint_->GetBodyB() == n.body) {
            b2.DestroyJoint(j->joint_);
            j->joint_ = nullptr;
            joints.erase(joints.begin() + static_cast<long>(i));
            // joined_ stays true: the hinge is still wanted, and buildJoint() keeps it waiting
            // while this body has no node.
            pendingJoints.push_back(j);
        } else {
            ++i;
        }
    }
    // Its colliders leave, then come back on whatever hosts them now (static, or an ancestor's body).
    while (!n.colliders.empty()) {
        Collider* c = n.colliders.front();
        // Removes c from n.colliders, which is what brings this loop to its end.
        detach(*c, true);
        // A collider that is no longer active must not come back, and one already queued must not
        // be queued twice.
        if (c->active() && !nodeOf(*c).pending) {
            nodeOf(*c).pending = true;
            pendingColliders.push_back(c);
        }
    }
    // Cleared before the node is freed, so that hostFor() and flush() no longer pick this body.
    rb.node_ = nullptr;
    destroyBody(n);
    structureDirty = true;
}

void Physics::Impl::addCollider(Collider& c) {
    ColliderNode& cn = nodeOf(c);
    if (cn.joined || cn.pending) return;
    cn.pending = true;
    pendingColliders.push_back(&c);
}

// A collider can be waiting to join, waiting for a rebuild, or joined. The queues hold plain
// pointers, so it has to leave them too before it may be destroyed.
void Physics::Impl::removeCollider(Collider& c, bool sendEvents) {
    ColliderNode& cn = nodeOf(c);
    if (cn.pending) {
        cn.pending = false;
        eraseValue(pendingColliders, &c);
    }
    if (cn.dirty) {
        cn.dirty = false;
        eraseValue(dirtyColliders, &c);
    }
    if (cn.joined) detach(c, sendEvents);
}

void Physics::Impl::addJoint(HingeJoint& j) {
    if (j.joined_) return;
    // joined_ means that the hinge is registered, built or not; joint_ is set only once Box2D has
    // the joint.
    j.joined_ = true;
    pendingJoints.push_back(&j);
}

void Physics::Impl::removeJoint(HingeJoint& j) {
    if (!j.joined_) return;
    j.joined_ = false;
    eraseValue(pendingJoints, &j);
    if (j.joint_) {
        b2.DestroyJoint(j.joint_);
        j.joint_ = nullptr;
        eraseValue(joints, &j);
    }
}

// Brings the Box2D world up to date with what was queued. The order matters: bodies first, so that
// colliders find their host, then colliders and rebuilds, and joints last because they need
// finished bodies.
void Physics::Impl::flush() {
    if (!pendingBodies.empty()) {
        for (size_t i = 0; i < pendingBodies.size(); ++i) createBody(*pendingBodies[i]);
        pendingBodies.clear();
        structureDirty = true;
    }
    if (structureDirty) {
        structureDirty = false;
        // A body came or went: colliders that now belong to another host move there.
        for (size_t i = 0; i < colliders.size();) {
            Collider* c = colliders[i];
            // The nearest built body on the object or an ancestor; null means that the collider
            // should be static.
            BodyNode* want = nullptr;
            for (GameObject* o = &c->object(); o && !want; o = o->parent())
                if (auto* rb = o->get<RigidBody>(); rb && rb->node_) want = rb->node_;
            BodyNode* have = nodeOf(*c).host;
            // Already in the right place: on the wanted body, or static on the holder of its own
            // object.
            if (want == have || (!want && !have->rigid && have->owner == &c->object())) {
                ++i;
                continue;
            }
            // detach() takes the collider out of `colliders`, so the next one moves into slot i
            // and i must not advance.
            detach(*c, true);
            nodeOf(*c).pending = true;
            pendingColliders.push_back(c);
        }
    }
    if (!pendingColliders.empty()) {
        // Attaching in creation order makes the order of the new fixtures independent of the order
        // in which components were enabled.
        std::sort(pendingColliders.begin(), pendingColliders.end(),
                  [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
        for (size_t i = 0; i < pendingColliders.size(); ++i) {
            nodeOf(*pendingColliders[i]).pending = false;
            attach(*pendingColliders[i]);
        }
        pendingColliders.clear();
    }
    rebuildDirty();
    for (size_t i = 0; i < pendingJoints.size();) {
        // True means done with, whether built or given up; false leaves the hinge queued for the
        // next flush().
        if (buildJoint(*pendingJoints[i]))
            pendingJoints.erase(pendingJoints.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// --- Bodies --------------------------------------------------------------------------------------

void Physics::Impl::createBody(RigidBody& rb) {
    GameObject& o = rb.object();
    auto node = std::make_unique<BodyNode>();
    b2BodyDef def;
    def.type = rb.kinematic() ? b2_kinematicBody : b2_dynamicBody;
    def.position = toB2(o.position().xy());
    def.angle = o.rotation() * kDegToRad;
    def.linearVelocity = toB2(rb.startVelocity);
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.fixedRotation;
    // Box2D keeps the node's address. The node is on the heap, so it stays put when `bodies` grows
    // or the unique_ptr moves.
    def.userData.pointer = reinterpret_cast<uintptr_t>(node.get());
    node->body = b2.CreateBody(&def);
    node->owner = &o;
    node->rigid = &rb;
    // Version, scale and pose record the state the body was built from, as a base for noticing
    // later moves.
    node->version = o.transformVersion();
    node->scale = o.lossyScale();
    node->lastPos = def.position;
    node->lastAngle = def.angle;
    rb.node_ = node.get();
    node->order = ++bodiesMade;
    // No collider is attached yet, so this sets the plain mass; attach() works it out again with
    // the shapes.
    updateMass(*node);
    rigidBodies.push_back(node.get());
    bodies.push_back(std::move(node));
}

void Physics::Impl::destroyBody(BodyNode& n) {
    // A node without a RigidBody is a static holder: it leaves the lookup map and its object is no
    // longer watched for moves.
    if (!n.rigid) {
        holders.erase(n.owner);
        n.owner->setMoveWatched(false);
    } else {
        eraseValue(rigidBodies, &n);
    }
    // The shared static body carries other objects' colliders as well, so it must outlive this
    // holder.
    if (!n.shared) b2.DestroyBody(n.body);
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].get() == &n) {
            // Frees the node, so `n` must not be used after this.
            bodies.erase(bodies.begin() + static_cast<long>(i));
            break;
        }
}

// Finds the node a collider hangs on: the nearest built RigidBody, else a static holder for its
// own object. The holder is made on first use and shared by that object's static colliders.
BodyNode& Physics::Impl::hostFor(Collider& c) {
    for (GameObject* o = &c.object(); o; o = o->parent())
        if (auto* rb = o->get<RigidBody>(); rb && rb->node_) return *rb->node_;
    GameObject& o = c.object();
    if (auto it = holders.find(&o); it != holders.end()) return *it->second;
    auto node = std::make_unique<BodyNode>();
    node->body = sharedStatic;
    node->shared = true;
    node->owner = &o;
    node->order = ++bodiesMade;
    node->version = o.transformVersion();
    node->scale = o.lossyScale();
    node->lastPos = toB2(o.position().xy());
    node->lastAngle = o.rotation() * kDegToRad;
    o.setMoveWatched(true);  // code moving it is then all that needs a look before a step
    BodyNode& ref = *node;
    holders[&o] = &ref;
    bodies.push_back(std::move(node));
    return ref;
}

// Moves a static holder from the shared body to a static body of its own, placed at the object's
// pose. The colliders stay joined throughout, so their epochs do not change.
void Physics::Impl::unshare(BodyNode& n) {
    if (!n.shared) return;
    // Must come before n.body changes, because clearParts() destroys the fixtures through the
    // host's current body.
    for (Collider* c : n.colliders) clearParts(*c);
    GameObject& o = *n.owner;
    b2BodyDef def;
    def.position = toB2(o.position().xy());
    def.angle = o.rotation() * kDegToRad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&n);
    n.body = b2.CreateBody(&def);
    n.shared = false;
    n.scale = o.lossyScale();
    for (Collider* c : n.colliders) buildParts(*c);
}

void Physics::Impl::updateMass(BodyNode& n) {
    n.massDirty = false;
    // Mass has no meaning for static and kinematic bodies.
    if (!n.rigid || n.body->GetType() != b2_dynamicBody) return;
    // Density 1 gives the shape of the mass; scale it to the body's mass.
    n.body->ResetMassData();
    b2MassData md;
    n.body->GetMassData(&md);
    // A mass of zero or less counts as 1.
    float m = n.rigid->mass > 0 ? n.rigid->mass : 1.0f;
    if (md.mass > 0) {
        // Inertia grows in proportion to mass: shapes with mass 4 and inertia 2 on a body of mass
        // 6 give inertia 3. The centre of mass stays as the shapes set it.
        md.I *= m / md.mass;
    } else {
        // Without solid shapes there is nothing to derive a centre or inertia from.
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = m;
    n.body->SetMassData(&md);
}

// --- Colliders -----------------------------------------------------------------------------------

void Physics::Impl::attach(Collider& c) {
    ColliderNode& cn = nodeOf(c);
    BodyNode& host = hostFor(c);
    // Must be set before buildParts(), which places the shapes on this host.
    cn.host = &host;
    insertBySerial(host.colliders, &c);
    insertBySerial(colliders, &c);
    cn.joined = true;
    // Sets this stay in the world apart from earlier ones, so an event queued before can be
    // recognised as stale.
    ++c.epoch_;
    buildParts(c);
    if (host.rigid) updateMass(host);
}

void Physics::Impl::detach(Collider& c, bool sendEvents) {
    ColliderNode& cn = nodeOf(c);
    if (!cn.joined) return;
    // Contacts and triggers end while the collider is still joined, so handlers can still look up
    // its body.
    endContactsOf(c, sendEvents);
    endTriggersOf(c, sendEvents);
    if (!cn.joined) return;  // a handler took it out already
    cn.joined = false;
    passing.erase(std::remove_if(passing.begin(), passing.end(),
                                 [&](const auto& kv) {
                                     // A pair key holds one serial in each half, so both halves
                                     // are compared.
                                     return (kv.first >> 32) == c.serial() ||
                                            (kv.first & 0xffffffffu) == c.serial();
                                 }),
                  passing.end());
    // Needs cn.host to reach the fixtures, so it runs before the host is cleared below.
    clearParts(c);
    eraseValue(colliders, &c);
    eraseValue(movedColliders, &c);
    cn.movedStep = 0;
    ++c.epoch_;  // events queued for it before it left are stale
    BodyNode& host = *cn.host;
    cn.host = nullptr;
    eraseValue(host.colliders, &c);
    // A static holder exists only for its colliders and goes with the last one. A rigid body
    // stays, but its shapes have changed, so its mass is worked out again.
    if (!host.rigid && host.colliders.empty())
        destroyBody(host);
    else if (host.rigid)
        updateMass(host);
}

// Makes the collider's shapes from its present fields and puts them in the world: solid parts as
// fixtures on the host body, trigger parts as boxes in the trigger tree.
void Physics::Impl::buildParts(Collider& c) {
    ColliderNode& cn = nodeOf(c);
    BodyNode& host = *cn.host;
    std::string fault;
    detail::makeShapes(c, host, cn.parts, fault);
    if (!fault.empty()) world.log().warn(c.classInfo().name + " on '" + c.object().path() + "': " + fault);
    const b2Transform& xf = host.body->GetTransform();
    for (size_t i = 0; i < cn.parts.size(); ++i) {
        detail::ShapePart& part = cn.parts[i];
        int part32 = static_cast<int>(i);
        part.children = part.shape->GetChildCount();
        // Triggers get no fixture, so Box2D neither collides them nor reports contacts for them.
        // Each child shape gets its own proxy.
        if (c.isTrigger) {
            int children = part.children;
            // Sized before the loop because the tree keeps pointers to the tags; growing the
            // vector later would leave them dangling.
            part.tags.resize(children);
            for (int k = 0; k < children; ++k) {
                part.tags[k] = {&c, part32, k};
                b2AABB box;
                part.shape->ComputeAABB(&box, xf, k);
                part.proxies.push_back(triggerTree.CreateProxy(box, &part.tags[k]));
                ++triggerTreeVersion;
            }
        } else {
            part.tags.assign(1, {&c, part32, 0});
            b2FixtureDef def;
            def.shape = part.shape.get();
            // Only a relative weight between the parts; updateMass() scales the total to the
            // body's mass.
            def.density = 1;
            def.friction = c.friction;
            def.restitution = c.bounciness;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&part.tags[0]);
            part.fixture = host.body->CreateFixture(&def);
        }
    }
    GameObject& o = c.object();
    cn.version = o.transformVersion();
    // A collider on a child of the host's object also stores its pose relative to the host.
    if (&o != host.owner) {
        detail::RelativePose rp = detail::relativePose(o, host);
        cn.relPos = rp.pos;
        cn.relRot = rp.rot;
        cn.relScale = rp.scale;
    }
    markMoved(c);
}

void Physics::Impl::clearParts(Collider& c) {
    ColliderNode& cn = nodeOf(c);
    for (auto& part : cn.parts) {
        if (part.fixture) cn.host->body->DestroyFixture(part.fixture);
        for (int32 p : part.proxies) {
            // The tree points at the part's tags, so the proxies go before the parts are cleared.
            triggerTree.DestroyProxy(p);
            ++triggerTreeVersion;
        }
    }
    cn.parts.clear();
}

void Physics::Impl::rebuildDirty() {
    for (size_t i = 0; i < dirtyColliders.size(); ++i) {
        Collider& c = *dirtyColliders[i];
        ColliderNode& cn = nodeOf(c);
        // Cleared first, so that refresh() can queue the collider again.
        cn.dirty = false;
        if (!cn.joined) continue;
        // Swaps the shapes without detach(), so the collider keeps its host and epoch and no end
        // events are sent from here.
        clearParts(c);
        buildParts(c);
        if (cn.host->rigid) updateMass(*cn.host);
    }
    dirtyColliders.clear();
}

// --- Joints --------------------------------------------------------------------------------------

bool Physics::Impl::buildJoint(HingeJoint& j) {
    auto* rb = j.object().get<RigidBody>();
    if (!rb) {
        world.log().warn("HingeJoint on '" + j.object().path() + "': needs a RigidBody on the same object");
        // True drops the hinge from the queue, so the warning is not repeated at each step.
        return true;
    }
    RigidBody* other = j.connectedBody.get();
    if (!rb->node_ || (other && !other->node_)) return false;  // waits for its bodies
    b2Body* self = rb->node_->body;
    b2Body* base = other ? other->node_->body : anchor;
    b2Vec2 pin = toB2(j.object().transformPoint(j.anchor));
    // Without a connected body the fixed point is wherever the pin is now.
    b2Vec2 basePin = other ? toB2(other->object().transformPoint(j.connectedAnchor)) : pin;
    b2RevoluteJointDef def;
    def.bodyA = base;
    def.bodyB = self;
    def.localAnchorA = base->GetLocalPoint(basePin);
    def.localAnchorB = self->GetLocalPoint(pin);
    // Makes the present pose angle 0. With this body at 30° and the base at 10° the reference is
    // 20°; turning this body to 45° then reads 15°. The limits count from the same zero.
    def.referenceAngle = self->GetAngle() - base->GetAngle();
    def.enableLimit = j.useLimits;
    def.lowerAngle = j.lowerAngle * kDegToRad;
    def.upperAngle = j.upperAngle * kDegToRad;
    j.joint_ = static_cast<b2RevoluteJoint*>(b2.CreateJoint(&def));
    joints.push_back(&j);
    return true;
}

}  // namespace ef
