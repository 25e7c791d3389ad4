#include "capture_server.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace lxtest {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::string CapturedRequest::header(const std::string& name) const {
    const std::string wanted = lower(name) + ":";
    size_t at = 0;
    while (at < headers.size()) {
        const size_t end = headers.find("\r\n", at);
        const std::string line = headers.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (lower(line.substr(0, wanted.size())) == wanted) {
            const size_t value = line.find_first_not_of(' ', wanted.size());
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return {};
}

CaptureServer::CaptureServer() {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (listener_ == INVALID_SOCKET || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

CaptureServer::~CaptureServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ::closesocket(listener_);  // ends the accept
    thread_.join();
    ::WSACleanup();
}

std::string CaptureServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<CapturedRequest> CaptureServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool CaptureServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void CaptureServer::serve() {
    for (;;) {
        const SOCKET client = ::accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            continue;
        }
        handle(client);
        ::closesocket(client);
    }
}

void CaptureServer::handle(SOCKET client) {
    DWORD timeout = 30000;
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    for (;;) {
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            CapturedRequest probe;
            probe.headers = data.substr(0, headerEnd + 2);
            const std::string length = probe.header("Content-Length");
            bodyLength = std::strtoul(length.c_str(), nullptr, 10);  // 0 when absent
        }
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
        const int got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        data.append(buffer, static_cast<size_t>(got));
    }
    CapturedRequest request;
    const size_t firstEnd = data.find("\r\n");
    request.requestLine = data.substr(0, firstEnd);
    request.headers = data.substr(firstEnd + 2, headerEnd + 2 - (firstEnd + 2));
    request.body = data.substr(headerEnd + 4, bodyLength);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    arrived_.notify_all();
}

}  // namespace lxtest
