#pragma once
// The debug log: plain text lines, kept in order for tests and the headless dump. Lines written with
// warn are the engine's reports of something wrong (a damaged file, a refused download) and the few
// a player must see; write is everything else, the game's own lines among them.

#include <string>
#include <string_view>
#include <vector>

namespace ef {

class Log {
  public:
    /// Which lines are also printed to stderr as they are written.
    enum class Echo { Nothing, Warnings, Everything };

    /// Adds a line.
    void write(std::string_view line);
    /// Adds a line that is a warning (printed when the echo is Warnings or Everything).
    void warn(std::string_view line);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    /// Headless runs print nothing; a window prints warnings, or everything with --verbose.
    void setEcho(Echo echo) { echo_ = echo; }
    bool contains(std::string_view line) const;

  private:
    std::vector<std::string> lines_;
    Echo echo_ = Echo::Nothing;
};

}  // namespace ef
