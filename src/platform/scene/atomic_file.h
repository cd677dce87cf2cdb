#pragma once
// Writing a whole file so that a crash at any instant leaves either the old file or the new one:
// the data goes to "<path>.tmp", is synced, renamed over the file, and the folder is synced.

#include <string>

namespace ef {

/// Writes `data` as the file `path`, creating its folder when missing. Returns an error naming the
/// file and the step that failed, empty on success.
std::string writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace ef
