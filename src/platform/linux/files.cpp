#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include "platform/linux/dir_handle.h"

namespace lxappaware::platform {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifferenceSeconds = 11644473600ULL;

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool pathExists(const std::string& utf8Path) {
    struct stat st {};
    return stat(utf8Path.c_str(), &st) == 0;
}

CreationTimeReading readCreationTime(const std::string& utf8Path) {
    CreationTimeReading reading;
    struct statx stx {};
    if (statx(AT_FDCWD, utf8Path.c_str(), 0, STATX_BTIME, &stx) != 0) {
        reading.status = CreationTimeReading::Status::OpenFailed;
        reading.error = errno;
        return reading;
    }
    if (!(stx.stx_mask & STATX_BTIME)) {
        reading.status = CreationTimeReading::Status::TimeUnavailable;
        reading.error = ENODATA;
        return reading;
    }
    const auto seconds = static_cast<uint64_t>(stx.stx_btime.tv_sec) + kEpochDifferenceSeconds;
    reading.creationTime = seconds * 10000000ULL + stx.stx_btime.tv_nsec / 100;
    reading.status = CreationTimeReading::Status::Ok;
    return reading;
}

bool listDirectory(const std::string& utf8Path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DirHandle dir(opendir(utf8Path.c_str()));
    if (!dir.get()) return false;
    const int dirFd = dirfd(dir.get());
    while (dirent* entry = readdir(dir.get())) {
        if (isDotEntry(entry->d_name)) continue;
        DirectoryEntry item;
        item.name = entry->d_name;
        struct stat st {};
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isDirectory = S_ISDIR(st.st_mode);
            if (S_ISREG(st.st_mode)) item.size = static_cast<uint64_t>(st.st_size);
        }
        entries.push_back(std::move(item));
    }
    return true;
}

}  // namespace lxappaware::platform
