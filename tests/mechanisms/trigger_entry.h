#pragma once
// Delivers a trigger entry straight to a component, as the physics would when `other` walks in.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

inline void enter(ef::Component& c, ef::GameObject& other) {
    ef::TriggerContact t;
    t.other = &other;
    t.otherTag = other.tag();
    c.onTriggerEnter(t);
}
