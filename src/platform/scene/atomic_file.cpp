#include "platform/scene/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ef {

namespace {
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

std::string writeFileAtomically(const std::string& path, const std::string& data) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return path + ": cannot create the folder " + folder.string() + " (" + ec.message() + ")";
    auto fail = [&](const std::string& step) { return path + ": " + step + " (" + std::strerror(errno) + ")"; };
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp);
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        std::string err = fail("cannot write " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::close(fd) != 0) {
        std::string err = fail("cannot write " + tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = fail("cannot replace it with " + tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return fail("cannot open the folder " + folder.string());
    bool synced = ::fsync(dfd) == 0;
    std::string err = synced ? std::string() : fail("cannot sync the folder " + folder.string());
    ::close(dfd);
    return err;
}

}  // namespace ef
