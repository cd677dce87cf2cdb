/*
 * Gives the game its random integers, the local date, a way to open web addresses and the package
 * id. Random integers come from one seeded generator and the date can be pinned, so a run can be
 * repeated. An address must pass isOpenableUrl, is then recorded, and goes to the browser only
 * when real opening is on. Desktop launchers started that way are kept as process ids until
 * reapChildren collects them.
 */
#include "platform/core/services.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <ctime>

#include "platform/core/image_download.h"
#include "platform/core/world.h"

extern char** environ;

namespace ef {

Services::Services(World& world, uint64_t s)
    : world_(world),
      rng_(s),
      downloads_(std::make_unique<ImageDownloads>(world.log())),
      pictureLooks_(std::make_unique<PictureLooks>()) {}

Services::~Services() {
    reapChildren();
}

Pictures& Services::pictures() {
    return downloads_->pictures();
}

int Services::randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened before subtracting, because the difference can exceed int: from -2147483648 to
    // 2147483647 it is 4294967295.
    uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
    // Rejection below 2^64 mod range keeps every residue equally likely.
    uint64_t threshold = (0 - range) % range;
    uint64_t x;
    // For a range of 10 the threshold is 6 (2^64 mod 10), so draws 0 to 5 are thrown away and the
    // count of those left divides evenly by 10.
    do {
        x = rng_();
    } while (x < threshold);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(x % range));
}

void Services::seed(uint64_t s) {
    rng_.seed(s);
}

LocalDate Services::localDate() const {
    if (hasFixedDate_) return fixedDate_;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) return {1970, 1, 1};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void Services::setFixedDate(LocalDate d) {
    fixedDate_ = d;
    hasFixedDate_ = true;
}

bool isOpenableUrl(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        // An address that is nothing but the prefix is refused here too.
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char ch : url)
        if (ch <= ' ' || ch == 0x7f) return false;
    return true;
}

void Services::reapChildren() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        // Zero means still running. A finished child and an error both drop the id, and WNOHANG
        // keeps the call from blocking.
        if (::waitpid(children_[i], &status, WNOHANG) != 0)
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool Services::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        world_.log().warn("openUrl: refused '" + url + "' (only http and https addresses open)");
        return false;
    }
    // Recorded before the launch, so the address stays listed even when xdg-open cannot start.
    opened_.push_back(url);
    if (!realOpen_) return true;
#ifdef __EMSCRIPTEN__
    // In a page the browser opens it in a new tab, cut off from this one.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
#else
    reapChildren();
    // The address is one argument of xdg-open, started directly: no shell ever parses it.
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (err != 0) {
        world_.log().warn("openUrl: cannot start xdg-open for '" + url + "'");
        return false;
    }
    children_.push_back(pid);
    return true;
#endif
}

std::string Services::packageId() const {
    return EF_PACKAGE_ID;
}

}  // namespace ef
