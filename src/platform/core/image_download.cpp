#include "platform/core/image_download.h"

#include <algorithm>
#include <mutex>

#include "platform/core/curl_api.h"
#include "platform/core/log.h"
#include "platform/core/services.h"

namespace ef {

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

// The width and height a PNG file declares, read before decoding it.
bool pngSize(const std::string& b, long& w, long& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(kSig, kSig + 8, reinterpret_cast<const unsigned char*>(b.data())))
        return false;
    auto be32 = [&](size_t at) {
        long v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    w = be32(16);
    h = be32(20);
    return true;
}

// Runs on the worker: fetch, check, decode. Touches nothing but its own download.
void fetch(const std::string& url, const DownloadLimits& limits, const std::atomic<bool>& cancel, bool& ok,
           std::string& error, Picture& picture) {
    Transfer t;
    t.cap = limits.maxBytes;
    t.cancel = &cancel;
    const CurlApi* api = curlApi(error);
    if (!api) return;
    CURL* curl = api->curl_easy_init();
    if (!curl) {
        error = "cannot start a transfer";
        return;
    }
    char curlError[CURL_ERROR_SIZE] = "";
    long ms = static_cast<long>(limits.timeoutSeconds * 1000);
    api->curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    api->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, but never to another kind of address (file:, ftp:, ...).
    api->curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    api->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    api->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    api->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required on worker threads
    api->curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    api->curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    api->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    api->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    api->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    api->curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    api->curl_easy_setopt(curl, CURLOPT_USERAGENT, "emberfrost");
    CURLcode rc = api->curl_easy_perform(curl);
    api->curl_easy_cleanup(curl);

    const std::string cap = "larger than " + std::to_string(limits.maxBytes) + " bytes";
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        error = cap;
        return;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        error = "cancelled";
        return;
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        error = "timed out after " + std::to_string(limits.timeoutSeconds) + " s";
        return;
    }
    if (rc == CURLE_UNSUPPORTED_PROTOCOL) {
        error = "redirected to an address that is not http or https";
        return;
    }
    if (rc != CURLE_OK) {
        error = *curlError ? curlError : api->curl_easy_strerror(rc);
        return;
    }
    long w = 0, h = 0;
    if (pngSize(t.bytes, w, h) && (w > limits.maxSide || h > limits.maxSide)) {
        error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
        return;
    }
    std::string why;
    if (!decoder().decode(t.bytes, picture, why)) {
        error = "not a picture: " + why;
        return;
    }
    if (picture.width > limits.maxSide || picture.height > limits.maxSide) {
        error = "picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                " pixels is too large";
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
        log_->write("image download '" + url_ + "': " + error_);
    }
    return true;
}

ImageDownloads::ImageDownloads(Log& log) : log_(log) {}

ImageDownloads::~ImageDownloads() {
    for (Job& j : jobs_) j.download->cancel_ = true;
    for (Job& j : jobs_)
        if (j.worker.joinable()) j.worker.join();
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
    ImageDownload* raw = d.get();
    jobs_.push_back({std::thread([raw, url, limits] {
                         bool ok = false;
                         std::string error;
                         Picture picture;
                         fetch(url, limits, raw->cancel_, ok, error, picture);
                         if (decoder().workerDone) decoder().workerDone();
                         std::lock_guard<std::mutex> lock(raw->mutex_);
                         raw->workerOk_ = ok;
                         raw->workerError_ = std::move(error);
                         raw->workerPicture_ = std::move(picture);
                         raw->ended_.store(true, std::memory_order_release);
                     }),
                     d});
    return d;
}

}  // namespace ef
