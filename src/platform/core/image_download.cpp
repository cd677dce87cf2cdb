#include "platform/core/image_download.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/core/curl_api.h"
#include "platform/core/log.h"
#include "platform/core/picture_header.h"
#include "platform/core/services.h"
#include "platform/core/window_backend.h"

namespace ef {

namespace {

// libcurl is opened on the game thread before the first worker starts (see start), so a worker finds
// it loaded.
const CurlApi& curlLib() {
    std::string unused;
    return *curlApi(unused);
}

}  // namespace

namespace {

ImageDecoder& decoder() {
    static ImageDecoder d;
    return d;
}

struct Transfer {
    std::string bytes;
    size_t cap = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->bytes.size() + n > t->cap) {
        t->tooLarge = true;
        return 0;  // a short write makes libcurl stop the transfer
    }
    t->bytes.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

}  // namespace

bool isLocalAddress(const sockaddr* a) {
    if (a->sa_family == AF_INET) {
        uint32_t v = ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr);
        auto in = [&](uint32_t net, int bits) { return (v >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x00000000, 8) || in(0x7f000000, 8) || in(0x0a000000, 8) || in(0xac100000, 12) ||
               in(0xc0a80000, 16) || in(0xa9fe0000, 16) || in(0x64400000, 10);
    }
    if (a->sa_family == AF_INET6) {
        const unsigned char* b = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr.s6_addr;
        static const unsigned char kZero[16] = {};
        if (std::equal(b, b + 15, kZero) && (b[15] == 0 || b[15] == 1)) return true;  // :: and ::1
        if ((b[0] & 0xfe) == 0xfc) return true;                                      // unique local
        if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;                      // link-local
        static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::equal(b, b + 12, kMapped)) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, b + 12, 4);
            return isLocalAddress(reinterpret_cast<const sockaddr*>(&v4));
        }
        return false;
    }
    return true;  // neither IPv4 nor IPv6: not a web server
}

namespace {

std::string addressText(const sockaddr* a) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text;
}

// Every connection of one download passes here before it is opened. The address asked for (the first
// hop) may be anything; after a redirect, a local address is refused unless it is the very server
// (address and port) of the first hop.
struct ConnectGuard {
    int hop = 0;
    std::vector<std::string> firstHop;  // raw socket addresses connected for the first hop
    std::string refused;                // the address refused, when one was
};

curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* g = static_cast<ConnectGuard*>(user);
    const auto* sa = &address->addr;
    std::string key(reinterpret_cast<const char*>(sa), std::min<size_t>(address->addrlen, sizeof address->addr));
    if (g->hop == 0) {
        g->firstHop.push_back(key);
    } else if (isLocalAddress(sa) && std::find(g->firstHop.begin(), g->firstHop.end(), key) == g->firstHop.end()) {
        g->refused = addressText(sa);
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool isHttpAddress(const char* url) {
    std::string u(url);
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0;
}

// The host and port an address names ("127.0.0.1:8080"), lowercase, and whether the host names this
// machine or the local network outright (a local IP literal, localhost). Checked besides the
// connected address: through a proxy, the address connected is the proxy's, not the target's.
bool namesLocalHost(const char* url, std::string& hostPort) {
    CURLU* u = curlLib().curl_url();
    char* host = nullptr;
    char* port = nullptr;
    bool local = false;
    if (u && curlLib().curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curlLib().curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host &&
        curlLib().curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port) {
        std::string h(host);
        std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        hostPort = h + ":" + port;
        if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
        sockaddr_in v4{};
        sockaddr_in6 v6{};
        if (inet_pton(AF_INET, h.c_str(), &v4.sin_addr) == 1) {
            v4.sin_family = AF_INET;
            local = isLocalAddress(reinterpret_cast<const sockaddr*>(&v4));
        } else if (inet_pton(AF_INET6, h.c_str(), &v6.sin6_addr) == 1) {
            v6.sin6_family = AF_INET6;
            local = isLocalAddress(reinterpret_cast<const sockaddr*>(&v6));
        } else {
            local = h == "localhost" || (h.size() > 10 && h.compare(h.size() - 10, 10, ".localhost") == 0);
        }
    }
    curlLib().curl_free(host);
    curlLib().curl_free(port);
    curlLib().curl_url_cleanup(u);
    return local;
}

constexpr int kMaxRedirects = 5;

// Transfers `url` into t, following up to kMaxRedirects redirects by hand so that each hop's address
// is checked; empty on success, else the reason.
std::string transfer(CURL* curl, const std::string& url, const DownloadLimits& limits, Transfer& t) {
    ConnectGuard guard;
    char curlError[CURL_ERROR_SIZE] = "";
    curlLib().curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curlLib().curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curlLib().curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curlLib().curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &guard);
    curlLib().curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required on worker threads
    curlLib().curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curlLib().curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curlLib().curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curlLib().curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curlLib().curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curlLib().curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curlLib().curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curlLib().curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curlLib().curl_easy_setopt(curl, CURLOPT_USERAGENT, "emberfrost");
    const std::string cap = "larger than " + std::to_string(limits.maxBytes) + " bytes";
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.timeoutSeconds);
    std::string next = url;
    for (;; ++guard.hop) {
        // The time-out covers the whole download, every hop included.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        long ms = std::max<long>(1, static_cast<long>(left.count()));
        curlLib().curl_easy_setopt(curl, CURLOPT_URL, next.c_str());
        curlLib().curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
        curlLib().curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
        t.bytes.clear();
        curlError[0] = '\0';
        CURLcode rc = curlLib().curl_easy_perform(curl);
        if (!guard.refused.empty()) return "redirected to a local address (" + guard.refused + "), not followed";
        if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return cap;
        if (rc == CURLE_ABORTED_BY_CALLBACK) return "cancelled";
        if (rc == CURLE_OPERATION_TIMEDOUT)
            return "timed out after " + std::to_string(limits.timeoutSeconds) + " s";
        if (rc != CURLE_OK) return *curlError ? curlError : curlLib().curl_easy_strerror(rc);
        long code = 0;
        char* location = nullptr;
        curlLib().curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        curlLib().curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (code < 300 || code > 399 || !location) return {};
        if (!isHttpAddress(location)) return "redirected to an address that is not http or https";
        std::string first, target;
        namesLocalHost(url.c_str(), first);
        if (namesLocalHost(location, target) && target != first)
            return "redirected to a local address (" + target.substr(0, target.rfind(':')) + "), not followed";
        if (guard.hop >= kMaxRedirects)
            return "more than " + std::to_string(kMaxRedirects) + " redirects";
        next = location;
    }
}

