#include "platform/storage_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lxappaware::platform {

bool makeOwnerOnlyFile(const std::string& utf8Path) {
    const int fd = open(utf8Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = fchmod(fd, 0600) == 0;
    close(fd);
    return ok;
}

bool makeOwnerOnlyFolder(const std::string& utf8Path) {
    return chmod(utf8Path.c_str(), 0700) == 0;
}

bool entryExists(const std::string& utf8Path) {
    struct stat st {};
    return lstat(utf8Path.c_str(), &st) == 0;
}

int removeFile(const std::string& utf8Path) {
    return unlink(utf8Path.c_str()) == 0 ? 0 : errno;
}

int renameFile(const std::string& utf8From, const std::string& utf8To) {
    return std::rename(utf8From.c_str(), utf8To.c_str()) == 0 ? 0 : errno;
}

std::optional<FileIdentity> fileIdentity(const std::string& utf8Path) {
    struct stat st {};
    if (lstat(utf8Path.c_str(), &st) != 0) return std::nullopt;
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

bool otherProcessUsesDatabase(const std::string& utf8DatabasePath) {
    return someoneLocks(utf8DatabasePath, kPendingByte, kDatabaseLockSpan) ||
           someoneLocks(utf8DatabasePath + "-shm", kShmDeadManByte, 1);
}

}  // namespace lxappaware::platform
