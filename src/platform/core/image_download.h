#pragma once
// Pictures downloaded from web addresses. Each download runs on a worker thread of its own (libcurl):
// http and https only, redirects only to those and never to a local or private address other than
// the first server's, bounded by a time-out and a size cap; PNG and JPEG only, their size read from
// the header before the image decoder the backend registers decodes them on the worker. Nothing of the game runs on the worker: the
// game thread takes the result when it asks (ImageDownload::finished), and only then is the picture
// put into the picture store and the outcome logged.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/pictures.h"

struct sockaddr;

namespace ef {

class Log;

/// Turns the bytes of an image file (PNG, JPEG, ...) into a picture; false and a reason when it
/// cannot. Runs on download workers, so it must not touch the game or the window.
struct ImageDecoder {
    /// Called once on the game thread before the first download (library set-up), or nullptr.
    void (*prepare)() = nullptr;
    bool (*decode)(const std::string& bytes, Picture& out, std::string& error) = nullptr;
    /// Called at the end of each worker (the library's per-thread clean-up), or nullptr.
    void (*workerDone)() = nullptr;
};
/// Installs the decoder (the backend does, from a static initialiser); returns true.
bool setImageDecoder(ImageDecoder decoder);
/// The decoder installed (tests put it back after trying another).
ImageDecoder imageDecoder();

/// Addresses a redirect must not lead to: this machine (loopback, 0.0.0.0), the local network
/// (10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7) and link-local services (169.254/16, fe80::/10,
/// cloud metadata among them), IPv4 mapped into IPv6 included. Checked on the address each
/// connection actually goes to, after name resolution, so a name that resolves locally is caught.
bool isLocalAddress(const sockaddr* address);

struct DownloadLimits {
    /// Whole transfer, connection included, in real seconds.
    double timeoutSeconds = 10;
    /// Largest image file accepted, in bytes.
    size_t maxBytes = 4 * 1024 * 1024;
    /// Largest width or height accepted, in pixels (a small file may unpack to a huge picture).
    int maxSide = 4096;
};

/// One download, shared by the game and its worker.
class ImageDownload {
  public:
    /// Game thread: true once the download has ended, well or not. The first call that sees the end
    /// puts the picture into the store (under pictureName()) and logs a failure.
    bool finished();
    /// After finished(): the picture arrived and decoded.
    bool ok() const { return ok_; }
    /// After finished() on failure: why ("timed out", "larger than 4194304 bytes", ...).
    const std::string& error() const { return error_; }
    /// The picture's name in the store ("web/<n>"); the picture itself once finished() and ok().
    const std::string& pictureName() const { return name_; }
    const Picture& picture() const { return picture_; }
    const std::string& url() const { return url_; }

  private:
    friend class ImageDownloads;
    friend struct ImageFetch;  // the web build's browser fetch
    // Worker side, under mutex_ until `ended_` is set.
    std::mutex mutex_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> decoding_{false};  // the transfer is over and the decoder may be running
    bool workerOk_ = false;
    std::string workerError_;
    Picture workerPicture_;
    // Game side.
    bool taken_ = false;
    bool ok_ = false;
    std::string error_;
    Picture picture_;
    std::string url_, name_;
    std::weak_ptr<Pictures> store_;
    Log* log_ = nullptr;
    std::weak_ptr<bool> logAlive_;
};

class ImageDownloads {
  public:
    explicit ImageDownloads(Log& log);
    /// Cancels the downloads still running and waits for the workers still transferring (a
    /// cancelled transfer stops within a fraction of a second); one already decoding is not waited
    /// for.
    ~ImageDownloads();
    ImageDownloads(const ImageDownloads&) = delete;
    ImageDownloads& operator=(const ImageDownloads&) = delete;

    /// Starts downloading `url`. An address that is not http(s), or a missing decoder, gives a
    /// download that has already failed.
    std::shared_ptr<ImageDownload> start(const std::string& url);
    void setLimits(const DownloadLimits& limits) { limits_ = limits; }
    const DownloadLimits& limits() const { return limits_; }
    /// Where finished downloads put their pictures.
    Pictures& pictures() { return *pictures_; }

  private:
    void reap();

    Log& log_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<Pictures> pictures_ = std::make_shared<Pictures>();
    DownloadLimits limits_;
    uint64_t next_ = 0;
    struct Job {
        std::thread worker;
        std::shared_ptr<ImageDownload> download;
    };
    std::vector<Job> jobs_;
};

}  // namespace ef
