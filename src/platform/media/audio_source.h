#pragma once
// A sound source on an object: one clip, played and stopped by the game (or on creation).

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace ef {

class AudioSource : public Component {
  public:
    /// Clip name.
    std::string clip;
    /// 0..1.
    float volume = 1;
    /// Starts over at its end until stopped.
    bool loop = false;
    /// Plays each time the source becomes active (first on creation).
    bool playOnCreate = false;

    static void describe(ClassBuilder<AudioSource>& c);
    /// Plays when playOnCreate is set.
    void onEnable() override;
    /// A source whose object is hidden or removed falls silent.
    void onDisable() override;

    /// Plays the clip from its start (restarts it when already playing).
    void play();
    /// Stops the clip (nothing when silent).
    void stop();
    /// The clip is sounding (also while the global mute silences it).
    bool isPlaying() const;

  private:
    int voice_ = 0;
};

}  // namespace ef
