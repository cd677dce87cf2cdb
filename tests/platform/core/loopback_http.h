#pragma once
// A tiny HTTP server on 127.0.0.1 for download tests: fixed answers by path, started and stopped by
// the test. A route may never answer (it holds the connection until the server stops).
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

struct Route {
    /// The whole answer after the request, headers included; ignored when `silent`.
    std::string response;
    /// Never answers.
    bool silent = false;
};

/// "HTTP/1.1 200 OK" with a Content-Length (or chunked, without one) and the body.
std::string ok(const std::string& body, const std::string& type = "image/png", bool chunked = false);
/// A redirect to `location`.
std::string redirect(const std::string& location);
/// An error status with a short body.
std::string status(int code, const std::string& reason);

class LoopbackServer {
  public:
    explicit LoopbackServer(std::map<std::string, Route> routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;
    /// Requests served so far (paths), in order.
    std::vector<std::string> requests() const;

  private:
    void serve();
    void answer(int fd);

    std::map<std::string, Route> routes_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace testhttp
