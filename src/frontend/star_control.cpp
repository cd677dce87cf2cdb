/*
 * Lights the stars up to the one pressed, then closes the prompt. A high rating also opens the
 * store link and writes the gate key to the settings. The stars start hidden, and both kinds of
 * rating share the same closing step.
 */
#include "frontend/star_control.h"

#include "frontend/store_link.h"
#include "platform/core/world.h"
#include "platform/scene/settings.h"
#include "play/progress.h"

EF_COMPONENT(starControl);

namespace {
void setShown(const ef::ObjectRef& obj, bool shown) {
    if (ef::GameObject* o = obj.get()) o->setShown(shown);
}
}  // namespace

void starControl::describe(ef::ClassBuilder<starControl>& c) {
    c.field("starObj", &starControl::starObj);
    c.field("khung", &starControl::khung);
    c.field("popSL", &starControl::popSL);
    c.field("Par", &starControl::Par);
    c.operation("clickStar", &starControl::clickStar);
    c.operation("ClosePopUp", &starControl::ClosePopUp);
}

void starControl::onFirstTick() {
    for (auto& star : starObj) setShown(star, false);
}

// Sets every star, not just the new ones: index 2 shows positions 0, 1 and 2 and hides the rest,
// whatever was lit before.
void starControl::light(int index) {
    for (size_t j = 0; j < starObj.size(); ++j) setShown(starObj[j], static_cast<int>(j) <= index);
}

void starControl::clickStar(int index) {
    if (index < kHighRating) {
        setShown(khung, false);
        light(index);
        ClosePopUp();
        return;
    }
    light(index);
    frontend::openStoreLink(world());
    ClosePopUp();
    world().settings().setInt(progress::kRateOpenMap, 0);
    // Flushed at once so that the lifted gate doesn't wait for a later save.
    world().settings().flush();
    log("rate game");
}

void starControl::ClosePopUp() {
    setShown(Par, false);
    setShown(khung, true);
    setShown(popSL, false);
}
