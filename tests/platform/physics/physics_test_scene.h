#pragma once
// Small physics scenes built in code, and a component that records the events it receives.

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/shape_colliders.h"
#include "platform/core/world.h"

namespace physics_test {

struct Heard {
    std::string kind;   // begin, persist, end, enter, stay, exit
    std::string other;  // the other object's name, "<removed>" for none
    std::string otherTag;
    bool enabled = true;
    int count = 0;
    ef::ContactPoint points[2];
};

/// Records every contact and trigger event of its object.
class EventLog : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<EventLog>&) {}
    std::vector<Heard> heard;

    void onContactBegin(const ef::Contact& c) override { add("begin", c); }
    void onContactPersist(const ef::Contact& c) override { add("persist", c); }
    void onContactEnd(const ef::Contact& c) override { add("end", c); }
    void onTriggerEnter(const ef::TriggerContact& t) override { add("enter", t); }
    void onTriggerStay(const ef::TriggerContact& t) override { add("stay", t); }
    void onTriggerExit(const ef::TriggerContact& t) override { add("exit", t); }

    int count(const std::string& kind) const {
        int n = 0;
        for (auto& h : heard) n += h.kind == kind;
        return n;
    }
    const Heard* last(const std::string& kind) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
    /// Kinds in order, repeats of the same kind folded: "begin persist end".
    std::string story() const {
        std::string s;
        std::string prev;
        for (auto& h : heard) {
            if (h.kind == prev) continue;
            s += (s.empty() ? "" : " ") + h.kind;
            prev = h.kind;
        }
        return s;
    }

  private:
    void add(const char* kind, const ef::Contact& c) {
        Heard h{
            kind, c.other ? c.other->name() : "<removed>", std::string(c.otherTag), c.enabled, c.pointCount,
            {}};
        for (int i = 0; i < c.pointCount; ++i) h.points[i] = c.points[i];
        heard.push_back(h);
    }
    void add(const char* kind, const ef::TriggerContact& t) {
        heard.push_back(
            {kind, t.other ? t.other->name() : "<removed>", std::string(t.otherTag), true, 0, {}});
    }
};

constexpr double kFrame = 1.0 / 60;

inline void run(ef::World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.runFrame(kFrame);
}

/// A static box (no body) with an event log.
inline ef::GameObject& wall(ef::World& w, const char* name, ef::Vec2 pos, ef::Vec2 size, float rotation = 0) {
    auto& o = w.createObject(name);
    o.setPosition({pos.x, pos.y, 0});
    o.setRotation(rotation);
    o.add<ef::BoxCollider>().size = size;
    o.add<EventLog>();
    return o;
}

/// A dynamic box with an event log.
inline ef::GameObject& crate(ef::World& w, const char* name, ef::Vec2 pos, ef::Vec2 size = {1, 1}) {
    auto& o = w.createObject(name);
    o.setPosition({pos.x, pos.y, 0});
    o.add<ef::RigidBody>();
    o.add<ef::BoxCollider>().size = size;
    o.add<EventLog>();
    return o;
}

inline EventLog& logOf(const ef::GameObject& o) {
    return *o.get<EventLog>();
}

}  // namespace physics_test
