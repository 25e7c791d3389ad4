#include "control_socket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/linux/unique_fd.h"

namespace lxsuite::tray {

using lxappaware::platform::UniqueFd;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxRequest = 4096;
// A local client writes its line at once; a slow one must not hold the
// single loop, nor the shutdown behind it.
constexpr auto kRequestDeadline = std::chrono::seconds(2);
constexpr auto kReplyDeadline = std::chrono::seconds(2);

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

enum class Wait { Ready, TimedOut, Interrupted };

// Until `fd` is ready for `events`, `deadline` passes or `interruptFd`
// becomes readable (which wins over a ready `fd`).
Wait waitFor(int fd, short events, int interruptFd, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Wait::TimedOut;
        pollfd fds[2] = {{fd, events, 0}, {interruptFd, POLLIN, 0}};
        const int ready = ::poll(fds, interruptFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Wait::TimedOut;
        if (interruptFd >= 0 && (fds[1].revents & POLLIN)) return Wait::Interrupted;
        if (fds[0].revents) return Wait::Ready;
    }
}

bool peerIsOurUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
    return peer.uid == ::geteuid();
}

enum class Request { Line, TooLong, TimedOut, Interrupted };

// One line without its end (or what came before the client closed).
Request readRequest(int fd, int interruptFd, Clock::time_point deadline, std::string& line) {
    char buffer[512];
    while (line.size() <= kMaxRequest) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            const Wait wait = waitFor(fd, POLLIN, interruptFd, deadline);
            if (wait == Wait::TimedOut) return Request::TimedOut;
            if (wait == Wait::Interrupted) return Request::Interrupted;
            continue;
        }
        if (got <= 0) break;
        line.append(buffer, static_cast<size_t>(got));
        if (line.find('\n') != std::string::npos) break;
    }
    const size_t end = line.find('\n');
    if (end == std::string::npos && line.size() > kMaxRequest) return Request::TooLong;
    if (end != std::string::npos) line.resize(end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Request::Line;
}

void sendReply(int fd, std::string reply, int interruptFd, Clock::time_point deadline) {
    reply.push_back('\n');
    size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (waitFor(fd, POLLOUT, interruptFd, deadline) != Wait::Ready) return;
            continue;
        }
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

struct ControlSocket::State {
    std::string path;
    UniqueFd listener;
};

ControlSocket::ControlSocket(std::string path) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
    const std::string& socketPath = state_->path;
    UniqueFd& listener = state_->listener;
    const sockaddr_un address = socketAddress(socketPath);
    removeStaleSocket(socketPath, address);
    listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener) throw std::runtime_error(std::string("socket failed: ") + std::strerror(errno));
    // Called before any thread exists, so the umask change affects nobody else.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0) throw std::runtime_error("cannot bind " + socketPath + ": " + std::strerror(bindError));
    if (::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listener.get(), 16) != 0) {
        const int error = errno;
        ::unlink(socketPath.c_str());
        throw std::runtime_error("cannot listen on " + socketPath + ": " + std::strerror(error));
    }
}

ControlSocket::~ControlSocket() { ::unlink(state_->path.c_str()); }

const std::string& ControlSocket::path() const { return state_->path; }

bool ControlSocket::waitForClient(intptr_t interrupt) {
    const int interruptFd = static_cast<int>(interrupt);
    for (;;) {
        pollfd fds[2] = {{interruptFd, POLLIN, 0}, {state_->listener.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        // A shutdown request goes before any client.
        if (fds[0].revents & POLLIN) return false;
        if (fds[1].revents & POLLIN) return true;
    }
}

void ControlSocket::serveOne(const Handler& handler, intptr_t interrupt) {
    const int interruptFd = static_cast<int>(interrupt);
    UniqueFd client(::accept4(state_->listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client) return;
    const bool ours = peerIsOurUser(client.get());
    std::string line;
    const Request request = readRequest(client.get(), interruptFd, Clock::now() + kRequestDeadline, line);
    if (request == Request::Interrupted) {
        // One try, no waiting: the shutdown goes first.
        sendReply(client.get(), "error the host is shutting down", -1, Clock::now());
        return;
    }
    std::string reply;
    if (!ours)
        reply = "error permission denied";
    else if (request == Request::TimedOut)
        reply = "error request timed out";
    else if (request == Request::TooLong)
        reply = "error request too long";
    else
        reply = handler(line);
    sendReply(client.get(), std::move(reply), interruptFd, Clock::now() + kReplyDeadline);
}

}  // namespace lxsuite::tray
