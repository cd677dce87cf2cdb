/*
 * Passes a component's requests on to the world of its object: routines and delayed calls to the
 * scheduler, lines to the log. These calls need the component to be attached to an object first.
 */
#include "platform/core/component.h"

#include <cstdio>
#include <exception>

#include "platform/core/registry.h"
#include "platform/core/scheduler.h"
#include "platform/core/world.h"

namespace ef {

Component::~Component() = default;

World& Component::world() const {
    return object_->world();
}

const ClassInfo& Component::classInfo() const {
    if (!class_) {
        std::fprintf(stderr, "emberfrost: component %s is not registered\n", typeid(*this).name());
        std::terminate();
    }
    return *class_;
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // Without an object, or on a template, only the flag changes; otherwise the world works out
    // the activity again.
    if (object_ && !object_->isTemplate()) world().refreshActivation(*object_);
}

void Component::startRoutine(Routine r) {
    world().scheduler().start(*this, std::move(r));
}

void Component::callLater(float seconds, std::function<void()> f) {
    world().scheduler().callLater(*this, seconds, std::move(f));
}

void Component::stopRoutines() {
    world().scheduler().cancel(*this);
}

void Component::log(std::string_view line) const {
    object_->world().log().write(line);
}

void Routine::promise_type::unhandled_exception() {
    std::fprintf(stderr, "emberfrost: a routine threw an exception\n");
    std::terminate();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    // The wait is registered with the scheduler of the owner's world, so the promise needs its
    // owner before the first wait.
    Component* owner = h.promise().owner;
    owner->world().scheduler().suspend(h, seconds);
}

}  // namespace ef
