/*
 * Runs a small HTTP server on a loopback port with one background thread. The constructor binds
 * and listens before it starts the thread, so a client can connect as soon as it returns. serve()
 * accepts one connection at a time and handle() reads one request from it, records it, then
 * answers or holds the socket. Test threads and the server thread share the records, the held
 * sockets and the configured reply under mutex_. The destructor wakes the thread through a pipe,
 * joins it, and only then closes the descriptors.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace lxtest {

namespace {

constexpr int kReadTimeoutMs = 5000;
constexpr size_t kMaxRequestBytes = 8 * 1024 * 1024;

bool sameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal is given no end for b. The casts keep bytes
    // above 127 from reaching tolower as negative numbers, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    // For empty or blank text both searches give npos, and substr(npos) would throw.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads more bytes into `data`; false on end, error or time-out.
bool readMore(int fd, std::string& data) {
    // The time-out covers one wait for data, not the whole request, so a client that keeps sending
    // a little can take longer than this.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kReadTimeoutMs) <= 0) {
        return false;
    }
    char buffer[16384];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        return false;
    }
    data.append(buffer, static_cast<size_t>(n));
    return data.size() <= kMaxRequestBytes;
}

bool parseHead(const std::string& head, RecordedRequest& request) {
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t sp1 = first.find(' ');
    // Without a first space the search starts at npos and fails too; npos + 1 would wrap to 0 and
    // search from the beginning.
    size_t sp2 = first.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) {
        return false;
    }
    request.method = first.substr(0, sp1);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from
    // 4, query included.
    request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        // The caller cuts the head before the blank line, so its last line has no line break of
        // its own. Then pos becomes head.size() + 2 and the loop ends.
        if (end == std::string::npos) {
            end = head.size();
        }
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
        pos = end + 2;
    }
    return true;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

void sendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; SIGPIPE would end the test process.
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); });
}

HttpTestServer::HttpTestServer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address was zeroed, so bind gets port 0 and the system picks a free one, which
    // getsockname reads back. The pipe comes last in the chain, so on failure the listening socket
    // is the only descriptor that can be open. It is closed here because the destructor does not
    // run when a constructor throws.
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 16) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wakeFd_, O_CLOEXEC) != 0) {
        if (listenFd_ >= 0) {
            close(listenFd_);
        }
        throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since serve() reads listenFd_ and wakeFd_ at once.
    thread_ = std::thread([this] { serve(); });
}

HttpTestServer::~HttpTestServer() {
    char wake = 'x';
    [[maybe_unused]] ssize_t ignored = write(wakeFd_[1], &wake, 1);
    // If the thread is inside handle(), this waits until that request is finished or its read
    // gives up. After the join nothing else touches heldClients_, so it is read without the mutex.
    thread_.join();
    for (int fd : heldClients_) {
        close(fd);
    }
    close(listenFd_);
    close(wakeFd_[0]);
    close(wakeFd_[1]);
}

std::string HttpTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpTestServer::setStatus(int status) {
    std::lock_guard<std::mutex> guard(mutex_);
    status_ = status;
}

void HttpTestServer::setResponseBody(const std::string& body) {
    std::lock_guard<std::mutex> guard(mutex_);
    responseBody_ = body;
}

void HttpTestServer::setSilent(bool silent) {
    std::lock_guard<std::mutex> guard(mutex_);
    silent_ = silent;
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

bool HttpTestServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before waiting, so requests recorded earlier count and the call can
    // return at once.
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

int HttpTestServer::closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Stays 0 when the socket, bind or getsockname fails.
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        close(fd);  // never listened: connecting is refused
    }
    return port;
}

void HttpTestServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        // Waits without limit. An interrupted poll is simply tried again.
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        // Tested before the listening socket, so once the destructor has written its byte no
        // further connection is taken up.
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                handle(client);
            }
        }
    }
}

// Owns `client`: every path closes it except the silent one, which hands it to heldClients_ for
// the destructor to close.
void HttpTestServer::handle(int client) {
    std::string data;
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore(client, data)) {
            close(client);
            return;
        }
    }
    RecordedRequest request;
    if (!parseHead(data.substr(0, headEnd), request)) {
        close(client);
        return;
    }
    size_t bodyLength = 0;
    std::string declared = request.header("Content-Length");
    // No Content-Length means an empty body. A value that is no number, or too large for size_t,
    // ends the connection without a record.
    if (!declared.empty() &&
        std::from_chars(declared.data(), declared.data() + declared.size(), bodyLength).ec != std::errc()) {
        close(client);
        return;
    }
    // The 4 skips the blank line. Whatever followed it in the same reads is already the start of
    // the body.
    std::string body = data.substr(headEnd + 4);
    // If the client stops early, the request is still recorded with the shorter body.
    while (body.size() < bodyLength && readMore(client, body)) {}
    request.body = body.substr(0, bodyLength);

    int status;
    std::string responseBody;
    bool silent;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(std::move(request));
        status = status_;
        responseBody = responseBody_;
        silent = silent_;
        if (silent) {
            heldClients_.push_back(client);
        }
    }
    // Sent before the reply, so waitForRequests() can return while the client is still waiting for
    // its answer.
    arrived_.notify_all();
    if (silent) {
        return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    // HTTP gives 204 and 304 no body, so a configured one is left out for them, here and below.
    if (status != 204 && status != 304) {
        response += "Content-Length: " + std::to_string(responseBody.size()) + "\r\n";
    }
    response += "Connection: close\r\n\r\n";
    if (status != 204 && status != 304) {
        response += responseBody;
    }
    sendAll(client, response);
    close(client);
}

}  // namespace lxtest
