#include "platform/sdl/mixer_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sound_synth.h"

namespace ef {

namespace {
// The sound libraries under SDL (ALSA, PulseAudio, JACK) print their own complaints to stderr on a
// machine without sound; while the device opens, stderr goes nowhere (the caller says what failed).
// The synthesized sound as 16-bit samples: half the room of floats, and what the device plays.
std::vector<int16_t> synthesize16(const std::string& name, int rate) {
    std::vector<float> f = synthesize(name, rate);
    std::vector<int16_t> out(f.size());
    for (size_t i = 0; i < f.size(); ++i) out[i] = static_cast<int16_t>(std::lround(f[i] * 32767.0f));
    return out;
}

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
    std::string missing;
    const MixerApi* mix = mixerApi(missing);
    if (!mix) {
        warning = "no sound: " + missing;
        return nullptr;
    }
    QuietStderr quiet(!libraryMayPrint);
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    if (mix->Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        warning = std::string("no sound: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend(*mix));
    mix->Mix_QuerySpec(&b->rate_, &b->format_, &b->outChannels_);
    mix->Mix_AllocateChannels(kChannels);
    // Synthesis runs beside the rest of start-up (the looks painting, the scene loading).
#ifdef __EMSCRIPTEN__
    const auto policy = std::launch::deferred;  // no threads in a page: made when first played
#else
    const auto policy = std::launch::async;
#endif
    for (const std::string& name : soundNames())
        b->samples_[name] = std::async(name == "music" ? policy : std::launch::deferred, synthesize16, name, b->rate_)
                                .share();
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    // The music's synthesis is finished first; sounds never played are not made now.
    for (auto& [name, f] : samples_)
        if (f.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) f.wait();
    mix_.Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_) mix_.Mix_FreeChunk(c);
    mix_.Mix_CloseAudio();
}

Mix_Chunk* MixerAudioBackend::makeChunk(const std::vector<int16_t>& mono) {
    const size_t n = mono.size();
    Uint8* buf = nullptr;
    size_t len = 0;
    if (format_ == AUDIO_S16SYS && (outChannels_ == 1 || outChannels_ == 2)) {
        // The usual device: the samples copied once per channel, in a buffer of exactly their size.
        const auto channels = static_cast<size_t>(outChannels_);
        len = n * channels * sizeof(int16_t);
        auto* out = static_cast<int16_t*>(SDL_malloc(len));
        if (!out) return nullptr;
        for (size_t i = 0; i < n; ++i)
            for (size_t c = 0; c < channels; ++c) out[i * channels + c] = mono[i];
        buf = reinterpret_cast<Uint8*>(out);
    } else {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate_, format_, static_cast<Uint8>(outChannels_), rate_) < 0)
            return nullptr;
        size_t bytes = n * sizeof(int16_t);
        cvt.len = static_cast<int>(bytes);
        buf = static_cast<Uint8*>(SDL_malloc(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1))));
        if (!buf) return nullptr;
        std::memcpy(buf, mono.data(), bytes);
        cvt.buf = buf;
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            SDL_free(buf);
            return nullptr;
        }
        len = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
        // The conversion's working room is let go once it is done.
        if (auto* fitted = static_cast<Uint8*>(SDL_realloc(buf, std::max<size_t>(len, 1)))) buf = fitted;
    }
    // The chunk takes ownership of the buffer (freed by Mix_FreeChunk).
    Mix_Chunk* c = mix_.Mix_QuickLoad_RAW(buf, static_cast<Uint32>(len));
    if (!c) {
        SDL_free(buf);
        return nullptr;
    }
    c->allocated = 1;
    return c;
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& clip, float pitch) {
    auto src = samples_.find(clip);
    if (src == samples_.end()) {
        if (warned_.insert(clip).second)
            std::fprintf(stderr, "emberfrost: no sound named '%s'\n", clip.c_str());
        return nullptr;
    }
    // Pitch in steps of 1/20: plays faster and higher, by resampling.
    int step = std::clamp(static_cast<int>(std::lround(pitch * 20)), 2, 80);
    auto key = std::make_pair(clip, step);
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    const std::vector<int16_t>& in = src->second.get();
    if (in.empty()) return nullptr;
    if (step == 20) {
        // At its own pitch the sound is used as it is (no copy: the music is 10 s of samples).
        Mix_Chunk* c = makeChunk(in);
        if (c) chunks_[key] = c;
        // A long sound keeps only its chunk; asked for at another pitch, it is synthesized again.
        if (c && in.size() > static_cast<size_t>(rate_))
            src->second = std::async(std::launch::deferred, synthesize16, clip, rate_).share();
        return c;
    }
    std::vector<int16_t> out;
    double ratio = step / 20.0;
    out.resize(static_cast<size_t>(static_cast<double>(in.size()) / ratio));
    for (size_t i = 0; i < out.size(); ++i) {
        double pos = static_cast<double>(i) * ratio;
        auto j = static_cast<size_t>(pos);
        double a = in[std::min(j, in.size() - 1)], b = in[std::min(j + 1, in.size() - 1)];
        out[i] = static_cast<int16_t>(std::lround(a + (b - a) * (pos - static_cast<double>(j))));
    }
    Mix_Chunk* c = makeChunk(out);
    if (c) chunks_[key] = c;
    return c;
}

int MixerAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    Mix_Chunk* c = chunk(clip, pitch);
    if (!c) return 0;
    int channel = mix_.Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;
    auto ch = static_cast<size_t>(channel);
    volumeOnChannel_[ch] = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    mix_.Mix_Volume(channel, muted_ ? 0 : volumeOnChannel_[ch]);
    voiceOnChannel_[ch] = nextVoice_;
    return nextVoice_++;
}

void MixerAudioBackend::stop(int voice) {
    for (int ch = 0; ch < kChannels; ++ch)
        if (voiceOnChannel_[static_cast<size_t>(ch)] == voice) {
            mix_.Mix_HaltChannel(ch);
            voiceOnChannel_[static_cast<size_t>(ch)] = 0;
        }
}

void MixerAudioBackend::stopAll() {
    mix_.Mix_HaltChannel(-1);
    std::fill(voiceOnChannel_.begin(), voiceOnChannel_.end(), 0);
}

bool MixerAudioBackend::playing(int voice) const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (voiceOnChannel_[static_cast<size_t>(ch)] == voice) return mix_.Mix_Playing(ch) != 0;
    return false;
}

void MixerAudioBackend::setVolume(int voice, float volume) {
    for (int ch = 0; ch < kChannels; ++ch) {
        auto c = static_cast<size_t>(ch);
        if (voiceOnChannel_[c] != voice) continue;
        volumeOnChannel_[c] = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        mix_.Mix_Volume(ch, muted_ ? 0 : volumeOnChannel_[c]);
    }
}

void MixerAudioBackend::setMuted(bool muted) {
    muted_ = muted;
    for (int ch = 0; ch < kChannels; ++ch)
        mix_.Mix_Volume(ch, muted ? 0 : volumeOnChannel_[static_cast<size_t>(ch)]);
}

}  // namespace ef
