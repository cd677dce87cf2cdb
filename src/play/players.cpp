/*
 * Holds the choice between one and two players, and in two-player mode gives each character its
 * keys and pad. The choice lives in chosenTwo for this run and in the settings store for later
 * ones: choose sets both, startIn only the first. steer and the deviceLine functions all get the
 * pad from padFor, so the pause text names the pad that is really read. The text functions use a
 * fixed catalogue text while the keys are at their defaults, and otherwise fill a pattern with the
 * keys in use.
 */
#include "play/players.h"

#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/scene/settings.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"
#include "play/controls.h"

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
    // Pads past the second are ignored: with three plugged in, fire still has pad 0 and ice pad 1.
    if (padCount >= 2) return fireCharacter ? 0 : 1;
    if (padCount == 1) return fireCharacter ? -1 : 0;
    return -1;
}

Steer steer(ef::World& world, bool fireCharacter) {
    using controls::heldOn;
    // The character's own keys (A D W, the arrows or the player's), and its pad's buttons.
    int pad = padFor(fireCharacter, world.input().padCount());
    if (fireCharacter)
        return {heldOn(world, controls::FireLeft, pad), heldOn(world, controls::FireRight, pad),
                heldOn(world, controls::FireJump, pad)};
    return {heldOn(world, controls::IceLeft, pad), heldOn(world, controls::IceRight, pad),
            heldOn(world, controls::IceJump, pad)};
}

std::string deviceLine(const ef::Catalogue& texts, bool fireCharacter, int padCount) {
    const std::string& keys = texts.text(fireCharacter ? "players.fireKeys" : "players.iceKeys");
    int pad = padFor(fireCharacter, padCount);
    if (pad < 0) return keys;
    // padFor counts from 0, but the player reads pad numbers from 1.
    return texts.format("players.andPad", {{"keys", keys}, {"pad", std::to_string(pad + 1)}});
}

std::string deviceLine(ef::World& world, bool fireCharacter, int padCount) {
    using namespace controls;
    const ef::Catalogue& texts = world.catalogue();
    Action left = fireCharacter ? FireLeft : IceLeft, right = fireCharacter ? FireRight : IceRight,
           jump = fireCharacter ? FireJump : IceJump;
    // One changed key is enough to leave the fixed text; the line then lists all three keys,
    // changed or not.
    if (atDefaults(world, {left, right, jump})) return deviceLine(texts, fireCharacter, padCount);
    std::string keys = texts.format(fireCharacter ? "players.fireOwnKeys" : "players.iceOwnKeys",
                                    {{"left", keysOf(world, left)},
                                     {"right", keysOf(world, right)},
                                     {"jump", keysOf(world, jump)}});
    int pad = padFor(fireCharacter, padCount);
    if (pad < 0) return keys;
    // The pad is added here as well, because the other overload would start from the default keys'
    // text.
    return texts.format("players.andPad", {{"keys", keys}, {"pad", std::to_string(pad + 1)}});
}

std::string onePlayerLine(ef::World& world) {
    using namespace controls;
    const ef::Catalogue& texts = world.catalogue();
    if (atDefaults(world, {Left, Right, Jump})) return texts.text("players.onePlayerKeys");
    return texts.format("players.onePlayerOwnKeys",
                        {{"left", keysOf(world, Left)}, {"right", keysOf(world, Right)}, {"jump", keysOf(world, Jump)}});
}

std::string swapLine(ef::World& world) {
    using namespace controls;
    const ef::Catalogue& texts = world.catalogue();
    if (atDefaults(world, {Swap})) return texts.text("players.swapKeys");
    return texts.format("players.swapOwnKeys", {{"keys", keysOf(world, Swap, true)}});
}

}  // namespace players

namespace {
// The stored choice, unless the command line asked for a number of players.
void takeChoiceAtStart(ef::World& world) {
    // Zero means no number was asked for, so the stored choice is used. 2 gives two players and
    // any other number gives one.
    int asked = world.options().players;
    // startIn and not choose, so that a number from the command line holds for this run and leaves
    // the stored choice as it was.
    players::startIn(asked ? asked == 2 : players::stored(world.settings()));
}
EF_GAME_START(takeChoiceAtStart);
}  // namespace
