// File operations of the history database: owner-only files and folders, and
// removal or renaming with the error reported as a value.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace lxappaware::platform {

// Creates the file when missing and makes it readable and writable by its
// owner only, whatever the umask; never follows a symbolic link. false when
// the file cannot be opened.
bool makeOwnerOnlyFile(const std::string& utf8Path);
// Sets the folder's mode to 0700; false when that fails.
bool makeOwnerOnlyFolder(const std::string& utf8Path);

// Whether any entry (a dangling symbolic link too) exists at the path.
bool entryExists(const std::string& utf8Path);
// 0 on success, else the errno of the failed call.
int removeFile(const std::string& utf8Path);
int renameFile(const std::string& utf8From, const std::string& utf8To);

// What names one file whatever path reaches it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// Empty when nothing can be found at the path (a symbolic link is not followed).
std::optional<FileIdentity> fileIdentity(const std::string& utf8Path);

// Whether another process has the SQLite database at the path open: it holds
// a lock on the file, or the shared lock every WAL connection keeps on the
// "-shm" index for its whole life. Locks of this process are not seen, and
// the probe must not run while this process has the file open: closing the
// probe's descriptors would drop those locks.
bool otherProcessUsesDatabase(const std::string& utf8DatabasePath);

}  // namespace lxappaware::platform
