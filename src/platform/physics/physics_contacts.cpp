// Contacts: Box2D's per-shape contacts merged into one per collider pair, one-way colliders, and the
// begin / persist / end events.
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"

namespace ef {

using detail::EventKind;
using detail::PairContact;
using detail::toB2;
using detail::toVec;

namespace {

constexpr float kOneWayTolerance = 0.05f;  // how far below a one-way top a body may start and still land

detail::PartTag& tagOf(b2Fixture* f) {
    return *reinterpret_cast<detail::PartTag*>(f->GetUserData().pointer);
}

// Lowest (or highest) point of a shape child along `dir`.
float extent(const b2Shape& s, int child, const b2Transform& xf, b2Vec2 dir, bool highest) {
    float sign = highest ? 1.0f : -1.0f;
    auto reach = [&](b2Vec2 p) { return sign * b2Dot(b2Mul(xf, p), dir); };
    float best = -b2_maxFloat;
    switch (s.GetType()) {
        case b2Shape::e_circle: {
            auto& c = static_cast<const b2CircleShape&>(s);
            best = reach(c.m_p) + c.m_radius;
            break;
        }
        case b2Shape::e_polygon: {
            auto& p = static_cast<const b2PolygonShape&>(s);
            for (int i = 0; i < p.m_count; ++i) best = std::max(best, reach(p.m_vertices[i]));
            best += p.m_radius;
            break;
        }
        case b2Shape::e_edge: {
            auto& e = static_cast<const b2EdgeShape&>(s);
            best = std::max(reach(e.m_vertex1), reach(e.m_vertex2));
            break;
        }
        case b2Shape::e_chain: {
            b2EdgeShape e;
            static_cast<const b2ChainShape&>(s).GetChildEdge(&e, child);
            best = std::max(reach(e.m_vertex1), reach(e.m_vertex2));
            break;
        }
        default:
            break;
    }
    return sign * best;
}

// A one-way platform lets the other pass unless, when they first touch, the other is on its top.
bool letsPass(b2Fixture* platform, int platformChild, b2Fixture* other, int otherChild) {
    const Collider& c = *tagOf(platform).collider;
    b2Vec2 up = toB2(rotateDegrees({0, 1}, c.object().rotation()));
    float top = extent(*platform->GetShape(), platformChild, platform->GetBody()->GetTransform(), up, true);
    float bottom = extent(*other->GetShape(), otherChild, other->GetBody()->GetTransform(), up, false);
    return bottom < top - kOneWayTolerance;
}

template <class C>
uint16_t handlerFor(EventKind kind) {
    if constexpr (std::is_same_v<C, Contact>)
        return kind == EventKind::Begin     ? Handles::ContactBegin
               : kind == EventKind::Persist ? Handles::ContactPersist
                                            : Handles::ContactEnd;
    else
        return kind == EventKind::Begin     ? Handles::TriggerEnter
               : kind == EventKind::Persist ? Handles::TriggerStay
                                            : Handles::TriggerExit;
}

template <class C>
void callHandlers(GameObject& o, EventKind kind, const C& contact) {
    uint16_t handler = handlerFor<C>(kind);
    // Nothing for the components of an object hidden meanwhile (by an earlier handler of this event).
    if (!(o.handlers() & handler) || !o.shown()) return;
    auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component& x = *comps[i];
        if (!x.active() || !(x.handlers() & handler)) continue;
        if constexpr (std::is_same_v<C, Contact>) {
            if (kind == EventKind::Begin)
                x.onContactBegin(contact);
            else if (kind == EventKind::Persist)
                x.onContactPersist(contact);
            else
                x.onContactEnd(contact);
        } else {
            if (kind == EventKind::Begin)
                x.onTriggerEnter(contact);
            else if (kind == EventKind::Persist)
                x.onTriggerStay(contact);
            else
                x.onTriggerExit(contact);
        }
    }
}

template <class C>
void dispatchTo(Collider& c, EventKind kind, const C& contact) {
    GameObject& o = c.object();
    callHandlers(o, kind, contact);
    RigidBody* rb = c.attachedBody();
    if (rb && &rb->object() != &o) callHandlers(rb->object(), kind, contact);
}

}  // namespace

void detail::dispatch(Collider& c, EventKind kind, const Contact& contact) {
    dispatchTo(c, kind, contact);
}

void detail::dispatch(Collider& c, EventKind kind, const TriggerContact& contact) {
    dispatchTo(c, kind, contact);
}

bool detail::hears(const Collider& c, EventKind kind, bool trigger) {
    uint16_t handler = trigger ? handlerFor<TriggerContact>(kind) : handlerFor<Contact>(kind);
    if (c.object().handlers() & handler) return true;
    RigidBody* rb = c.attachedBody();
    return rb && (rb->object().handlers() & handler);
}

