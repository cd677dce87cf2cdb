// Level times and medals: the medal a time earns against the par, the best time kept per level, the
// victory panel's lines, and the track-finished panel after the last level of a track.
#include <gtest/gtest.h>

#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/ui_widgets.h"
#include "play/input_manager.h"
#include "play/level_stage.h"
#include "play/medals.h"

namespace {

using leveltest::LevelStage;
using medals::Medal;

// Both limits are inclusive: gold up to the par, silver up to one and a half times the par, bronze
// beyond. For a par of 20 s, 20000 ms is gold, 20001 to 30000 ms silver and 30001 ms bronze. A par
// or a time of 0 earns no medal.
TEST(Medals, TimeAgainstPar) {
    struct Case {
        int timeMs, par;
        Medal medal;
    };
    const Case cases[] = {
        {20000, 20, Medal::Gold},   {20001, 20, Medal::Silver}, {30000, 20, Medal::Silver},
        {30001, 20, Medal::Bronze}, {900000, 20, Medal::Bronze}, {500, 1, Medal::Gold},
        {1501, 1, Medal::Bronze},   {12000, 0, Medal::None},     {0, 20, Medal::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(medals::medalFor(c.timeMs, c.par), c.medal) << c.timeMs << " ms, par " << c.par;
}

// Cutting off keeps a time from looking slower than it was: 59999 ms stays "0:59.9" where rounding
// would carry it into the next minute.
TEST(Medals, TimesAreShownInTenthsRoundedDown) {
    EXPECT_EQ(medals::formatTime(19750), "0:19.7");
    EXPECT_EQ(medals::formatTime(59999), "0:59.9");
    EXPECT_EQ(medals::formatTime(61050), "1:01.0");
    EXPECT_EQ(medals::formatPar(75), "1:15");
}

// The return value tells whether the time became the new best; an equal time does not count as
// one.
TEST(Medals, OnlyAFasterTimeReplacesTheBest) {
    ef::Settings s;
    EXPECT_TRUE(medals::recordTime(s, "easy_03", 30000));
    EXPECT_FALSE(medals::recordTime(s, "easy_03", 30000));
    EXPECT_FALSE(medals::recordTime(s, "easy_03", 41000));
    EXPECT_TRUE(medals::recordTime(s, "easy_03", 29990));
    EXPECT_EQ(medals::bestTime(s, "easy_03"), 29990);
    EXPECT_EQ(s.getInt("bestTime.easy_03"), 29990);
    EXPECT_EQ(medals::bestTime(s, "easy_04"), 0);
    // A damaged value is no best time.
    s.setInt("bestTime.easy_05", -4);
    EXPECT_EQ(medals::bestTime(s, "easy_05"), 0);
    // Compared as it stands, 5000 would not be faster than the stored -4. Read as "no best yet",
    // it is a first time and is recorded.
    EXPECT_TRUE(medals::recordTime(s, "easy_05", 5000));
}

// The path must name an existing object, as the result of `find` is used directly. The placeholder
// covers an object that has no text component.
std::string text(const LevelStage& s, const std::string& path) {
    auto* t = s.world->find("LevelRig/UI/" + path)->get<ef::Text>();
    return t ? t->text : "<no text>";
}

// Plays `frames` frames of build 5, wins, and waits for the victory panel.
TEST(Medals, TheVictoryPanelShowsTimeParMedalAndNewBest) {
    struct Case {
        int par;
        int best;  // the stored best before, 0 for none
        int frames;
        const char* medal;
        bool newBest;
    };
    // With a par of 2 s, 60 frames take about 1.0 s (gold), 150 about 2.5 s (silver, up to 3 s)
    // and 200 about 3.4 s (bronze). A stored best of 500 ms is out of reach for 60 frames, and
    // without a par the time still counts as a new best.
    const Case cases[] = {
        {2, 0, 60, "Gold", true},  {2, 0, 150, "Silver", true},     {2, 0, 200, "Bronze", true},
        {2, 500, 60, "Gold", false}, {0, 0, 60, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.par) + " s par, " + std::to_string(c.frames) + " frames");
        LevelStage s(5, {1, 5}, true, c.par);
        ef::Settings& st = s.world->settings();
        // A win is not stored unless this key exists, and 1 lies below build 5, so the win must
        // raise it.
        st.setInt("saveEasyModeScence", 1);
        if (c.best) st.setInt("bestTime.b5", c.best);
        s.run(c.frames);
        s.controller().win = true;
        s.run(40);
        ASSERT_TRUE(s.up("PopVic"));
        int timeMs = s.controller().timeMs;
        // The extra frame is the one the stage's constructor runs. The tolerance of 40 ms is a
        // little over two frames; the texts are then checked against the controller's exact time.
        EXPECT_NEAR(timeMs, (c.frames + 1) * 1000 / 60, 40);
        EXPECT_EQ(text(s, "PopVic/Box/Time"), "Time " + medals::formatTime(timeMs));
        EXPECT_EQ(text(s, "PopVic/Box/Par"), c.par ? "Par " + medals::formatPar(c.par) : "");
        EXPECT_EQ(text(s, "PopVic/Box/MedalName"), c.medal);
        EXPECT_EQ(s.world->find("LevelRig/UI/PopVic/Box/Medal")->shownSelf(), *c.medal != 0);
        EXPECT_EQ(s.world->find("LevelRig/UI/PopVic/Box/NewBest")->shownSelf(), c.newBest);
        EXPECT_EQ(st.getInt("bestTime.b5"), c.newBest ? timeMs : c.best);
        EXPECT_EQ(st.getInt("saveEasyModeScence"), 5) << "the progress is stored as before";
    }
}

TEST(Medals, TheTrackPanelShowsEachLevelsMedal) {
    // The last easy level; the track's other levels have best times of their own.
    std::vector<int> builds = {1};
    for (int b = 2; b <= 21; ++b) builds.push_back(b);
    LevelStage s(21, builds, true, 10);
    ef::Settings& st = s.world->settings();
    st.setInt("saveEasyModeScence", 20);
    // Slot n shows build n + 1, so build 2 fills slot 1. With the par of 10 s, gold ends at 10000
    // ms and silver at 15000 ms.
    st.setInt("bestTime.b2", 9000);   // gold
    st.setInt("bestTime.b3", 14000);  // silver
    st.setInt("bestTime.b4", 16000);  // bronze
    // About half a second of play, far below the par, so the last slot earns gold as well and the
    // summary counts two.
    s.run(30);
    s.controller().win = true;
    s.run(40);
    s.click("PopVic/Box/Next");
    ASSERT_TRUE(s.up("PopTrack"));
    auto picture = [&](int slot) {
        auto* img = s.world->find("LevelRig/UI/PopTrack/Box/Row/Slot" + std::to_string(slot))->get<ef::Image>();
        return img ? img->picture : "<no image>";
    };
    EXPECT_EQ(picture(1), "medal_gold");
    EXPECT_EQ(picture(2), "medal_silver");
    EXPECT_EQ(picture(3), "medal_bronze");
    // Build 5 has no stored time, which gives the empty medal picture.
    EXPECT_EQ(picture(4), "medal_none");
    EXPECT_EQ(picture(20), "medal_gold") << "the level just won";
    EXPECT_FALSE(s.world->find("LevelRig/UI/PopTrack/Box/Row/Slot21")->shownSelf()) << "20 easy levels";
    EXPECT_EQ(text(s, "PopTrack/Box/Summary"), "2 of 20 gold");
    // Pausing is refused under it; its button goes to the menu.
    s.click("Pause");
    EXPECT_FALSE(s.up("PopPause"));
    s.click("PopTrack/Box/Menu");
    EXPECT_EQ(s.world->scenes().currentBuild(), 1);
}

}  // namespace
