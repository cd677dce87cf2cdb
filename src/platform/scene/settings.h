#pragma once
// Settings store: integers under text keys, persisted atomically. flush writes "<path>.tmp", syncs
// it, renames it over the file and syncs the folder, so a crash at any instant leaves either the old
// or the new file whole (a leftover .tmp is never read). A damaged file is renamed aside to
// "<path>.damaged" (or ".damaged-N"), reported in the log, and the store starts empty. A file that
// cannot be read at all (permission denied, a folder in its place) is left where it is: the store
// starts empty and saves nothing this session. A flush with no value changed writes nothing.
// File format: a JSON object {"key": integer, ...}.

#include <map>
#include <string>
#include <string_view>

namespace ef {

class Log;

class Settings {
  public:
    /// In memory only (no file).
    Settings() = default;
    /// Opens a settings file; a missing file starts empty, problems are written to the log.
    void open(const std::string& path, Log* log);
    /// A value is stored under key.
    bool hasKey(std::string_view key) const;
    /// The value under key, or `fallback` when absent.
    int getInt(std::string_view key, int fallback = 0) const;
    /// Sets a value in memory; flush persists it.
    void setInt(std::string_view key, int value);
    /// Removes a key (flush persists it).
    void deleteKey(std::string_view key);
    /// Writes the store to its file when a value changed since the last write (no-op in memory).
    /// Returns false and logs on failure; the values stay in memory and a later flush may succeed.
    bool flush();
    /// Every value, by key.
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    /// The file (empty in memory).
    const std::string& path() const { return path_; }
    /// Where the damaged file of the last open was put aside (empty when none).
    const std::string& damagedCopy() const { return damagedCopy_; }

  private:
    void report(const std::string& line) const;
    std::string load(bool& missing, bool& unreadable);
    void putAside(const std::string& problem);

    std::map<std::string, int, std::less<>> values_;
    std::string path_;
    std::string damagedCopy_;
    Log* log_ = nullptr;
    // A file that could not be read, or a damaged one that could not be moved aside, must not be
    // overwritten unseen.
    bool frozen_ = false;
    bool frozenReported_ = false;
    // A value changed since the file was read or last written.
    bool changed_ = false;
};

}  // namespace ef
