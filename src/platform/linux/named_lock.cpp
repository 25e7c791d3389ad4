#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <string_view>
#include <mutex>
#include <thread>
#include "platform/linux/unique_fd.h"

namespace lxappaware::platform {

// A named lock is a lock file: the name without its "Global\" prefix, in
// $LXSUITE_LOCK_DIR when set, else in the private folder, created (0700) with
// the file (0600) when missing; the private folder is narrowed to 0700 when
// it is ours. error() is then:
//   ENOENT   no folder was given
//   ENOTDIR  the folder is not a real directory
//   EPERM    the folder belongs to another user (neither root nor us), or
//            others may write into it without the sticky bit
//   EINVAL   the name, or the lock file is not a regular file
//   EACCES   the lock file belongs to another user
//   ELOOP    the lock file is a symbolic link
//   other    the errno of the failed call

namespace {

// Every process names its locks in the global namespace; a file has no other.
std::string lockFileName(const std::string& name) {
    constexpr std::string_view kGlobal = "Global\\";
    return name.starts_with(kGlobal) ? name.substr(kGlobal.size()) : name;
}

std::string lockFolder(const std::string& privateFolder) {
    const char* folder = std::getenv("LXSUITE_LOCK_DIR");
    return folder && *folder ? std::string(folder) : privateFolder;
}

bool isUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Opens the lock folder, creating it when missing. Only a real directory is
// used, and only one that no other user can fill or empty: ours or root's,
// and writable by others only when sticky. The private folder, when ours, is
// narrowed to 0700. The lock file is then opened relative to the descriptor,
// so the folder checked is the folder used.
int openFolder(const std::string& folder, bool isPrivate, int& error) {
    if (folder.empty()) {
        error = ENOENT;
        return -1;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return -1;
    }
    UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (dir.get() < 0 || fstat(dir.get(), &st) != 0) {
        error = errno == ELOOP ? ENOTDIR : errno;
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return -1;
    }
    const bool ours = st.st_uid == geteuid();
    if (!ours && st.st_uid != 0) {
        error = EPERM;
        return -1;
    }
    if (isPrivate && ours && (st.st_mode & 07777) != 0700) {
        if (fchmod(dir.get(), 0700) != 0) {
            error = errno;
            return -1;
        }
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) {
        error = EPERM;
        return -1;
    }
    return dir.release();
}

// Opens without O_CREAT first: in a sticky folder the kernel may refuse
// O_CREAT on a file another user owns, even when it exists. O_NONBLOCK keeps
// a FIFO planted under the name from stalling the open; flock still waits.
// Anyone who can open the file can flock it, so it is ours and 0600.
int openLockFile(int dir, const std::string& fileName, int& error) {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int opened = openat(dir, fileName.c_str(), kFlags);
        if (opened < 0 && errno == ENOENT) {
            opened = openat(dir, fileName.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
            if (opened < 0 && errno == EEXIST) continue;
        }
        UniqueFd fd(opened);
        struct stat st {};
        if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
            error = errno;
            return -1;
        }
        if (!S_ISREG(st.st_mode)) {
            error = EINVAL;
            return -1;
        }
        if (st.st_uid != geteuid()) {
            error = EACCES;
            return -1;
        }
        // Older lock files were readable by all; under the umask a new one
        // may be too.
        if ((st.st_mode & 07777) != 0600) fchmod(fd.get(), 0600);
        return fd.release();
    }
    error = EAGAIN;
    return -1;
}

}  // namespace

// One per lock file and process: flock belongs to an open file description,
// so the threads of a process meet here and only the first holder flocks.
struct NamedLock::Entry {
    pid_t pid = 0;
    int fd = -1;
    int error = 0;
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;

    ~Entry() {
        if (fd >= 0) close(fd);
    }
};

namespace {

std::shared_ptr<NamedLock::Entry> sharedEntry(const std::string& privateFolder, const std::string& fileName) {
    // Never destroyed: databases owned by detached timer threads may still
    // be created or closed while the process runs its exit handlers.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, std::weak_ptr<NamedLock::Entry>> entries;
    };
    static Registry& shared = *new Registry;
    std::mutex& registryMutex = shared.mutex;
    auto& registry = shared.entries;

    const std::string folder = lockFolder(privateFolder);
    const std::string path = folder + "/" + fileName;
    std::lock_guard<std::mutex> guard(registryMutex);
    std::weak_ptr<NamedLock::Entry>& slot = registry[path];
    std::shared_ptr<NamedLock::Entry> entry = slot.lock();
    // An entry inherited through fork shares the parent's file description.
    if (entry && entry->pid == getpid()) return entry;

    entry = std::make_shared<NamedLock::Entry>();
    entry->pid = getpid();
    if (!isUsableFileName(fileName)) {
        entry->error = EINVAL;
    } else if (UniqueFd dir(openFolder(folder, folder == privateFolder, entry->error)); dir.get() >= 0) {
        entry->fd = openLockFile(dir.get(), fileName, entry->error);
    }
    slot = entry;
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->second.expired())
            it = registry.erase(it);
        else
            ++it;
    }
    return entry;
}

}  // namespace

NamedLock::NamedLock(const std::string& name, const std::string& privateFolder)
    : entry_(sharedEntry(privateFolder, lockFileName(name))) {}

NamedLock::~NamedLock() = default;

bool NamedLock::crossProcess() const { return entry_->fd >= 0; }

SystemError NamedLock::error() const { return entry_->error; }

void NamedLock::lock() {
    Entry& entry = *entry_;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(entry.mutex);
    if (entry.owner == self && entry.depth > 0) {
        ++entry.depth;
        return;
    }
    entry.released.wait(guard, [&] { return entry.depth == 0; });
    entry.owner = self;
    entry.depth = 1;
    guard.unlock();
    if (entry.fd >= 0) {
        while (flock(entry.fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
}

void NamedLock::unlock() {
    Entry& entry = *entry_;
    std::unique_lock<std::mutex> guard(entry.mutex);
    if (entry.depth == 0 || entry.owner != std::this_thread::get_id()) return;
    if (--entry.depth > 0) return;
    if (entry.fd >= 0) flock(entry.fd, LOCK_UN);
    entry.owner = std::thread::id();
    guard.unlock();
    entry.released.notify_one();
}

}  // namespace lxappaware::platform
