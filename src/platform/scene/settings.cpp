#include "platform/scene/settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/field_traits.h"
#include "platform/core/log.h"
#include "platform/core/text_file.h"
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

// Writes all of `data` to fd, retrying short writes.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

void Settings::report(const std::string& line) const {
    if (log_) log_->write(line);
}

// Reads the file into values_; returns the problem, empty when fine. `unreadable` tells a file that
// could not be read at all (permission, a folder in its place) from one whose content is damaged.
std::string Settings::load(bool& missing, bool& unreadable) {
    missing = unreadable = false;
    std::string text, problem;
    switch (readTextFile(path_, text, problem)) {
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
    std::map<std::string, int, std::less<>> values;
    for (auto& [k, v] : j.items()) {
        bool inRange =
            v.is_number_integer() &&
            (v.is_number_unsigned() ? v.get<unsigned long long>() <= INT_MAX
                                    : v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX);
        if (!inRange) return "key '" + k + "' holds " + detail::describeJson(v) + ", not an integer";
        values.emplace_hint(values.end(), k, v.get<int>());
    }
    values_ = std::move(values);
    return {};
}

void Settings::putAside(const std::string& problem) {
    std::string aside = path_ + ".damaged";
    for (int n = 1; exists(aside); ++n) aside = path_ + ".damaged-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        frozen_ = true;
        report("settings: " + path_ + " " + problem + "; it could not be kept aside (" + errnoText() +
               "), so it is left as it is and nothing will be saved; starting from empty values");
        return;
    }
    damagedCopy_ = aside;
    report("settings: " + path_ + " " + problem + "; kept aside as " + aside +
           ", starting from empty values");
}

void Settings::open(const std::string& path, Log* log) {
    path_ = path;
    log_ = log;
    values_.clear();
    damagedCopy_.clear();
    frozen_ = frozenReported_ = false;
    changed_ = false;
    // A leftover "<path>.tmp" is a flush cut short before its rename: the file itself still holds
    // the last complete save, so the leftover is not read (the next flush replaces it).
    bool missing = false, unreadable = false;
    std::string problem = load(missing, unreadable);
    if (problem.empty()) return;
    values_.clear();
    if (unreadable) {
        // Nothing is known about its content: it stays where it is, untouched, and this session
        // does not save over it.
        frozen_ = true;
        report("settings: " + path_ + " " + problem +
               "; it is left as it is and nothing will be saved this session; starting from empty values");
        return;
    }
    putAside(problem);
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
        if (it->second != value) changed_ = true;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
        changed_ = true;
    }
}

void Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        changed_ = true;
    }
}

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
    std::string tmp = path_ + ".tmp";
    auto fail = [&](const std::string& step) {
        report("settings: cannot save " + path_ + ": " + step + " (" + errnoText() + ")");
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp);
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        return fail("cannot write " + tmp);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot write " + tmp);
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail("cannot replace it with " + tmp);
    }
    // The rename itself must reach the disk too.
    std::string folder = folderOf(path_);
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return fail("cannot open the folder " + folder);
    bool synced = ::fsync(dfd) == 0;
    int e = errno;
    ::close(dfd);
    errno = e;
    if (!synced) return fail("cannot sync the folder " + folder);
    changed_ = false;
#ifdef __EMSCRIPTEN__
    // The page copies the saves folder into the browser's storage (IndexedDB).
    EM_ASM({
        if (Module.efSaved) Module.efSaved();
    });
#endif
    return true;
}

}  // namespace ef
