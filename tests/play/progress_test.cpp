// Saved progress: the keys the menu creates, wins stored by build number, unlocking, next level and
// the rating gate.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/scene/settings.h"
#include "platform/core/world.h"
#include "play/level_name.h"
#include "play/progress.h"

namespace {

using Store = std::map<std::string, int, std::less<>>;

// Keys not named in `values` are left as they are, so a test can start from a partly filled store.
void fill(ef::Settings& s, const Store& values) {
    for (auto& [k, v] : values) s.setInt(k, v);
}

// Reads the keys with -1 as the fallback, so that a missing key can't pass for a stored 0. The
// rating key is drawn at random, so either 0 or 1 is accepted. The normal track counts from 100,
// which stands for no win yet, and in both tracks level 1 alone is open.
TEST(Progress, FreshInstallCreatesEveryKeyWithItsFirstValue) {
    ef::World world;
    auto& s = world.settings();
    progress::createKeys(s, world.services());
    EXPECT_EQ(s.values().size(), 5u);
    ASSERT_TRUE(s.hasKey("rateOpenMap"));
    EXPECT_TRUE(s.getInt("rateOpenMap") == 0 || s.getInt("rateOpenMap") == 1);
    EXPECT_EQ(s.getInt("itemSkip", -1), 3);
    EXPECT_EQ(s.getInt("saveEasyModeScence", -1), 1);
    EXPECT_EQ(s.getInt("saveNormalModeScence", -1), 100);
    EXPECT_EQ(s.getInt("OpenNormalMode", -1), 0);
    EXPECT_FALSE(progress::normalTrackOpen(s));
    for (int n = 1; n <= progress::kEasyLevels; ++n) EXPECT_EQ(progress::easyUnlocked(s, n), n == 1) << n;
    for (int n = 1; n <= progress::kNormalButtons; ++n)
        EXPECT_EQ(progress::normalUnlocked(s, n), n == 1) << n;
}

TEST(Progress, ExistingKeysKeepTheirValues) {
    ef::World world;
    auto& s = world.settings();
    Store before = {{"rateOpenMap", 0},
                    {"itemSkip", 7},
                    {"saveEasyModeScence", 9},
                    {"saveNormalModeScence", 104},
                    {"OpenNormalMode", 0}};
    fill(s, before);
    // Creating the keys must be repeatable, as it happens on each start. The stored easy value 9
    // is below 21, so OpenNormalMode has to stay 0 too.
    for (int start = 0; start < 3; ++start) progress::createKeys(s, world.services());
    EXPECT_EQ(s.values(), before);
}

TEST(Progress, RatingDrawHappensOnlyWhileTheKeyIsAbsent) {
    // Same seed in both worlds: if createKeys drew a number, the next draws would differ.
    ef::World drawn({.seed = 42});
    ef::World untouched({.seed = 42});
    untouched.settings().setInt("rateOpenMap", 1);
    progress::createKeys(untouched.settings(), untouched.services());
    EXPECT_EQ(untouched.settings().getInt("rateOpenMap"), 1);
    // The wide range makes it very unlikely that two generators at different positions give the
    // same number, so an extra draw would show here.
    int fresh = drawn.services().randomInt(0, 1000000);
    EXPECT_EQ(untouched.services().randomInt(0, 1000000), fresh);
}

TEST(Progress, RatingGateFallsEitherWayAcrossInstalls) {
    int active = 0;
    const int installs = 200;
    // Each seed plays the part of one installation. As the key is 0 or 1, the sum counts the
    // installations with the gate active, and it must lie between 51 and 149 of 200.
    for (int seed = 1; seed <= installs; ++seed) {
        ef::World world({.seed = static_cast<uint64_t>(seed)});
        progress::createKeys(world.settings(), world.services());
        active += world.settings().getInt("rateOpenMap");
    }
    // Half and half: far from all or none.
    EXPECT_GT(active, installs / 4);
    EXPECT_LT(active, installs * 3 / 4);
}

// The track opens when the stored easy win reaches 21, the build number of easy level 20; a stored
// 20 is one level short. Once open it stays open, as the case with 20 and an earlier 1 shows.
TEST(Progress, NormalTrackOpensOnceTheLastEasyLevelIsStored) {
    struct Case {
        int easy;
        int openBefore;
        int openAfter;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{20, 0, 0}, Case{21, 0, 1}, Case{21, 1, 1}, Case{20, 1, 1}}) {
        ef::World world;
        auto& s = world.settings();
        fill(s, {{"saveEasyModeScence", c.easy}, {"OpenNormalMode", c.openBefore}});
        progress::createKeys(s, world.services());
        EXPECT_EQ(s.getInt("OpenNormalMode"), c.openAfter) << "easy " << c.easy;
    }
}

