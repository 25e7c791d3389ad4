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

}  // namespace lxappaware::platform
