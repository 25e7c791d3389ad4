#include "platform/storage_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include "platform/linux/unique_fd.h"

namespace lxappaware::platform {

SystemError makeOwnerOnlyFile(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return errno;
    return fchmod(fd.get(), 0600) == 0 ? 0 : errno;
}

SystemError makeOwnerOnlyFolder(const std::string& path) { return chmod(path.c_str(), 0700) == 0 ? 0 : errno; }

bool entryExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

SystemError removeFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

SystemError renameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

// SQLite's unix locking: the database's lock bytes start at the pending byte
// (1 GiB) and span it, the reserved byte and 510 shared bytes; every WAL
// connection holds a read lock on byte 128 of the "-shm" file while open.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kDatabaseLockSpan = 512;
constexpr off_t kShmDeadManByte = 128;

bool someoneLocks(const std::string& path, off_t start, off_t length) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool locked = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return locked;
}

}  // namespace

bool otherProcessUsesDatabase(const std::string& databasePath) {
    return someoneLocks(databasePath, kPendingByte, kDatabaseLockSpan) ||
           someoneLocks(databasePath + "-shm", kShmDeadManByte, 1);
}

}  // namespace lxappaware::platform
