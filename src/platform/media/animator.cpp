/*
 * Runs one object's animation state machine. While enabled it is registered with the world's
 * AnimationSystem, whose pass calls advance(): that moves time on, fires the events it crosses,
 * then takes at most one transition. State changes go through enter(), which bumps generation_.
 * advance() and fireEvents() compare that number after calling out to components, because an event
 * may have switched the state or disabled the animator under them. onCreate() has to run first, as
 * it fills the parameter values and enters the entry state.
 */
#include "platform/media/animator.h"

#include <algorithm>
#include <typeindex>

#include "platform/media/animation.h"
#include "platform/core/world.h"

namespace ef {

EF_COMPONENT(Animator);

// --- Animator ---------------------------------------------------------------------------------

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("controller", &Animator::controller);
    c.field("unscaledTime", &Animator::unscaledTime);
    c.operation("play", &Animator::play);
    c.operation("setTrigger", &Animator::setTrigger);
}

void Animator::onCreate() {
    // values_ runs parallel to controller.parameters, so one index serves both. With no states,
    // state_ stays -1, which the readers below treat as nothing playing.
    values_.clear();
    for (auto& p : controller.parameters) values_.push_back(p.defaultValue);
    if (!controller.states.empty()) enter(controller.entry);
    // Report events that nothing on this object can take, once, at creation.
    for (auto& s : controller.states)
        for (auto& e : s.events) {
            // Inactive components count here, while callOperation() needs an active one. Both
            // share the "op:" key, so an operation reported here is not logged again when its
            // event fires.
            bool found = false;
            for (auto& comp : object().components()) {
                const Component& target = *comp;
                const ClassInfo* ci = Registry::instance().find(std::type_index(typeid(target)));
                if (ci && ci->operation(e.operation)) found = true;
            }
            if (!found && warned_.insert("op:" + e.operation).second)
                log("Animator on '" + object().path() + "': no component has the event operation '" +
                    e.operation + "' (state '" + s.name + "')");
        }
}

void Animator::onEnable() {
    world().animation().add(this);
}

// Leaves state, time and parameters alone, so an animator enabled again goes on from where it
// stopped.
void Animator::onDisable() {
    world().animation().remove(this);
}

// Returns an index valid in both controller.parameters and values_, or -1. The size check also
// turns away calls made before onCreate() has filled values_. A trigger passes as a bool, but a
// bool does not pass as a trigger.
int Animator::param(std::string_view name, AnimParameter::Type type) const {
    int i = controller.findParameter(name);
    bool ok = i >= 0 && static_cast<size_t>(i) < values_.size();
    if (ok) {
        auto t = controller.parameters[static_cast<size_t>(i)].type;
        ok = t == type || (type == AnimParameter::Type::Bool && t == AnimParameter::Type::Trigger);
    }
    if (ok) return i;
    static constexpr const char* kTypes[] = {"bool", "float", "trigger"};
    std::string key = "param:" + std::string(name);
    // The key holds the name without the type, so a second mismatch on the same name stays silent.
    if (warned_.insert(key).second)
        log("Animator on '" + object().path() + "': no " + kTypes[static_cast<int>(type)] + " parameter '" +
            std::string(name) + "'");
    return -1;
}