std::string tooLargeText(long w, long h) {
    return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
}

// Runs on the worker: fetch, check, decode. Touches nothing but its own download.
void fetch(const std::string& url, const DownloadLimits& limits, const std::atomic<bool>& cancel,
           std::atomic<bool>& decoding, bool& ok, std::string& error, Picture& picture) {
    Transfer t;
    t.cap = limits.maxBytes;
    t.cancel = &cancel;
    CURL* curl = curlLib().curl_easy_init();
    if (!curl) {
        error = "cannot start a transfer";
        return;
    }
    error = transfer(curl, url, limits, t);
    curlLib().curl_easy_cleanup(curl);
    if (!error.empty()) return;
    // The size is read from the header before decoding: a few bytes may claim gigabytes of pixels.
    PictureHeader header;
    std::string why;
    if (!readPictureHeader(t.bytes, header, why)) {
        error = "not a picture: " + why;
        return;
    }
    if (header.width > limits.maxSide || header.height > limits.maxSide) {
        error = tooLargeText(header.width, header.height);
        return;
    }
    // From here on a quitting game does not wait for this worker (see ~ImageDownloads).
    decoding = true;
    if (cancel) {
        error = "cancelled";
        return;
    }
    if (!decoder().decode(t.bytes, picture, why)) {
        error = "not a picture: " + why;
        return;
    }
    if (picture.width > limits.maxSide || picture.height > limits.maxSide) {
        error = tooLargeText(picture.width, picture.height);
        picture = {};
        return;
    }
    ok = true;
}

}  // namespace

bool setImageDecoder(ImageDecoder d) {
    decoder() = d;
    return true;
}

ImageDecoder imageDecoder() {
    return decoder();
}

bool ImageDownload::finished() {
    if (taken_) return true;
    if (!ended_.load(std::memory_order_acquire)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ok_ = workerOk_;
        error_ = std::move(workerError_);
        picture_ = std::move(workerPicture_);
    }
    taken_ = true;
    if (ok_) {
        if (auto store = store_.lock()) store->put(name_, picture_);
    } else if (!logAlive_.expired() && log_) {
        log_->warn("image download '" + url_ + "': " + error_);
    }
    return true;
}

ImageDownloads::ImageDownloads(Log& log) : log_(log) {}

ImageDownloads::~ImageDownloads() {
    for (Job& j : jobs_) j.download->cancel_ = true;
    // A cancelled transfer stops within a fraction of a second and is waited for; a decode cannot be
    // interrupted, so its worker is left to finish on its own (it owns its download and touches
    // nothing else). A worker that had not begun decoding sees the cancel first and stops.
    for (Job& j : jobs_) {
        if (!j.worker.joinable()) continue;
        if (j.download->decoding_)
            j.worker.detach();
        else
            j.worker.join();
    }
}

void ImageDownloads::reap() {
    for (size_t i = 0; i < jobs_.size();) {
        if (jobs_[i].download->ended_) {
            jobs_[i].worker.join();
            jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

std::shared_ptr<ImageDownload> ImageDownloads::start(const std::string& url) {
    reap();
    auto d = std::make_shared<ImageDownload>();
    d->url_ = url;
    d->name_ = "web/" + std::to_string(++next_);
    d->store_ = pictures_;
    d->log_ = &log_;
    d->logAlive_ = alive_;
    auto failNow = [&](std::string why) {
        d->workerError_ = std::move(why);
        d->ended_ = true;
        return d;
    };
    if (!isOpenableUrl(url)) return failNow("only http and https addresses are downloaded");
    // The decoder lives in the SDL backend, which a headless game opens with its first download.
    if (!decoder().decode) {
        std::string why;
        if (!windowBackend(why)) return failNow(why);
    }
    if (!decoder().decode) return failNow("no image decoder in this build");
    // The libraries open with the first download and are set up once, on the game thread, before any
    // worker exists.
    std::string missing;
    const CurlApi* curl = curlApi(missing);
    if (!curl) return failNow(missing);
    static std::once_flag setUp;
    std::call_once(setUp, [curl] {
        curl->curl_global_init(CURL_GLOBAL_DEFAULT);
        if (decoder().prepare) decoder().prepare();
    });
    DownloadLimits limits = limits_;
    // The worker holds its own share of the download, so one left running at quit stays valid.
    jobs_.push_back({std::thread([d, url, limits] {
                         bool ok = false;
                         std::string error;
                         Picture picture;
                         fetch(url, limits, d->cancel_, d->decoding_, ok, error, picture);
                         if (decoder().workerDone) decoder().workerDone();
                         std::lock_guard<std::mutex> lock(d->mutex_);
                         d->workerOk_ = ok;
                         d->workerError_ = std::move(error);
                         d->workerPicture_ = std::move(picture);
                         d->ended_.store(true, std::memory_order_release);
                     }),
                     d});
    return d;
}

}  // namespace ef
