// A small HTTP/1.1 server on 127.0.0.1 for tests. It records every request
// and answers each with the configured status and body, then closes the
// connection. Told to stay silent, it reads requests but never answers
// (the connection stays open until the server stops).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lxtest {

struct RecordedRequest {
    std::string method;
    std::string path;                                          // request target as sent
    std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
    std::string body;

    // The first header of that name (case-insensitive), "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

class HttpTestServer {
public:
    HttpTestServer();   // listens on an ephemeral port at once
    ~HttpTestServer();  // stops and joins
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

    void setStatus(int status);
    void setResponseBody(const std::string& body);
    void setSilent(bool silent);  // true: never answer

    std::vector<RecordedRequest> requests() const;
    // Waits until `count` requests have arrived; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    // A port on 127.0.0.1 where nothing listens (bound, then released).
    static int closedPort();

private:
    void serve();
    void handle(int client);

    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> heldClients_;
    int status_ = 200;
    std::string responseBody_;
    bool silent_ = false;
};

}  // namespace lxtest
