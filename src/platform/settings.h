#pragma once
// Settings store: integers under text keys, persisted atomically (write new file, sync, rename).
// A damaged file is kept aside under another name, reported, and the store starts empty.

#include <map>
#include <string>
#include <string_view>

namespace ef {

class Log;

class Settings {
  public:
    /// In memory only (no file).
    Settings() = default;
    /// Opens a settings file; problems are written to the log.
    void open(const std::string& path, Log* log);
    bool hasKey(std::string_view key) const;
    int getInt(std::string_view key, int fallback = 0) const;
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);
    /// Writes the store to its file (no-op in memory). Returns false and logs on failure.
    bool flush();
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    const std::string& path() const { return path_; }

  private:
    std::map<std::string, int, std::less<>> values_;
    std::string path_;
    Log* log_ = nullptr;
};

}  // namespace ef