// Easy builds 2 to 21 are stored under their own number. Normal builds 22 to 41 are stored as
// build + 80, so 22 gives 102 and 41 gives 121. Later builds have no key and yield an empty
// result.
TEST(Progress, WinCandidateByBuildNumber) {
    struct Case {
        int build;
        const char* key;  // nullptr: nothing stored
        int value;
    };
    const Case cases[] = {{2, "saveEasyModeScence", 2},
                          {11, "saveEasyModeScence", 11},
                          {21, "saveEasyModeScence", 21},
                          {22, "saveNormalModeScence", 102},
                          {30, "saveNormalModeScence", 110},
                          {41, "saveNormalModeScence", 121},
                          {42, nullptr, 0},
                          {60, nullptr, 0}};
    for (const Case& c : cases) {
        auto got = progress::winCandidate(c.build);
        if (!c.key) {
            EXPECT_FALSE(got) << c.build;
            continue;
        }
        // An assertion, because the two checks after it dereference the result.
        ASSERT_TRUE(got) << c.build;
        EXPECT_EQ(got->key, c.key) << c.build;
        EXPECT_EQ(got->value, c.value) << c.build;
    }
}

// The result says that the win was handled, not that a value changed: it is true for a replayed
// level and even for build 42, which stores nothing. Each case also checks the other track's key,
// which a win must leave alone.
TEST(Progress, StoringAWinOnlyRaisesTheStoredValue) {
    struct Case {
        int easy, normal, build;
        int easyAfter, normalAfter;
    };
    const Case cases[] = {
        {1, 100, 2, 2, 100},      // first easy win
        {2, 100, 2, 2, 100},      // the same level again
        {9, 100, 5, 9, 100},      // an earlier level never lowers it
        {9, 100, 9, 9, 100},      // equal value written again
        {20, 100, 21, 21, 100},   // last easy level
        {21, 100, 22, 21, 102},   // first normal level
        {21, 102, 41, 21, 121},   // last normal level
        {21, 121, 22, 21, 121},   // replaying normal level 1
        {21, 121, 42, 21, 121},   // beyond the tracks: nothing
        {21, 110, 105, 21, 110},  // far beyond
    };
    for (const Case& c : cases) {
        ef::World world;
        auto& s = world.settings();
        fill(s, {{"saveEasyModeScence", c.easy}, {"saveNormalModeScence", c.normal}});
        EXPECT_TRUE(progress::storeWin(s, c.build)) << c.build;
        EXPECT_EQ(s.getInt("saveEasyModeScence"), c.easyAfter) << c.build;
        EXPECT_EQ(s.getInt("saveNormalModeScence"), c.normalAfter) << c.build;
    }
}

// The easy key is needed for wins of both tracks: without it even normal build 22 is turned down,
// although its own key is there. Nothing may be created on the way, so the store still holds one
// key afterwards.
TEST(Progress, WinIsNotHandledWithoutTheEasyKey) {
    for (int build : {2, 21, 22, 41, 42}) {
        ef::World world;
        auto& s = world.settings();
        s.setInt("saveNormalModeScence", 100);
        EXPECT_FALSE(progress::storeWin(s, build)) << build;
        EXPECT_FALSE(s.hasKey("saveEasyModeScence")) << build;
        EXPECT_EQ(s.getInt("saveNormalModeScence"), 100) << build;
        EXPECT_EQ(s.values().size(), 1u) << build;
    }
}

// Follows a win through build number, stored value and lock. Easy level 1 is build 2 and stores 2,
// which opens level 2 but not 3. Normal level 1 is build 22 and stores 102, with the same effect.
TEST(Progress, StoredWinUnlocksTheNextLevel) {
    ef::World world;
    auto& s = world.settings();
    progress::createKeys(s, world.services());
    progress::storeWin(s, progress::easyBuild(1));
    EXPECT_TRUE(progress::easyUnlocked(s, 2));
    EXPECT_FALSE(progress::easyUnlocked(s, 3));
    progress::storeWin(s, progress::normalBuild(1));
    EXPECT_TRUE(progress::normalUnlocked(s, 2));
    EXPECT_FALSE(progress::normalUnlocked(s, 3));
    // Build 41 stores 121, which opens button 21, one past the last level whose win is stored.
    progress::storeWin(s, progress::normalBuild(20));
    EXPECT_TRUE(progress::normalUnlocked(s, 21));
}

