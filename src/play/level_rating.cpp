/*
 * Scores a level by replaying its solution under changed conditions. The script is parsed into a
 * timeline of key bits per frame and played once with tracing, which must win; it is then played
 * without each swap in turn, and with randomly shifted presses. Those results are weighted into
 * one score, and the same seed repeats the same rating.
 */
#include "play/level_rating.h"

#include "play/shortcut_guard.h"

namespace rating {

namespace {

// splitmix64, as the guard's: the same offsets on every compiler.
uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Every press (a run of one key's bit) moved by its own offset in [-2, 2], none before frame 1.
shortcuts::Timeline jittered(const shortcuts::Timeline& keys, uint64_t& state) {
    // Two spare frames let a press that lasts to the end still move by +2.
    shortcuts::Timeline out(keys.size() + 2, 0);
    for (int b = 0; b < 5; ++b) {
        const uint8_t bit = uint8_t(1u << b);
        for (size_t f = 0; f < keys.size(); ++f) {
            // Acts only on the first frame of a press, so the whole run gets a single offset.
            if (!(keys[f] & bit) || (f > 0 && (keys[f - 1] & bit))) continue;
            size_t end = f;
            while (end < keys.size() && (keys[end] & bit)) ++end;
            long shift = long(nextRandom(state) % 5) - 2;
            for (size_t g = f; g < end; ++g) {
                long to = long(g) + shift;
                // Frames 10 to 14 moved by -2 become 8 to 12. Two presses of one key that land on
                // each other merge into one.
                if (to >= 0 && size_t(to) < out.size()) out[size_t(to)] |= bit;
            }
        }
    }
    return out;
}

}  // namespace

Rating rateLevel(const trial::Level& level, const std::string& solution, const std::string& name, int replays,
                 uint64_t seed) {
    Rating r;
    shortcuts::Timeline keys;
    if (r.error = shortcuts::parseTimeline(solution, name, keys); !r.error.empty()) return r;
    const uint64_t frames = keys.size() + shortcuts::kAfterLastEvent;
    trial::Outcome played = trial::play(level, solution, name, frames, true);
    if (!played.error.empty() || !played.won) {
        r.error = played.error.empty() ? name + ": the solution does not win" : played.error;
        return r;
    }
    r.frames = static_cast<int>(keys.size());
    r.swaps = shortcuts::swapCount(keys);
    r.together = played.togetherSteps;
    r.route = played.fireRoute + played.iceRoute;
    for (const shortcuts::Script& s : shortcuts::withoutEachSwap(keys))
        r.handOvers += !trial::play(level, s.text, s.name, frames + shortcuts::kExtraFrames).won;
    // The state runs on through all replays, so each draws further offsets.
    uint64_t state = seed;
    int wins = 0;
    for (int i = 0; i < replays; ++i)
        wins += trial::play(level, shortcuts::scriptText(jittered(keys, state)), name, frames + 120).won;
    r.tolerance = replays > 0 ? double(wins) / replays : 1.0;
    // Three hand-overs, one step together, tolerance 0.8 and a route of 50 give 300 + 150 + 60 +
    // 100 = 610.
    r.score = 100.0 * r.handOvers + 150.0 * r.together + 300.0 * (1.0 - r.tolerance) + 2.0 * r.route;
    return r;
}

}  // namespace rating
