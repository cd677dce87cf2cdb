// The synthesized sounds and the SDL audio backend on the dummy audio driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sdl/mixer_backend.h"
#include "platform/sdl/sound_synth.h"

namespace {

TEST(SdlAudio, EverySoundIsShortQuietAndClickFree) {
    for (const std::string& name : ef::soundNames()) {
        std::vector<float> s = ef::synthesize(name, 22050);
        ASSERT_FALSE(s.empty()) << name;
        float peak = 0;
        double energy = 0;
        for (float x : s) peak = std::max(peak, std::fabs(x)), energy += x * x;
        EXPECT_LE(peak, 0.6f) << name;  // quiet, with headroom for several at once
        EXPECT_GT(energy / s.size(), 1e-5) << name;
        // Starts and ends at rest, so neither a one-shot nor the music's loop point clicks.
        EXPECT_LT(std::fabs(s.front()), 0.02f) << name;
        EXPECT_LT(std::fabs(s.back()), 0.02f) << name;
        float seconds = static_cast<float>(s.size()) / 22050;
        EXPECT_LE(seconds, name == "music" ? 20.0f : 1.5f) << name;
    }
    EXPECT_TRUE(ef::synthesize("nonesuch", 22050).empty());
    // The rate sets the length, not the sound.
    EXPECT_NEAR(ef::synthesize("jump", 44100).size(), 2 * ef::synthesize("jump", 22050).size(), 4);
}

TEST(SdlAudio, MixerVoicesPlayStopAndMute) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string warning;
    auto mixer = ef::MixerAudioBackend::open(warning);
    if (!mixer) GTEST_SKIP() << warning;
    // Asked for at once after opening, the music is most likely still being made: each request still
    // holds a voice of its own until stopped.
    int music = mixer->play("music", 0.5f, 1, true);
    int again = mixer->play("music", 0.5f, 1, true);
    int pop = mixer->play("pop", 1, 1.5f, false);
    EXPECT_GT(music, 0);
    EXPECT_GT(again, music);
    EXPECT_GT(pop, again);
    EXPECT_TRUE(mixer->playing(music));
    EXPECT_TRUE(mixer->playing(again));
    mixer->stop(again);
    EXPECT_FALSE(mixer->playing(again));
    EXPECT_EQ(mixer->play("nonesuch", 1, 1, false), 0);
    mixer->setMuted(true);
    EXPECT_TRUE(mixer->playing(music));  // muted, not stopped
    mixer->stop(music);
    EXPECT_FALSE(mixer->playing(music));
    int jump = mixer->play("jump", 1, 1, true);
    mixer->stopAll();
    EXPECT_FALSE(mixer->playing(jump));
    EXPECT_FALSE(mixer->playing(12345));
}

// The dummy device plays in real time: a short sound ends by itself and frees its voice, a looping
// one goes on; with every voice taken, one more is refused.
TEST(SdlAudio, VoicesEndByThemselvesUnlessLoopingAndAreLimited) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string warning;
    auto mixer = ef::MixerAudioBackend::open(warning);
    if (!mixer) GTEST_SKIP() << warning;
    int click = mixer->play("click", 1, 1, false);  // 40 ms
    int jump = mixer->play("jump", 1, 1, true);     // 200 ms, looping
    ASSERT_GT(click, 0);
    ASSERT_GT(jump, 0);
    for (int waited = 0; mixer->playing(click) && waited < 3000; waited += 10) SDL_Delay(10);
    EXPECT_FALSE(mixer->playing(click)) << "the click is still sounding after 3 s";
    SDL_Delay(300);
    EXPECT_TRUE(mixer->playing(jump));

    std::vector<int> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(mixer->play("pop", 1, 1, true));
    EXPECT_EQ(std::count_if(voices.begin(), voices.end(), [](int v) { return v > 0; }), 31);
    EXPECT_EQ(voices.back(), 0);
    mixer->stop(jump);
    EXPECT_GT(mixer->play("pop", 1, 1, false), 0) << "a stopped voice's place is free again";
}

}  // namespace
