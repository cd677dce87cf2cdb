#pragma once
// The shortcut guard: proof that a level needs both characters and the route its solution takes.
//
// For a level and its solution script it makes a few hundred naive and random scripts — holding a
// direction with periodic jumps, periodic swaps, one character only, back and forth, random holds
// of random lengths and random key mashing, the solution without its swaps, the solution with one
// character's part removed, each character's part played alone one after the other — and plays them
// headless (level_trial.h); none may win. It also plays the solution with each one of its swaps
// removed: every swap must be needed. Scripts are made from a seed, so a run is exactly repeatable,
// and each winning one comes back as input script text that replays in a window with
// `emberfrost --build N --input FILE`.
//
//   shortcuts::Report r = shortcuts::guardLevel({"assets", 2, ""}, solutionText, "easy_01.txt");
//   if (!r.error.empty()) ...                  // the solution does not load or does not win
//   for (const shortcuts::Script& s : r.shortcuts) ...      // s.name, s.text: a win without the puzzle
//   for (const shortcuts::Script& s : r.swapsNotNeeded) ... // the solution less one swap, still winning
//
// Scripts here hold only keys: left, right, up (jump), down and the swap key (tab; space is read as
// tab). A guard run plays one script after another on the calling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "play/level_trial.h"

namespace shortcuts {

/// An input script the guard made: how it was made, and its text.
struct Script {
    std::string name;
    std::string text;
};

/// Keys held in one frame, as bits.
enum KeyBit : uint8_t { Left = 1, Right = 2, Jump = 4, Down = 8, Swap = 16 };

/// The keys held in each frame of a script; index 0 is frame 1. A press is a run of frames with its bit.
using Timeline = std::vector<uint8_t>;

/// Reads a script's key events into a timeline; any other event is an error "<file>:<line>: ...".
std::string parseTimeline(const std::string& text, const std::string& file, Timeline& out);
/// The timeline as input script text (`comment` first, as # lines), every key let go after the last frame.
std::string scriptText(const Timeline& keys, const std::string& comment = "");

/// The frames the solution needs: its last event, then time for the door and the victory.
constexpr uint64_t kAfterLastEvent = 240;
/// How long a naive or random script plays past the solution's own frames.
constexpr uint64_t kExtraFrames = 600;

/// The naive and random scripts (no solution needed), each `frames` frames long.
std::vector<Script> naiveScripts(uint64_t frames, uint64_t seed);
/// The solution without its swaps, with one character's part removed (either), and each character's
/// part alone one after the other (either first, with and without a swap between). `fireInControl` is
/// the traced play of the solution (Outcome::fireInControl).
std::vector<Script> solutionVariants(const Timeline& solution, const std::vector<bool>& fireInControl);
/// The solution with one of its swaps removed, one script per swap, in time order.
std::vector<Script> withoutEachSwap(const Timeline& solution);
/// Swap presses in a timeline.
int swapCount(const Timeline& keys);

/// What a guard run found.
struct Report {
    /// The solution does not parse, the level does not load, or the solution does not win.
    std::string error;
    /// Scripts played, the solution's variants and swap removals included.
    int tried = 0;
    /// Naive, random or solution-variant scripts that win: each one a shortcut.
    std::vector<Script> shortcuts;
    /// The solution less one swap that still wins: a hand-over the level does not need.
    std::vector<Script> swapsNotNeeded;
};

/// Plays every script of the guard on the level and reports those that win. With `stride` above 1
/// only every stride-th naive or random script is played (the solution's variants and swap removals
/// always are): a lighter run for slow builds, such as under the sanitizers.
Report guardLevel(const trial::Level& level, const std::string& solution, const std::string& solutionName,
                  uint64_t seed = 1, int stride = 1);

}  // namespace shortcuts
