#include "platform/scene/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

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

// Reads the file into values_; returns the problem, empty when fine.
std::string Settings::load(bool& missing) {
    missing = false;
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return {};
        }
        return "cannot be read (" + errnoText() + ")";
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string why = errnoText();
            ::close(fd);
            return "cannot be read (" + why + ")";
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return std::string("is not valid JSON (") + e.what() + ")";
    }
    if (!j.is_object()) return "does not hold a JSON object";
    std::map<std::string, int, std::less<>> values;
    for (auto& [k, v] : j.items()) {
        bool inRange =
            v.is_number_integer() &&
            (v.is_number_unsigned() ? v.get<unsigned long long>() <= INT_MAX
                                    : v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX);
        if (!inRange) return "key '" + k + "' holds " + v.dump() + ", not an integer";
        values[k] = v.get<int>();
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
    frozen_ = false;
    // A leftover "<path>.tmp" is a flush cut short before its rename: the file itself still holds
    // the last complete save, so the leftover is not read (the next flush replaces it).
    bool missing = false;
    std::string problem = load(missing);
    if (!problem.empty()) {
        values_.clear();
        putAside(problem);
    }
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
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
}

void Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

bool Settings::flush() {
    if (path_.empty()) return true;
    if (frozen_) {
        report("settings: not saved: " + path_ + " is damaged and could not be kept aside");
        return false;
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string data = j.dump(2) + "\n";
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
    return true;
}

}  // namespace ef