void Physics::Impl::PreSolve(b2Contact* contact, const b2Manifold*) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider& ca = *tagOf(fa).collider;
    Collider& cb = *tagOf(fb).collider;
    if (!ca.oneWay && !cb.oneWay) return;
    // Decided when the pair first touches and kept until it stops, so a body passing up through does
    // not pop out on top halfway.
    uint64_t key = detail::pairKey(ca, cb);
    bool* decided = passingOf(key);
    bool pass;
    if (decided) {
        pass = *decided;
    } else {
        int ia = contact->GetChildIndexA(), ib = contact->GetChildIndexB();
        pass = (ca.oneWay && letsPass(fa, ia, fb, ib)) || (cb.oneWay && letsPass(fb, ib, fa, ia));
        auto pos = std::lower_bound(passing.begin(), passing.end(), std::make_pair(key, false));
        passing.insert(pos, {key, pass});
    }
    if (pass) contact->SetEnabled(false);
}

bool* Physics::Impl::passingOf(uint64_t key) {
    auto pos = std::lower_bound(passing.begin(), passing.end(), std::make_pair(key, false));
    return pos != passing.end() && pos->first == key ? &pos->second : nullptr;
}

void Physics::Impl::forgetPassing(uint64_t key) {
    auto pos = std::lower_bound(passing.begin(), passing.end(), std::make_pair(key, false));
    if (pos != passing.end() && pos->first == key) passing.erase(pos);
}

void Physics::Impl::addSubContact(b2Contact* k) {
    if (!k->IsTouching()) return;
    detail::PartTag* ta = &tagOf(k->GetFixtureA());
    detail::PartTag* tb = &tagOf(k->GetFixtureB());
    int ia = k->GetChildIndexA(), ib = k->GetChildIndexB();
    bool flipped = ta->collider->serial() > tb->collider->serial();
    if (flipped) std::swap(ta, tb), std::swap(ia, ib);
    uint64_t order = uint64_t(ta->part) << 48 | uint64_t(ia & 0xffff) << 32 | uint64_t(tb->part) << 16 |
                     uint64_t(ib & 0xffff);
    subs.push_back({detail::pairKey(*ta->collider, *tb->collider), order, k, flipped});
}

void Physics::Impl::wakeRestingContacts(const Collider* leaving) {
    if (restingContacts.empty()) return;
    uint32_t generation = GameObject::handlerGeneration();
    bool all = generation != restingContactsGeneration;
    restingContactsGeneration = generation;
    bool any = all || leaving;
    for (size_t i = 0; i < rigidBodies.size() && !any; ++i)
        if (rigidBodies[i]->body->IsAwake())
            for (Collider* c : rigidBodies[i]->colliders) any = any || nodeOf(*c).restingContacts > 0;
    for (Collider* c : movedColliders) any = any || nodeOf(*c).restingContacts > 0;
    if (!any) return;
    auto wakes = [&](const Collider& c) {
        return &c == leaving || moved(c) || nodeOf(c).host->body->IsAwake();
    };
    size_t kept = 0;
    for (size_t i = 0; i < restingContacts.size(); ++i) {
        const PairContact& p = restingContacts[i];
        if (!all && !wakes(*p.a) && !wakes(*p.b)) {
            restingContacts[kept++] = p;
            continue;
        }
        --nodeOf(*p.a).restingContacts;
        --nodeOf(*p.b).restingContacts;
        previous.insert(std::lower_bound(previous.begin(), previous.end(), p.key,
                                         [](const PairContact& x, uint64_t k) { return x.key < k; }),
                        p);
    }
    restingContacts.resize(kept);
}

void Physics::Impl::parkRestingContacts() {
    size_t kept = 0;
    for (size_t i = 0; i < previous.size(); ++i) {
        const PairContact& p = previous[i];
        bool still = !nodeOf(*p.a).host->body->IsAwake() && !nodeOf(*p.b).host->body->IsAwake() &&
                     !moved(*p.a) && !moved(*p.b);
        if (!still || !p.announced || detail::hears(*p.a, EventKind::Persist, false) ||
            detail::hears(*p.b, EventKind::Persist, false)) {
            previous[kept++] = p;
            continue;
        }
        ++nodeOf(*p.a).restingContacts;
        ++nodeOf(*p.b).restingContacts;
        restingContacts.insert(std::lower_bound(restingContacts.begin(), restingContacts.end(), p.key,
                                                [](const PairContact& x, uint64_t k) { return x.key < k; }),
                               p);
    }
    previous.resize(kept);
}

