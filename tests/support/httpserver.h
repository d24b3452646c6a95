// An HTTP server of the test's own on a free localhost port: it records each request and
// answers with the status the test sets, or not at all.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpRequest {
    std::string method, path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/post"; }
    // The status of the next answers; 0: read the request and never answer.
    std::atomic<int> status{200};
    std::vector<HttpRequest> requests();
    // Waits at most ms for n requests in all.
    bool waitFor(size_t n, int ms);

private:
    void serve();
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<HttpRequest> requests_;
    std::vector<int> held_;  // connections left unanswered
    std::thread thread_;
};

}  // namespace testing_support