// Level 1 is open whatever is stored. Beyond that an easy level n needs a stored value of at least
// n, and a normal level n at least 100 + n: 110 opens normal levels up to 10. A stored 21 still
// ends at easy level 20, the last one.
TEST(Progress, UnlockingByStoredValue) {
    struct Case {
        int stored;
        int highestUnlocked;  // every level up to it is unlocked, none after
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{11, 11}, Case{20, 20}, Case{21, 20}}) {
        ef::World world;
        world.settings().setInt("saveEasyModeScence", c.stored);
        for (int n = 1; n <= progress::kEasyLevels; ++n)
            EXPECT_EQ(progress::easyUnlocked(world.settings(), n), n <= c.highestUnlocked)
                << "stored " << c.stored << " level " << n;
    }
    for (const Case& c :
         {Case{0, 1}, Case{100, 1}, Case{102, 2}, Case{110, 10}, Case{121, 21}, Case{130, 30}}) {
        ef::World world;
        world.settings().setInt("saveNormalModeScence", c.stored);
        for (int n = 1; n <= progress::kNormalButtons; ++n)
            EXPECT_EQ(progress::normalUnlocked(world.settings(), n), n <= c.highestUnlocked)
                << "stored " << c.stored << " level " << n;
    }
}

// Level 1 has no lock, so entry i belongs to level i + 2 and there is one entry fewer than there
// are buttons. The checks on the last entries tie those counts together, so changing one constant
// means changing its partner.
TEST(Progress, LockEntriesStartAtLevelTwo) {
    EXPECT_EQ(progress::levelOfLockEntry(0), 2);
    EXPECT_EQ(progress::levelOfLockEntry(progress::kEasyLockEntries - 1), progress::kEasyLevels);
    EXPECT_EQ(progress::levelOfLockEntry(progress::kNormalLockEntries - 1), progress::kNormalButtons);
}

// The tracks lie end to end: easy level n is build n + 1 and normal level n is build n + 21, so
// easy 20 (21) is followed directly by normal 1 (22).
TEST(Progress, LevelButtonsAndTheirBuildNumbers) {
    EXPECT_EQ(progress::easyBuild(1), 2);
    EXPECT_EQ(progress::easyBuild(20), 21);
    EXPECT_EQ(progress::normalBuild(1), 22);
    EXPECT_EQ(progress::normalBuild(20), 41);
}

// The next level is build + 1, also across the end of the easy track (21 to 22). The one exception
// is build 11 with rateOpenMap at 1: the result is then build 1 with `ratingGate` set. The
// neighbours 10 and 12 pass with the same setting.
TEST(Progress, NextLevelUnderTheRatingGate) {
    struct Case {
        int build, rate;
        int next;
        bool gate;
    };
    const Case cases[] = {{11, 1, 1, true},   {11, 0, 12, false}, {10, 1, 11, false},
                          {12, 1, 13, false}, {21, 1, 22, false}, {41, 0, 42, false}};
    for (const Case& c : cases) {
        ef::World world;
        world.settings().setInt("rateOpenMap", c.rate);
        auto n = progress::nextLevel(world.settings(), c.build);
        EXPECT_EQ(n.build, c.next) << c.build << " rate " << c.rate;
        EXPECT_EQ(n.ratingGate, c.gate) << c.build << " rate " << c.rate;
    }
    ef::World absent;  // no key: no gate
    EXPECT_EQ(progress::nextLevel(absent.settings(), 11).build, 12);
}

// While rateOpenMap is 1, button 12 is held in either month and button 11 is free. The tips need
// the right month as well: with the gate active they show on the January date and not on the
// February one. With rateOpenMap at 0 neither happens.
TEST(Progress, RatingGateInTheMenu) {
    struct Case {
        int rate, month;
        bool holdsButton12, showsTips;
    };
    for (const Case& c : {Case{1, 1, true, true}, Case{1, 2, true, false}, Case{0, 1, false, false},
                          Case{0, 2, false, false}}) {
        ef::World world;
        world.settings().setInt("rateOpenMap", c.rate);
        EXPECT_EQ(progress::ratingGateHoldsLevelButton(world.settings(), 12), c.holdsButton12);
        EXPECT_FALSE(progress::ratingGateHoldsLevelButton(world.settings(), 11));
        EXPECT_EQ(progress::ratingGateShowsTips(world.settings(), ef::LocalDate{2024, c.month, 10}),
                  c.showsTips)
            << "rate " << c.rate << " month " << c.month;
    }
}

