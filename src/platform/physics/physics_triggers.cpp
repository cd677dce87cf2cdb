// Trigger areas. They have no Box2D fixtures (Box2D makes no contacts between two bodies that are not
// dynamic, and triggers must meet code-moved static objects); they live in a tree of their own and
// overlaps are tested here each step, only for pairs where something moved.
#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/shape_overlap.h"
#include "platform/core/world.h"

namespace ef {

using detail::EventKind;

namespace {

const b2Transform& transformOf(const Collider& c) {
    return Physics::Impl::nodeOf(c).host->body->GetTransform();
}

bool sameHost(const Collider& x, const Collider& y) {
    return Physics::Impl::nodeOf(x).host == Physics::Impl::nodeOf(y).host;
}

/// One shape child looking for what it overlaps.
struct Probe {
    Collider* collider;
    const b2Shape* shape;
    int child;
    b2AABB box;
};

/// A trigger's shape against the solid fixtures of the world.
class SolidQuery : public b2QueryCallback {
  public:
    SolidQuery(Physics::Impl& im, const Probe& probe) : im_(im), probe_(probe) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider& other = *reinterpret_cast<detail::PartTag*>(f->GetUserData().pointer)->collider;
        if (sameHost(*probe_.collider, other)) return true;
        detail::TriggerPair* known = im_.findTriggerPair(detail::pairKey(*probe_.collider, other));
        if (known && known->stamp == im_.stepIndex) return true;
        const b2Transform& xf = f->GetBody()->GetTransform();
        for (int k = 0; k < f->GetShape()->GetChildCount(); ++k) {
            if (!b2TestOverlap(f->GetAABB(k), probe_.box)) continue;
            if (detail::shapesOverlap(*probe_.shape, probe_.child, *f->GetShape(), k,
                                      transformOf(*probe_.collider), xf)) {
                im_.confirm(*probe_.collider, other, known);
                break;
            }
        }
        return true;
    }

  private:
    Physics::Impl& im_;
    const Probe& probe_;
};

/// Any collider's shape against the trigger tree.
class TriggerQuery {
  public:
    TriggerQuery(Physics::Impl& im, const Probe& probe) : im_(im), probe_(probe) {}
    bool QueryCallback(int32 proxy) {
        auto& tag = *static_cast<detail::PartTag*>(im_.triggerTree.GetUserData(proxy));
        Collider& other = *tag.collider;
        if (&other == probe_.collider || sameHost(*probe_.collider, other)) return true;
        // A solid probe leaves moved triggers alone: they test themselves.
        if (!probe_.collider->isTrigger && im_.moved(other)) return true;
        detail::TriggerPair* known = im_.findTriggerPair(detail::pairKey(*probe_.collider, other));
        if (known && known->stamp == im_.stepIndex) return true;
        const b2Shape* shape = Physics::Impl::nodeOf(other).parts[tag.part].shape.get();
        if (detail::shapesOverlap(*probe_.shape, probe_.child, *shape, tag.child, transformOf(*probe_.collider),
                                  transformOf(other)))
            im_.confirm(*probe_.collider, other, known);
        return true;
    }

  private:
    Physics::Impl& im_;
    const Probe& probe_;
};

// How much larger than a solid shape's box the box is that its trigger candidates are found with:
// a shape moving less than this keeps them.
constexpr float kCandidateMargin = 0.5f;

/// Collects what the trigger tree holds in a box, up to the candidates' capacity.
class CandidateQuery {
  public:
    explicit CandidateQuery(detail::TriggerCandidates& out) : out_(out) {}
    bool QueryCallback(int32 proxy) {
        if (out_.count == detail::TriggerCandidates::kCapacity) {
            out_.count = -1;
            return false;
        }
        out_.proxies[out_.count++] = proxy;
        return true;
    }

  private:
    detail::TriggerCandidates& out_;
};

/// A solid shape's box against the trigger tree: from the shape's kept candidates where it has them.
void queryTriggers(Physics::Impl& im, detail::ShapePart& part, const Probe& probe) {
    TriggerQuery triggers(im, probe);
    if (part.children != 1) {
        im.triggerTree.Query(&triggers, probe.box);
        return;
    }
    detail::TriggerCandidates& cand = part.candidates;
    if (cand.treeVersion != im.triggerTreeVersion || !cand.reach.Contains(probe.box)) {
        b2Vec2 margin(kCandidateMargin, kCandidateMargin);
        cand.reach = {probe.box.lowerBound - margin, probe.box.upperBound + margin};
        cand.treeVersion = im.triggerTreeVersion;
        cand.count = 0;
        CandidateQuery collect(cand);
        im.triggerTree.Query(&collect, cand.reach);
    }
    if (cand.count < 0) {
        im.triggerTree.Query(&triggers, probe.box);
        return;
    }
    // The test the tree makes at its leaves, so the same proxies are reported as a walk would.
    for (int i = 0; i < cand.count; ++i)
        if (b2TestOverlap(im.triggerTree.GetFatAABB(cand.proxies[i]), probe.box))
            triggers.QueryCallback(cand.proxies[i]);
}

template <class V>
auto findPair(V& pairs, uint64_t key) {
    return std::lower_bound(pairs.begin(), pairs.end(), key,
                            [](const detail::TriggerPair& p, uint64_t k) { return p.key < k; });
}
}  // namespace

