// Tips paging, the star rating, the rating prompt spawner, the sound switch and the keep-alive
// components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/rate_game_call_control.h"
#include "frontend/store_link.h"
#include "front_world.h"
#include "platform/media/audio.h"
#include "platform/media/audio_source.h"
#include "platform/ui/ui_widgets.h"

namespace {

using eftest::FrontWorld;
using eftest::Store;

// The progress of a first start with the rating gate closed (rateOpenMap 1). Storing the key fixes
// the gate's state, which is otherwise drawn at a first start, so Play leads to the tips in every
// run.
const Store kGated = {{"saveEasyModeScence", 1},
                      {"saveNormalModeScence", 100},
                      {"OpenNormalMode", 0},
                      {"rateOpenMap", 1},
                      {"itemSkip", 3}};

// A function despite its name. The package id is a string literal from the build and is joined to
// the address at compile time.
std::string kStoreLink() {
    return "https://play.google.com/store/apps/details?id=" EF_PACKAGE_ID;
}

// Returns the tip's index from 0, although the objects are numbered from 1: Tip3 gives 2. The
// result is -1 when no tip is visible, which includes a closed panel.
int tipOnShow(FrontWorld& w) {
    int on = -1;
    for (int t = 1; t <= 5; ++t)
        if (w.shown("UI/Tips/Box/Tip" + std::to_string(t))) {
            EXPECT_EQ(on, -1) << "two tips at once";
            on = t - 1;
        }
    return on;
}

TEST(Tips, PageBothWaysRound) {
    FrontWorld w({.settings = kGated});
    w.start(1);
    w.click("UI/Home/Play");
    ASSERT_TRUE(w.shown("UI/Tips"));
    EXPECT_EQ(tipOnShow(w), 0);
    const std::string next = "UI/Tips/Box/Next", previous = "UI/Tips/Box/Previous";
    // Five presses go once through all the tips; the last one wraps from index 4 to 0.
    for (int expected : {1, 2, 3, 4, 0}) {
        w.click(next);
        EXPECT_EQ(tipOnShow(w), expected);
    }
    // Going back from the first tip wraps to the last. The turn of direction further down, from 3
    // to 4 and on to 0, shows that both buttons move the same position.
    w.click(previous);
    EXPECT_EQ(tipOnShow(w), 4);
    w.click(previous);
    EXPECT_EQ(tipOnShow(w), 3);
    w.click(next);
    EXPECT_EQ(tipOnShow(w), 4);
    w.click(next);
    EXPECT_EQ(tipOnShow(w), 0);
    // The rating link opens the store page and stores nothing.
    w.click("UI/Tips/Box/RateUs");
    // An assertion, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(w.world->services().openedUrls().size(), 1u);
    EXPECT_EQ(w.world->services().openedUrls()[0], kStoreLink());
    // Following the link does not count as a rating, so the gate stays closed. Only a high star
    // rating sets this to 0.
    EXPECT_EQ(w.setting("rateOpenMap"), 1);
}

TEST(StarRating, LowRatingsOnlyCloseHighOnesOpenTheStoreAndLiftTheGate) {
    for (int index = 0; index < 5; ++index) {
        // Every star gets a fresh world, because a rating can change the gate, the lit stars and
        // the opened addresses.
        FrontWorld w({.settings = kGated});
        w.start(1);
        w.click("UI/Home/Rate");
        const std::string prompt = "UI/PopRate";
        ASSERT_TRUE(w.shown(prompt));
        for (int j = 1; j <= 5; ++j) EXPECT_FALSE(w.shownSelf(prompt + "/Box/Frame/Star" + std::to_string(j) + "/Lit"));
        w.click(prompt + "/Box/Frame/Star" + std::to_string(index + 1));
        std::string at = "star index " + std::to_string(index);
        EXPECT_FALSE(w.shown(prompt)) << at;
        // The prompt is closed, so shown would be false for the frame as well; shownSelf tells
        // that the frame's own flag is on again for the next opening.
        EXPECT_TRUE(w.shownSelf(prompt + "/Box/Frame")) << at << ": the frame is back";
        // All stars up to the chosen one stay lit after closing: index 2 lights Star1 to Star3 and
        // leaves Star4 and Star5 dark.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(w.shownSelf(prompt + "/Box/Frame/Star" + std::to_string(j + 1) + "/Lit"), j <= index) << at;
        // Four stars are the lowest high rating. Star3 (index 2) leaves rateOpenMap at 1 and opens
        // nothing, Star4 (index 3) sets it to 0 and opens the store page.
        bool high = index >= 3;
        EXPECT_EQ(w.setting("rateOpenMap"), high ? 0 : 1) << at;
        EXPECT_EQ(w.world->services().openedUrls().size(), high ? 1u : 0u) << at;
        EXPECT_EQ(w.logged("rate game"), high) << at;
        if (high) {
            const auto& log = w.world->log().lines();
            // The order counts: the store link is logged first and "rate game" directly after it,
            // as the very last line.
            EXPECT_EQ(log.back(), "rate game");
            EXPECT_EQ(log[log.size() - 2], "store link: " + kStoreLink());
        }
    }
}

TEST(StarRating, StoreLinkIsTheDetailsPageOfThePackage) {
    EXPECT_EQ(frontend::storeLink("com.example.game"), "https://play.google.com/store/apps/details?id=com.example.game");
}

TEST(RatingGate, EasyLevelElevenAsksForARatingUntilAHighOne) {
    Store s = kGated;
    // Progress 11 unlocks easy level 11, so its button can be pressed and the gate is the only
    // thing in the way.
    s["saveEasyModeScence"] = 11;
    FrontWorld w({.settings = s});
    w.start(1);
    // The flag has to be set before the menu is loaded again, since it makes the new menu open the
    // level list by itself.
    InputManager::inGame = true;  // as when sent back from easy level 10
    w.world->scenes().load(1);
    w.frames(3);
    ASSERT_TRUE(w.shown("UI/PopUpSLEasy")) << "the easy list opens at once";
    ASSERT_TRUE(w.shown("UI/PopUpSLEasy/Box/Page2"));
    w.click("UI/PopUpSLEasy/Box/Page2/Level11");
    EXPECT_TRUE(w.shown("UI/PopRate2"));
    // The press has only opened the prompt; the menu is still the current scene.
    EXPECT_EQ(w.world->scenes().currentName(), "lv0");
    w.click("UI/PopRate2/Box/Frame/Star2");  // a low rating: the gate stays
    EXPECT_FALSE(w.shown("UI/PopRate2"));
    // A second press shows that the low rating was not stored as an answer: the prompt comes back.
    w.click("UI/PopUpSLEasy/Box/Page2/Level11");
    EXPECT_TRUE(w.shown("UI/PopRate2"));
    w.click("UI/PopRate2/Box/Frame/Star5");
    EXPECT_EQ(w.setting("rateOpenMap"), 0);
    // With the gate lifted the button loads easy level 11 (build 12), or says more is coming when the
    // build's list has no such scene yet.
    w.click("UI/PopUpSLEasy/Box/Page2/Level11");
    EXPECT_FALSE(w.shown("UI/PopRate2"));
    if (w.world->scenes().byBuild(12)) {
        w.frames(1);
        EXPECT_EQ(w.world->scenes().currentBuild(), 12);
    } else {
        EXPECT_TRUE(w.shown("UI/PopCommingSoon"));
    }
}

// --- Sound switch -----------------------------------------------------------------------------------

ef::NullAudioBackend& backend(FrontWorld& w) {
    // Cast to a reference, dynamic_cast throws std::bad_cast if another backend is in use, so the
    // test fails there and reads no wrong object.
    return dynamic_cast<ef::NullAudioBackend&>(w.world->audio().backend());
}

TEST(SoundSwitch, OffStopsNamedSoundsAndSilencesThemOnRestartsNothing) {
    FrontWorld w;
    w.start(0);  // the splash page brings the audio front and its music
    ASSERT_NE(AudioControl::Instance.get(), nullptr);
    EXPECT_TRUE(w.world->audio().namedPlaying("music"));
    w.world->scenes().load(1);
    w.frames(2);
    // This pointer is used to the end of the test, which works because no further scene is loaded
    // after this point.
    ef::Image* picture = w.world->find("UI/Home/Music")->get<ef::Image>();
    EXPECT_EQ(picture->picture, "icon_music_on");

    // A sound a component plays itself (a source) is not the audio manager's: the switch leaves it.
    ef::GameObject& jumper = w.world->createObject("Jumper");
    auto& jump = jumper.add<ef::AudioSource>();
    jump.clip = "jump";
    // Looping keeps the source playing until it is stopped, so the check after the switch cannot
    // fail merely because the clip ran out.
    jump.loop = true;
    w.frames(1);
    jump.play();
    ASSERT_TRUE(jump.isPlaying());

    w.click("UI/Home/Music");
    EXPECT_FALSE(AudioControl::enbaleSound);
    EXPECT_EQ(picture->picture, "icon_music_off");
    EXPECT_FALSE(w.world->audio().namedPlaying("music")) << "every named sound stops at once";
    EXPECT_TRUE(jump.isPlaying()) << "the source plays on";
    // The source is stopped by hand first, so that an empty list of active voices speaks for the
    // named sounds alone.
    jump.stop();
    EXPECT_TRUE(backend(w).active.empty());
    // The count is taken after switching off. Comparing it later also catches a sound that was
    // requested and had already ended.
    size_t requests = backend(w).requests.size();
    AudioControl::Instance->OpenSound("win");
    // 660 frames are eleven seconds at 60 frames a second.
    w.frames(11 * 60);  // the music's cue comes round again
    EXPECT_EQ(backend(w).requests.size(), requests) << "nothing plays while switched off";

    w.click("UI/Home/Music");
    EXPECT_TRUE(AudioControl::enbaleSound);
    EXPECT_EQ(picture->picture, "icon_music_on");
    EXPECT_TRUE(w.logged("theem dong mo am thanh bg vao"));
    EXPECT_FALSE(w.world->audio().namedPlaying("music")) << "nothing restarts by itself";
    AudioControl::Instance->OpenSound("win");
    EXPECT_TRUE(w.world->audio().namedPlaying("win"));
    // The flag is written directly because a press on the switch would itself stop "win", and
    // StopSound would have nothing left to do.
    AudioControl::enbaleSound = false;
    AudioControl::Instance->StopSound("win");
    EXPECT_FALSE(w.world->audio().namedPlaying("win")) << "stopping works while switched off";
}

TEST(SoundSwitch, AnEnabledSwitchShowsTheCurrentValue) {
    FrontWorld w;
    // Set before the menu starts, so the picture has to come from the flag when the switch is
    // enabled, without any press.
    AudioControl::enbaleSound = false;
    w.start(1);
    EXPECT_EQ(w.world->find("UI/Home/Music")->get<ef::Image>()->picture, "icon_music_off");
    // The flag is static and outlives this world, so it is put back for the tests that run later
    // in the same process.
    eftest::freshRunFlags();
}

// --- Keep-alive ---------------------------------------------------------------------------------------

TEST(KeepAlive, TwoLoadsLeaveTwoPersistentCopiesOfEach) {
    FrontWorld w({.assetRoot = EF_TEST_DATA "/frontend/data"});
    w.startPath("scenes/keep_alive.json");
    // The first copies survive the second load, so their addresses cannot be reused and comparing
    // the pointers later really tells old from new.
    RateGameCallColtrol* first = RateGameCallColtrol::Instance.get();
    AudioControl* firstAudio = AudioControl::Instance.get();
    w.world->scenes().loadPath("scenes/keep_alive.json");
    w.frames(2);
    // Counts only top-level objects that are marked as kept alive; one with the right name but
    // without the mark is left out.
    auto count = [&](const std::string& name) {
        int n = 0;
        for (ef::GameObject* o : w.world->roots())
            if (o->name() == name && o->keptAlive()) ++n;
        return n;
    };
    // Nothing removes duplicates: the scene was loaded twice, and each load leaves one copy of
    // each object behind.
    for (const char* name : {"Audio", "Keep", "KeepToo", "Rating"}) EXPECT_EQ(count(name), 2) << name;
    int passing = 0;
    // The comparison adds 1 or 0. Two loads made two of these, and the first went away with its
    // scene.
    for (ef::GameObject* o : w.world->roots()) passing += o->name() == "Passing";
    EXPECT_EQ(passing, 1) << "an object without a keep-alive goes with its scene";
    EXPECT_NE(RateGameCallColtrol::Instance.get(), first) << "Instance is the newest";
    EXPECT_NE(AudioControl::Instance.get(), firstAudio);

    // The spawner copies one template or the other, unparented, at its own placement.
    RateGameCallColtrol* rate = RateGameCallColtrol::Instance.get();
    // New objects are added at the end of the root list, so the old size is the index of the first
    // copy.
    size_t before = w.world->roots().size();
    // Of the three values tried, 1 gives the horizontal template, while 0 and 2 both give the
    // vertical one.
    rate->CallRate(1);
    rate->CallRate(0);
    rate->CallRate(2);
    auto roots = w.world->roots();
    ASSERT_EQ(roots.size(), before + 3);
    EXPECT_EQ(roots[before]->name(), "Horizontal");
    // The copies keep the placement of their templates, x = 1 for the horizontal one and y = 4 for
    // the vertical one.
    EXPECT_EQ(roots[before]->position().x, 1);
    EXPECT_EQ(roots[before + 1]->name(), "Vertical");
    EXPECT_EQ(roots[before + 2]->name(), "Vertical");
    EXPECT_EQ(roots[before + 2]->position().y, 4);
    EXPECT_TRUE(roots[before + 2]->shown());
}

}  // namespace
