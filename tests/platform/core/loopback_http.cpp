/*
 * Answers HTTP requests on the loopback interface with fixed bytes looked up by path. The
 * constructor opens the socket and starts an accepting thread, which hands each connection to a
 * thread of its own; that thread reads one request, notes its path, answers and closes. The atomic
 * stop flag ends the loops of both kinds of thread, and a mutex guards the list of paths.
 */
#include "platform/core/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace testhttp {

std::string ok(const std::string& body, const std::string& type, bool chunked) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
    if (!chunked) return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
    // Chunk lengths are hexadecimal: a body of 5000 bytes goes out as chunks of 1000 and 388 (4096
    // and 904 bytes). An empty body skips the loop and sends just the closing zero chunk.
    for (size_t at = 0; at < body.size(); at += 4096) {
        std::string part = body.substr(at, 4096);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::string redirect(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::string status(int code, const std::string& reason) {
    std::string body = reason + "\n";
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

LoopbackServer::LoopbackServer(std::map<std::string, Route> routes) : routes_(std::move(routes)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // any free port
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    // The system picked the port during bind, so it has to be read back before url() can name it.
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    // Joining the accepting thread first means nothing can add to connections_ while the next line
    // walks it.
    thread_.join();
    for (auto& c : connections_) c.join();
    ::close(listen_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackServer::serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        connections_.emplace_back([this, fd] { answer(fd); });
    }
}

void LoopbackServer::answer(int fd) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
        pollfd p{fd, POLLIN, 0};
        // The short timeout lets a connection that sends nothing still notice stop_ within about
        // 20 ms.
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    // "GET /path HTTP/1.1"
    size_t a = request.find(' '), b = request.find(' ', a + 1);
    // For "GET /a.png HTTP/1.1" the spaces are at 3 and 10, which gives "/a.png". A request cut
    // short before its second space counts as an empty path.
    std::string path = a == std::string::npos || b == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before the answer goes out, so a client that has its answer finds its path in
        // requests(), unknown and silent routes included.
        requests_.push_back(path);
    }
    auto it = routes_.find(path);
    if (it != routes_.end() && it->second.silent) {
        while (!stop_) ::usleep(10000);
    } else {
        std::string out = it != routes_.end() ? it->second.response : status(404, "Not Found");
        size_t sent = 0;
        while (sent < out.size() && !stop_) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return instead of a SIGPIPE that would end the test
            // program.
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }
    ::close(fd);
}

}  // namespace testhttp
