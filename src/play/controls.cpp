/*
 * Ties the Action values to entries of the world's action table and turns bindings into text for
 * the player. The start hook loads the stored bindings. Functions here that look up an action in
 * the table call declare first, so they also work before that hook has run; store does not, and
 * saves the table as it stands.
 */
#include "play/controls.h"

#include "platform/core/log.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/scene/settings.h"
#include "platform/ui/actions.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"

namespace controls {

namespace {

using ef::GamepadButton;
using ef::Key;

// Indexed by Action, so the order must match the enum. Each name is also part of a catalogue key,
// "keys.action.jump" for Jump, so renaming one needs its text renamed too.
constexpr const char* kNames[Count] = {"left",      "right",    "jump",    "swap",     "pause",  "fireLeft",
                                       "fireRight", "fireJump", "iceLeft", "iceRight", "iceJump"};

}  // namespace

void declare(ef::World& world) {
    ef::Actions& a = world.actions();
    // A filled table is left alone, which makes repeated calls cheap and keeps the player's
    // bindings.
    if (a.size() > 0) return;
    using B = GamepadButton;
    const unsigned one = kOnePlayer, two = kTwoPlayers;
    // The add calls must follow the enum's order, because held and heldOn pass the Action value as
    // the table index. The two numbers are the key groups and the pad groups: Left (1) and
    // FireLeft (2) can both have A as their groups share no bit, while Pause takes every group.
    a.add(kNames[Left], one, one, {Key::Left, Key::A}, {B::DpadLeft});
    a.add(kNames[Right], one, one, {Key::Right, Key::D}, {B::DpadRight});
    a.add(kNames[Jump], one, one, {Key::Up, Key::W}, {B::A, B::DpadUp});
    a.add(kNames[Swap], one, one, {Key::Tab, Key::Space}, {B::X, B::Y});
    // Escape pauses anyway (the back key); the pause action's keys are the player's extra ones.
    a.add(kNames[Pause], one | two, one | kFirePad | kIcePad, {}, {B::Start});
    a.add(kNames[FireLeft], two, kFirePad, {Key::A}, {B::DpadLeft});
    a.add(kNames[FireRight], two, kFirePad, {Key::D}, {B::DpadRight});
    a.add(kNames[FireJump], two, kFirePad, {Key::W}, {B::A, B::DpadUp});
    a.add(kNames[IceLeft], two, kIcePad, {Key::Left}, {B::DpadLeft});
    a.add(kNames[IceRight], two, kIcePad, {Key::Right}, {B::DpadRight});
    a.add(kNames[IceJump], two, kIcePad, {Key::Up}, {B::A, B::DpadUp});
    a.reserve(Key::Escape);
    a.reserve(Key::F11);
}

void loadStored(ef::World& world) {
    declare(world);
    std::vector<std::string> errors;
    const ef::Settings& settings = world.settings();
    std::string file = settings.path().empty() ? "the settings" : settings.path();
    world.actions().load(settings, kPrefix, file, errors);
    for (const std::string& e : errors) world.log().write("keys: " + e);
}

void store(ef::World& world) {
    world.actions().save(world.settings(), kPrefix);
    world.settings().flush();
}

void resetDefaults(ef::World& world) {
    declare(world);
    world.actions().resetDefaults();
    // Stored at once, or the next start would read the old bindings back.
    store(world);
}

bool held(ef::World& world, Action a) {
    declare(world);
    return world.actions().held(a, world.input());
}

bool heldOn(ef::World& world, Action a, int pad) {
    declare(world);
    return world.actions().heldOn(a, world.input(), pad);
}

std::string actionName(const ef::Catalogue& texts, int action) {
    // Takes an int because the index may be none of the actions: -1 or Count gives the reserved
    // text instead of reading outside kNames.
    if (action < 0 || action >= Count) return texts.text("keys.reserved");
    return texts.text(std::string("keys.action.") + kNames[action]);
}

std::string keysOf(ef::World& world, Action a, bool withPads) {
    declare(world);
    const ef::Catalogue& texts = world.catalogue();
    const ef::Actions::Binding& b = world.actions().at(a).bound;
    std::string out;
    // The slash goes in only once there is text before it, and empty slots are skipped: the
    // default Left gives "←/A".
    auto add = [&](const std::string& label) { out += (out.empty() ? "" : "/") + label; };
    for (const auto& k : b.keys)
        if (k) add(keyLabel(texts, *k));
    if (withPads)
        for (const auto& p : b.pads)
            if (p) add(padLabel(texts, *p));
    return out.empty() ? "\u2014" : out;
}

bool atDefaults(ef::World& world, std::initializer_list<Action> actions) {
    declare(world);
    // Compares whole bindings, so one changed pad button is enough for false; an empty list gives
    // true.
    for (Action a : actions)
        if (!(world.actions().at(a).bound == world.actions().at(a).defaults)) return false;
    return true;
}

std::string keyLabel(const ef::Catalogue& texts, Key k) {
    switch (k) {
        case Key::Left:
            return "\u2190";
        case Key::Right:
            return "\u2192";
        case Key::Up:
            return "\u2191";
        case Key::Down:
            return "\u2193";
        case Key::Escape:
            return texts.text("keys.name.escape");
        case Key::Space:
            return texts.text("keys.name.space");
        case Key::Tab:
            return texts.text("keys.name.tab");
        case Key::Enter:
            return texts.text("keys.name.enter");
        case Key::F11:
            return "F11";
        default:
            break;
    }
    std::string name(ef::keyName(k));
    // Right only for names made of a to z: 'w' is 119 - 97 + 65 = 87, 'W'. A key with other
    // characters in its name needs its own case above.
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string padLabel(const ef::Catalogue& texts, GamepadButton b) {
    return texts.text("keys.pad." + std::string(ef::gamepadButtonName(b)));
}

}  // namespace controls

namespace {
// The player's keys before the first scene.
void loadAtStart(ef::World& world) {
    controls::loadStored(world);
}
EF_GAME_START(loadAtStart);
}  // namespace
