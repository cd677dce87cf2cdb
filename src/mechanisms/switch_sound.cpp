/*
 * Polls the device after each frame and compares its state with the remembered one, so the device
 * needs no knowledge of the sound.
 */
#include "mechanisms/switch_sound.h"

#include "mechanisms/gat_can.h"
#include "mechanisms/pressure_button.h"

void SwitchSound::describe(ef::ClassBuilder<SwitchSound>& c) {
    c.field("sound", &SwitchSound::sound);
    c.field("last", &SwitchSound::last);
}
EF_COMPONENT(SwitchSound);

bool SwitchSound::state() const {
    // A button takes precedence over a lever; with neither, the state stays false and nothing
    // sounds.
    if (const PressureButton* b = button.get()) return b->isDown();
    if (const gatCan* l = lever.get()) return l->lean() > 0;
    return false;
}

void SwitchSound::onFirstTick() {
    sound = ef::Ref<ef::AudioSource>(object().get<ef::AudioSource>());
    button = ef::Ref<PressureButton>(object().get<PressureButton>());
    lever = ef::Ref<gatCan>(object().get<gatCan>());
    // Starting from the real state keeps a lever that already leans from sounding on the first
    // frame.
    last = state();
}

void SwitchSound::onAfterFrame() {
    const bool now = state();
    // A lever sounds each way it tips; a button only as it goes down.
    const bool sounds = lever ? now != last : now && !last;
    if (sounds && sound) sound->play();
    last = now;
}
