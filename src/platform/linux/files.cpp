/*
 * Answers file-system questions through stat, statx and a directory stream, returning errno values
 * as the system error and 0 for success. Path queries follow symbolic links, while the listing
 * examines the links themselves.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include "platform/linux/dir_handle.h"

namespace lxappaware::platform {

namespace {

bool isDotEntry(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

}  // namespace

// statx itself never fails with it.
const SystemError kCreationTimeUnavailable = ENODATA;

// A dangling link counts as missing, as does a path whose lookup fails for another reason.
bool pathExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

SystemError readCreationTime(const std::string& path, int64_t& unixMillis) {
    struct statx stx {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &stx) != 0) return errno;
    // statx can succeed without supplying a birth time; the returned mask tells whether the field
    // is filled.
    if (!(stx.stx_mask & STATX_BTIME)) return kCreationTimeUnavailable;
    // Through 100 ns ticks, so a time before 1970 rounds toward 1970 as the
    // file-time arithmetic of the Windows build does.
    const int64_t ticks = static_cast<int64_t>(stx.stx_btime.tv_sec) * 10000000 + stx.stx_btime.tv_nsec / 100;
    // Integer division truncates toward zero: 1.5 ms before 1970 is -15000 ticks and gives -1.
    unixMillis = ticks / 10000;
    return 0;
}

SystemError listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DirHandle dir(opendir(path.c_str()));
    if (!dir.get()) return errno;
    // Belongs to the stream, which closes it, so it must not be closed separately.
    const int dirFd = dirfd(dir.get());
    while (dirent* entry = readdir(dir.get())) {
        if (isDotEntry(entry->d_name)) continue;
        DirectoryEntry item;
        item.name = entry->d_name;
        struct stat st {};
        // If this fails, for instance because the entry has just vanished, the name is still
        // listed, as a non-directory of size 0.
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isDirectory = S_ISDIR(st.st_mode);
            if (S_ISREG(st.st_mode)) item.size = static_cast<uint64_t>(st.st_size);
        }
        entries.push_back(std::move(item));
    }
    return 0;
}

}  // namespace lxappaware::platform
