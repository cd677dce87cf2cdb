#pragma once
// The emberfrost command line (docs/headless.md).

#include <string>
#include <vector>

#include "platform/run/run_options.h"

namespace ef {

/// Parses the arguments after the program name into `out`. `help` is set by --help, `version` by
/// --version (either one skips the checks of how the other options combine). Returns the error
/// (naming the argument), empty on success.
std::string parseCommandLine(const std::vector<std::string>& args, RunOptions& out, bool& help,
                             bool& version);
inline std::string parseCommandLine(const std::vector<std::string>& args, RunOptions& out, bool& help) {
    bool version = false;
    return parseCommandLine(args, out, help, version);
}
/// The usage text printed by --help.
std::string usageText();
/// "emberfrost <version>" and a newline, printed by --version.
std::string versionText();
/// This process's executable, empty when the system does not say.
std::string executablePath();
/// The asset root when --assets gives none: the installed game's share/emberfrost beside the folder
/// of `executable` (bin/../share/emberfrost) when it holds a build list, else "assets" under the
/// working directory when it exists there, else the source tree's assets folder for an executable
/// inside the build folder (or an unknown one), else the installed folder (which the caller then
/// reports missing).
std::string defaultAssetRoot(const std::string& executable);
/// defaultAssetRoot of this process's executable.
std::string defaultAssetRoot();

/// Where the settings file lives when none is given: "<data folder>/emberfrost/settings.json", the
/// data folder being $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share. Empty (keep
/// settings in memory) when neither is usable. A set but empty XDG_DATA_HOME is ignored rather than
/// taken as the file-system root.
std::string defaultSettingsPath(const char* xdgDataHome, const char* home);
/// Empty when `root` is a folder; otherwise the error naming it ("--assets: 'x' does not exist").
std::string checkAssetRoot(const std::string& root);

}  // namespace ef
