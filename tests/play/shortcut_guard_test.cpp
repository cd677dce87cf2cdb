// The shortcut guard on its own: key timelines read and written as scripts, the scripts it makes, and
// a whole run on a corridor that needs no puzzle at all (both characters walk right into the door).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "play/level_rating.h"
#include "play/shortcut_guard.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using shortcuts::Timeline;

struct TimelineCase {
    const char* name;
    const char* script;
    Timeline keys;
};

TEST(ShortcutGuardTimeline, ReadsHeldKeysPerFrameAndWritesThemBack) {
    const TimelineCase cases[] = {
        {"a press holds from its down to its up frame", "2 key down right\n4 key up right\n", {0, 2, 2, 0}},
        {"keys overlap; space swaps like tab",
         "1 key down up\n2 key down space\n3 key up up\n3 key up space\n",
         {4, 20, 0}},
        {"wasd read as the arrows", "1 key down d\n2 key down w\n2 key up d\n3 key up w\n", {2, 4, 0}},
        {"comments and unsorted lines", "# jump\n3 key up up\n1 key down up # here\n", {4, 4, 0}},
        {"a key held to the end", "2 key down left\n", {0, 1}},
    };
    for (const TimelineCase& c : cases) {
        Timeline t;
        ASSERT_EQ(shortcuts::parseTimeline(c.script, "s.txt", t), "") << c.name;
        EXPECT_EQ(t, c.keys) << c.name;
        Timeline again;
        ASSERT_EQ(shortcuts::parseTimeline(shortcuts::scriptText(t, "made"), "again.txt", again), "")
            << c.name;
        // Written back, every key is let go after the last frame.
        Timeline released = c.keys;
        released.push_back(0);
        if (again.size() == c.keys.size()) again.push_back(0);
        EXPECT_EQ(again, released) << c.name;
    }
}

TEST(ShortcutGuardTimeline, RefusesEventsTheCharactersDoNotRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 key down right\n5 ui click LevelRig/UI/Pause\n",
         "s.txt:2: the shortcut guard plays key events only"},
        {"3 key down escape\n", "s.txt:1: the key 'escape' is none the characters read"},
        {"1 key down rihgt\n", "s.txt:1: "},
    };
    for (const auto& [script, error] : cases) {
        Timeline t;
        EXPECT_EQ(shortcuts::parseTimeline(script, "s.txt", t).rfind(error, 0), 0u) << script;
    }
}

TEST(ShortcutGuardScripts, AreTheSameForOneSeedAndEndWithinTheirFrames) {
    std::vector<shortcuts::Script> a = shortcuts::naiveScripts(900, 7);
    std::vector<shortcuts::Script> b = shortcuts::naiveScripts(900, 7);
    std::vector<shortcuts::Script> c = shortcuts::naiveScripts(900, 8);
    ASSERT_GE(a.size(), 300u);
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << a[i].name;
        differ += a[i].text != c[i].text;
        Timeline t;
        ASSERT_EQ(shortcuts::parseTimeline(a[i].text, a[i].name, t), "");
        // Every key let go by the frame after the last.
        EXPECT_LE(t.size(), 901u) << a[i].name;
    }
    // Only the random ones follow the seed.
    EXPECT_GE(differ, 200);
    EXPECT_LT(differ, int(a.size()));
}

TEST(ShortcutGuardScripts, TakeOutOneSwapAtATime) {
    // Swaps at frames 2, 6 and 9 (a press over two frames counts once).
    const Timeline solution = {2, 18, 2, 0, 0, 16, 16, 1, 17, 1};
    ASSERT_EQ(shortcuts::swapCount(solution), 3);
    std::vector<shortcuts::Script> out = shortcuts::withoutEachSwap(solution);
    ASSERT_EQ(out.size(), 3u);
    const Timeline expected[] = {{2, 2, 2, 0, 0, 16, 16, 1, 17, 1, 0},
                                 {2, 18, 2, 0, 0, 0, 0, 1, 17, 1, 0},
                                 {2, 18, 2, 0, 0, 16, 16, 1, 1, 1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        Timeline t;
        ASSERT_EQ(shortcuts::parseTimeline(out[i].text, out[i].name, t), "");
        t.resize(11, 0);
        EXPECT_EQ(t, expected[i]) << out[i].name;
    }
    EXPECT_EQ(out[1].name, "the solution without swap 2 (frame 6)");
}

TEST(ShortcutGuardScripts, PlayEachCharactersPartAloneInSequence) {
    // Ice runs right (frames 1-3), swaps; fire runs left (4-6).
    const Timeline solution = {2, 2, 18, 1, 1, 1};
    const std::vector<bool> fire = {false, false, false, true, true, true};
    std::vector<shortcuts::Script> out = shortcuts::solutionVariants(solution, fire);
    auto find = [&](const std::string& name) {
        for (const shortcuts::Script& s : out)
            if (s.name == name) {
                Timeline t;
                EXPECT_EQ(shortcuts::parseTimeline(s.text, s.name, t), "");
                return t;
            }
        ADD_FAILURE() << "no script '" << name << "'";
        return Timeline{};
    };
    EXPECT_EQ(find("the solution without its swaps"), (Timeline{2, 2, 2, 1, 1, 1, 0}));
    EXPECT_EQ(find("the solution without the fire character's part"), (Timeline{2, 2, 18, 0}));
    EXPECT_EQ(find("the solution without the ice character's part"), (Timeline{0, 0, 16, 1, 1, 1, 0}));
    Timeline seq = find("the ice character's part alone, then the fire character's after a swap");
    Timeline expected = {2, 2, 2};
    expected.insert(expected.end(), 30, 0);
    expected.insert(expected.end(), 4, 16);
    expected.insert(expected.end(), 10, 0);
    expected.insert(expected.end(), {1, 1, 1, 0});
    EXPECT_EQ(seq, expected);
    Timeline fireFirst = find("the fire character's part alone, then the ice character's without a swap");
    ASSERT_GE(fireFirst.size(), 18u);
    EXPECT_EQ(fireFirst[1], 16);  // the swap that gives the fire character control first
    EXPECT_EQ(Timeline(fireFirst.begin() + 15, fireFirst.begin() + 18), (Timeline{1, 1, 1}));
}

// An asset folder of the shipped prefabs and kit with the corridor as its one level.
class Corridor : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("ef_guard_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "levels");
        for (const char* d : {"prefabs", "scenes", "tilesets"})
            fs::create_directory_symlink(fs::path(EF_SOURCE_DIR) / "assets" / d, root_ / d);
        fs::create_symlink(fs::path(EF_SOURCE_DIR) / "assets/levels/rig.json", root_ / "levels/rig.json");
        fs::copy_file(fs::path(EF_TEST_DATA) / "play/data/corridor.tmj", root_ / "levels/corridor.tmj");
    }
    void TearDown() override { fs::remove_all(root_); }
    trial::Level level() const { return {root_.string(), -1, "levels/corridor.tmj"}; }

    fs::path root_;
};

