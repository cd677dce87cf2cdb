/*
 * Two click handlers pass the choice to the players module, and each frame the button colours are
 * set from what that module reports. The handlers therefore never touch the images, and a choice
 * made elsewhere shows here too.
 */
#include "frontend/players_choice.h"

#include "platform/core/world.h"
#include "play/players.h"

EF_COMPONENT(PlayersChoice);

namespace {
// The button not chosen is dimmed.
constexpr ef::Color kChosen{1, 1, 1, 1};
constexpr ef::Color kNotChosen{0.55f, 0.6f, 0.7f, 0.75f};
}  // namespace

void PlayersChoice::describe(ef::ClassBuilder<PlayersChoice>& c) {
    c.field("one", &PlayersChoice::one);
    c.field("two", &PlayersChoice::two);
    c.operation("chooseOne", &PlayersChoice::chooseOne);
    c.operation("chooseTwo", &PlayersChoice::chooseTwo);
}

void PlayersChoice::chooseOne() {
    players::choose(world().settings(), false);
}

void PlayersChoice::chooseTwo() {
    players::choose(world().settings(), true);
}

void PlayersChoice::onFrame() {
    bool chosenTwo = players::twoPlayers();
    // Exactly one of the two gets the lit colour; an unset image is skipped.
    if (ef::Image* i = one.get()) i->color = chosenTwo ? kNotChosen : kChosen;
    if (ef::Image* i = two.get()) i->color = chosenTwo ? kChosen : kNotChosen;
}
