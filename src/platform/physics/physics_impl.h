#pragma once
// Internals of the physics world: the Box2D objects behind the components and the contact and trigger
// bookkeeping. Only the physics sources include this header.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace ef {

class RigidBody;
class Collider;
class HingeJoint;

namespace detail {

struct BodyNode;
struct ColliderNode;

/// What a fixture or a trigger proxy points back to.
struct PartTag {
    Collider* collider = nullptr;
    int part = 0;
    int child = 0;  // trigger proxies only; fixtures cover all children
};

/// The trigger proxies a solid shape last found in the trigger tree with a box a margin larger than
/// its own: while its box stays inside that one and the tree is unchanged, the tree's answer for its
/// box is among them, and the step filters these few instead of walking the tree again.
struct TriggerCandidates {
    static constexpr int kCapacity = 8;
    b2AABB reach{};
    uint32_t treeVersion = 0;  // Physics::Impl::triggerTreeVersion when found; 0: never
    int count = 0;             // -1: more than kCapacity met the box, so the tree is asked each step
    int32 proxies[kCapacity] = {};
};

/// One Box2D shape of a collider, in the host body's frame.
struct ShapePart {
    std::unique_ptr<b2Shape> shape;
    int children = 0;              // shape->GetChildCount(), asked often
    b2Fixture* fixture = nullptr;  // solid colliders
    std::vector<PartTag> tags;     // [0] for the fixture; one per child for trigger proxies
    std::vector<int32> proxies;    // trigger colliders: a tree proxy per child
    TriggerCandidates candidates;  // solid shapes of one child
};

/// A Box2D body: a RigidBody's, or a static holder for the colliders of an object without one.
/// Holders start on the world's one shared static body, their shapes placed in world coordinates
/// (Box2D walks every body several times a step, so a level's hundreds of static pieces cost little
/// only as fixtures of one body); the first time code moves the object it gets a body of its own.
struct BodyNode {
    b2Body* body = nullptr;
    bool shared = false;  // body is Physics::Impl::sharedStatic
    GameObject* owner = nullptr;
    RigidBody* rigid = nullptr;  // nullptr: static holder
    uint64_t version = 0;        // owner's transformVersion when last synced either way
    Vec3 scale{1, 1, 1};         // owner's world scale the shapes were built for
    b2Vec2 lastPos{0, 0};        // pose last exchanged with the owner
    float lastAngle = 0;
    bool massDirty = false;
    uint64_t order = 0;                // creation order among bodies
    std::vector<Collider*> colliders;  // hosted colliders, serial order
};

/// A collider's place in the world.
struct ColliderNode {
    BodyNode* host = nullptr;
    std::vector<ShapePart> parts;
    uint64_t version = 0;  // object's transformVersion when last placed (child colliders of a body)
    b2Vec2 relPos{0, 0};   // pose relative to the host when built (child colliders of a body)
    float relRot = 0;
    Vec3 relScale{1, 1, 1};
    uint32_t movedStep = 0;  // last step in which its shape may have moved
    uint32_t resting = 0;    // trigger pairs of it parked in Physics::Impl::restingPairs
    uint32_t restingContacts = 0;  // contact pairs of it parked in Physics::Impl::restingContacts
    bool joined = false;
    bool pending = false;
    bool dirty = false;
};

/// The touching state of one pair of colliders in one step; `a` has the lower serial.
struct PairContact {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t epochA = 0, epochB = 0;
    bool enabled = true;
    int count = 0;
    Vec2 normal;  // from b towards a
    Vec2 points[2];
    bool announced = false;  // its begin event has been delivered
};

enum class EventKind : uint8_t { Begin, Persist, End };

struct ContactEvent {
    EventKind kind;
    PairContact pair;
    bool sent = false;  // an end delivered early, when one of its colliders left meanwhile
};

struct TriggerPair {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t stamp = 0;      // last step the overlap was confirmed
    bool announced = false;  // its entered event has been delivered
    bool heard = false;      // some object of either side has a stay handler...
    uint32_t heardAt = 0;    // ...as of this GameObject::handlerGeneration()
};

struct TriggerEvent {
    EventKind kind;
    uint64_t key;
    Collider* a;
    Collider* b;
    uint32_t epochA, epochB;
    bool sent = false;  // an exit delivered early, when one of its colliders left meanwhile
};

/// One Box2D contact of a collider pair, before pairs are merged.
struct SubContact {
    uint64_t key;
    uint64_t order;  // parts and children, for a stable order within the pair
    b2Contact* contact;
    bool flipped;  // fixture A belongs to the pair's `b`
};

uint64_t pairKey(const Collider& x, const Collider& y);

/// Calls the contact or trigger handler for `kind` on the active components of the objects that hear
/// about `c`: its own object and, for a collider on a child of a body, the body's object.
void dispatch(Collider& c, EventKind kind, const Contact& contact);
void dispatch(Collider& c, EventKind kind, const TriggerContact& contact);
/// Whether any component of those objects has the handler for `kind` (of a trigger event, or of a
/// contact event).
bool hears(const Collider& c, EventKind kind, bool trigger);

}  // namespace detail

