#pragma once
// Components: the behaviour attached to scene objects, and the events the engine sends them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ef {

class Collider;
class World;
struct ClassInfo;

struct ContactPoint {
    /// World point of contact.
    Vec2 point;
    /// Unit normal pointing from the other object towards the receiver.
    Vec2 normal;
};

/// A contact between one collider of the receiver and one collider of the other object.
struct Contact {
    /// The other object; nullptr when it has been removed (only possible in an end event).
    GameObject* other = nullptr;
    /// The other object's tag (kept even when it has been removed).
    std::string_view otherTag;
    Collider* collider = nullptr;
    Collider* otherCollider = nullptr;
    /// False when the collision response is off (a one-way collider letting the other pass).
    bool enabled = true;
    /// 0, 1 or 2 (0 only in end events).
    int pointCount = 0;
    ContactPoint points[2];
};

/// A trigger area overlapping a collider; one of `collider` / `otherCollider` is a trigger.
struct TriggerContact {
    GameObject* other = nullptr;
    std::string_view otherTag;
    Collider* collider = nullptr;
    Collider* otherCollider = nullptr;
};

/// The handlers a component class overrides, one bit each. The engine calls a component's handler
/// only when its class has it, and keeps its frame lists to the components that do.
struct Handles {
    enum : uint16_t {
        FirstTick = 1 << 0,
        Frame = 1 << 1,
        AfterFrame = 1 << 2,
        PhysicsStep = 1 << 3,
        ContactBegin = 1 << 4,
        ContactPersist = 1 << 5,
        ContactEnd = 1 << 6,
        TriggerEnter = 1 << 7,
        TriggerStay = 1 << 8,
        TriggerExit = 1 << 9,
        AppPause = 1 << 10,
        All = (1 << 11) - 1
    };
};

class Component {
  public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& object() const { return *object_; }
    World& world() const;
    /// The registered class (name, fields, operations).
    const ClassInfo& classInfo() const;

    bool enabled() const { return enabled_; }
    /// Enables or disables; runs the enable / disable handlers when activity changes.
    void setEnabled(bool e);
    /// Enabled and its object shown in the hierarchy: only active components get ticks and events.
    bool active() const { return active_; }
    bool created() const { return created_; }
    /// The handlers this component's class overrides (Handles bits).
    uint16_t handlers() const { return handlers_; }

    /// Starts a waiting routine owned by this component; it runs at once up to its first wait.
    void startRoutine(Routine r);
    /// Calls f after `seconds` of game time (0: next frame), unless this component's object is removed.
    void callLater(float seconds, std::function<void()> f);
    /// Ends this component's routines and delayed calls.
    void stopRoutines();
    /// Writes a line to the debug log.
    void log(std::string_view line) const;

    // Handlers. Override what the component needs; the engine calls them only while the component
    // is active (creation excepted). Use the world's time, never the wall clock, or pause breaks.
    // Object creation / removal inside a handler is allowed: new components are created at once and
    // get their first tick next frame; removals happen at the end of the frame.

    /// Once, the first time the object is shown in the hierarchy (even if this component is disabled).
    virtual void onCreate() {}
    /// Each time the component becomes active (after creation).
    virtual void onEnable() {}
    /// Each time the component stops being active, and on removal.
    virtual void onDisable() {}
    /// Once, before the first physics step and frame tick.
    virtual void onFirstTick() {}
    /// Each frame.
    virtual void onFrame() {}
    /// Each frame, after frame ticks, routines and animations.
    virtual void onAfterFrame() {}
    /// Each fixed physics step, before the world steps; deltaTime() is the step length.
    virtual void onPhysicsStep() {}
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactPersist(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onTriggerEnter(const TriggerContact&) {}
    virtual void onTriggerStay(const TriggerContact&) {}
    virtual void onTriggerExit(const TriggerContact&) {}
    /// The application lost (paused = true) or regained focus.
    virtual void onAppPause(bool /*paused*/) {}

  private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    const ClassInfo* class_ = nullptr;
    const std::type_info* type_ = nullptr;  // the most derived type, set when added to an object
    bool enabled_ = true;
    bool active_ = false;
    bool created_ = false;
    bool started_ = false;
    bool starting_ = false;                // waiting in the world's list for its first tick
    uint16_t handlers_ = Handles::All;     // set from the class when the component is added
    uint32_t index_ = 0;                   // position among its object's components
};

namespace detail {
template <class P>
struct MemberOf;
template <class R, class C, class... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
/// True when the member named by `P` is Component's own (not overridden).
template <class P>
constexpr bool isComponentsOwn = std::is_same_v<typename MemberOf<P>::type, Component>;
}  // namespace detail

/// The handlers T overrides. A handler T hides from outside (declared private or protected) counts
/// as overridden.
template <class T>
constexpr uint16_t handlersOf() {
    uint16_t mask = 0;
#define EF_HANDLER_BIT(fn, bit)                                                               \
    if constexpr (requires { &T::fn; }) {                                                     \
        if constexpr (!detail::isComponentsOwn<decltype(&T::fn)>) mask |= Handles::bit;       \
    } else {                                                                                  \
        mask |= Handles::bit;                                                                 \
    }
    EF_HANDLER_BIT(onFirstTick, FirstTick)
    EF_HANDLER_BIT(onFrame, Frame)
    EF_HANDLER_BIT(onAfterFrame, AfterFrame)
    EF_HANDLER_BIT(onPhysicsStep, PhysicsStep)
    EF_HANDLER_BIT(onContactBegin, ContactBegin)
    EF_HANDLER_BIT(onContactPersist, ContactPersist)
    EF_HANDLER_BIT(onContactEnd, ContactEnd)
    EF_HANDLER_BIT(onTriggerEnter, TriggerEnter)
    EF_HANDLER_BIT(onTriggerStay, TriggerStay)
    EF_HANDLER_BIT(onTriggerExit, TriggerExit)
    EF_HANDLER_BIT(onAppPause, AppPause)
#undef EF_HANDLER_BIT
    return mask;
}

template <class T>
Ref<T>::Ref(T* c) : owner_(c ? &static_cast<const Component*>(c)->object() : nullptr), ptr_(c) {}

}  // namespace ef
