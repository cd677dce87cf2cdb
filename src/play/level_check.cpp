/*
 * Turns a map argument into a trial::Level and puts it through four stages in order: a one-frame
 * load, the solution, the shortcut guard and the rating. A map that is not found or does not load,
 * or a solution that cannot be read or played, ends the check at once. A losing solution or a
 * guard fault only clears `ok`, so later stages still print their line, but the rating is worked
 * out only while `ok` holds. run() feeds the command line's options in and hands the result back.
 */
#include "play/level_check.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/core/text_file.h"
#include "platform/run/headless.h"
#include "play/level_rating.h"
#include "play/shortcut_guard.h"

namespace levelcheck {

namespace fs = std::filesystem;

std::string levelFor(const std::string& assetRoot, const std::string& map, trial::Level& out) {
    // Replaces whatever the caller had in `out`, even when a fault is returned below.
    out = trial::Level{assetRoot, -1, "", ""};
    std::error_code ec;
    fs::path given(map);
    // Both must hold: the map is a file as given, and pack.json lies beside it. With `ec` passed,
    // a file system error counts as "not a file" instead of throwing.
    if (fs::is_regular_file(given, ec) && fs::is_regular_file(given.parent_path() / "pack.json", ec)) {
        // A pack's own map: its folder stands for levels/.
        out.packRoot = fs::absolute(given.parent_path(), ec).lexically_normal().string();
        // For example, mine/cave.map beside mine/pack.json becomes the scene "levels/cave.map",
        // with the absolute path of mine as packRoot.
        out.scene = "levels/" + given.filename().string();
        return {};
    }
    out.scene = ef::resolveScenePath(assetRoot, map);
    // An absolute scene path is tested as it stands, a relative one under the asset root. The
    // fault names the argument as the user typed it, not the resolved path.
    if (!fs::is_regular_file(out.scene[0] == '/' ? fs::path(out.scene) : fs::path(assetRoot) / out.scene, ec))
        return map + ": no such map";
    return {};
}

int check(const std::string& assetRoot, const std::string& map, const std::string& solutionPath,
          std::ostream& out) {
    trial::Level level;
    if (std::string err = levelFor(assetRoot, map, level); !err.empty()) {
        out << "FAIL " << err << "\n";
        return 1;
    }
    bool ok = true;
    // Loading: one frame with no input.
    trial::Outcome loaded = trial::play(level, "", map, 1);
    if (!loaded.error.empty()) {
        out << "FAIL load: " << loaded.error << "\n";
        return 1;
    }
    out << "ok   load: " << map << "\n";

    std::string solution;
    if (!solutionPath.empty()) {
        std::string problem;
        if (ef::readTextFile(solutionPath, solution, problem) != ef::ReadFault::None) {
            out << "FAIL solution: " << solutionPath << ": " << problem << "\n";
            return 1;
        }
        shortcuts::Timeline keys;
        uint64_t frames = 0;
        // A parse error is not a fault here: the script is still played, only with a fixed limit
        // of 36000 frames in place of one derived from its own length.
        if (std::string err = shortcuts::parseTimeline(solution, solutionPath, keys); err.empty())
            frames = keys.size() + shortcuts::kAfterLastEvent;
        else
            frames = 60 * 60 * 10;  // a script with other events: ten minutes at most
        trial::Outcome played = trial::play(level, solution, solutionPath, frames);
        if (!played.error.empty()) {
            out << "FAIL solution: " << played.error << "\n";
            return 1;
        }
        if (played.won) {
            out << "ok   solution: " << solutionPath << " wins at frame " << played.frames << "\n";
        } else {
            ok = false;
            out << "FAIL solution: " << solutionPath
                << " loses: " << (played.died ? "a character dies at frame " : "no win by frame ")
                << played.frames << "\n";
        }
    }

    // The shortcut guard: with a solution its variants too; without one the naive scripts alone.
    int tried = 0;
    std::vector<shortcuts::Script> found, swaps;
    std::string guardError;
    // A solution that loses is not handed to guardLevel; the level then gets the naive scripts,
    // just as it does without a solution.
    if (!solution.empty() && ok) {
        shortcuts::Report r = shortcuts::guardLevel(level, solution, solutionPath);
        guardError = r.error;
        tried = r.tried;
        found = r.shortcuts;
        swaps = r.swapsNotNeeded;
    } else {
        const uint64_t frames = 60 * 60;
        for (const shortcuts::Script& s : shortcuts::naiveScripts(frames, 1)) {
            trial::Outcome o = trial::play(level, s.text, s.name, frames);
            // Counted before the error test, so a script that could not be played is included.
            ++tried;
            if (!o.error.empty()) {
                guardError = o.error;
                break;
            }
            if (o.won) found.push_back(s);
        }
    }
    // An error outranks the results: shortcuts found before it are not listed, since the remaining
    // scripts were never tried.
    if (!guardError.empty()) {
        ok = false;
        out << "FAIL shortcut guard: " << guardError << "\n";
    } else if (!found.empty() || !swaps.empty()) {
        // An unneeded swap fails the level on its own, so the line may start with "0 of" and list
        // swaps only.
        ok = false;
        out << "FAIL shortcut guard: " << found.size() << " of " << tried << " naive or random scripts win";
        if (!swaps.empty()) out << ", " << swaps.size() << " swap(s) of the solution are not needed";
        out << "\n";
        for (const shortcuts::Script& s : found) out << "     shortcut: " << s.name << "\n";
        for (const shortcuts::Script& s : swaps) out << "     not needed: " << s.name << "\n";
    } else {
        out << "ok   shortcut guard: none of " << tried << " scripts wins without the puzzle\n";
    }

    if (solution.empty()) {
        out << "--   solution and rating: not checked (give --solution SCRIPT)\n";
    } else if (ok) {
        rating::Rating r = rating::rateLevel(level, solution, solutionPath);
        if (!r.error.empty()) {
            ok = false;
            out << "FAIL rating: " << r.error << "\n";
        } else {
            char line[256];
            std::snprintf(
                line, sizeof line,
                "rating: %.0f (hand-overs %d of %d swaps, steps together %d, timing tolerance %.2f, "
                "route %.1f units, %d frames)\n",
                r.score, r.handOvers, r.swaps, r.together, r.tolerance, static_cast<double>(r.route),
                r.frames);
            out << "ok   " << line;
        }
    }
    // A skipped solution and rating leave `ok` alone, so a level checked without a solution can
    // still end as ok.
    out << (ok ? "level ok\n" : "level FAILED\n");
    return ok ? 0 : 1;
}

int run(const ef::RunOptions& options) {
    int code = check(options.assetRoot, options.checkLevel, options.solution, std::cout);
    std::cout.flush();
    return code;
}

}  // namespace levelcheck
