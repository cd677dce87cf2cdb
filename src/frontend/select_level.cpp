/*
 * On its first tick it finds the button beside it and registers a listener that plays the click
 * and loads the scene numbered by the level field. A missing sound does not stop the load.
 */
#include "frontend/select_level.h"

#include "platform/core/world.h"
#include "platform/media/audio_source.h"
#include "platform/scene/scenes.h"
#include "platform/ui/ui_widgets.h"

EF_COMPONENT(selectLevel);

void selectLevel::describe(ef::ClassBuilder<selectLevel>& c) {
    c.field("level", &selectLevel::level);
    c.field("audioClick", &selectLevel::audioClick);
    c.field("btn", &selectLevel::btn);
    c.operation("selectLV", &selectLevel::selectLV);
}

void selectLevel::onFirstTick() {
    btn = ef::Ref<ef::Button>(object().get<ef::Button>());
    // The button loads the level itself: the scene needs no binding.
    if (ef::Button* b = btn.get()) {
        ef::Ref<selectLevel> self(this);
        // The listener holds a reference it checks on each click, not a bare pointer, so a click
        // after this component has gone does nothing.
        b->addListener([self] {
            if (selectLevel* s = self.get()) s->selectLV();
        });
    }
}

void selectLevel::selectLV() {
    if (ef::AudioSource* s = audioClick.get()) s->play();
    world().scenes().load(level);
}
