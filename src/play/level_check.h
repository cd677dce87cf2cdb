#pragma once
// `emberfrost --check-level MAP [--solution SCRIPT]`: everything a level must hold, checked at once
// for a designer. The map loads (any fault names the map, the object and the field); no naive or
// random script wins it (the shortcut guard, with the solution's variants and swap removals when a
// solution is given); the solution wins, reported with its frame; and the level's rating is printed.
// A map in a folder holding pack.json is checked as that pack's level.

#include <iosfwd>
#include <string>

#include "platform/run/run_options.h"
#include "play/level_trial.h"

namespace levelcheck {

/// The level a MAP argument names: a scene path under the asset root, or a pack's map.
/// Returns the fault (no such file), empty on success.
std::string levelFor(const std::string& assetRoot, const std::string& map, trial::Level& out);

/// Runs every check, printing one line per check to `out`; 0 when all hold, 1 otherwise.
int check(const std::string& assetRoot, const std::string& map, const std::string& solutionPath,
          std::ostream& out);

/// check() for the command line (stdout).
int run(const ef::RunOptions& options);

}  // namespace levelcheck
