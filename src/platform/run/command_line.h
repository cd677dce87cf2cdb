#pragma once
// The emberfrost command line (docs/headless.md).

#include <string>
#include <vector>

#include "platform/run/run_options.h"

namespace ef {

/// Parses the arguments after the program name into `out`. `help` is set by --help. Returns the
/// error (naming the argument), empty on success.
std::string parseCommandLine(const std::vector<std::string>& args, RunOptions& out, bool& help);
/// The usage text printed by --help.
std::string usageText();
/// "assets" under the working directory when it exists there, else the source tree's assets folder.
std::string defaultAssetRoot();
/// Empty when `root` is a folder; otherwise the error naming it ("--assets: 'x' does not exist").
std::string checkAssetRoot(const std::string& root);

}  // namespace ef
