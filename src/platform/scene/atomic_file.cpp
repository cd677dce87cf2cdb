#include "platform/scene/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace ef {

namespace {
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

// Creates a temporary file beside `file` under a name no other writer uses, exclusively and never
// through a link; the name is returned in `tmp`.
int createTemp(const std::string& file, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(random() & 0xffffff);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string folderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}
}  // namespace

std::string replaceFileContents(const std::string& path, const std::string& data) {
    // The step and the system's reason, read before anything else can change errno.
    auto step = [](const std::string& what) { return what + " (" + std::strerror(errno) + ")"; };
    std::string tmp;
    int fd = createTemp(path, tmp);
    if (fd < 0) return step("cannot create a temporary file beside it");
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        std::string err = step("cannot write " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::close(fd) != 0) {
        std::string err = step("cannot write " + tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = step("cannot replace it with " + tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    // The rename itself must reach the disk too.
    std::string folder = folderOf(path);
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return step("cannot open the folder " + folder);
    std::string err = ::fsync(dfd) == 0 ? std::string() : step("cannot sync the folder " + folder);
    ::close(dfd);
    return err;
}

std::string writeFileAtomically(const std::string& path, const std::string& data) {
    std::string folder = folderOf(path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return path + ": cannot create the folder " + folder + " (" + ec.message() + ")";
    std::string err = replaceFileContents(path, data);
    return err.empty() ? err : path + ": " + err;
}

}  // namespace ef
