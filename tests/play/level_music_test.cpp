// The background music as a player hears it: it goes on under a pause, stops at a victory for the
// rest of that level, and a level or the menu started directly has it as one reached from the splash
// page does.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/audio_control.h"
#include "frontend/front_world.h"
#include "platform/media/audio.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "play/level_stage.h"

namespace {

using leveltest::LevelStage;

ef::NullAudioBackend& backend(ef::World& world) {
    return dynamic_cast<ef::NullAudioBackend&>(world.audio().backend());
}

// The tune lasts its real 10 seconds (the silent backend's clips last 1 s unless told).
void tuneLasts(ef::World& world) {
    backend(world).clipLengths["music"] = 10;
}

size_t musicRequests(ef::World& world) {
    auto& backend = dynamic_cast<ef::NullAudioBackend&>(world.audio().backend());
    return static_cast<size_t>(std::count_if(backend.requests.begin(), backend.requests.end(),
                                             [](auto& r) { return r.clip == "music"; }));
}

TEST(LevelMusic, GoesOnUnderAPause) {
    LevelStage s(2, {1, 2});
    tuneLasts(*s.world);
    ASSERT_TRUE(s.world->audio().namedPlaying("music"));
    s.click("Pause");
    ASSERT_TRUE(s.up("PopPause"));
    ASSERT_EQ(s.clock(), 0);
    size_t before = musicRequests(*s.world);
    s.run(25 * 60);  // the 10-second tune comes round twice on real time
    EXPECT_EQ(musicRequests(*s.world), before + 2);
    EXPECT_TRUE(s.world->audio().namedPlaying("music"));
}

TEST(LevelMusic, AVictoryStopsItForTheRestOfTheLevel) {
    LevelStage s(2, {1, 2, 3});
    tuneLasts(*s.world);
    ASSERT_TRUE(s.world->audio().namedPlaying("music"));
    s.world->settings().setInt("saveEasyModeScence", 1);
    s.controller().win = true;
    s.run(40);
    ASSERT_TRUE(s.up("PopVic"));
    EXPECT_FALSE(s.world->audio().namedPlaying("music"));
    s.run(15 * 60);  // the cue comes round under the victory panel
    EXPECT_FALSE(s.world->audio().namedPlaying("music"));
    // The next level has its music again, at the next pass of the cue.
    ASSERT_TRUE(s.world->scenes().load(3));
    s.run(11 * 60);
    EXPECT_TRUE(s.world->audio().namedPlaying("music"));
}

TEST(LevelMusic, ALevelOrTheMenuStartedDirectlyHasIt) {
    {
        LevelStage s(2, {1, 2});
        ASSERT_NE(AudioControl::Instance.get(), nullptr);
        EXPECT_TRUE(s.world->audio().namedPlaying("music"));
        s.run(2);
        int fronts = 0;
        for (ef::GameObject* o : s.world->roots()) fronts += o->get<AudioControl>() != nullptr;
        EXPECT_EQ(fronts, 1);
    }
    // From the splash page, the menu finds the front the splash made and makes no second one.
    for (int build : {0, 1}) {
        SCOPED_TRACE(build);
        eftest::FrontWorld w;
        w.start(build);
        if (build == 0) {
            w.world->scenes().load(1);
            w.frames(2);
        }
        int fronts = 0;
        for (ef::GameObject* o : w.world->roots()) fronts += o->get<AudioControl>() != nullptr;
        EXPECT_EQ(fronts, 1);
        EXPECT_TRUE(w.world->audio().namedPlaying("music"));
    }
}

}  // namespace
