/*
 * Checks that a level cannot be won by careless play: it replays the given solution, then many
 * scripts that ought to fail, and reports those that win. Input is handled as a Timeline, one byte
 * of held-key bits per frame, because frames are easy to cut, join and mask in that form.
 * parseTimeline turns script text into a timeline and scriptText turns it back, since trial::play
 * takes text. guardLevel drives it all: the solution must win first, and the control trace of that
 * run is what solutionVariants uses to tell the two characters' frames apart.
 */
#include "play/shortcut_guard.h"

#include <algorithm>
#include <sstream>

#include "platform/run/input_script.h"

namespace shortcuts {

namespace {

struct KeyOf {
    ef::Key key;
    uint8_t bit;
};
// Keys that do the same thing share a bit, so a timeline no longer knows which was pressed: a
// script using A or Space is written back with left or tab.
constexpr KeyOf kKeys[] = {{ef::Key::Left, Left}, {ef::Key::A, Left},  {ef::Key::Right, Right},
                           {ef::Key::D, Right},   {ef::Key::Up, Jump}, {ef::Key::W, Jump},
                           {ef::Key::Down, Down}, {ef::Key::S, Down},  {ef::Key::Tab, Swap},
                           {ef::Key::Space, Swap}};
// The order is tied to the bit values: scriptText pairs entry b with bit 1 << b.
constexpr const char* kBitNames[] = {"left", "right", "up", "down", "tab"};

// A swap press is held this long (a player's tap).
constexpr int kTap = 4;

// splitmix64: small, fast, and the same numbers on every compiler (the standard distributions are not).
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// In [low, high].
    int between(int low, int high) { return low + static_cast<int>(next() % uint64_t(high - low + 1)); }
    // The draw runs from 0 to 99, so 0 percent never happens and 100 always does.
    bool chance(int percent) { return between(0, 99) < percent; }

  private:
    uint64_t state_;
};

// Adds the bit to what is already held and stops at the timeline's end, so callers may pass a
// stretch that runs past it. A bit of 0 changes nothing, which randomHolds uses for standing
// still.
void press(Timeline& t, size_t from, size_t length, uint8_t bit) {
    for (size_t f = from; f < from + length && f < t.size(); ++f) t[f] |= bit;
}

std::string dirName(uint8_t dir) {
    return dir == Right ? "right" : "left";
}

// Hold `dir` (flipping every `flip` frames when set), jump every `jumpEvery` frames (0: never, 1: up
// held throughout), swap every `swapEvery` frames (0: never), starting with the fire character when
// `fireFirst`.
Timeline holding(uint64_t frames, uint8_t dir, int flip, int jumpEvery, int swapEvery, bool fireFirst) {
    Timeline t(frames, 0);
    for (size_t f = 0; f < t.size(); ++f) {
        uint8_t d = dir;
        // Odd stretches are reversed: with a flip of 60, frames 0 to 59 go in `dir` and 60 to 119
        // the other way.
        if (flip && (f / size_t(flip)) % 2 == 1) d = dir == Right ? Left : Right;
        t[f] = d;
        // A periodic jump is held for 6 frames and then let go, so each period makes a new press:
        // every 20 frames means frames 20 to 25, then 40 to 45.
        if (jumpEvery == 1 || (jumpEvery > 1 && f % size_t(jumpEvery) < 6)) t[f] |= Jump;
        // The first period has no swap: with 30, the first press covers frames 30 to 33.
        if (swapEvery && f >= size_t(swapEvery) && f % size_t(swapEvery) < kTap) t[f] |= Swap;
    }
    // The first frames are free of swaps and jumps so the level has settled; the fire character takes
    // control after them.
    for (size_t f = 0; f < 8 && f < t.size(); ++f) t[f] &= static_cast<uint8_t>(~Jump);
    // Frame 0 stays without the swap bit, so the press begins at index 1 and covers indices 1 to
    // 4.
    if (fireFirst) press(t, 1, kTap, Swap);
    return t;
}

std::string jumpText(int jumpEvery) {
    if (jumpEvery == 0) return "";
    if (jumpEvery == 1) return ", up held";
    return ", jump every " + std::to_string(jumpEvery) + " frames";
}

std::string who(bool fireFirst) {
    return fireFirst ? " (fire character)" : " (ice character)";
}

// Random holds: stretches of 5 to `longest` frames, each a direction or none, often a jump, a swap at
// its start `swapPercent` of the time.
Timeline randomHolds(uint64_t frames, Random& r, int longest, int swapPercent) {
    Timeline t(frames, 0);
    size_t f = 0;
    while (f < t.size()) {
        size_t length = size_t(r.between(5, longest));
        // Six equal outcomes: two give right, two left and two no direction.
        int pick = r.between(0, 5);
        uint8_t dir = pick <= 1 ? Right : pick <= 3 ? Left : 0;
        press(t, f, length, dir);
        // The jump starts anywhere in the stretch and may last up to 14 frames, so it can run on
        // into the next stretch.
        if (r.chance(45)) press(t, f + size_t(r.between(0, int(length) - 1)), size_t(r.between(2, 14)), Jump);
        if (r.chance(swapPercent)) press(t, f, kTap, Swap);
        f += length;
    }
    return t;
}

// The frames of the timeline in which `fire` is under control (from the traced solution; past the
// trace, the last character traced).
Timeline partOf(const Timeline& solution, const std::vector<bool>& fireInControl, bool fire) {
    Timeline part;
    for (size_t f = 0; f < solution.size(); ++f) {
        // The trace may be shorter than the solution, so the index is held at its last entry. With
        // no trace at all, each frame counts as the ice character's.
        bool control = fireInControl.empty() ? false : fireInControl[std::min(f, fireInControl.size() - 1)];
        // Frames of the other character are dropped, not blanked, so the part is shorter than the
        // solution and its keys move closer together. The swaps go too, since the caller places
        // its own.
        if (control == fire) part.push_back(static_cast<uint8_t>(solution[f] & ~Swap));
    }
    return part;
}

void append(Timeline& t, const Timeline& more) {
    t.insert(t.end(), more.begin(), more.end());
}

void idle(Timeline& t, size_t frames) {
    t.insert(t.end(), frames, 0);
}

void tap(Timeline& t) {
    t.insert(t.end(), size_t(kTap), Swap);
}

// The runs of the swap bit: (first frame index, length).
std::vector<std::pair<size_t, size_t>> swapPresses(const Timeline& t) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t f = 0; f < t.size(); ++f) {
        // Skips frames without the bit and those inside a run already counted. With swap held at
        // indices 5 to 8, only index 5 passes and the entry is (5, 4).
        if (!(t[f] & Swap) || (f > 0 && (t[f - 1] & Swap))) continue;
        size_t end = f;
        while (end < t.size() && (t[end] & Swap)) ++end;
        out.push_back({f, end - f});
    }
    return out;
}

}  // namespace

