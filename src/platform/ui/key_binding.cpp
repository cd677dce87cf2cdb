#include "platform/ui/key_binding.h"

#include <algorithm>

#include "platform/ui/actions.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace ef {

EF_COMPONENT(KeyBinding);

void KeyBinding::describe(ClassBuilder<KeyBinding>& c) {
    c.field("keys", &KeyBinding::keys);
    c.field("gamepad", &KeyBinding::gamepad);
    c.field("action", &KeyBinding::action);
}

void KeyBinding::resolve() {
    keys_.clear();
    pads_.clear();
    for (auto& n : keys) {
        if (auto k = keyFromName(n))
            keys_.push_back(*k);
        else
            log("KeyBinding on '" + object().path() + "': unknown key '" + n + "'");
    }
    for (auto& n : gamepad) {
        if (auto b = gamepadButtonFromName(n))
            pads_.push_back(*b);
        else
            log("KeyBinding on '" + object().path() + "': unknown gamepad button '" + n + "'");
    }
}

void KeyBinding::resolveAction() {
    if (action.empty()) return;
    const Actions& actions = world().actions();
    if (actions.generation() == actionGeneration_) return;
    actionGeneration_ = actions.generation();
    int a = actions.find(action);
    if (a < 0) {
        if (actions.size() > 0 && fromAction_) resolve();
        if (actions.size() > 0) log("KeyBinding on '" + object().path() + "': unknown action '" + action + "'");
        fromAction_ = false;
        return;
    }
    fromAction_ = true;
    keys_.clear();
    pads_.clear();
    for (const auto& k : actions.at(a).bound.keys)
        if (k) keys_.push_back(*k);
    for (const auto& b : actions.at(a).bound.pads)
        if (b) pads_.push_back(*b);
}

void KeyBinding::onCreate() {
    resolve();
    resolveAction();
}

void KeyBinding::onEnable() {
    world().ui().addKeyBinding(this);
}

void KeyBinding::onDisable() {
    world().ui().removeKeyBinding(this);
    // A key still down when the object goes away must not leave the widget pressed.
    if (held_) {
        held_ = false;
        world().ui().release(object());
    }
}

bool KeyBinding::uses(Key k) const {
    return std::find(keys_.begin(), keys_.end(), k) != keys_.end();
}

bool KeyBinding::uses(GamepadButton b) const {
    return std::find(pads_.begin(), pads_.end(), b) != pads_.end();
}

void KeyBinding::update(const Input& input) {
    resolveAction();
    bool wentDown = false, anyHeld = false;
    for (Key k : keys_) {
        // An action's keys are the keys themselves (a rebound "a" is not the left arrow too).
        wentDown |= fromAction_ ? input.keyboardWentDown(k) : input.wentDown(k);
        anyHeld |= fromAction_ ? input.keyboardHeld(k) : input.held(k);
    }
    for (GamepadButton b : pads_) {
        wentDown |= input.wentDown(b);
        anyHeld |= input.held(b);
    }
    Ui& ui = world().ui();
    // Only what a pointer could press: not a button under a panel that covers it.
    if (wentDown && !held_ && !ui.blocked() && ui.reachable(object())) {
        held_ = true;
        ui.press(object());
    }
    // A tap that went down and up within one frame still presses, releases and clicks.
    if (held_ && !anyHeld) {
        held_ = false;
        ObjectRef self = object();
        ui.release(object());
        if (self && !ui.blocked() && ui.reachable(*self)) ui.click(*self);
    }
}

}  // namespace ef
