#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "directories.h"
#include "file_bytes.h"
#include "platform/linux/unique_fd.h"
#include "settings_file.h"
#include "suite_home.h"

namespace lxsuite::base {

using lxappaware::platform::UniqueFd;

namespace {

class LogDescriptor {
public:
    explicit LogDescriptor(const std::string& path) : path_(path) { reopen(); }
    LogDescriptor(const LogDescriptor&) = delete;
    LogDescriptor& operator=(const LogDescriptor&) = delete;
    int get() const { return fd_.get(); }
    void reopen() {
        fd_.reset();
        fd_ = UniqueFd(open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    }

private:
    std::string path_;
    UniqueFd fd_;
};

// Whole-file write lock of this process on `fd`. A record lock, not flock:
// forked children share the parent's open log descriptor, and flock locks
// belong to that shared description, so they would not exclude each other.
bool lockWhole(int fd, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    while (fcntl(fd, F_SETLKW, &range) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Whether the file open as `open` is still the one named `path`.
bool namesTheSameFile(const struct stat& open, const std::string& path) {
    struct stat named {};
    return stat(path.c_str(), &named) == 0 && named.st_ino == open.st_ino && named.st_dev == open.st_dev;
}

// Moves a full log aside; true when the open file is no longer the log. The
// lock and the inode check make sure that of several processes seeing the
// same full file, only one renames it.
bool rotateIfFull(int fd, const struct stat& current, const std::string& path) {
    if (current.st_size < kLogRotateBytes || !lockWhole(fd, F_WRLCK)) {
        return false;
    }
    if (namesTheSameFile(current, path)) {
        std::string older = path + ".1";
        rename(path.c_str(), older.c_str());
    }
    lockWhole(fd, F_UNLCK);
    return true;
}

struct LogState {
    std::mutex guard;
    std::string openPath;
    std::unique_ptr<LogDescriptor> log;
    std::chrono::steady_clock::time_point lastCheck;
    int64_t uncheckedBytes = 0;  // written since the last check
    std::string home;            // the suite home of `path`
    std::string path;            // its log, where the next line goes
    std::string failingPath;     // the log that could not be written, "" while all is well
};

// Makes the open log the one named `path` and not full; false with errno
// set when there is none to write to.
bool checkLog(LogState& state, const std::string& path, bool sameLog) {
    struct stat open {};
    const bool current =
        sameLog && fstat(state.log->get(), &open) == 0 && open.st_nlink > 0 && namesTheSameFile(open, path);
    if (!current) {
        if (!createDirectories(logsDir())) {
            return false;
        }
        state.log = std::make_unique<LogDescriptor>(path);
        state.openPath = path;
        if (state.log->get() < 0 || fstat(state.log->get(), &open) != 0) {
            return false;
        }
    }
    if (rotateIfFull(state.log->get(), open, path)) {
        state.log->reopen();
    }
    return state.log->get() >= 0;
}

// false with errno set when the line did not reach the log.
bool writeLine(LogState& state, const std::string& path, const std::string& line) {
    const auto now = std::chrono::steady_clock::now();
    const bool sameLog = state.log && state.openPath == path && state.log->get() >= 0;
    if (!sameLog || now - state.lastCheck >= kLogCheckInterval || state.uncheckedBytes >= kLogCheckBytes) {
        if (!checkLog(state, path, sameLog)) {
            return false;
        }
        state.lastCheck = now;
        state.uncheckedBytes = 0;
    }
    errno = 0;  // a write that takes nothing sets none
    if (!writeAllBytes(state.log->get(), line)) {
        state.lastCheck = {};  // look at the file again with the next line
        return false;
    }
    state.uncheckedBytes += static_cast<int64_t>(line.size());
    return true;
}

// The log cannot carry news about itself, so a change between written and
// not written is said once on standard error, as one line.
void reportLogState(std::string& failingPath, const std::string& path, bool written, int error) {
    std::string text;
    if (!written && failingPath.empty()) {
        failingPath = path;
        text = std::string(program_invocation_short_name) + ": cannot write the log " + path + ": " +
               (error != 0 ? std::strerror(error) : "nothing was written") +
               " (said once; lines are lost until it works again)\n";
    } else if (written && !failingPath.empty()) {
        if (failingPath == path) {
            text = std::string(program_invocation_short_name) + ": the log " + path + " is written again\n";
        }
        failingPath.clear();
    }
    if (!text.empty()) {
        (void)!write(STDERR_FILENO, text.data(), text.size());
    }
}

}  // namespace

bool appendLogLine(const std::string& line, const std::string& home) {
    // One descriptor per process, reopened only when the home changes or the
    // file was rotated or removed underneath it: the monitor logs a line per
    // process per cycle, so a line costs one write (see kLogCheckInterval).
    // Never destroyed: detached timer threads may still log while the
    // process runs its exit handlers.
    static LogState& state = *new LogState;

    std::lock_guard<std::mutex> hold(state.guard);
    if (home != state.home || state.path.empty()) {
        state.path = logFilePath(home);
        state.home = home;
    }
    const std::string& path = state.path;
    const bool written = writeLine(state, path, line);
    reportLogState(state.failingPath, path, written, errno);
    return written;
}

}  // namespace lxsuite::base
