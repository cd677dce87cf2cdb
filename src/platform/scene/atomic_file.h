#pragma once
// Writing a whole file so that a crash at any instant leaves either the old file or the new one, and
// two writers never share a temporary file: the data goes to a temporary file of this writer's own
// beside it (created exclusively, never through a link), is synced, renamed over the file, and the
// folder is synced.

#include <string>

namespace ef {

/// Replaces the file `path` (its folder must exist) with `data`. Returns the step that failed with the
/// system's reason ("cannot write <tmp> (No space left on device)"), empty on success.
std::string replaceFileContents(const std::string& path, const std::string& data);

/// Writes `data` as the file `path`, creating its folder when missing. Returns an error naming the
/// file and the step that failed, empty on success.
std::string writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace ef
