/*
 * Plays and stops named sounds through the world's audio manager, behind one static switch that a
 * UI button flips. The front records itself in Instance on creation; ensure spawns it from a
 * prefab while Instance is empty, and the button goes through Instance to silence what is playing.
 */
#include "frontend/audio_control.h"

#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/ui/ui_widgets.h"

EF_COMPONENT(AudioControl);
EF_COMPONENT(buttongSoundControl);

ef::Ref<AudioControl> AudioControl::Instance;
bool AudioControl::enbaleSound = true;

void AudioControl::describe(ef::ClassBuilder<AudioControl>& c) {
    c.staticField("Instance", &AudioControl::Instance);
    c.staticField("enbaleSound", &AudioControl::enbaleSound);
    c.operation("OpenSound", &AudioControl::OpenSound);
    c.operation("StopSound", &AudioControl::StopSound);
    c.operation("StopAllSound", &AudioControl::StopAllSound);
}

void AudioControl::onCreate() {
    Instance = ef::Ref<AudioControl>(this);
    world().keepAlive(object());
}

// The switch is tested only when a sound starts, so flipping it does not touch one already
// playing; ClickSound calls StopAllSound for that.
void AudioControl::OpenSound(const std::string& name) {
    if (!enbaleSound) return;
    world().audio().playNamed(name, 1.0f, 1.0f, 0.0f);
}

void AudioControl::StopSound(const std::string& name) {
    world().audio().stopNamed(name);
}

void AudioControl::StopAllSound() {
    world().audio().stopAllNamed();
}

// Does nothing if the prefab is not found, so Instance can still be empty afterwards and users
// must test it.
void AudioControl::ensure(ef::World& world) {
    if (Instance) return;
    if (ef::GameObject* front = world.prefab("prefabs/music.json")) world.spawn(*front, {0, 0, 0}, 0);
}

void buttongSoundControl::describe(ef::ClassBuilder<buttongSoundControl>& c) {
    c.field("sprOn", &buttongSoundControl::sprOn);
    c.field("sprOff", &buttongSoundControl::sprOff);
    c.field("_img", &buttongSoundControl::_img);
    c.operation("ClickSound", &buttongSoundControl::ClickSound);
}

// The picture is chosen anew at each enabling, so it also follows changes made while the button
// was disabled.
void buttongSoundControl::onEnable() {
    _img = ef::Ref<ef::Image>(object().get<ef::Image>());
    if (ef::Image* img = _img.get()) img->picture = AudioControl::enbaleSound ? sprOn : sprOff;
}

void buttongSoundControl::ClickSound() {
    bool wasOn = AudioControl::enbaleSound;
    AudioControl::enbaleSound = !wasOn;
    if (wasOn) {
        if (ef::Image* img = _img.get()) img->picture = sprOff;
        if (AudioControl* audio = AudioControl::Instance.get()) audio->StopAllSound();
    } else {
        if (ef::Image* img = _img.get()) img->picture = sprOn;
        log("theem dong mo am thanh bg vao");
    }
}
