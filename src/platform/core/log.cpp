/*
 * Keeps log lines in memory and echoes them to stderr as the echo level allows.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace ef {

namespace {
void print(std::string_view line) {
    // The precision bounds the read, since a string_view need not end in a null.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
}  // namespace

void Log::write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_ == Echo::Everything) print(line);
}

void Log::warn(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_ != Echo::Nothing) print(line);
}

bool Log::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace ef
