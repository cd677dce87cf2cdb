#pragma once
// The debug log: plain text lines, kept in order for tests and the headless dump.

#include <string>
#include <string_view>
#include <vector>

namespace ef {

class Log {
  public:
    void write(std::string_view line);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    /// Also print each line to stderr (the desktop game does; headless runs keep quiet).
    void setEcho(bool echo) { echo_ = echo; }
    bool contains(std::string_view line) const;

  private:
    std::vector<std::string> lines_;
    bool echo_ = false;
};

}  // namespace ef
