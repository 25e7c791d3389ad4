// File operations of the history database: owner-only files and folders, and
// removal or renaming with the error reported as a value.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "platform/system_error.h"

namespace lxappaware::platform {

// Creates the file when missing and makes it readable and writable by its
// owner only, whatever the umask; never follows a symbolic link.
SystemError makeOwnerOnlyFile(const std::string& path);
// Makes the folder its owner's alone (mode 0700).
SystemError makeOwnerOnlyFolder(const std::string& path);

// Whether any entry (a dangling symbolic link too) exists at the path.
bool entryExists(const std::string& path);
SystemError removeFile(const std::string& path);
SystemError renameFile(const std::string& from, const std::string& to);

// What names one file whatever path reaches it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// Empty when nothing can be found at the path (a symbolic link is not followed).
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Whether another process has the SQLite database at the path open: it holds
// a lock on the file, or the shared lock every WAL connection keeps on the
// "-shm" index for its whole life. Locks of this process are not seen, and
// the probe must not run while this process has the file open: closing the
// probe's descriptors would drop those locks.
// On Windows, where an open file can be neither renamed nor removed, it is
// whether any handle to the file or its "-shm" index is open, this
// process's own included.
bool otherProcessUsesDatabase(const std::string& databasePath);

}  // namespace lxappaware::platform