void Physics::Impl::gatherContacts() {
    wakeRestingContacts(nullptr);
    // Box2D leaves a contact between bodies that are not awake (asleep or static) as it was, so such
    // pairs carry over from the last step unless a collider of theirs was moved or rebuilt; only the
    // contacts of awake bodies are read again. A pile of sleeping crates then costs next to nothing.
    auto frozen = [&](const Collider& c) { return !nodeOf(c).host->body->IsAwake() && !moved(c); };
    auto carries = [&](const PairContact& p) {
        return frozen(*p.a) && frozen(*p.b) && p.epochA == epochOf(*p.a) && p.epochB == epochOf(*p.b);
    };
    subs.clear();
    for (detail::BodyNode* n : rigidBodies) {
        b2Body* body = n->body;
        if (!body->IsAwake()) continue;
        for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
            // A contact of two awake bodies is read once, from the one made first.
            b2Body* other = e->other;
            if (other->IsAwake() && reinterpret_cast<detail::BodyNode*>(other->GetUserData().pointer)->order < n->order)
                continue;
            addSubContact(e->contact);
        }
    }
    // Contacts of colliders moved or rebuilt on bodies that are not awake.
    for (Collider* c : movedColliders) {
        b2Body* body = nodeOf(*c).host->body;
        if (body->IsAwake()) continue;
        for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
            b2Contact* k = e->contact;
            Collider* ca = tagOf(k->GetFixtureA()).collider;
            Collider* cb = tagOf(k->GetFixtureB()).collider;
            if (ca != c && cb != c) continue;
            Collider* other = ca == c ? cb : ca;
            // Read once: from the awake side's loop above, or from the moved collider made first.
            if (e->other->IsAwake() || (moved(*other) && !nodeOf(*other).host->body->IsAwake() &&
                                        other->serial() < c->serial()))
                continue;
            addSubContact(k);
        }
    }
    std::sort(subs.begin(), subs.end(), [](const detail::SubContact& x, const detail::SubContact& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    touching.clear();
    size_t kept = 0;  // cursor into last step's pairs, sorted by key like the pairs read here
    for (size_t i = 0; i < subs.size();) {
        size_t end = i;
        while (end < subs.size() && subs[end].key == subs[i].key) ++end;
        for (; kept < previous.size() && previous[kept].key < subs[i].key; ++kept)
            if (carries(previous[kept])) touching.push_back(previous[kept]);
        if (kept < previous.size() && previous[kept].key == subs[i].key) ++kept;
        PairContact p;
        p.key = subs[i].key;
        b2Contact* first = subs[i].contact;
        p.a = tagOf(subs[i].flipped ? first->GetFixtureB() : first->GetFixtureA()).collider;
        p.b = tagOf(subs[i].flipped ? first->GetFixtureA() : first->GetFixtureB()).collider;
        p.epochA = epochOf(*p.a);
        p.epochB = epochOf(*p.b);
        // Several shapes of one collider (capsules, chains) make one contact: the normal of the shape
        // with the most points, and the two outermost points.
        Vec2 pts[8];
        int n = 0, most = -1;
        for (size_t s = i; s < end; ++s) {
            b2WorldManifold wm;
            subs[s].contact->GetWorldManifold(&wm);
            int count = subs[s].contact->GetManifold()->pointCount;
            if (count > most) {
                most = count;
                p.normal = subs[s].flipped ? toVec(wm.normal) : -toVec(wm.normal);
            }
            for (int k = 0; k < count && n < 8; ++k) pts[n++] = toVec(wm.points[k]);
        }
        p.normal = detail::snapToAxis(p.normal);
        if (n > 2) {
            Vec2 t{-p.normal.y, p.normal.x};
            int lo = 0, hi = 0;
            for (int k = 1; k < n; ++k) {
                float d = pts[k].x * t.x + pts[k].y * t.y;
                if (d < pts[lo].x * t.x + pts[lo].y * t.y) lo = k;
                if (d > pts[hi].x * t.x + pts[hi].y * t.y) hi = k;
            }
            Vec2 l = pts[lo], h = pts[hi];
            pts[0] = l, pts[1] = h;
            n = lo == hi ? 1 : 2;
        }
        // Points on an axis-aligned face share that face's coordinate exactly, whatever small tilt
        // the bodies have.
        if (n == 2 && p.normal.x == 0) pts[0].y = pts[1].y = 0.5f * (pts[0].y + pts[1].y);
        if (n == 2 && p.normal.y == 0) pts[0].x = pts[1].x = 0.5f * (pts[0].x + pts[1].x);
        p.count = n;
        p.points[0] = pts[0];
        p.points[1] = pts[1];
        if (p.a->oneWay || p.b->oneWay) {
            bool* pass = passingOf(p.key);
            p.enabled = !pass || !*pass;
        }
        touching.push_back(p);
        i = end;
    }
    for (; kept < previous.size(); ++kept)
        if (carries(previous[kept])) touching.push_back(previous[kept]);

    contactEvents.clear();
    size_t i = 0, j = 0;
    while (i < previous.size() || j < touching.size()) {
        if (j == touching.size() || (i < previous.size() && previous[i].key < touching[j].key)) {
            PairContact ended = previous[i++];
            ended.count = 0;
            forgetPassing(ended.key);
            contactEvents.push_back({EventKind::End, ended});
        } else if (i == previous.size() || touching[j].key < previous[i].key) {
            contactEvents.push_back({EventKind::Begin, touching[j++]});
        } else {
            touching[j].announced = previous[i].announced;
            // A pair staying in touch goes out only to objects with a handler for it.
            EventKind kind = previous[i].announced ? EventKind::Persist : EventKind::Begin;
            if (kind == EventKind::Begin || detail::hears(*touching[j].a, kind, false) ||
                detail::hears(*touching[j].b, kind, false))
                contactEvents.push_back({kind, touching[j]});
            ++i, ++j;
        }
    }
    previous.swap(touching);
    parkRestingContacts();
}

void Physics::Impl::deliverContacts() {
    for (contactCursor = 0; contactCursor < contactEvents.size(); ++contactCursor) {
        const detail::ContactEvent& e = contactEvents[contactCursor];
        const PairContact& p = e.pair;
        // Nothing of a collider that left since the events were gathered: its ends went out then.
        if (e.sent || epochOf(*p.a) != p.epochA || epochOf(*p.b) != p.epochB) continue;
        if (e.kind == EventKind::Persist && !detail::hears(*p.a, e.kind, false) &&
            !detail::hears(*p.b, e.kind, false))
            continue;
        if (e.kind != EventKind::End) {
            // Skipped when a handler took one of the colliders out (its end went out then).
            auto it = std::lower_bound(previous.begin(), previous.end(), p.key,
                                       [](const PairContact& x, uint64_t k) { return x.key < k; });
            if (it == previous.end() || it->key != p.key) continue;
            it->announced = true;
        }
        sendContact(e.kind, p);
    }
    contactCursor = SIZE_MAX;
}

void Physics::Impl::sendContact(EventKind kind, const PairContact& p) {
    Contact c;
    c.enabled = p.enabled;
    c.pointCount = kind == EventKind::End ? 0 : p.count;
    for (int k = 0; k < c.pointCount; ++k) c.points[k] = {p.points[k], p.normal};
    c.collider = p.a;
    c.otherCollider = p.b;
    c.other = p.b->object().removing() ? nullptr : &p.b->object();
    c.otherTag = p.b->object().tag();
    detail::dispatch(*p.a, kind, c);
    for (int k = 0; k < c.pointCount; ++k) c.points[k].normal = -p.normal;
    c.collider = p.b;
    c.otherCollider = p.a;
    c.other = p.a->object().removing() ? nullptr : &p.a->object();
    c.otherTag = p.a->object().tag();
    detail::dispatch(*p.b, kind, c);
}

namespace {
// The collider's own object, or the object of the body it belongs to.
bool belongsTo(const Collider& c, const GameObject& o) {
    if (&c.object() == &o) return true;
    RigidBody* rb = c.attachedBody();
    return rb && &rb->object() == &o;
}
}  // namespace

bool Physics::Impl::objectsTouch(const GameObject& a, const GameObject& b) const {
    for (const auto* pairs : {&previous, &restingContacts})
        for (const PairContact& p : *pairs)
            if ((belongsTo(*p.a, a) && belongsTo(*p.b, b)) || (belongsTo(*p.a, b) && belongsTo(*p.b, a)))
                return true;
    return false;
}

void Physics::Impl::endContactsOf(Collider& c, bool sendEvents) {
    // Ends of this step not delivered yet go out now, with the collider's other ends.
    for (size_t i = contactCursor == SIZE_MAX ? contactEvents.size() : contactCursor + 1;
         i < contactEvents.size(); ++i) {
        detail::ContactEvent& e = contactEvents[i];
        if (e.kind != EventKind::End || e.sent || (e.pair.a != &c && e.pair.b != &c)) continue;
        if (epochOf(*e.pair.a) != e.pair.epochA || epochOf(*e.pair.b) != e.pair.epochB) continue;
        e.sent = true;
        if (sendEvents) sendContact(EventKind::End, contactEvents[i].pair);
    }
    if (nodeOf(c).restingContacts > 0) wakeRestingContacts(&c);
    // One at a time: handlers may take more colliders out meanwhile.
    for (;;) {
        auto it = std::find_if(previous.begin(), previous.end(),
                               [&](const PairContact& p) { return p.a == &c || p.b == &c; });
        if (it == previous.end()) break;
        PairContact p = *it;
        previous.erase(it);
        forgetPassing(p.key);
        if (sendEvents && p.announced) sendContact(EventKind::End, p);
    }
}

}  // namespace ef
