#pragma once
// Sound: a global mute, named sounds, and the device backend (null: records what was asked).
// Sound sources on objects are the AudioSource component (audio_source.h).
// The game runs the same with or without sound: the mute and a missing device only silence the
// backend, every request and voice is still tracked.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ef {

class World;

/// What reaches the sound device. The null backend records requests for tests.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// Starts a clip; returns a voice id (>0), or 0 when it cannot play.
    virtual int play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void stopAll() = 0;
    /// The voice is still sounding (a non-looping one ends by itself).
    virtual bool playing(int voice) const = 0;
    /// Silences (or restores) every voice; voices keep running while muted.
    virtual void setMuted(bool muted) = 0;
    /// Changes a sounding voice's volume (0..1).
    virtual void setVolume(int /*voice*/, float /*volume*/) {}
    /// Real seconds passed (each frame, after the after-frame ticks).
    virtual void update(float /*realDt*/) {}
};

/// No device: plays nothing, records every request. Non-looping voices end after their clip length.
class NullAudioBackend : public AudioBackend {
  public:
    // The records grow with a run; room up front keeps a steady frame's sounds from allocating.
    NullAudioBackend() {
        requests.reserve(1024);
        active.reserve(64);
        stopped.reserve(1024);
        voices_.reserve(64);
    }
    struct Request {
        std::string clip;
        float volume, pitch;
        bool loop;
        int voice;
    };
    int play(const std::string& clip, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    void stopAll() override;
    bool playing(int voice) const override;
    void setMuted(bool m) override { muted = m; }
    void setVolume(int voice, float volume) override { volumes[voice] = volume; }
    void update(float realDt) override;
    /// Volumes set on sounding voices, by voice.
    std::map<int, float> volumes;
    /// Every play request, in order.
    std::vector<Request> requests;
    /// Voices sounding now.
    std::vector<int> active;
    /// Voices stopped by stop / stopAll, in order.
    std::vector<int> stopped;
    bool muted = false;
    /// Clip lengths in seconds; clips not listed last `defaultClipLength`.
    std::map<std::string, float> clipLengths;
    float defaultClipLength = 1;

  private:
    struct Voice {
        int id;
        bool loop;
        float left;
    };
    std::vector<Voice> voices_;
    int next_ = 1;
};

/// The player's two volume controls: the music (clips named "music") and every other sound.
enum class SoundGroup { Music, Effects };

class Audio {
  public:
    explicit Audio(World& world);
    ~Audio();
    /// Global mute: silences everything while set; the game runs the same.
    bool muted() const { return muted_; }
    /// Sets the global mute and tells the backend.
    void setMuted(bool m);
    /// A group's volume (0..1, 1 at start): every sound of the group plays at its own volume times
    /// this. Named sounds already sounding change at once; sources take it on their next play.
    void setGroupVolume(SoundGroup group, float volume);
    float groupVolume(SoundGroup group) const;
    static SoundGroup groupOf(const std::string& clip);
    /// Plays a named sound (a clip name) after `delay` real seconds (0: now). Each call starts
    /// its own voice.
    void playNamed(const std::string& name, float volume = 1, float pitch = 1, float delay = 0);
    /// Stops every voice of that name, and cancels its delayed plays.
    void stopNamed(const std::string& name);
    /// Stops every voice of that name and refuses new plays of it until the next scene loads (a
    /// tune a persistent object cues again and again, stopped for the rest of a scene).
    void silenceUntilNextScene(const std::string& name);
    /// Lifts every silenceUntilNextScene (the world calls it when a scene loads).
    void endSceneSilences() { silenced_.clear(); }
    /// Stops every voice (named sounds and sources) and cancels delayed plays.
    void stopAll();
    /// Stops every named sound and cancels delayed plays; sources keep playing.
    void stopAllNamed();
    /// A named sound is sounding.
    bool namedPlaying(const std::string& name) const;
    /// Starts delayed sounds that are due (every frame, after the after-frame ticks): a sound asked
    /// for with a delay of d starts in the first frame whose real time is at least d later.
    void update(float realDt);

    /// The device backend (sources play through it).
    AudioBackend& backend() { return *backend_; }
    /// Replaces the backend (the desktop game's SDL audio one); the world keeps ownership. The mute
    /// carries over. Voices of the old backend are forgotten.
    void setBackend(std::unique_ptr<AudioBackend> b);

  private:
    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    bool muted_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    struct Named {
        std::string name;
        float volume, pitch;
        double due;  // real time (world clock) a delayed sound starts
        int voice;   // 0 while waiting for its delay
    };
    std::vector<Named> named_;
    std::vector<std::string> silenced_;
};

}  // namespace ef
