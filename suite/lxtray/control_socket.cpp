#include "control_socket.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace lxsuite::tray {

namespace {

constexpr size_t kMaxRequest = 4096;
constexpr int kClientTimeoutSeconds = 2;

sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A socket file nobody listens on is left over from a host that died.
void removeStaleSocket(const std::string& path, const sockaddr_un& address) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    if (!S_ISSOCK(info.st_mode)) throw std::runtime_error(path + " exists and is not a socket");
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (probe && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        throw std::runtime_error("another host is already running (" + path + ")");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw std::runtime_error("cannot remove stale socket " + path + ": " + std::strerror(errno));
}

void setTimeouts(int fd) {
    timeval timeout{kClientTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool peerIsOurUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
    return peer.uid == ::geteuid();
}

// One line without its end; "" with `tooLong` set when it does not fit.
std::string readRequest(int fd, bool& tooLong) {
    std::string line;
    char buffer[512];
    tooLong = false;
    while (line.size() <= kMaxRequest) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        line.append(buffer, static_cast<size_t>(got));
        if (line.find('\n') != std::string::npos) break;
    }
    const size_t end = line.find('\n');
    if (end == std::string::npos && line.size() > kMaxRequest) {
        tooLong = true;
        return {};
    }
    if (end != std::string::npos) line.resize(end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void sendReply(int fd, std::string reply) {
    reply.push_back('\n');
    size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

ControlSocket::ControlSocket(std::string path) : path_(std::move(path)) {
    const sockaddr_un address = socketAddress(path_);
    removeStaleSocket(path_, address);
    listener_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_) throw std::runtime_error(std::string("socket failed: ") + std::strerror(errno));
    // Called before any thread exists, so the umask change affects nobody else.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0) throw std::runtime_error("cannot bind " + path_ + ": " + std::strerror(bindError));
    if (::chmod(path_.c_str(), 0600) != 0 || ::listen(listener_.get(), 16) != 0) {
        const int error = errno;
        ::unlink(path_.c_str());
        throw std::runtime_error("cannot listen on " + path_ + ": " + std::strerror(error));
    }
}

ControlSocket::~ControlSocket() { ::unlink(path_.c_str()); }

void ControlSocket::serveOne(const std::function<std::string(const std::string&)>& handler) {
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) return;
    setTimeouts(client.get());
    if (!peerIsOurUser(client.get())) {
        sendReply(client.get(), "error permission denied");
        return;
    }
    bool tooLong = false;
    const std::string request = readRequest(client.get(), tooLong);
    sendReply(client.get(), tooLong ? "error request too long" : handler(request));
}

}  // namespace lxsuite::tray
