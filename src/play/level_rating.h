#pragma once
// A level's difficulty, measured by playing its solution: the hand-overs it needs, the steps where
// both characters act together, how much timing slack it leaves and how far the characters walk.
// tools/level_table prints these for every level (through ef_level_rating).

#include <cstdint>
#include <string>

#include "play/level_trial.h"

namespace rating {

struct Rating {
    /// The solution does not parse, the level does not load, or the solution does not win.
    std::string error;
    /// Frames to the solution's last event.
    int frames = 0;
    /// Swap presses in the solution.
    int swaps = 0;
    /// Swaps the solution needs: taking any one of them out loses.
    int handOvers = 0;
    /// Holds of a second or more of a button (or just after letting go of a timed one) while the
    /// other moves (trial::Outcome::togetherSteps).
    int together = 0;
    /// Share of replays, every press moved by its own -2 to +2 frames, that still win (1: forgiving).
    double tolerance = 0;
    /// Distance both characters walk, world units.
    float route = 0;
    /// One number to sort a track by: 100 a hand-over, 150 a step together, up to 300 for a tight
    /// timing, 2 a unit walked.
    double score = 0;
};

/// Rates a level by its solution script (text; `name` names it in errors), with `replays` jittered
/// replays drawn from `seed`.
Rating rateLevel(const trial::Level& level, const std::string& solution, const std::string& name,
                 int replays = 40, uint64_t seed = 1);

}  // namespace rating