// Returns an error text, or an empty string on success. Events change `held`, and the frames
// between two events repeat it. Script frames count from 1 and timeline indices from 0: right
// pressed at frame 1 and released at frame 11 fills indices 0 to 9 and leaves index 10 empty. The
// timeline ends at the last event's frame.
std::string parseTimeline(const std::string& text, const std::string& file, Timeline& out) {
    std::vector<ef::ScriptEvent> events;
    if (std::string err = ef::parseInputScript(text, file, events); !err.empty()) return err;
    Timeline t;
    uint8_t held = 0;
    for (const ef::ScriptEvent& e : events) {
        const std::string at = file + ":" + std::to_string(e.line) + ": ";
        if (e.kind != ef::ScriptEvent::KeyDown && e.kind != ef::ScriptEvent::KeyUp)
            return at + "the shortcut guard plays key events only";
        const KeyOf* k =
            std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyOf& x) { return x.key == e.key; });
        if (k == std::end(kKeys))
            return at + "the key '" + std::string(ef::keyName(e.key)) +
                   "' is none the characters read (left, right, up, down, tab, space, a, d, w, s)";
        // Frames before this event hold what was held.
        if (t.size() < e.frame - 1) t.resize(e.frame - 1, held);
        held = e.kind == ef::ScriptEvent::KeyDown ? uint8_t(held | k->bit) : uint8_t(held & ~k->bit);
        t.resize(e.frame, held);
        // The resize does nothing when an earlier event already made this frame, so it is set here
        // again; several events on one frame thus add up.
        t[e.frame - 1] = held;
    }
    // `out` is replaced only here, so on an error the caller's timeline is unchanged.
    out = std::move(t);
    return {};
}

std::string scriptText(const Timeline& keys, const std::string& comment) {
    std::ostringstream out;
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
    uint8_t held = 0;
    // Goes one step past the end, where nothing is held, so that keys still down get their
    // release: two frames of right give a press at frame 1 and a release at frame 3.
    for (size_t f = 0; f <= keys.size(); ++f) {
        uint8_t now = f < keys.size() ? keys[f] : 0;
        for (int b = 0; b < 5; ++b) {
            uint8_t bit = uint8_t(1u << b);
            if ((held ^ now) & bit)
                out << f + 1 << " key " << ((now & bit) ? "down " : "up ") << kBitNames[b] << '\n';
        }
        held = now;
    }
    return out.str();
}

