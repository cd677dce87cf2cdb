#include "platform/ui/key_binding.h"

#include <algorithm>

#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace ef {

EF_COMPONENT(KeyBinding);

void KeyBinding::describe(ClassBuilder<KeyBinding>& c) {
    c.field("keys", &KeyBinding::keys);
    c.field("gamepad", &KeyBinding::gamepad);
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

void KeyBinding::onCreate() {
    resolve();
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
    bool wentDown = false, anyHeld = false;
    for (Key k : keys_) {
        wentDown |= input.wentDown(k);
        anyHeld |= input.held(k);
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
