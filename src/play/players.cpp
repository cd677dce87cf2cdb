#include "play/players.h"

#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/scene/settings.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"

namespace players {

namespace {
bool chosenTwo = false;
}

void startIn(bool two) {
    chosenTwo = two;
}

bool twoPlayers() {
    return chosenTwo;
}

bool stored(const ef::Settings& settings) {
    return settings.getInt(kKey, 1) == 2;
}

void choose(ef::Settings& settings, bool two) {
    chosenTwo = two;
    settings.setInt(kKey, two ? 2 : 1);
    settings.flush();
}

int padFor(bool fireCharacter, int padCount) {
    if (padCount >= 2) return fireCharacter ? 0 : 1;
    if (padCount == 1) return fireCharacter ? -1 : 0;
    return -1;
}

Steer steer(const ef::Input& in, bool fireCharacter) {
    using ef::GamepadButton;
    using ef::Key;
    Steer s;
    // The keys themselves, not what WASD and the pads also stand for in one-player play.
    if (fireCharacter) {
        s = {in.keyboardHeld(Key::A), in.keyboardHeld(Key::D), in.keyboardHeld(Key::W)};
    } else {
        s = {in.keyboardHeld(Key::Left), in.keyboardHeld(Key::Right), in.keyboardHeld(Key::Up)};
    }
    int pad = padFor(fireCharacter, in.padCount());
    if (pad >= 0) {
        s.left = s.left || in.held(pad, GamepadButton::DpadLeft);
        s.right = s.right || in.held(pad, GamepadButton::DpadRight);
        s.jump = s.jump || in.held(pad, GamepadButton::A) || in.held(pad, GamepadButton::DpadUp);
    }
    return s;
}

std::string deviceLine(const ef::Catalogue& texts, bool fireCharacter, int padCount) {
    const std::string& keys = texts.text(fireCharacter ? "players.fireKeys" : "players.iceKeys");
    int pad = padFor(fireCharacter, padCount);
    if (pad < 0) return keys;
    return texts.format("players.andPad", {{"keys", keys}, {"pad", std::to_string(pad + 1)}});
}

}  // namespace players

namespace {
// The stored choice, unless the command line asked for a number of players.
void takeChoiceAtStart(ef::World& world) {
    int asked = world.options().players;
    players::startIn(asked ? asked == 2 : players::stored(world.settings()));
}
EF_GAME_START(takeChoiceAtStart);
}  // namespace
