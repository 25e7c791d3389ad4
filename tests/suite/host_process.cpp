#include "host_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "suite_fixture.h"

namespace lxtest {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int connectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

HostProcess::HostProcess(std::string outputFile) : HostProcess(std::move(outputFile), ::getuid(), ::getgid()) {}

HostProcess::HostProcess(std::string outputFile, uid_t uid, gid_t gid)
    : HostProcess(buildBinDir() + "/lxtray", std::move(outputFile), uid, gid) {}

HostProcess::HostProcess(const std::string& program, std::string outputFile, uid_t uid, gid_t gid)
    : outputFile_(std::move(outputFile)) {
    const bool switchUser = uid != ::getuid() || gid != ::getgid();
    pid_ = ::fork();
    if (pid_ == 0) {
        const int out = ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
        ::execl(program.c_str(), "lxtray", static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

HostProcess::~HostProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool HostProcess::waitForSocket(const std::string& socketPath, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        const int fd = connectSocket(socketPath);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int HostProcess::stop(int signal, int timeoutMs) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return waitExit(timeoutMs);
}

int HostProcess::waitExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string HostProcess::output() const {
    std::ifstream in(outputFile_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string askSocket(const std::string& socketPath, const std::string& line) {
    const int fd = connectSocket(socketPath);
    if (fd < 0) return "<no reply>";
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string request = line + "\n";
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[256];
        ssize_t n;
        while (reply.find('\n') == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t end = reply.find('\n');
    return end == std::string::npos ? "<no reply>" : reply.substr(0, end);
}

}  // namespace lxtest
