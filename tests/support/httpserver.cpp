/*
 * A small HTTP server on a loopback port that records what clients send and answers with a status
 * the test chooses. One background thread accepts a connection, reads one request, stores it under
 * the mutex and replies, so clients are served one after another. Test code takes copies of the
 * stored requests or waits for a number of them.
 */
#include "tests/support/httpserver.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testing_support {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One request, headers and body, read within a second.
bool readRequest(int fd, HttpRequest& r) {
    std::string in;
    char buf[4096];
    size_t bodyAt = std::string::npos, length = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        in.append(buf, static_cast<size_t>(n));
        if (bodyAt == std::string::npos && (bodyAt = in.find("\r\n\r\n")) != std::string::npos) {
            bodyAt += 4;
            size_t lineEnd = in.find("\r\n");
            std::string first = in.substr(0, lineEnd);
            // From "POST /log HTTP/1.1" the method is "POST" and the path "/log".
            r.method = first.substr(0, first.find(' '));
            r.path = first.substr(first.find(' ') + 1);
            r.path = r.path.substr(0, r.path.find(' '));
            // bodyAt - 2 is where the blank line starts, so the loop ends after the last header
            // and does not run when there are none.
            for (size_t at = lineEnd + 2; at < bodyAt - 2;) {
                size_t e = in.find("\r\n", at);
                std::string h = in.substr(at, e - at);
                size_t colon = h.find(':');
                if (colon != std::string::npos) {
                    std::string v = h.substr(colon + 1);
                    v.erase(0, v.find_first_not_of(' '));
                    r.headers[lower(h.substr(0, colon))] = v;
                }
                at = e + 2;
            }
            // Without this header the body is taken as empty, and the request is whole as soon as
            // its headers are.
            length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        }
        if (bodyAt != std::string::npos && in.size() >= bodyAt + length) {
            r.body = in.substr(bodyAt, length);
            return true;
        }
    }
    return false;
}

}  // namespace

HttpServer::HttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, once the socket listens and port_ is known, as the thread uses the socket at
    // once.
    thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    // Joined before the sockets are closed, since the thread uses fd_ and held_ without a lock.
    thread_.join();
    ::close(fd_);
    for (int fd : held_) ::close(fd);
}

void HttpServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        HttpRequest r;
        const bool whole = readRequest(c, r);
        const int answer = status.load();
        // Stored before the reply goes out, so a client that has its answer can already find its
        // request in requests().
        if (whole) {
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(r);
        }
        // Status 0 leaves the client waiting: the connection stays open and unanswered until the
        // destructor closes it.
        if (answer == 0) {
            held_.push_back(c);
            continue;
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(answer) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)!::write(c, reply.data(), reply.size());
        ::close(c);
    }
}

std::vector<HttpRequest> HttpServer::requests() {
    std::lock_guard<std::mutex> l(m_);
    return requests_;
}

bool HttpServer::waitFor(size_t n, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (requests().size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, for a request that came during the final sleep, and the only look when ms is
    // 0.
    return requests().size() >= n;
}

}  // namespace testing_support
