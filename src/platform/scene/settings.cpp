#include "platform/scene/settings.h"

#include <dirent.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/field_traits.h"
#include "platform/core/log.h"
#include "platform/core/text_file.h"
#include "platform/scene/atomic_file.h"
#include "platform/scene/json_text.h"

namespace ef {

namespace {
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string errnoText() {
    return std::strerror(errno);
}

}  // namespace

void Settings::report(const std::string& line) const {
    if (log_) log_->warn(line);
}

// Reads the file into `values`; returns the problem, empty when fine. `unreadable` tells a file that
// could not be read at all (permission, a folder in its place) from one whose content is damaged.
std::string Settings::load(Values& values, bool& missing, bool& unreadable) const {
    missing = unreadable = false;
    values.clear();
    std::string text, problem;
    switch (readTextFile(file_, text, problem)) {
        case ReadFault::None:
            break;
        case ReadFault::Missing:
            missing = true;
            return {};
        case ReadFault::Unreadable:
        case ReadFault::NotAFile:
            unreadable = true;
            return "cannot be read: " + problem;
        case ReadFault::TooLarge:
            return problem;
    }
    nlohmann::json j;
    if (std::string err = parseJsonText(text, "", j); !err.empty()) {
        // parseJsonText names the file first; here the caller does.
        return "is not valid JSON (" + err.substr(err.find("bad JSON: ") + 10) + ")";
    }
    if (!j.is_object()) return "does not hold a JSON object";
    for (auto& [k, v] : j.items()) {
        bool inRange =
            v.is_number_integer() &&
            (v.is_number_unsigned() ? v.get<unsigned long long>() <= INT_MAX
                                    : v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX);
        if (!inRange) return "key '" + k + "' holds " + detail::describeJson(v) + ", not an integer";
        values.emplace_hint(values.end(), k, v.get<int>());
    }
    return {};
}

void Settings::putAside(const std::string& problem, const char* goingOn) {
    std::string aside = file_ + ".damaged";
    for (int n = 1; exists(aside); ++n) aside = file_ + ".damaged-" + std::to_string(n);
    if (::rename(file_.c_str(), aside.c_str()) != 0) {
        frozen_ = true;
        report("settings: " + file_ + " " + problem + "; it could not be kept aside (" + errnoText() +
               "), so it is left as it is and nothing will be saved; " + goingOn);
        return;
    }
    damagedCopy_ = aside;
    report("settings: " + file_ + " " + problem + "; kept aside as " + aside + ", " + goingOn);
}

void Settings::open(const std::string& path, Log* log) {
    path_ = file_ = path;
    log_ = log;
    values_.clear();
    touched_.clear();
    damagedCopy_.clear();
    frozen_ = frozenReported_ = false;
    changed_ = false;
    leftoversCleared_ = false;
    // A link at the settings path is read and saved through: its target is the file, and the link
    // itself stays as it is. A link that leads nowhere is not replaced.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* target = ::realpath(path.c_str(), nullptr);
        if (!target) {
            frozen_ = true;
            report("settings: " + path_ + " is a link that leads to no file (" + errnoText() +
                   "); it is left as it is and nothing will be saved this session; starting from empty values");
            return;
        }
        file_ = target;
        std::free(target);
        report("settings: " + path_ + " is a link; reading and saving its target " + file_);
    }
    // Leftover temporary files are flushes cut short before their rename: the file itself still
    // holds the last complete save, so they are never read (the first flush clears them away).
    bool missing = false, unreadable = false;
    std::string problem = load(values_, missing, unreadable);
    if (problem.empty()) return;
    values_.clear();
    if (file_ != path_) {
        // A link to a file that holds no settings (another program's file, say) is not ours to put
        // aside or overwrite.
        frozen_ = true;
        report("settings: " + path_ + " is a link to " + file_ + ", which " + problem +
               "; it is left as it is and nothing will be saved this session; starting from empty values");
        return;
    }
    if (unreadable) {
        // Nothing is known about its content: it stays where it is, untouched, and this session
        // does not save over it.
        frozen_ = true;
        report("settings: " + file_ + " " + problem +
               "; it is left as it is and nothing will be saved this session; starting from empty values");
        return;
    }
    putAside(problem, "starting from empty values");
}

