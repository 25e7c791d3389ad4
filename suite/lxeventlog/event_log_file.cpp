#include "event_log_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/directories.h"
#include "common/suite_home.h"
#include "platform/linux/unique_fd.h"

namespace lxsuite::eventlog {

using lxappaware::platform::UniqueFd;
namespace {

std::string reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool appendEventLine(const std::string& user, const std::string& line, std::string& error) {
    if (!isSafeUserName(user)) {
        error = "unsafe user name";
        return false;
    }
    std::string folder = lxsuite::eventsDir();
    if (!lxsuite::createDirectories(folder)) {
        error = reason("cannot create", folder);
        return false;
    }
    std::string path = eventLogPath(user);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) {
        error = reason("cannot open", path);
        return false;
    }
    ::fchmod(fd.get(), 0600);  // a file someone made wider is narrowed again
    ssize_t written;
    do {
        written = ::write(fd.get(), line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(line.size())) {
        if (written >= 0) errno = ENOSPC;
        error = reason("cannot write", path);
        return false;
    }
    return true;
}

bool readEventLog(const std::string& user, std::vector<nlohmann::json>& events, std::string& error) {
    events.clear();
    if (!isSafeUserName(user)) {
        error = "unsafe user name";
        return false;
    }
    std::string path = eventLogPath(user);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno == ENOENT) return true;
        error = reason("cannot open", path);
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reason("cannot read", path);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    parseEventLines(text, events);
    return true;
}

}  // namespace lxsuite::eventlog
