#pragma once
// Sound through SDL2_mixer: the game's synthesized sounds as chunks, one mixer channel per voice.

#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/media/audio.h"

namespace ef {

struct MixerApi;

class MixerAudioBackend : public AudioBackend {
  public:
    /// Opens the audio device and synthesizes every sound; nullptr and `warning` filled when there
    /// is no device (the game then runs silently).
    static std::unique_ptr<MixerAudioBackend> open(std::string& warning, bool libraryMayPrint = false);
    ~MixerAudioBackend() override;

    int play(const std::string& clip, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    void stopAll() override;
    bool playing(int voice) const override;
    void setMuted(bool muted) override;
    void setVolume(int voice, float volume) override;

  private:
    explicit MixerAudioBackend(const MixerApi& mix) : mix_(mix) {}
    /// The clip at a pitch (resampled once per pitch step and kept), or nullptr.
    Mix_Chunk* chunk(const std::string& clip, float pitch);
    /// A chunk in the device's format from mono samples.
    Mix_Chunk* makeChunk(const std::vector<int16_t>& mono);

    const MixerApi& mix_;
    static constexpr int kChannels = 32;
    int rate_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int outChannels_ = 2;
    /// Mono 16-bit samples per sound: the music is synthesized on a worker thread from open() (it
    /// plays as soon as a scene starts), the short sounds when first played (a millisecond each).
    std::map<std::string, std::shared_future<std::vector<int16_t>>> samples_;
    std::map<std::pair<std::string, int>, Mix_Chunk*> chunks_;
    std::vector<int> voiceOnChannel_ = std::vector<int>(kChannels, 0);
    std::vector<int> volumeOnChannel_ = std::vector<int>(kChannels, MIX_MAX_VOLUME);
    std::set<std::string> warned_;
    int nextVoice_ = 1;
    bool muted_ = false;
};

}  // namespace ef
