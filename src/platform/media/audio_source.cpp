/*
 * Plays one clip for an object directly on the world's audio backend, holding at most one voice at
 * a time. Enabling may start it, disabling stops it, and voice_ is 0 when there is nothing to
 * stop.
 */
#include "platform/media/audio_source.h"

#include "platform/media/audio.h"
#include "platform/core/world.h"

namespace ef {

EF_COMPONENT(AudioSource);

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip);
    c.field("volume", &AudioSource::volume);
    c.field("loop", &AudioSource::loop);
    c.field("playOnCreate", &AudioSource::playOnCreate);
    c.operation("play", &AudioSource::play);
    c.operation("stop", &AudioSource::stop);
}

void AudioSource::onEnable() {
    if (playOnCreate) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::play() {
    stop();
    // Comes after stop(), so playing with an empty clip still silences the old one.
    if (clip.empty()) return;
    ef::Audio& audio = world().audio();
    voice_ = audio.backend().play(clip, volume * audio.groupVolume(Audio::groupOf(clip)), 1, loop);
}

void AudioSource::stop() {
    if (voice_ > 0) world().audio().backend().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ > 0 && world().audio().backend().playing(voice_);
}

}  // namespace ef
