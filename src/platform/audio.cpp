// Placeholder until sound lands.
#include "platform/audio.h"

namespace ef {
int NullAudioBackend::play(const std::string& clip, float volume, float pitch, bool loop) {
    // Ids count up from 1 and are stored with the request, so the first call returns 1.
    int v = next_++;
    requests.push_back({clip, volume, pitch, loop, v});
    return v;
}
void NullAudioBackend::stop(int) {}
void NullAudioBackend::stopAll() {}
bool NullAudioBackend::playing(int) const {
    return false;
}
Audio::Audio(World& world) : world_(world), backend_(std::make_unique<NullAudioBackend>()) {}
Audio::~Audio() = default;
void Audio::setMuted(bool m) {
    muted_ = m;
}
void Audio::playNamed(const std::string&, float, float, float) {}
void Audio::stopNamed(const std::string&) {}
void Audio::stopAll() {}
void Audio::update(float) {}
void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    // The assignment destroys the previous backend, so references taken from backend() dangle
    // afterwards. backend() dereferences the pointer, so b must not be null.
    backend_ = std::move(b);
}
}  // namespace ef