// Reading does not fall back to the 3 that createKeys stores at first; without the key there are
// no items.
TEST(Progress, SkipItemsReadZeroWhenAbsent) {
    ef::World world;
    EXPECT_EQ(progress::skipItems(world.settings()), 0);
    world.settings().setInt("itemSkip", 3);
    EXPECT_EQ(progress::skipItems(world.settings()), 3);
}

TEST(Progress, EveryWriteReachesTheFileAtOnce) {
    const std::string path = ::testing::TempDir() + "progress_test_settings.json";
    // A file left by an earlier run would already hold the keys, and the test would no longer
    // start from an empty store.
    std::remove(path.c_str());
    ef::World world({.settingsPath = path});
    // Opens the file through a second store, so it sees what is on disk and nothing held in
    // memory. The world is still alive at each call, so a write put off until shutdown would be
    // missed here.
    auto readBack = [&] {
        ef::Log log;
        ef::Settings fresh;
        fresh.open(path, &log);
        return fresh.values();
    };
    progress::createKeys(world.settings(), world.services());
    EXPECT_EQ(readBack(), world.settings().values());
    ASSERT_TRUE(progress::storeWin(world.settings(), 2));
    EXPECT_EQ(readBack().at("saveEasyModeScence"), 2);
    ASSERT_TRUE(progress::storeWin(world.settings(), 22));
    EXPECT_EQ(readBack().at("saveNormalModeScence"), 102);
    std::remove(path.c_str());
}

// Two copies of the game open on one save: the second, started before the first won far, wins early
// levels of both tracks afterwards; neither track's furthest win goes back.
TEST(Progress, ASecondInstanceNeverLowersTheFurthestWins) {
    const std::string path = ::testing::TempDir() + "progress_two_instances.json";
    std::remove(path.c_str());
    ef::World first({.settingsPath = path});
    // Both worlds open the path before any key is written, so neither starts out knowing the
    // other's wins.
    ef::World second({.settingsPath = path});
    progress::createKeys(first.settings(), first.services());
    progress::createKeys(second.settings(), second.services());
    ASSERT_TRUE(progress::storeWin(first.settings(), 15));
    ASSERT_TRUE(progress::storeWin(first.settings(), 30));
    // Builds 3 and 23 come after the first world has stored 15 and 110. Writing the second world's
    // own values (3 and 103) over the file would lose those, so the larger value has to win for
    // each key.
    ASSERT_TRUE(progress::storeWin(second.settings(), 3));
    ASSERT_TRUE(progress::storeWin(second.settings(), 23));
    ef::Log log;
    ef::Settings fresh;
    fresh.open(path, &log);
    EXPECT_EQ(fresh.getInt("saveEasyModeScence"), 15);
    EXPECT_EQ(fresh.getInt("saveNormalModeScence"), 110);
    // The second world must also know the further win itself: easy level 15 opens with a stored
    // 15, and its own win was 3.
    EXPECT_TRUE(progress::easyUnlocked(second.settings(), 15));
    std::remove(path.c_str());
}

// Track and number come from the build, as in build 22 for "Normal 1", and a title follows after a
// dash. With an empty title the dash is dropped as well. Builds that are no level, such as 1 and
// -1, give the title alone, even when it is empty.
TEST(Progress, LevelNamesByBuildNumber) {
    struct Case {
        int build;
        std::string title, name;
    };
    const std::vector<Case> cases = {
        {2, "Two shelves", "Easy 1 \u2014 Two shelves"},
        {21, "", "Easy 20"},
        {22, "Steam", "Normal 1 \u2014 Steam"},
        {42, "Last", "Normal 21 \u2014 Last"},
        {1, "Menu", "Menu"},  // not a level: the title alone
        {-1, "", ""},
    };
    ef::World world;  // the shipped catalogue, English shown
    for (const Case& c : cases) EXPECT_EQ(progress::levelName(world.catalogue(), c.build, c.title), c.name) << c.build;
}

}  // namespace
