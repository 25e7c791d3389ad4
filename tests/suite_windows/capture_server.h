// A tiny HTTP server on 127.0.0.1 (Winsock, an ephemeral port) that records
// each request and answers 200 with an empty body, then closes.
#pragma once
#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lxtest {

struct CapturedRequest {
    std::string requestLine;  // "POST /path HTTP/1.1"
    std::string headers;      // as sent, lines ended by CRLF
    std::string body;
    // The value of the first header `name` (case-insensitive), "" if absent.
    std::string header(const std::string& name) const;
};

class CaptureServer {
public:
    CaptureServer();   // listening at once; throws when it cannot
    ~CaptureServer();  // stops and joins
    CaptureServer(const CaptureServer&) = delete;
    CaptureServer& operator=(const CaptureServer&) = delete;

    std::string baseUrl() const;  // "http://127.0.0.1:<port>"
    std::vector<CapturedRequest> requests() const;
    // Until `count` requests have come; false when `timeout` passed first.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve();
    void handle(SOCKET client);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    bool stopping_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<CapturedRequest> requests_;
    std::thread thread_;
};

}  // namespace lxtest
