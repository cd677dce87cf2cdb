// Picture downloads in a web page: the browser's fetch() does the transfer (there are no threads), with
// the desktop's caps: http(s) only, a time-out over the whole transfer, a size cap checked on the
// declared length and again while the bytes arrive (the transfer is aborted once over it), and the
// pixel cap. The page calls back between frames; the game takes the result in ImageDownload::finished
// as on the desktop. A picture on another site downloads only if that site allows this page (CORS).
#include <emscripten.h>

#include <cstdlib>
#include <map>

#include "platform/core/image_download.h"
#include "platform/core/log.h"
#include "platform/core/services.h"

namespace ef {

namespace {

// A function-local static is built on first use, so a backend that calls setImageDecoder from a
// static initialiser finds it ready, whatever order the source files are initialised in.
ImageDecoder& decoder() {
    static ImageDecoder d;
    return d;
}

// The transfers still running, by the number the page knows them by.
struct Transfer {
    std::shared_ptr<ImageDownload> download;
    // Copied at the start, so a later setLimits leaves a running transfer as it was.
    DownloadLimits limits;
};
// Shared by all ImageDownloads objects. An entry means its result is still wanted: done() and
// ~ImageDownloads erase it, and a callback whose number is not found is ignored.
std::map<int, Transfer>& running() {
    static std::map<int, Transfer> r;
    return r;
}

// How a transfer ended (the page's codes).
enum FetchEnd { kFetched = 0, kTooLarge = 1, kTimedOut = 2, kCancelled = 3, kHttpStatus = 4, kNetwork = 5 };

// Reads the size from the start of a PNG without decoding: 8 signature bytes, 4 of chunk length, 4
// of chunk type, then width at 16 and height at 20, hence at least 24 bytes. False for other
// formats, whose size is checked after decoding.
bool pngSize(const char* b, size_t n, long& w, long& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 24) return false;
    for (size_t i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(b[i]) != kSig[i]) return false;
    // Big-endian: the bytes 00 00 10 00 give 0x1000, that is 4096.
    auto be32 = [&](size_t at) {
        long v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    w = be32(16);
    h = be32(20);
    return true;
}

// clang-format off
EM_JS(void, ef_fetch_start, (int id, const char* url, double timeoutMs, double maxBytes), {
    const ctl = new AbortController();
    (Module.efFetches = Module.efFetches || {})[id] = ctl;
    let end = 0;
    const timer = setTimeout(() => { end = 2; ctl.abort(); }, timeoutMs);
    const finish = (code, status, bytes, message) => {
        clearTimeout(timer);
        delete Module.efFetches[id];
        let ptr = 0, len = 0;
        if (bytes) {
            len = bytes.length;
            // At least one byte is asked for, so an empty body does not depend on what malloc(0)
            // returns. ef_web_image_done frees both this block and the message.
            ptr = Module._malloc(Math.max(len, 1));
            HEAPU8.set(bytes, ptr);
        }
        const text = message || "";
        const size = lengthBytesUTF8(text) + 1;
        const mp = Module._malloc(size);
        stringToUTF8(text, mp, size);
        Module._ef_web_image_done(id, code, status, ptr, len, mp);
    };
    fetch(UTF8ToString(url), {signal: ctl.signal, credentials: 'omit', redirect: 'follow'}).then(async (r) => {
        if (!r.ok) return finish(4, r.status, null, "");
        const declared = Number(r.headers.get('Content-Length'));
        if (declared > maxBytes) { end = 1; ctl.abort(); return finish(1, 0, null, ""); }
        const reader = r.body.getReader();
        const parts = [];
        let total = 0;
        for (;;) {
            const got = await reader.read();
            if (got.done) break;
            total += got.value.length;
            // A missing Content-Length reads as 0 and passes the check above, so this count is
            // what holds the cap then. With a cap of 4194304, a total of exactly 4194304 still
            // passes. `end` is set before the abort so that the catch below does not report a
            // second time.
            if (total > maxBytes) { end = 1; ctl.abort(); return finish(1, 0, null, ""); }
            parts.push(got.value);
        }
        const all = new Uint8Array(total);
        let at = 0;
        for (const p of parts) { all.set(p, at); at += p.length; }
        finish(0, r.status, all, "");
    }).catch((e) => {
        if (end === 1) return;
        if (end === 2) return finish(2, 0, null, "");
        if (e && e.name === 'AbortError') return finish(3, 0, null, "");
        finish(5, 0, null, String(e && e.message ? e.message : e));
    });
});

// The abort makes the pending fetch or read reject with AbortError, which reports code 3 through
// `finish`. A number already finished has no controller left, and nothing happens.
EM_JS(void, ef_fetch_cancel, (int id), {
    const ctl = Module.efFetches && Module.efFetches[id];
    if (ctl) ctl.abort();
});
// clang-format on

}  // namespace

struct ImageFetch {
    // Sets `ended_` last, since finished() takes the other fields as soon as it sees it. The page
    // calls back on the game's own thread, so no lock is taken.
    static void end(ImageDownload& d, bool ok, std::string error, Picture picture) {
        d.workerOk_ = ok;
        d.workerError_ = std::move(error);
        d.workerPicture_ = std::move(picture);
        d.ended_ = true;
    }

