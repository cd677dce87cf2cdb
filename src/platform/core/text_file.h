#pragma once
// Reading a whole file that came from outside (scenes, settings, input scripts): a folder or device
// where a file is expected, or a file too large to be what it claims, is refused with a reason.

#include <cstddef>
#include <string>

namespace ef {

/// Files larger than this are refused (the largest shipped level is a few hundred kilobytes).
inline constexpr size_t kMaxInputFileBytes = 64u << 20;

/// Why a read failed: the file is missing, cannot be read (permission), or is no file to read.
enum class ReadFault { None, Missing, Unreadable, NotAFile, TooLarge };

/// Reads the regular file at `path` into `out`. Returns the fault and, in `problem`, a short text
/// such as "cannot open the file (Permission denied)" or "is a folder, not a file" (without the path).
ReadFault readTextFile(const std::string& path, std::string& out, std::string& problem,
                       size_t maxBytes = kMaxInputFileBytes);

}  // namespace ef