// Builds 332 scripts: 40 plain holds, 36 with periodic swaps, 36 back and forth, 180 with random
// holds and 40 with mashing. The first 112 do not depend on the seed. guardLevel steps through the
// list by its stride, so the order decides which scripts a sampled run plays.
std::vector<Script> naiveScripts(uint64_t frames, uint64_t seed) {
    std::vector<Script> out;
    // The name is also written as the script's comment, so a reported script says what it is.
    auto add = [&](std::string name, const Timeline& t) { out.push_back({name, scriptText(t, name)}); };
    const uint8_t dirs[] = {Right, Left};

    // One character only, holding a direction: no jump, periodic jumps, up held.
    for (uint8_t dir : dirs)
        for (int jump : {0, 1, 15, 20, 25, 30, 35, 40, 45, 60})
            for (bool fire : {false, true})
                add("hold " + dirName(dir) + jumpText(jump) + who(fire),
                    holding(frames, dir, 0, jump, 0, fire));
    // Periodic swaps while holding a direction and jumping.
    for (uint8_t dir : dirs)
        for (int jump : {20, 30, 45})
            for (int swap : {30, 60, 90, 150, 240, 400})
                add("hold " + dirName(dir) + jumpText(jump) + ", swap every " + std::to_string(swap) +
                        " frames",
                    holding(frames, dir, 0, jump, swap, false));
    // Back and forth.
    for (uint8_t dir : dirs)
        for (int flip : {60, 120, 240})
            for (int jump : {0, 25, 40})
                for (bool fire : {false, true})
                    add(dirName(dir) + " and back every " + std::to_string(flip) + " frames" +
                            jumpText(jump) + who(fire),
                        holding(frames, dir, flip, jump, 0, fire));
    // Random holds of random lengths, never, now and then, or often swapping; then random mashing.
    Random r(seed * 0x2545f4914f6cdd1dull + 1);
    const int swapRates[] = {0, 8, 25};
    for (int i = 0; i < 180; ++i) {
        // The rates take turns, which gives 60 scripts for each of 0, 8 and 25 percent.
        int rate = swapRates[i % 3];
        add("random holds #" + std::to_string(i) + ", seed " + std::to_string(seed) + ", swaps " +
                std::to_string(rate) + "%",
            randomHolds(frames, r, 120, rate));
    }
    // These draw on from the same generator, so changing the number of random holds above changes
    // these scripts as well.
    for (int i = 0; i < 40; ++i)
        add("random mashing #" + std::to_string(i) + ", seed " + std::to_string(seed),
            randomHolds(frames, r, 16, 20));
    return out;
}

// Makes seven scripts from a winning solution: one without swaps, two with one character's keys
// taken out, and four that play the two parts one after the other. A win by one of them means the
// level does not need the characters to work together as the solution does.
std::vector<Script> solutionVariants(const Timeline& solution, const std::vector<bool>& fireInControl) {
    std::vector<Script> out;
    auto add = [&](std::string name, const Timeline& t) { out.push_back({name, scriptText(t, name)}); };

    Timeline noSwaps = solution;
    for (uint8_t& k : noSwaps) k &= static_cast<uint8_t>(~Swap);
    add("the solution without its swaps", noSwaps);

    for (bool fire : {false, true}) {
        Timeline removed = solution;
        for (size_t f = 0; f < removed.size(); ++f) {
            bool control =
                fireInControl.empty() ? false : fireInControl[std::min(f, fireInControl.size() - 1)];
            // Keeps the swap bit while clearing the rest, so the control changes and the other
            // character's keys stay on their original frames.
            if (control == fire) removed[f] &= Swap;
        }
        add(std::string("the solution without the ") + (fire ? "fire" : "ice") + " character's part",
            removed);
    }

    // Each part alone, one after the other; between them a pause and a swap, or only the pause (a held
    // key carries on to the other character once the first is through the door).
    const bool starter = fireInControl.empty() ? false : fireInControl.front();
    // `first` belongs to the character in control at the start. With an empty trace that is ice,
    // which then gets the whole solution, and `second` is empty.
    const Timeline first = partOf(solution, fireInControl, starter);
    const Timeline second = partOf(solution, fireInControl, !starter);
    const std::string names[] = {starter ? "fire" : "ice", starter ? "ice" : "fire"};
    for (bool otherFirst : {false, true})
        for (bool swapBetween : {true, false}) {
            Timeline t;
            // Playing the other part first needs control handed over before it: one idle frame, a
            // 4-frame tap and 10 idle frames, 15 in all.
            if (otherFirst) {
                idle(t, 1);
                tap(t);
                idle(t, 10);
            }
            append(t, otherFirst ? second : first);
            idle(t, 30);
            // With the 30 idle frames before and the 10 after, the join takes 44 frames with a tap
            // and 40 without.
            if (swapBetween) tap(t);
            idle(t, 10);
            append(t, otherFirst ? first : second);
            add("the " + names[otherFirst ? 1 : 0] + " character's part alone, then the " +
                    names[otherFirst ? 0 : 1] + " character's" +
                    (swapBetween ? " after a swap" : " without a swap"),
                t);
        }
    return out;
}

