#pragma once
// The scene catalogue's numbers and the saved progress in the settings store: the keys, their first
// values, and the rules that turn stored values into unlocked levels and won levels into build numbers.
// The menu, the level controller and the rating prompt all go through these, so they agree.

#include <functional>
#include <optional>
#include <string_view>

namespace ef {
class Settings;
class Services;
struct LocalDate;
}  // namespace ef

namespace progress {

// --- Scene catalogue (build numbers) -------------------------------------------------------------
inline constexpr int kSplashBuild = 0;
inline constexpr int kMenuBuild = 1;
/// The menu scene's name, loaded by the level's home button.
inline constexpr std::string_view kMenuName = "lv0";
inline constexpr int kFirstEasyBuild = 2;
inline constexpr int kLastEasyBuild = 21;
inline constexpr int kFirstNormalBuild = 22;
inline constexpr int kLastNormalBuild = 41;
/// Levels in the easy track; buttons in the normal track's list (levels 21 to 30 have no fixed build).
inline constexpr int kEasyLevels = 20;
inline constexpr int kNormalButtons = 30;
/// The easy level whose next button the rating gate turns back to the menu (easy level 10).
inline constexpr int kRatingGateBuild = 11;

/// Build number of easy level n (1..20): n + 1.
constexpr int easyBuild(int level) {
    return level + 1;
}
/// Build number of normal level n (1..20): n + 21.
constexpr int normalBuild(int level) {
    return level + 21;
}

// --- Settings keys -------------------------------------------------------------------------------
inline constexpr std::string_view kSaveEasy = "saveEasyModeScence";
inline constexpr std::string_view kSaveNormal = "saveNormalModeScence";
inline constexpr std::string_view kOpenNormal = "OpenNormalMode";
inline constexpr std::string_view kRateOpenMap = "rateOpenMap";
inline constexpr std::string_view kItemSkip = "itemSkip";

/// "saveEasyModeScence" before any easy win; "saveNormalModeScence" before any normal win.
inline constexpr int kEasyNoneWon = 1;
inline constexpr int kNormalNoneWon = 100;
/// A won normal level is stored as its build number plus this.
inline constexpr int kNormalStoredOffset = 80;
inline constexpr int kStartSkipItems = 3;

/// Tells the store that the furthest won levels are only ever raised, so a second instance of the
/// game saving at the same time never lowers them (createKeys and storeWin call it).
void keepProgressRising(ef::Settings& settings);

/// Creates the keys that are missing, in the menu's order, flushing after each write, and re-derives
/// "OpenNormalMode". The random draw for "rateOpenMap" happens only when that key is absent. The menu
/// calls it on each start; the game also calls it once when it starts, before its first scene.
void createKeys(ef::Settings& settings, ef::Services& services);

/// Where a win on build number `build` is stored: key and value; none above the normal track.
struct Candidate {
    std::string_view key;
    int value;
};
std::optional<Candidate> winCandidate(int build);

/// Stores a win on `build`: flushes, then, only when "saveEasyModeScence" exists, raises the key of
/// the level's track to its value (an equal value is written again, a smaller one never) and flushes.
/// Returns false when "saveEasyModeScence" is absent: nothing is stored and the win is not handled.
/// `alongside`, when given, runs once the win is to be stored and before the last flush, so what it
/// sets reaches the file in the same write as the progress.
bool storeWin(ef::Settings& settings, int build, const std::function<void(ef::Settings&)>& alongside = {});

/// Easy level n (1..20): the first is always unlocked, later ones once n <= "saveEasyModeScence".
bool easyUnlocked(const ef::Settings& settings, int level);
/// Normal level n (1..30): the first is always unlocked, later ones once n + 100 <=
/// "saveNormalModeScence" (so levels 22 to 30 never are).
bool normalUnlocked(const ef::Settings& settings, int level);
/// The menu's lock entries are numbered from 0 for level 2 of each track.
constexpr int levelOfLockEntry(int entry) {
    return entry + 2;
}
inline constexpr int kEasyLockEntries = 19;
inline constexpr int kNormalLockEntries = 29;

/// The level at `build` has been won, by the progress keys (easy: build <= "saveEasyModeScence";
/// normal: build + 80 <= "saveNormalModeScence"; nothing is stored above the normal track).
bool levelWon(const ef::Settings& settings, int build);
/// The page (from 1, 10 levels a page) of the list holding the newest unlocked level of each track.
int newestEasyPage(const ef::Settings& settings);
int newestNormalPage(const ef::Settings& settings);

/// "OpenNormalMode" is 1.
bool normalTrackOpen(const ef::Settings& settings);
/// "rateOpenMap" is 1.
bool ratingGateActive(const ef::Settings& settings);
/// Under the rating gate the menu's button for build number 12 shows the rating prompt instead.
bool ratingGateHoldsLevelButton(const ef::Settings& settings, int build);
/// Under the rating gate the play button shows the tips panel, except in February.
bool ratingGateShowsTips(const ef::Settings& settings, const ef::LocalDate& today);
/// Skip items held ("itemSkip", 0 when absent).
int skipItems(const ef::Settings& settings);

/// What the level's next button loads from `build`.
struct Next {
    int build;
    /// The rating gate sent the player back to the menu (the caller sets `InputManager::inGame`).
    bool ratingGate;
};
Next nextLevel(const ef::Settings& settings, int build);

}  // namespace progress
