/*
 * Plays sounds by clip name on a replaceable backend, at once or after a delay, and supplies a
 * backend that only keeps books on voices. A named entry's voice number is its state: above 0 it
 * is sounding, 0 waits for its due time, and -1 marks it for removal inside one update. Each
 * update advances the backend first, then drops finished entries, then starts the due ones. Delays
 * are measured on the world's real-time clock.
 */
#include "platform/media/audio.h"

#include <algorithm>

#include "platform/core/world.h"

namespace ef {

// --- Null backend -----------------------------------------------------------------------------

int NullAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    // Ids count up from 1, which keeps 0 free to mean "cannot play".
    int v = next_++;
    requests.push_back({clip, volume, pitch, loop, v});
    auto it = clipLengths.find(clip);
    // An unlisted clip with the default length of 1 played at pitch 2 lasts 0.5 s. A pitch of 0 or
    // below leaves the length unchanged.
    float len = it == clipLengths.end() ? defaultClipLength : it->second;
    // Pitch plays the clip faster (or slower), as a device would.
    if (pitch > 0) len /= pitch;
    // voices_ and active hold the same ids, so each add or removal has to touch both.
    voices_.push_back({v, loop, len});
    active.push_back(v);
    return v;
}

// Unknown and already ended voices are ignored, so stopped lists only voices that were cut off
// while active.
void NullAudioBackend::stop(int voice) {
    auto it = std::find(active.begin(), active.end(), voice);
    if (it == active.end()) return;
    active.erase(it);
    stopped.push_back(voice);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& x) { return x.id == voice; }),
        voices_.end());
}

void NullAudioBackend::stopAll() {
    for (int v : active) stopped.push_back(v);
    active.clear();
    voices_.clear();
}

bool NullAudioBackend::playing(int voice) const {
    return std::find(active.begin(), active.end(), voice) != active.end();
}

void NullAudioBackend::update(float realDt) {
    for (auto& v : voices_)
        if (!v.loop) v.left -= realDt;
    // A small margin: frame times summed in floats land a hair short of the clip length.
    auto ended = [](const Voice& v) { return !v.loop && v.left <= 1e-6f; };
    // Must run before voices_ is pruned, because the ended ids are read from there.
    for (auto& v : voices_)
        if (ended(v)) active.erase(std::remove(active.begin(), active.end(), v.id), active.end());
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), ended), voices_.end());
}

// --- Audio ------------------------------------------------------------------------------------

Audio::Audio(World& world) : world_(world), backend_(std::make_unique<NullAudioBackend>()) {}
Audio::~Audio() = default;

void Audio::setMuted(bool m) {
    muted_ = m;
    backend_->setMuted(m);
}

// Only the exact name "music" is in the music group.
SoundGroup Audio::groupOf(const std::string& clip) {
    return clip == "music" ? SoundGroup::Music : SoundGroup::Effects;
}

float Audio::groupVolume(SoundGroup group) const {
    return group == SoundGroup::Music ? musicVolume_ : effectsVolume_;
}

void Audio::setGroupVolume(SoundGroup group, float volume) {
    // Clamps to 0..1, so 1.5 becomes 1.
    volume = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    (group == SoundGroup::Music ? musicVolume_ : effectsVolume_) = volume;
    // A sound of volume 0.5 in a group set to 0.4 plays at 0.2. n.volume keeps the unscaled 0.5,
    // so repeated changes don't compound. Waiting sounds are skipped and take the group volume
    // when they start.
    for (const Named& n : named_)
        if (n.voice > 0 && groupOf(n.name) == group) backend_->setVolume(n.voice, n.volume * volume);
}

// Silenced names are refused before anything is queued. A delayed sound is only recorded with
// voice 0 and its due time; update() calls back here with delay 0 to start it.
void Audio::playNamed(const std::string& name, float volume, float pitch, float delay) {
    if (std::find(silenced_.begin(), silenced_.end(), name) != silenced_.end()) return;
    if (delay > 0) {
        named_.push_back({name, volume, pitch, world_.time().realTime() + delay, 0});
        return;
    }
    int voice = backend_->play(name, volume * groupVolume(groupOf(name)), pitch, false);
    // A play the backend turned down (0) is not recorded, since an entry with voice 0 would count
    // as waiting.
    if (voice > 0) named_.push_back({name, volume, pitch, 0, voice});
}

void Audio::stopAllNamed() {
    for (auto& n : named_)
        if (n.voice > 0) backend_->stop(n.voice);
    named_.clear();
}

// Also cancels waiting plays through stopNamed. The name is added once, however often this is
// called.
void Audio::silenceUntilNextScene(const std::string& name) {
    stopNamed(name);
    if (std::find(silenced_.begin(), silenced_.end(), name) == silenced_.end()) silenced_.push_back(name);
}

void Audio::stopNamed(const std::string& name) {
    for (auto& n : named_)
        if (n.name == name && n.voice > 0) backend_->stop(n.voice);
    named_.erase(std::remove_if(named_.begin(), named_.end(), [&](const Named& n) { return n.name == name; }),
                 named_.end());
}

void Audio::stopAll() {
    backend_->stopAll();
    named_.clear();
}

// A sound still waiting for its delay does not count as playing.
bool Audio::namedPlaying(const std::string& name) const {
    return std::any_of(named_.begin(), named_.end(), [&](const Named& n) {
        return n.name == name && n.voice > 0 && backend_->playing(n.voice);
    });
}

void Audio::update(float realDt) {
    backend_->update(realDt);
    // Delayed sounds start in the order they fall due; a copy, so a start may queue another.
    double now = world_.time().realTime() + 1e-6;
    std::vector<Named> due;
    for (auto& n : named_) {
        if (n.voice == 0 && n.due <= now) {
            due.push_back(n);
            n.voice = -1;  // starting now
        }
    }
    // Removes the entries just copied to due, which get fresh ones when they start, and those
    // whose voice has ended.
    named_.erase(std::remove_if(named_.begin(), named_.end(),
                                [&](const Named& n) {
                                    return n.voice < 0 || (n.voice > 0 && !backend_->playing(n.voice));
                                }),
                 named_.end());
    // Stable, so sounds due at the same moment start in the order they were asked for.
    std::stable_sort(due.begin(), due.end(), [](const Named& a, const Named& b) { return a.due < b.due; });
    for (auto& n : due) playNamed(n.name, n.volume, n.pitch, 0);
}

// Null selects the null backend, so backend_ is never empty.
void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    backend_ = b ? std::move(b) : std::make_unique<NullAudioBackend>();
    backend_->setMuted(muted_);
    // These voice ids belong to the old backend and could match unrelated voices of the new one.
    // Waiting sounds have no voice yet and stay queued.
    named_.erase(std::remove_if(named_.begin(), named_.end(), [](const Named& n) { return n.voice > 0; }),
                 named_.end());
}

}  // namespace ef
