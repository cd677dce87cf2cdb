#include "platform/sdl/mixer_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sound_synth.h"

namespace ef {

namespace {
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
        b->samples_[name] = std::async(policy, synthesize, name, b->rate_).share();
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    for (auto& [name, f] : samples_) f.wait();
    mix_.Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_) mix_.Mix_FreeChunk(c);
    mix_.Mix_CloseAudio();
}

Mix_Chunk* MixerAudioBackend::makeChunk(const std::vector<float>& mono) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, rate_, format_, static_cast<Uint8>(outChannels_), rate_) < 0)
        return nullptr;
    size_t bytes = mono.size() * sizeof(float);
    cvt.len = static_cast<int>(bytes);
    auto* buf = static_cast<Uint8*>(SDL_malloc(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1))));
    if (!buf) return nullptr;
    std::memcpy(buf, mono.data(), bytes);
    cvt.buf = buf;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(buf);
        return nullptr;
    }
    // The chunk takes ownership of the buffer (freed by Mix_FreeChunk).
    Mix_Chunk* c = mix_.Mix_QuickLoad_RAW(buf, static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len));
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
    const std::vector<float>& in = src->second.get();
    if (in.empty()) return nullptr;
    if (step == 20) {
        // At its own pitch the sound is used as it is (no copy: the music is 10 s of samples).
        Mix_Chunk* c = makeChunk(in);
        if (c) chunks_[key] = c;
        return c;
    }
    std::vector<float> out;
    double ratio = step / 20.0;
    out.resize(static_cast<size_t>(in.size() / ratio));
    for (size_t i = 0; i < out.size(); ++i) {
        double pos = i * ratio;
        auto j = static_cast<size_t>(pos);
        float a = in[std::min(j, in.size() - 1)], b = in[std::min(j + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * (pos - static_cast<double>(j)));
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
