#include "mechanisms/switch_sound.h"

#include "mechanisms/gat_can.h"
#include "mechanisms/pressure_button.h"

void SwitchSound::describe(ef::ClassBuilder<SwitchSound>& c) {
    c.field("sound", &SwitchSound::sound);
    c.field("last", &SwitchSound::last);
}
EF_COMPONENT(SwitchSound);

bool SwitchSound::state() const {
    if (const auto* button = object().get<PressureButton>()) return button->isDown();
    if (const auto* lever = object().get<gatCan>()) return lever->lean() > 0;
    return false;
}

void SwitchSound::onFirstTick() {
    sound = ef::Ref<ef::AudioSource>(object().get<ef::AudioSource>());
    last = state();
}

void SwitchSound::onAfterFrame() {
    const bool now = state();
    // A lever sounds each way it tips; a button only as it goes down.
    const bool sounds = object().get<gatCan>() ? now != last : now && !last;
    if (sounds && sound) sound->play();
    last = now;
}
