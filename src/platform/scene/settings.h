#pragma once
// Settings store: integers under text keys, persisted atomically. flush writes a temporary file of
// its own beside the file (a unique name, created exclusively, never through a link), syncs it,
// renames it over the file and syncs the folder, so a crash at any instant leaves either the old or
// the new file whole (a leftover temporary file is never read). Several instances of the game may
// share the file: each flush takes an advisory lock ("<path>.lock"), reads the file again and takes
// in what another instance saved meanwhile (keys declared with keepLarger keep the larger value), so
// no instance undoes another's save. A link at the path is read and written through to its target
// when that holds settings; a link to nothing, or to a file that holds no settings, is left as it is
// and nothing is saved. A damaged file is renamed aside to
// "<path>.damaged" (or ".damaged-N"), reported in the log, and the store starts empty. A file that
// cannot be read at all (permission denied, a folder in its place) is left where it is: the store
// starts empty and saves nothing this session. A flush with no value changed writes nothing.
// File format: a JSON object {"key": integer, ...}.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
    /// Declares a key that is only ever raised: a flush that finds a larger value in the file (saved
    /// by another instance) keeps that one.
    void keepLarger(std::string_view key);
    /// Writes the store to its file when a value changed since the last write (no-op in memory),
    /// merged with what the file holds by then. Returns false and logs on failure; the values stay
    /// in memory and a later flush may succeed.
    bool flush();
    /// Every value, by key.
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    /// The file (empty in memory), as given to open.
    const std::string& path() const { return path_; }
    /// The file read and written: path(), or the target of a link at path().
    const std::string& file() const { return file_; }
    /// Where the damaged file of the last open was put aside (empty when none).
    const std::string& damagedCopy() const { return damagedCopy_; }

  private:
    using Values = std::map<std::string, int, std::less<>>;
    void report(const std::string& line) const;
    std::string load(Values& values, bool& missing, bool& unreadable) const;
    void putAside(const std::string& problem, const char* goingOn);
    bool rises(std::string_view key) const;
    void mergeFrom(const Values& onDisk);
    void clearLeftovers();

    Values values_;
    // Keys set or deleted here since the file was last read or written: these win a merge.
    std::set<std::string, std::less<>> touched_;
    std::vector<std::string> rising_;
    std::string path_, file_;
    std::string damagedCopy_;
    Log* log_ = nullptr;
    // A file that could not be read, or a damaged one that could not be moved aside, must not be
    // overwritten unseen.
    bool frozen_ = false;
    bool frozenReported_ = false;
    // A value changed since the file was read or last written.
    bool changed_ = false;
    bool leftoversCleared_ = false;
    bool lockReported_ = false;
};

}  // namespace ef