void Animator::setBool(const std::string& name, bool v) {
    if (int i = param(name, AnimParameter::Type::Bool); i >= 0)
        values_[static_cast<size_t>(i)] = v ? 1.0f : 0.0f;
}
bool Animator::getBool(const std::string& name) const {
    int i = param(name, AnimParameter::Type::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
void Animator::setFloat(const std::string& name, float v) {
    if (int i = param(name, AnimParameter::Type::Float); i >= 0) values_[static_cast<size_t>(i)] = v;
}
float Animator::getFloat(const std::string& name) const {
    int i = param(name, AnimParameter::Type::Float);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}
void Animator::setTrigger(const std::string& name) {
    if (int i = param(name, AnimParameter::Type::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 1;
}
void Animator::resetTrigger(const std::string& name) {
    if (int i = param(name, AnimParameter::Type::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 0;
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return state_ >= 0 ? controller.states[static_cast<size_t>(state_)].name : none;
}

const std::string& Animator::look() const {
    static const std::string none;
    return state_ >= 0 ? controller.states[static_cast<size_t>(state_)].look : none;
}

float Animator::normalizedTime() const {
    if (state_ < 0) return 0;
    float len = controller.states[static_cast<size_t>(state_)].length;
    // A state without length has no fraction to measure: it reads 0 until its first advance, then
    // 1.
    if (len <= 0) return ended_ ? 1.0f : 0.0f;
    // With length 0.5, three loops done and time_ 0.2, this gives 3.4.
    return static_cast<float>(loops_) + time_ / len;
}

void Animator::play(const std::string& state) {
    int i = controller.findState(state);
    if (i < 0) {
        log("Animator on '" + object().path() + "': no state '" + state + "'");
        return;
    }
    enter(i);
}

// Events at time 0 are left to the next advance() through fresh_. The generation changes even when
// the same state is entered again, which comparing state_ would miss.
void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
    loops_ = 0;
    fresh_ = true;
    ended_ = false;
    ++generation_;
}

// The first active component whose class has the operation takes the event; later ones do not see
// it.
void Animator::callOperation(const AnimEvent& e) {
    for (auto& comp : object().components()) {
        if (!comp->active()) continue;
        const Component& target = *comp;
        const ClassInfo* ci = Registry::instance().find(std::type_index(typeid(target)));
        const OperationInfo* op = ci ? ci->operation(e.operation) : nullptr;
        if (!op) continue;
        op->call(*comp, e.intArg, e.textArg);
        return;
    }
    if (warned_.insert("op:" + e.operation).second)
        log("Animator on '" + object().path() + "': no active component takes the event '" + e.operation +
            "'");
}

void Animator::fireEvents(float from, float to, bool includeFrom) {
    const AnimState& s = controller.states[static_cast<size_t>(state_)];
    uint64_t gen = generation_;
    for (size_t i = 0; i < s.events.size(); ++i) {
        const AnimEvent& e = s.events[i];
        // The start is left out and the end included, so steps that meet at 0.5 fire an event at
        // 0.5 once. includeFrom adds the start for a fresh state or loop.
        bool inside = (includeFrom ? e.time >= from : e.time > from) && e.time <= to;
        if (!inside) continue;
        callOperation(e);
        // An event that plays another state or stops the machine ends this pass.
        if (gen != generation_ || !active()) return;
    }
}

// All conditions must hold; an empty list holds.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (auto& c : t.conditions) {
        float v = values_[static_cast<size_t>(c.param)];
        bool ok = false;
        switch (c.mode) {
            case AnimCondition::Mode::True:
            case AnimCondition::Mode::Trigger:
                ok = v != 0;
                break;
            case AnimCondition::Mode::False:
                ok = v == 0;
                break;
            case AnimCondition::Mode::Greater:
                ok = v > c.value;
                break;
            case AnimCondition::Mode::Less:
                ok = v < c.value;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::evaluateTransitions() {
    // Transitions from any state come first, then those of the current state, each in listed order.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& t : controller.transitions) {
            if ((pass == 0) != (t.from < 0) || (pass == 1 && t.from != state_)) continue;
            bool trigger = std::any_of(t.conditions.begin(), t.conditions.end(), [](const AnimCondition& c) {
                return c.mode == AnimCondition::Mode::Trigger;
            });
            // Without a trigger an any-state transition into the playing state would restart it each frame.
            if (t.from < 0 && t.to == state_ && !trigger) continue;
            // Normalised time counts loops, so an exit time of 0.9 stays met from then on, for
            // example at 1.2 in the second loop.
            if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
            if (!conditionsHold(t)) continue;
            // Triggers are used up only when the transition is taken; one that fails leaves them
            // set.
            for (auto& c : t.conditions)
                if (c.mode == AnimCondition::Mode::Trigger) values_[static_cast<size_t>(c.param)] = 0;
            enter(t.to);
            return true;
        }
    return false;
}

void Animator::advance(float dt) {
    if (state_ < 0 || dt <= 0 || !active()) return;
    uint64_t gen = generation_;
    const AnimState& s = controller.states[static_cast<size_t>(state_)];
    if (s.length <= 0) {
        if (!ended_) {
            // The flags change before the events fire, so that an event calling enter() does not
            // have its reset overwritten.
            ended_ = true;
            fresh_ = false;
            fireEvents(0, INFINITY, true);
        }
    } else {
        float remaining = dt;
        // Bounded: a tiny looping state under a huge frame time skips whole loops rather than hang.
        for (int guard = 0; guard < 64 && !ended_ && remaining > 0; ++guard) {
            // Looping state of length 1 at 0.8 with dt 0.5: to is 1.3, events in (0.8, 1] fire,
            // 0.3 remains, and the next round fires 0 to 0.3 and stops there.
            float to = time_ + remaining;
            bool fresh = fresh_;
            fresh_ = false;
            if (to < s.length) {
                fireEvents(time_, to, fresh);
                if (gen == generation_) time_ = to;
                break;
            }
            remaining = to - s.length;
            float from = time_;
            time_ = s.length;
            if (!s.loop) ended_ = true;
            fireEvents(from, s.length, fresh);  // the end of the state included
            // Time left over is dropped when the state changed; the new state starts at 0 on the
            // next advance.
            if (gen != generation_ || !active()) break;
            if (s.loop) {
                time_ = 0;
                ++loops_;
                fresh_ = true;
            }
        }
    }
    // Parameters set by this pass's events already count here. A state entered by an event is not
    // tested until it has been advanced itself.
    if (gen == generation_ && active()) evaluateTransitions();
}

}  // namespace ef
