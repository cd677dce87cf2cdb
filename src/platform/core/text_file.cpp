/*
 * Reads a whole regular file into a string, or returns a fault with a short reason. The file is
 * opened first and then checked through its descriptor, so the checks and the reading concern the
 * same file. On any fault the output is left empty.
 */
#include "platform/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ef {

ReadFault readTextFile(const std::string& path, std::string& out, std::string& problem, size_t maxBytes) {
    out.clear();
    problem.clear();
    // O_NONBLOCK: a FIFO named as a file must not hang the game; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int e = errno;
        problem = std::string("cannot open the file (") + std::strerror(e) + ")";
        return e == ENOENT ? ReadFault::Missing : ReadFault::Unreadable;
    }
    struct stat st {};
    // st starts zeroed, so if fstat itself fails the folder test is false and the second text is
    // used.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        problem = folder ? "is a folder, not a file" : "is not a regular file";
        return ReadFault::NotAFile;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        problem = "is too large (" + std::to_string(st.st_size) + " bytes; at most " +
                  std::to_string(maxBytes) + ")";
        return ReadFault::TooLarge;
    }
    // The size only sets the allocation; the loop below reads until read returns 0.
    out.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal can interrupt the read before any byte arrives; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            out.clear();
            problem = std::string("cannot be read (") + std::strerror(e) + ")";
            return ReadFault::Unreadable;
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap holds all the same.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            out.clear();
            problem = "is too large (more than " + std::to_string(maxBytes) + " bytes)";
            return ReadFault::TooLarge;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadFault::None;
}

}  // namespace ef
