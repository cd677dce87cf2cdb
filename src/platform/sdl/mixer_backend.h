#pragma once
// Sound through an SDL audio device: the game's synthesized sounds mixed by the device's callback,
// up to 32 voices at once. Every sound is mono, so each is kept once, mono, and spread over the
// device's channels as it is mixed.

#include <array>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/media/audio.h"

namespace ef {

class MixerAudioBackend : public AudioBackend {
  public:
    /// Opens the audio device; nullptr and `warning` filled when there is no device (the game then
    /// runs silently). The system's sound libraries print nothing unless `libraryMayPrint`.
    static std::unique_ptr<MixerAudioBackend> open(std::string& warning, bool libraryMayPrint = false);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    int play(const std::string& clip, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    void stopAll() override;
    bool playing(int voice) const override;
    void setMuted(bool muted) override;
    void setVolume(int voice, float volume) override;

  private:
    MixerAudioBackend() = default;
    /// The clip's samples at a pitch (resampled once per pitch step and kept), or nullptr.
    const std::vector<int16_t>* sound(const std::string& clip, float pitch);
    /// The clip's samples still being made on a worker, when it is to play at its own pitch; or nullptr.
    const std::shared_future<std::vector<int16_t>>* stillMaking(const std::string& clip, float pitch) const;
    static void SDLCALL fill(void* self, Uint8* stream, int len);

    static constexpr int kVoices = 32;
    static constexpr int kFullVolume = 128;
    SDL_AudioDeviceID device_ = 0;
    bool startedAudio_ = false;
    int rate_ = 44100;
    int outChannels_ = 2;
    /// Mono 16-bit samples per sound: the music is synthesized on a worker thread from open() (it
    /// plays as soon as a scene starts), the short sounds when first played (a millisecond each).
    std::map<std::string, std::shared_future<std::vector<int16_t>>> samples_;
    /// Sounds at another pitch than their own, by clip and pitch step.
    std::map<std::pair<std::string, int>, std::vector<int16_t>> pitched_;
    struct Voice {
        const std::vector<int16_t>* sound = nullptr;  // nullptr and nothing waited for: free
        /// A sound still being synthesized (the music at start-up): the voice is taken and silent
        /// until the callback finds it made, so the first frame does not wait for it.
        const std::shared_future<std::vector<int16_t>>* waiting = nullptr;
        size_t at = 0;
        bool loop = false;
        int volume = kFullVolume;
        int id = 0;
    };
    // Shared with the device's callback: changed only while the device is locked.
    std::array<Voice, kVoices> voices_{};
    bool muted_ = false;
    std::set<std::string> warned_;
    int nextVoice_ = 1;
};

}  // namespace ef