    static void done(int id, int code, int status, char* bytes, size_t len, const std::string& message) {
        auto it = running().find(id);
        if (it == running().end()) return;  // its owner is gone
        // The share and the limits are taken out first because the erase destroys the entry that
        // holds them.
        std::shared_ptr<ImageDownload> d = std::move(it->second.download);
        const DownloadLimits limits = it->second.limits;
        running().erase(it);
        switch (code) {
            case kFetched:
                break;
            case kTooLarge:
                return end(*d, false, "larger than " + std::to_string(limits.maxBytes) + " bytes", {});
            case kTimedOut:
                return end(*d, false, "timed out after " + std::to_string(limits.timeoutSeconds) + " s", {});
            case kCancelled:
                return end(*d, false, "cancelled", {});
            case kHttpStatus:
                return end(*d, false, "the server answered HTTP " + std::to_string(status), {});
            default:
                return end(*d, false,
                           "cannot fetch it (" + message +
                               "; a picture on another site downloads only if that site allows this page)",
                           {});
        }
        // Done before decoding, so that a small PNG claiming huge dimensions never has its pixels
        // unpacked.
        long w = 0, h = 0;
        if (pngSize(bytes, len, w, h) && (w > limits.maxSide || h > limits.maxSide))
            return end(*d, false,
                       "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large",
                       {});
        Picture picture;
        std::string why;
        if (!decoder().decode(std::string(bytes, len), picture, why))
            return end(*d, false, "not a picture: " + why, {});
        // Covers the formats whose size pngSize could not read.
        if (picture.width > limits.maxSide || picture.height > limits.maxSide)
            return end(*d, false,
                       "picture of " + std::to_string(picture.width) + " x " +
                           std::to_string(picture.height) + " pixels is too large",
                       {});
        end(*d, true, {}, std::move(picture));
    }
};

bool setImageDecoder(ImageDecoder d) {
    decoder() = d;
    return true;
}

ImageDecoder imageDecoder() {
    return decoder();
}

// Hands the result over once: `taken_` keeps later calls from storing the picture or logging
// again. If the ImageDownloads is gone, the weak pointers have expired, and the result stays in
// this object only.
bool ImageDownload::finished() {
    if (taken_) return true;
    if (!ended_) return false;
    ok_ = workerOk_;
    error_ = std::move(workerError_);
    picture_ = std::move(workerPicture_);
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
    for (Job& j : jobs_) {
        if (j.download->ended_) continue;
        for (auto it = running().begin(); it != running().end(); ++it) {
            if (it->second.download != j.download) continue;
            int id = it->first;
            // Erased before the cancel, so the callback the abort brings finds no entry. The
            // number is copied first and the loop left afterwards, because the erase invalidates
            // `it`.
            running().erase(it);
            ef_fetch_cancel(id);
            break;
        }
    }
}

void ImageDownloads::reap() {
    std::erase_if(jobs_, [](const Job& j) { return j.download->ended_.load(); });
}

std::shared_ptr<ImageDownload> ImageDownloads::start(const std::string& url) {
    reap();
    auto d = std::make_shared<ImageDownload>();
    d->url_ = url;
    d->name_ = "web/" + std::to_string(++next_);
    d->store_ = pictures_;
    d->log_ = &log_;
    d->logAlive_ = alive_;
    // The failed download is returned already ended and never enters `jobs_`; its reason is logged
    // when finished() is first called.
    auto failNow = [&](std::string why) {
        d->workerError_ = std::move(why);
        d->ended_ = true;
        return d;
    };
    if (!isOpenableUrl(url)) return failNow("only http and https addresses are downloaded");
    if (!decoder().decode) return failNow("no image decoder in this build");
    static bool setUp = false;
    if (!setUp && decoder().prepare) decoder().prepare();
    setUp = true;
    // Static, unlike `next_`, because `running()` is shared: two ImageDownloads may both name a
    // picture "web/1", but their transfers need different numbers.
    static int nextId = 0;
    int id = ++nextId;
    // Registered before the fetch starts, since done() drops a result whose number it cannot find.
    running()[id] = {d, limits_};
    // No worker exists here; the empty thread only fills the Job and needs no join.
    jobs_.push_back({std::thread(), d});
    ef_fetch_start(id, url.c_str(), limits_.timeoutSeconds * 1000, static_cast<double>(limits_.maxBytes));
    return d;
}

}  // namespace ef

// Called by the page's `finish`. It owns both buffers and frees `bytes` only after done() returns,
// as the decoder's input is copied from it there. On failure `bytes` is null and the length is
// taken as 0.
extern "C" EMSCRIPTEN_KEEPALIVE void ef_web_image_done(int id, int code, int status, char* bytes, int len,
                                                       char* message) {
    std::string text = message ? message : "";
    std::free(message);
    ef::ImageFetch::done(id, code, status, bytes, bytes ? static_cast<size_t>(len) : 0, text);
    std::free(bytes);
}
