/*
 * Steps a position through a fixed number of pages, hiding the page left behind and showing the
 * new one. Going right raises the position first and lets Enable do the swap and the wrap; going
 * left does its own, because Enable only hides the page before the current one.
 */
#include "frontend/tips_controller.h"

#include <string>

#include "frontend/store_link.h"
#include "platform/core/world.h"

EF_COMPONENT(TipsController);

void TipsController::describe(ef::ClassBuilder<TipsController>& c) {
    c.field("Tips", &TipsController::Tips);
    c.field("i", &TipsController::i);
    c.operation("Left", &TipsController::Left);
    c.operation("Right", &TipsController::Right);
    c.operation("Enable", &TipsController::Enable);
    c.operation("Rateus", &TipsController::Rateus);
}

void TipsController::onCreate() {
    if (Tips.size() < static_cast<size_t>(kPages))
        log("TipsController on '" + object().path() + "': Tips holds " + std::to_string(Tips.size()) +
            " pages, needs " + std::to_string(kPages));
}

void TipsController::onFirstTick() {
    Enable();
}

// Positions outside the list and empty references are ignored, so a short list still pages, with
// nothing shown at the gaps.
void TipsController::show(int page, bool shown) {
    auto at = static_cast<size_t>(page);
    if (page < 0 || at >= Tips.size()) return;
    if (ef::GameObject* o = Tips[at].get()) o->setShown(shown);
}

void TipsController::Enable() {
    if (i == 0) {
        // Position 0 hides nothing, as on the first tick no other page has been shown from here.
        show(0, true);
    } else if (i == kPages) {
        show(kPages - 1, false);
        i = 0;
        show(0, true);
    } else {
        show(i - 1, false);
        show(i, true);
    }
}

void TipsController::Right() {
    ++i;
    Enable();
}

void TipsController::Left() {
    if (i == 0) {
        i = kPages - 1;
        show(0, false);
        show(i, true);
    } else {
        show(i, false);
        --i;
        show(i, true);
    }
}

void TipsController::Rateus() {
    frontend::openStoreLink(world());
}