TEST_F(Corridor, AWinWithoutThePuzzleIsFoundAndPrintedAsAScript) {
    // Held right, the ice character walks in and the key carries on to the fire character. The swap
    // after the win is needed by nothing.
    const char* solution = "10 key down right\n600 key up right\n700 key down tab\n704 key up tab\n";
    // The first naive script is the one looked for: a lighter run under the sanitizers still plays it.
    shortcuts::Report r =
        shortcuts::guardLevel(level(), solution, "corridor.txt", 1, testenv::kUnderAsan ? 4 : 1);
    ASSERT_EQ(r.error, "");
    bool heldRight = false;
    for (const shortcuts::Script& s : r.shortcuts)
        if (s.name == "hold right (ice character)") {
            heldRight = true;
            EXPECT_EQ(s.text.rfind("# hold right (ice character)\n1 key down right\n", 0), 0u) << s.text;
            trial::Outcome replay = trial::play(level(), s.text, s.name, 900);
            EXPECT_TRUE(replay.won);
        }
    EXPECT_TRUE(heldRight);
    ASSERT_EQ(r.swapsNotNeeded.size(), 1u);
    EXPECT_EQ(r.swapsNotNeeded[0].name, "the solution without swap 1 (frame 700)");
}

TEST_F(Corridor, ASolutionThatLosesIsAnError) {
    const std::pair<const char*, const char*> cases[] = {
        {"10 key down right\n60 key up right\n", "corridor.txt: the solution does not win"},
        {"10 key down right\n20 pointer up\n", "corridor.txt:2: the shortcut guard plays key events only"},
    };
    for (const auto& [solution, error] : cases)
        EXPECT_EQ(shortcuts::guardLevel(level(), solution, "corridor.txt").error, error) << solution;
}

TEST_F(Corridor, TracedPlayTellsWhoIsUnderControlAndHowFarEachWalked) {
    trial::Outcome o = trial::play(level(), "10 key down right\n600 key up right\n", "walk.txt", 900, true);
    ASSERT_EQ(o.error, "");
    EXPECT_TRUE(o.won);
    ASSERT_EQ(o.fireInControl.size(), o.frames);
    EXPECT_FALSE(o.fireInControl.front());
    EXPECT_TRUE(o.fireInControl.back()) << "control passes to the fire character at the door";
    // Ice from tile 4 to the door at tile 24, fire from tile 2: 10 and 11 units.
    EXPECT_NEAR(o.iceRoute, 10.0f, 1.0f);
    EXPECT_NEAR(o.fireRoute, 11.0f, 1.0f);
    EXPECT_EQ(o.togetherSteps, 0);
}

TEST_F(Corridor, RatingCountsNoHandOverWhereNoSwapIsNeeded) {
    // The fire character pushes the ice character along; without a swap the held key carries on to
    // the fire character at the door. The last swap comes after the win.
    const char* solution =
        "1 key down tab\n4 key up tab\n10 key down right\n150 key up right\n"
        "160 key down tab\n164 key up tab\n170 key down right\n600 key up right\n"
        "700 key down tab\n704 key up tab\n";
    rating::Rating r = rating::rateLevel(level(), solution, "corridor.txt", 10);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.swaps, 3);
    EXPECT_EQ(r.handOvers, 0);
    EXPECT_EQ(r.together, 0);
    EXPECT_DOUBLE_EQ(r.tolerance, 1.0) << "nothing in the corridor asks for timing";
    EXPECT_EQ(r.frames, 704);
}

}  // namespace
