#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace ef {

void Log::write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

bool Log::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace ef