void Settings::keepLarger(std::string_view key) {
    if (std::find(rising_.begin(), rising_.end(), key) == rising_.end()) rising_.emplace_back(key);
}

bool Settings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int Settings::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Settings::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    changed_ = true;
    touched_.emplace(key);
}

void Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        changed_ = true;
        touched_.emplace(key);
    }
}

bool Settings::rises(std::string_view key) const {
    return std::find(rising_.begin(), rising_.end(), key) != rising_.end();
}

// Another instance of the game may have saved since this store last read or wrote the file. Its
// values are taken in, except for keys this store changed since then; keys that are only ever
// raised keep the larger of the two values whoever wrote them.
void Settings::mergeFrom(const Values& onDisk) {
    for (auto& [key, disk] : onDisk) {
        auto mine = values_.find(key);
        bool changedHere = touched_.count(key) != 0;
        if (mine == values_.end()) {
            if (!changedHere || rises(key)) values_.emplace(key, disk);
        } else if (rises(key)) {
            mine->second = std::max(mine->second, disk);
        } else if (!changedHere) {
            mine->second = disk;
        }
    }
}

// Removes the temporary files that writers cut short left beside the file. Called under the lock,
// when no other writer can be midway; only regular files go, never a link.
void Settings::clearLeftovers() {
    leftoversCleared_ = true;
    std::string folder = folderOf(file_);
    std::string base = file_.substr(file_.rfind('/') + 1);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> gone;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == base + ".tmp" || name.rfind(base + ".tmp-", 0) == 0) gone.push_back(folder + "/" + name);
    }
    ::closedir(d);
    for (const std::string& p : gone) {
        struct stat st;
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.c_str());
    }
}

namespace {
// The advisory lock every instance of the game takes around its read-merge-write of the file.
class FileLock {
  public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

bool Settings::flush() {
    if (path_.empty()) return true;
    // Nothing changed since the file was read or last written: it already holds these values.
    if (!changed_) return true;
    if (frozen_) {
        if (!frozenReported_)
            report("settings: not saved: " + path_ + " could not be read or kept aside, so it is not replaced");
        frozenReported_ = true;
        return false;
    }
    // Other instances of the game save under the same lock; without it (a folder that refuses the
    // lock file) the save still goes ahead, merged from what the file holds now.
    FileLock lock(file_ + ".lock");
    if (!lock.held() && !lockReported_) {
        lockReported_ = true;
        report("settings: cannot lock " + file_ + ".lock (" + errnoText() + "); saving without it");
    }
    if (!leftoversCleared_ && lock.held()) clearLeftovers();
    Values onDisk;
    bool missing = false, unreadable = false;
    std::string problem = load(onDisk, missing, unreadable);
    if (!problem.empty()) {
        if (unreadable) {
            report("settings: cannot save " + file_ + ": it " + problem + " now, so it is not replaced");
            return false;
        }
        putAside(problem, "saving this session's values");
        if (frozen_) return false;
    } else {
        mergeFrom(onDisk);
    }

    // Written key by key in the map's (sorted) order: linear in the number of keys.
    std::string data = "{";
    bool first = true;
    for (auto& [k, v] : values_) {
        data += first ? "\n  " : ",\n  ";
        first = false;
        data += nlohmann::json(k).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        data += ": ";
        data += std::to_string(v);
    }
    data += first ? "}\n" : "\n}\n";
    if (std::string step = replaceFileContents(file_, data); !step.empty()) {
        report("settings: cannot save " + file_ + ": " + step);
        return false;
    }
    changed_ = false;
    touched_.clear();
#ifdef __EMSCRIPTEN__
    // The page copies the saves folder into the browser's storage (IndexedDB).
    EM_ASM({
        if (Module.efSaved) Module.efSaved();
    });
#endif
    return true;
}

}  // namespace ef
