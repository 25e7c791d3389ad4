#include "host_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "platform/linux/unique_fd.h"

namespace lxsuite::tray {

using lxappaware::platform::UniqueFd;

struct HostLock::Held {
    UniqueFd fd;
};

namespace {

// The process id the holder wrote, for the message; "" when unreadable.
std::string holderPid(int fd) {
    char buffer[24] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    const size_t end = text.find_first_not_of("0123456789");
    if (end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

HostLock::HostLock(const std::string& path) : held_(std::make_unique<Held>()) {
    UniqueFd& fd = held_->fd;
    // flock, not a record lock: it belongs to this open file only, so no
    // other code of the process closing the same file can drop it.
    fd = UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!fd) throw std::runtime_error("cannot open the host lock " + path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("the host lock " + path + " is not a regular file");
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) throw std::runtime_error("cannot lock " + path + ": " + std::strerror(errno));
        const std::string pid = holderPid(fd.get());
        throw std::runtime_error("another host is already running for this suite home (" + path + " is locked" +
                                 (pid.empty() ? std::string() : " by pid " + pid) + ")");
    }
    // Only for people reading the file; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd.get(), 0) == 0) (void)!::pwrite(fd.get(), pid.data(), pid.size(), 0);
}

HostLock::~HostLock() = default;

}  // namespace lxsuite::tray
