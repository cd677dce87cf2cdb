#include "platform/sdl/mixer_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sound_synth.h"

namespace ef {

namespace {
// The synthesized sound as 16-bit samples: half the room of floats, and what the device plays.
std::vector<int16_t> synthesize16(const std::string& name, int rate) {
    std::vector<float> f = synthesize(name, rate);
    std::vector<int16_t> out(f.size());
    for (size_t i = 0; i < f.size(); ++i) out[i] = static_cast<int16_t>(std::lround(f[i] * 32767.0f));
    return out;
}

// The sound libraries under SDL (ALSA, PulseAudio, JACK) print their own complaints to stderr on a
// machine without sound; while the device opens, stderr goes nowhere (the caller says what failed).
class QuietStderr {
  public:
    explicit QuietStderr(bool on) {
        if (!on) return;
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || ::dup2(null, 2) < 0) {
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
        }
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& warning, bool libraryMayPrint) {
    QuietStderr quiet(!libraryMayPrint);
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            warning = std::string("no sound: ") + SDL_GetError();
            return nullptr;
        }
        b->startedAudio_ = true;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &MixerAudioBackend::fill;
    want.userdata = b.get();
    // The device may pick its own rate and channels; the samples stay 16-bit (SDL converts if need be).
    b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (b->device_ == 0) {
        warning = std::string("no sound: ") + SDL_GetError();
        return nullptr;  // the destructor lets the audio subsystem go again
    }
    b->rate_ = got.freq;
    b->outChannels_ = std::max<int>(1, got.channels);
    // Synthesis runs beside the rest of start-up (the window, the scene loading).
#ifdef __EMSCRIPTEN__
    const auto policy = std::launch::deferred;  // no threads in a page: made when first played
#else
    const auto policy = std::launch::async;
#endif
    for (const std::string& name : soundNames())
        b->samples_[name] =
            std::async(name == "music" ? policy : std::launch::deferred, synthesize16, name, b->rate_).share();
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    if (device_) SDL_CloseAudioDevice(device_);  // the callback has returned for good
    // The music's synthesis is finished first; sounds never played are not made now.
    for (auto& [name, f] : samples_)
        if (f.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) f.wait();
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL MixerAudioBackend::fill(void* self, Uint8* stream, int len) {
    auto& b = *static_cast<MixerAudioBackend*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const auto channels = static_cast<size_t>(b.outChannels_);
    size_t frames = static_cast<size_t>(len) / sizeof(int16_t) / channels;
    // Block by block: each voice adds its run of samples, then the sum is clipped and spread.
    constexpr size_t kBlock = 256;
    int32_t sum[kBlock];
    while (frames > 0) {
        const size_t n = std::min(frames, kBlock);
        std::fill(sum, sum + n, 0);
        for (Voice& v : b.voices_) {
            if (v.waiting && v.waiting->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                v.sound = &v.waiting->get();
                v.waiting = nullptr;
            }
            if (!v.sound) continue;
            const int volume = b.muted_ ? 0 : v.volume;
            const std::vector<int16_t>& s = *v.sound;
            for (size_t i = 0; i < n && v.sound;) {
                if (v.at >= s.size()) {
                    if (!v.loop || s.empty()) {
                        v.sound = nullptr;  // ended: the voice is free
                        break;
                    }
                    v.at = 0;
                }
                size_t run = std::min(n - i, s.size() - v.at);
                for (size_t k = 0; k < run; ++k) sum[i + k] += s[v.at + k] * volume / kFullVolume;
                i += run;
                v.at += run;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            auto x = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
            for (size_t c = 0; c < channels; ++c) out[i * channels + c] = x;
        }
        out += n * channels;
        frames -= n;
    }
}

const std::vector<int16_t>* MixerAudioBackend::sound(const std::string& clip, float pitch) {
    auto src = samples_.find(clip);
    if (src == samples_.end()) {
        if (warned_.insert(clip).second)
            std::fprintf(stderr, "emberfrost: no sound named '%s'\n", clip.c_str());
        return nullptr;
    }
    const std::vector<int16_t>& in = src->second.get();
    if (in.empty()) return nullptr;
    // Pitch in steps of 1/20: plays faster and higher, by resampling.
    int step = std::clamp(static_cast<int>(std::lround(pitch * 20)), 2, 80);
    if (step == 20) return &in;  // at its own pitch the sound is used as it is
    auto key = std::make_pair(clip, step);
    if (auto it = pitched_.find(key); it != pitched_.end()) return &it->second;
    std::vector<int16_t> out;
    double ratio = step / 20.0;
    out.resize(static_cast<size_t>(static_cast<double>(in.size()) / ratio));
    for (size_t i = 0; i < out.size(); ++i) {
        double pos = static_cast<double>(i) * ratio;
        auto j = static_cast<size_t>(pos);
        double a = in[std::min(j, in.size() - 1)], b = in[std::min(j + 1, in.size() - 1)];
        out[i] = static_cast<int16_t>(std::lround(a + (b - a) * (pos - static_cast<double>(j))));
    }
    return &(pitched_[key] = std::move(out));
}

namespace {
int volumeOf(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 128));
}
}  // namespace

const std::shared_future<std::vector<int16_t>>* MixerAudioBackend::stillMaking(const std::string& clip,
                                                                              float pitch) const {
    auto src = samples_.find(clip);
    if (src == samples_.end() || std::lround(pitch * 20) != 20) return nullptr;
    return src->second.wait_for(std::chrono::seconds(0)) == std::future_status::timeout ? &src->second : nullptr;
}

int MixerAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    // A sound still being made (the music, when a scene starts at once) takes its voice now and
    // sounds once made; anything else is made here if need be (a short sound in a millisecond).
    const auto* waiting = stillMaking(clip, pitch);
    const std::vector<int16_t>* s = waiting ? nullptr : sound(clip, pitch);
    if (!s && !waiting) return 0;
    SDL_LockAudioDevice(device_);
    int id = 0;
    for (Voice& v : voices_) {
        if (v.sound || v.waiting) continue;
        v = {s, waiting, 0, loop, volumeOf(volume), nextVoice_};
        id = nextVoice_++;
        break;
    }
    SDL_UnlockAudioDevice(device_);
    return id;  // 0 when every voice is taken
}

void MixerAudioBackend::stop(int voice) {
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        if ((v.sound || v.waiting) && v.id == voice) {
            v.sound = nullptr;
            v.waiting = nullptr;
        }
    SDL_UnlockAudioDevice(device_);
}

void MixerAudioBackend::stopAll() {
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_) {
        v.sound = nullptr;
        v.waiting = nullptr;
    }
    SDL_UnlockAudioDevice(device_);
}

bool MixerAudioBackend::playing(int voice) const {
    SDL_LockAudioDevice(device_);
    bool on = false;
    for (const Voice& v : voices_) on = on || ((v.sound || v.waiting) && v.id == voice);
    SDL_UnlockAudioDevice(device_);
    return on;
}

void MixerAudioBackend::setVolume(int voice, float volume) {
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        if ((v.sound || v.waiting) && v.id == voice) v.volume = volumeOf(volume);
    SDL_UnlockAudioDevice(device_);
}

void MixerAudioBackend::setMuted(bool muted) {
    SDL_LockAudioDevice(device_);
    muted_ = muted;
    SDL_UnlockAudioDevice(device_);
}

}  // namespace ef