// Gives one script per swap press, each lacking just that press. Later presses and all other keys
// stay on their frames, so a win shows that the solution can do without that one swap.
std::vector<Script> withoutEachSwap(const Timeline& solution) {
    std::vector<Script> out;
    std::vector<std::pair<size_t, size_t>> presses = swapPresses(solution);
    for (size_t i = 0; i < presses.size(); ++i) {
        Timeline t = solution;
        for (size_t f = presses[i].first; f < presses[i].first + presses[i].second; ++f)
            t[f] &= static_cast<uint8_t>(~Swap);
        // Both numbers count from 1; the frame is the one at which the press appears in the script
        // text.
        std::string name = "the solution without swap " + std::to_string(i + 1) + " (frame " +
                           std::to_string(presses[i].first + 1) + ")";
        out.push_back({name, scriptText(t, name)});
    }
    return out;
}

// Counts presses, not frames: a swap held for 4 frames counts once.
int swapCount(const Timeline& keys) {
    return static_cast<int>(swapPresses(keys).size());
}

// Runs in a fixed order: parse the solution, replay it, then try the naive scripts, the variants
// and the solution lacking one swap at a time. An error at any point ends the run and is left in
// report.error, along with what was found until then. Wins in the first two rounds are shortcuts;
// wins in the last go to swapsNotNeeded.
Report guardLevel(const trial::Level& level, const std::string& solution, const std::string& solutionName,
                  uint64_t seed, int stride) {
    Report report;
    Timeline keys;
    if (report.error = parseTimeline(solution, solutionName, keys); !report.error.empty()) return report;
    const uint64_t frames = keys.size() + kAfterLastEvent;
    // Only this run passes the final true; its fireInControl is what solutionVariants splits the
    // solution by.
    trial::Outcome played = trial::play(level, solution, solutionName, frames, true);
    ++report.tried;
    if (!played.error.empty()) {
        report.error = played.error;
        return report;
    }
    // A solution that does not win makes the later rounds pointless, since its variants would fail
    // for the wrong reason.
    if (!played.won) {
        report.error =
            solutionName + ": the solution does not win" +
            (played.died ? " (a character dies at frame " + std::to_string(played.frames) + ")" : "");
        return report;
    }
    // Plays each `step`-th script and copies the winners to the given list. It stops at the first
    // error, and as it returns nothing, the caller looks at report.error between rounds.
    auto tryAll = [&](const std::vector<Script>& scripts, uint64_t length, std::vector<Script>& winners,
                      size_t step = 1) {
        for (size_t i = 0; i < scripts.size(); i += step) {
            const Script& s = scripts[i];
            trial::Outcome o = trial::play(level, s.text, s.name, length);
            ++report.tried;
            if (!o.error.empty()) {
                report.error = o.error;
                return;
            }
            if (o.won) winners.push_back(s);
        }
    };
    // Only this round is thinned by the stride: with 10, 34 of the 332 scripts are played. A
    // stride below 1 is raised to 1, because a step of 0 would never move on.
    tryAll(naiveScripts(frames + kExtraFrames, seed), frames + kExtraFrames, report.shortcuts,
           size_t(std::max(stride, 1)));
    if (!report.error.empty()) return report;
    // The variants that play the parts in turn outlast the solution by up to 59 frames and start
    // the second part late, hence the doubled length.
    tryAll(solutionVariants(keys, played.fireInControl), 2 * frames + kExtraFrames, report.shortcuts);
    if (!report.error.empty()) return report;
    tryAll(withoutEachSwap(keys), frames + kExtraFrames, report.swapsNotNeeded);
    return report;
}

}  // namespace shortcuts
