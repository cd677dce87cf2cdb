// Sound: named sounds with real-time delays, the global mute, sound sources.
#include <gtest/gtest.h>

#include "platform/media/audio.h"
#include "platform/media/audio_source.h"
#include "platform/core/world.h"

namespace {

// Checks sound without playing any: the world's null backend records each start request, stop and
// active voice, and the tests read those records. Sounds are asked for by name or through a source
// component, and frames then run down delays and clip lengths. Delays follow real time, so neither
// a frozen clock nor the mute changes which sounds start.
constexpr double kFrame = 1.0 / 60;

// The cast is unchecked, so it is valid only while the world holds a null backend. Call it again
// after setBackend, since an earlier reference would point to the replaced one.
ef::NullAudioBackend& null(ef::World& w) {
    return static_cast<ef::NullAudioBackend&>(w.audio().backend());
}

TEST(Audio, NamedSoundStartsAfterItsDelayInRealTime) {
    ef::World world;
    world.time().setClockRate(0);  // a frozen game does not hold sounds back
    world.audio().playNamed("click", 0.5f, 1.25f, 0.5f);
    world.audio().playNamed("now", 1, 1, 0);
    // A zero delay starts inside the call, before a frame runs, so "now" comes first although
    // "click" was asked for earlier.
    ASSERT_EQ(null(world).requests.size(), 1u);
    EXPECT_EQ(null(world).requests[0].clip, "now");
    for (int i = 0; i < 29; ++i) world.runFrame(kFrame);
    EXPECT_EQ(null(world).requests.size(), 1u);
    world.runFrame(kFrame);  // 30 frames = 0.5 s after the asking
    ASSERT_EQ(null(world).requests.size(), 2u);
    const auto& r = null(world).requests[1];
    EXPECT_EQ(r.clip, "click");
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    EXPECT_FLOAT_EQ(r.pitch, 1.25f);
    EXPECT_FALSE(r.loop);
    EXPECT_TRUE(world.audio().namedPlaying("click"));
}

TEST(Audio, StopNamedStopsItsVoicesAndCancelsItsDelays) {
    ef::World world;
    world.audio().playNamed("win");
    world.audio().playNamed("win", 1, 1, 0.2f);
    world.audio().playNamed("lose");
    int winVoice = null(world).requests[0].voice;
    world.audio().stopNamed("win");
    EXPECT_FALSE(world.audio().namedPlaying("win"));
    EXPECT_TRUE(world.audio().namedPlaying("lose"));
    // Just one voice is stopped: the delayed "win" had none yet, and "lose" is left alone.
    EXPECT_EQ(null(world).stopped, (std::vector<int>{winVoice}));
    for (int i = 0; i < 60; ++i) world.runFrame(kFrame);
    EXPECT_EQ(null(world).requests.size(), 2u);  // the delayed "win" never started

    world.audio().playNamed("a");
    world.audio().playNamed("b", 1, 1, 0.1f);
    world.audio().stopAll();
    for (int i = 0; i < 30; ++i) world.runFrame(kFrame);
    EXPECT_TRUE(null(world).active.empty());
    // Two requests from before plus "a". "b" was due after 0.1 s, and the 30 frames give it 0.5 s
    // to show up.
    EXPECT_EQ(null(world).requests.size(), 3u);
}

TEST(Audio, MuteSilencesTheBackendButTheGameRunsTheSame) {
    ef::World world;
    auto& obj = world.createObject("music");
    obj.setShown(false);
    auto& src = obj.add<ef::AudioSource>();
    src.clip = "theme";
    src.loop = true;
    src.playOnCreate = true;
    world.audio().setMuted(true);
    EXPECT_TRUE(null(world).muted);
    obj.setShown(true);
    world.audio().playNamed("jump");
    EXPECT_TRUE(src.isPlaying());
    EXPECT_TRUE(world.audio().namedPlaying("jump"));
    // Both starts reach the backend while muted.
    EXPECT_EQ(null(world).requests.size(), 2u);

    // A backend set later inherits the mute.
    world.audio().setBackend(std::make_unique<ef::NullAudioBackend>());
    EXPECT_TRUE(null(world).muted);
    world.audio().setMuted(false);
    EXPECT_FALSE(null(world).muted);
}

TEST(AudioSource, PlaysOnCreationLoopsAndFallsSilentWhenHidden) {
    ef::World world;
    // The null backend needs a length to know when a clip ends: 0.25 s is 15 frames.
    null(world).clipLengths["door"] = 0.25f;
    auto& obj = world.createObject("door");
    obj.setShown(false);
    auto& once = obj.add<ef::AudioSource>();
    once.clip = "door";
    once.playOnCreate = true;
    auto& loop = obj.add<ef::AudioSource>();
    loop.clip = "hum";
    loop.loop = true;
    loop.volume = 0.3f;
    EXPECT_TRUE(null(world).requests.empty());  // not created while hidden
    obj.setShown(true);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_FALSE(loop.isPlaying());
    loop.play();
    ASSERT_EQ(null(world).requests.size(), 2u);
    EXPECT_TRUE(null(world).requests[1].loop);
    EXPECT_FLOAT_EQ(null(world).requests[1].volume, 0.3f);

    for (int i = 0; i < 15; ++i) world.runFrame(kFrame);  // the door clip has ended, the hum goes on
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(loop.isPlaying());

    loop.play();  // restarts: the old voice stops, a new one starts
    // The door clip has already ended, so the one active voice is the restarted hum.
    EXPECT_EQ(null(world).active.size(), 1u);
    obj.setShown(false);
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_TRUE(null(world).active.empty());
}

}  // namespace
