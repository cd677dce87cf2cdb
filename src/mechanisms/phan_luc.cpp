#include "mechanisms/phan_luc.h"

#include <algorithm>

#include "platform/core/world.h"

namespace {
/// Lift per second of smoothed frame time, applied every physics step.
constexpr float kLift = 10.0f;
}  // namespace

void phanLuc::describe(ef::ClassBuilder<phanLuc>&) {}
EF_COMPONENT(phanLuc);

void phanLuc::onPhysicsStep() {
    // Trigger events follow the step's handlers, so this opens the step's record.
    lifted_.clear();
}

void phanLuc::onTriggerEnter(const ef::TriggerContact& t) {
    lift(t.other);
}

void phanLuc::onTriggerStay(const ef::TriggerContact& t) {
    lift(t.other);
}

void phanLuc::lift(ef::GameObject* other) {
    if (!other || std::find(lifted_.begin(), lifted_.end(), other) != lifted_.end()) return;
    lifted_.push_back(other);
    ef::Vec3 p = other->position();
    p.y += kLift * world().time().smoothDeltaTime();
    other->setPosition(p);
}