struct Physics::Impl : b2ContactListener {
    Impl(Physics& physics, World& world);
    ~Impl() override;

    Physics& physics;
    World& world;
    b2World b2;
    b2Body* anchor = nullptr;        // static body at the origin: fixed hinge pins
    b2Body* sharedStatic = nullptr;  // static body at the origin: holders never moved by code
    b2DynamicTree triggerTree;
    // Bumped whenever a trigger proxy is made, removed or refitted: kept candidates are stale then.
    uint32_t triggerTreeVersion = 1;
    uint32_t stepIndex = 1;
    Vec2 gravity;

    std::vector<std::unique_ptr<detail::BodyNode>> bodies;  // creation order
    std::vector<detail::BodyNode*> rigidBodies;              // the RigidBodies' among them, same order
    std::vector<detail::BodyNode*> syncing;                  // bodies pushTransforms looks at
    uint64_t bodiesMade = 0;
    std::unordered_map<const GameObject*, detail::BodyNode*> holders;
    std::vector<RigidBody*> pendingBodies;
    std::vector<Collider*> pendingColliders;
    std::vector<Collider*> dirtyColliders;
    std::vector<HingeJoint*> pendingJoints;
    std::vector<Collider*> colliders;  // joined, serial order
    std::vector<Collider*> movedColliders;  // joined ones whose shape may have moved in this step
    std::vector<uint32_t> movedSerials;     // their serials, in order
    std::vector<HingeJoint*> joints;   // built
    bool structureDirty = false;

    std::vector<detail::SubContact> subs;
    std::vector<detail::PairContact> touching, previous;  // sorted by key
    // Contacts of bodies that are not awake and that no handler hears (a crate asleep on the floor):
    // kept out of the per-step work until a side wakes, moves, leaves or gains a handler. Sorted by key.
    std::vector<detail::PairContact> restingContacts;
    uint32_t restingContactsGeneration = 0;
    std::vector<detail::ContactEvent> contactEvents;
    // Sorted vectors rather than maps: new pairs must not allocate once the capacity is there.
    std::vector<std::pair<uint64_t, bool>> passing;  // one-way pairs: true while the other passes
    std::vector<detail::TriggerPair> triggerPairs;   // sorted by key
    // Overlaps whose sides stay put and that no handler hears (terrain on a pool): kept out of the
    // per-step walk until a side moves, leaves, or gains a handler. Sorted by key.
    std::vector<detail::TriggerPair> restingPairs;
    uint32_t restingGeneration = 0;  // GameObject::handlerGeneration() the parked pairs were checked at
    std::vector<detail::TriggerEvent> triggerEvents;
    // The event being delivered; npos while none is.
    size_t contactCursor = SIZE_MAX, triggerCursor = SIZE_MAX;