detail::TriggerPair* Physics::Impl::findTriggerPair(uint64_t key) {
    auto it = findPair(triggerPairs, key);
    return it != triggerPairs.end() && it->key == key ? &*it : nullptr;
}

void Physics::Impl::confirm(Collider& x, Collider& y, detail::TriggerPair* known) {
    if (known) {
        known->stamp = stepIndex;
        return;
    }
    uint64_t key = detail::pairKey(x, y);
    bool xFirst = x.serial() < y.serial();
    detail::TriggerPair p;
    p.key = key;
    p.a = xFirst ? &x : &y;
    p.b = xFirst ? &y : &x;
    p.stamp = stepIndex;
    triggerPairs.insert(findPair(triggerPairs, key), p);
}

void Physics::Impl::moveProxies(Collider& c) {
    const b2Transform& xf = transformOf(c);
    for (auto& part : nodeOf(c).parts)
        for (size_t k = 0; k < part.proxies.size(); ++k) {
            b2AABB box;
            part.shape->ComputeAABB(&box, xf, static_cast<int32>(k));
            if (triggerTree.MoveProxy(part.proxies[k], box, b2Vec2_zero)) ++triggerTreeVersion;
        }
}

void Physics::Impl::park(const detail::TriggerPair& p) {
    restingPairs.insert(findPair(restingPairs, p.key), p);
    ++nodeOf(*p.a).resting;
    ++nodeOf(*p.b).resting;
}

void Physics::Impl::wakeRestingPairs() {
    if (restingPairs.empty()) return;
    uint32_t generation = GameObject::handlerGeneration();
    bool recheck = generation != restingGeneration;
    restingGeneration = generation;
    bool any = recheck;
    for (Collider* c : movedColliders) any = any || nodeOf(*c).resting > 0;
    if (!any) return;
    size_t kept = 0;
    for (size_t i = 0; i < restingPairs.size(); ++i) {
        detail::TriggerPair p = restingPairs[i];
        bool wake = moved(*p.a) || moved(*p.b);
        if (!wake && recheck) {
            p.heard = detail::hears(*p.a, EventKind::Persist, true) || detail::hears(*p.b, EventKind::Persist, true);
            p.heardAt = generation;
            wake = p.heard;
        }
        if (!wake) {
            restingPairs[kept++] = p;
            continue;
        }
        --nodeOf(*p.a).resting;
        --nodeOf(*p.b).resting;
        triggerPairs.insert(findPair(triggerPairs, p.key), p);
    }
    restingPairs.resize(kept);
}

