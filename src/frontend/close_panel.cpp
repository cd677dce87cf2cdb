/*
 * Hides a panel on a button press: Close plays the click if one is set, then hides the given panel
 * or, without one, its own object.
 */
#include "frontend/close_panel.h"

#include "platform/media/audio_source.h"

EF_COMPONENT(ClosePanel);

void ClosePanel::describe(ef::ClassBuilder<ClosePanel>& c) {
    c.field("panel", &ClosePanel::panel);
    c.field("audioClick", &ClosePanel::audioClick);
    c.operation("Close", &ClosePanel::Close);
}

void ClosePanel::Close() {
    if (ef::AudioSource* s = audioClick.get()) s->play();
    ef::GameObject* target = panel ? panel.get() : &object();
    target->setShown(false);
}
