#pragma once
// Sound: a global mute, named sounds, and the device backend (null: records what was asked).
// Sound sources on objects are the AudioSource component (audio_source.h).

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
    virtual bool playing(int voice) const = 0;
    virtual void setMuted(bool muted) = 0;
};

class NullAudioBackend : public AudioBackend {
  public:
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
    std::vector<Request> requests;
    std::vector<int> active;
    bool muted = false;

  private:
    int next_ = 1;
};

class Audio {
  public:
    explicit Audio(World& world);
    ~Audio();
    /// Global mute: silences everything while set.
    bool muted() const { return muted_; }
    void setMuted(bool m);
    /// Plays a named sound (a clip name) after `delay` real seconds.
    void playNamed(const std::string& name, float volume = 1, float pitch = 1, float delay = 0);
    void stopNamed(const std::string& name);
    void stopAll();
    /// Advances delayed sounds (real time, every frame).
    void update(float realDt);

    AudioBackend& backend() { return *backend_; }
    /// Replaces the backend (the desktop game's SDL_mixer one); the world keeps ownership.
    void setBackend(std::unique_ptr<AudioBackend> b);

  private:
    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    bool muted_ = false;
    struct Named {
        std::string name;
        float volume, pitch, delay;
        int voice;
    };
    std::vector<Named> named_;
};

}  // namespace ef