void Physics::Impl::updateTriggers() {
    std::sort(movedColliders.begin(), movedColliders.end(),
              [](const Collider* x, const Collider* y) { return x->serial() < y->serial(); });
    wakeRestingPairs();
    for (Collider* c : movedColliders)
        if (c->isTrigger) moveProxies(*c);

    // Pairs where neither side moved keep their state; the others are tested again.
    for (size_t i = 0; i < movedColliders.size(); ++i) {
        Collider& c = *movedColliders[i];
        const b2Transform& xf = transformOf(c);
        for (auto& part : nodeOf(c).parts) {
            for (int k = 0; k < part.children; ++k) {
                Probe probe{&c, part.shape.get(), k, {}};
                if (c.isTrigger) {
                    part.shape->ComputeAABB(&probe.box, xf, k);
                    SolidQuery solids(*this, probe);
                    b2.QueryAABB(&solids, probe.box);
                    TriggerQuery triggers(*this, probe);
                    triggerTree.Query(&triggers, probe.box);
                } else {
                    probe.box = part.fixture->GetAABB(k);
                    queryTriggers(*this, part, probe);
                }
            }
        }
    }

    // Whether a side moved, told by the serials in the pair's key: pairs whose sides stayed put (most
    // of them: terrain and the areas on it) are passed over without looking at their colliders.
    movedSerials.clear();
    for (Collider* c : movedColliders) movedSerials.push_back(c->serial());
    auto movedSerial = [&](uint32_t s) {
        return !movedSerials.empty() && std::binary_search(movedSerials.begin(), movedSerials.end(), s);
    };
    uint32_t generation = GameObject::handlerGeneration();

    // Pairs are kept sorted by key, so the events come out in collider serial order.
    triggerEvents.clear();
    size_t kept = 0;
    for (size_t i = 0; i < triggerPairs.size(); ++i) {
        detail::TriggerPair p = triggerPairs[i];
        bool sideMoved = movedSerial(static_cast<uint32_t>(p.key >> 32)) ||
                         movedSerial(static_cast<uint32_t>(p.key & 0xffffffffu));
        if (p.stamp != stepIndex && sideMoved) {
            if (p.announced)
                triggerEvents.push_back({EventKind::End, p.key, p.a, p.b, epochOf(*p.a), epochOf(*p.b)});
            continue;
        }
        p.stamp = stepIndex;
        EventKind kind = p.announced ? EventKind::Persist : EventKind::Begin;
        // A pair staying inside goes out only to objects with a handler for it.
        if (kind == EventKind::Persist && p.heardAt != generation) {
            p.heard = detail::hears(*p.a, kind, true) || detail::hears(*p.b, kind, true);
            p.heardAt = generation;
        }
        if (kind == EventKind::Begin || p.heard)
            triggerEvents.push_back({kind, p.key, p.a, p.b, epochOf(*p.a), epochOf(*p.b)});
        if (kind == EventKind::Persist && !p.heard && !sideMoved)
            park(p);
        else
            triggerPairs[kept++] = p;
    }
    triggerPairs.resize(kept);
}

void Physics::Impl::deliverTriggers() {
    for (triggerCursor = 0; triggerCursor < triggerEvents.size(); ++triggerCursor) {
        const detail::TriggerEvent& e = triggerEvents[triggerCursor];
        // Nothing of a collider that left since the events were queued: its exits went out then.
        if (e.sent || epochOf(*e.a) != e.epochA || epochOf(*e.b) != e.epochB) continue;
        if (e.kind != EventKind::End) {
            auto it = findPair(triggerPairs, e.key);
            if (it == triggerPairs.end() || it->key != e.key) continue;  // a handler took one side out
            it->announced = true;
        }
        sendTrigger(e.kind, *e.a, *e.b);
    }
    triggerCursor = SIZE_MAX;
}

void Physics::Impl::sendTrigger(EventKind kind, Collider& a, Collider& b) {
    TriggerContact t;
    t.collider = &a;
    t.otherCollider = &b;
    t.other = b.object().removing() ? nullptr : &b.object();
    t.otherTag = b.object().tag();
    detail::dispatch(a, kind, t);
    t.collider = &b;
    t.otherCollider = &a;
    t.other = a.object().removing() ? nullptr : &a.object();
    t.otherTag = a.object().tag();
    detail::dispatch(b, kind, t);
}

void Physics::Impl::endTriggersOf(Collider& c, bool sendEvents) {
    // Exits of this step not delivered yet go out now, with the collider's other exits.
    for (size_t i = triggerCursor == SIZE_MAX ? triggerEvents.size() : triggerCursor + 1;
         i < triggerEvents.size(); ++i) {
        detail::TriggerEvent& e = triggerEvents[i];
        if (e.kind != EventKind::End || e.sent || (e.a != &c && e.b != &c)) continue;
        if (epochOf(*e.a) != e.epochA || epochOf(*e.b) != e.epochB) continue;
        e.sent = true;
        if (sendEvents) sendTrigger(EventKind::End, *triggerEvents[i].a, *triggerEvents[i].b);
    }
    // Parked pairs first go back into the walk, so the exits below go out in one order.
    if (nodeOf(c).resting > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < restingPairs.size(); ++i) {
            detail::TriggerPair p = restingPairs[i];
            if (p.a != &c && p.b != &c) {
                restingPairs[kept++] = p;
                continue;
            }
            --nodeOf(*p.a).resting;
            --nodeOf(*p.b).resting;
            triggerPairs.insert(findPair(triggerPairs, p.key), p);
        }
        restingPairs.resize(kept);
    }
    for (;;) {
        auto it = std::find_if(triggerPairs.begin(), triggerPairs.end(),
                               [&](const detail::TriggerPair& p) { return p.a == &c || p.b == &c; });
        if (it == triggerPairs.end()) break;
        detail::TriggerPair p = *it;
        triggerPairs.erase(it);
        if (sendEvents && p.announced) sendTrigger(EventKind::End, *p.a, *p.b);
    }
}

}  // namespace ef
