#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace lxappaware::platform {

namespace {

constexpr const char* kDefaultLockFolder = "/tmp/lxsuite-locks";

bool isUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The folder must be a real directory. One that another user made is only
// trusted when it is sticky, so nobody but a file's owner can swap it.
int prepareFolder(const std::string& folder, bool machineWide) {
    if (mkdir(folder.c_str(), machineWide ? 0777 : 0700) == 0) {
        if (machineWide && chmod(folder.c_str(), 01777) != 0) return errno;
    } else if (errno != EEXIST) {
        return errno;
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != 0 && st.st_uid != geteuid() && !(st.st_mode & S_ISVTX)) return EPERM;
    return 0;
}

// Opens without O_CREAT first: in a sticky folder the kernel may refuse
// O_CREAT on a file another user owns, even when it exists. O_NONBLOCK keeps
// a FIFO planted under the name from stalling the open; flock still waits.
int openLockFile(const std::string& path, int& error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (fd >= 0) fchmod(fd, 0644);
            else if (errno == EEXIST) continue;
        }
        if (fd < 0) {
            error = errno;
            return -1;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = EINVAL;
            close(fd);
            return -1;
        }
        return fd;
    }
    error = EAGAIN;
    return -1;
}

}  // namespace

// One per lock file and process: flock belongs to an open file description,
// so the threads of a process meet here and only the first holder flocks.
struct FileLock::Entry {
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

std::shared_ptr<FileLock::Entry> sharedEntry(const std::string& folder, const std::string& fileName) {
    // Never destroyed: databases owned by detached timer threads may still
    // be created or closed while the process runs its exit handlers.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, std::weak_ptr<FileLock::Entry>> entries;
    };
    static Registry& shared = *new Registry;
    std::mutex& registryMutex = shared.mutex;
    auto& registry = shared.entries;

    const std::string path = folder + "/" + fileName;
    std::lock_guard<std::mutex> guard(registryMutex);
    std::weak_ptr<FileLock::Entry>& slot = registry[path];
    std::shared_ptr<FileLock::Entry> entry = slot.lock();
    // An entry inherited through fork shares the parent's file description.
    if (entry && entry->pid == getpid()) return entry;

    entry = std::make_shared<FileLock::Entry>();
    entry->pid = getpid();
    if (!isUsableFileName(fileName)) {
        entry->error = EINVAL;
    } else if (const int error = prepareFolder(folder, folder == kDefaultLockFolder); error != 0) {
        entry->error = error;
    } else {
        entry->fd = openLockFile(path, entry->error);
    }
    slot = entry;
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->second.expired()) it = registry.erase(it);
        else ++it;
    }
    return entry;
}

}  // namespace

std::string lockFolder() {
    const char* folder = std::getenv("LXSUITE_LOCK_DIR");
    return folder && *folder ? std::string(folder) : std::string(kDefaultLockFolder);
}

FileLock::FileLock(const std::string& fileName) : entry_(sharedEntry(lockFolder(), fileName)) {}

FileLock::~FileLock() = default;

bool FileLock::crossProcess() const { return entry_->fd >= 0; }

int FileLock::error() const { return entry_->error; }

void FileLock::lock() {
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
        while (flock(entry.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

void FileLock::unlock() {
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