    // Components joining and leaving (physics_bodies.cpp).
    void addBody(RigidBody& rb);
    void removeBody(RigidBody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool sendEvents);
    void addJoint(HingeJoint& j);
    void removeJoint(HingeJoint& j);
    /// Builds what joined since the last step; re-hosts colliders when bodies came or went.
    void flush();

    void step();
    /// The physics state of a collider (colliders keep it private). Inline: the step's loops ask
    /// for it many times per collider.
    static detail::ColliderNode& nodeOf(const Collider& c) { return *c.node_; }
    static uint32_t epochOf(const Collider& c) { return c.epoch_; }
    std::optional<RayHit> rayCast(Vec2 origin, Vec2 direction);

    // physics_bodies.cpp
    void createBody(RigidBody& rb);
    void destroyBody(detail::BodyNode& n);
    detail::BodyNode& hostFor(Collider& c);
    void attach(Collider& c);
    void detach(Collider& c, bool sendEvents);
    void buildParts(Collider& c);
    void clearParts(Collider& c);
    void updateMass(detail::BodyNode& n);
    bool buildJoint(HingeJoint& j);
    void pushTransforms();
    void writeBack();
    void rebuildDirty();
    void wakeAround(detail::BodyNode& n);
    /// Gives a holder on the shared static body a body of its own at its object's pose.
    void unshare(detail::BodyNode& n);

    // physics_contacts.cpp
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void gatherContacts();
    void addSubContact(b2Contact* k);
    /// Moves parked contacts back among last step's: those of colliders that woke, moved or left
    /// (`leaving`), and all of them once a handler came.
    void wakeRestingContacts(const Collider* leaving);
    void parkRestingContacts();
    void deliverContacts();
    void endContactsOf(Collider& c, bool sendEvents);
    bool objectsTouch(const GameObject& a, const GameObject& b) const;
    void sendContact(detail::EventKind kind, const detail::PairContact& p);

    // physics_triggers.cpp
    void updateTriggers();
    void deliverTriggers();
    void endTriggersOf(Collider& c, bool sendEvents);
    void moveProxies(Collider& c);
    bool moved(const Collider& c) const { return nodeOf(c).movedStep == stepIndex; }
    /// Notes that c's shape may have moved in this step: its trigger overlaps are tested again.
    void markMoved(Collider& c) {
        detail::ColliderNode& cn = nodeOf(c);
        if (cn.movedStep == stepIndex) return;
        cn.movedStep = stepIndex;
        movedColliders.push_back(&c);
    }
    /// Marks the overlap of x and y as seen in this step; `known` is their pair from findTriggerPair.
    void confirm(Collider& x, Collider& y, detail::TriggerPair* known);
    /// Moves parked pairs back into the walk: those of moved colliders, and those that gained a handler.
    void wakeRestingPairs();
    void park(const detail::TriggerPair& p);
    /// The walked trigger pair of `key`, or nullptr.
    detail::TriggerPair* findTriggerPair(uint64_t key);
    /// The one-way decision of a pair, or nullptr when none was made.
    bool* passingOf(uint64_t key);
    void forgetPassing(uint64_t key);
    void sendTrigger(detail::EventKind kind, Collider& a, Collider& b);
};

}  // namespace ef

namespace ef::detail {

/// Builds the Box2D shapes of `c` in the frame of its host body; on a fault leaves `out` empty and
/// sets `fault`. (physics_shapes.cpp)
void makeShapes(const Collider& c, const BodyNode& host, std::vector<ShapePart>& out, std::string& fault);

/// Where a collider's object sits in its host body's frame. (physics_transforms.cpp)
struct RelativePose {
    b2Vec2 pos;
    float rot;
    Vec3 scale;
};
RelativePose relativePose(const GameObject& obj, const BodyNode& host);

/// Exact ±1 for a unit vector within 1e-4 of an axis (float noise from rotations and resting
/// bodies); other vectors are returned unchanged.
Vec2 snapToAxis(Vec2 n);

inline Vec2 toVec(b2Vec2 v) {
    return {v.x, v.y};
}
inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}

}  // namespace ef::detail
