// File-system facts for the directory helpers (util/dir_info.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/system_error.h"

namespace lxappaware::platform {

bool pathExists(const std::string& path);

// The system error readCreationTime gives when the entry is there but the
// file system keeps no birth time for it.
extern const SystemError kCreationTimeUnavailable;

// The birth time of the entry at `path`, in ms since 1970-01-01 UTC.
SystemError readCreationTime(const std::string& path, int64_t& unixMillis);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;  // a real directory, never a link to one
    uint64_t size = 0;         // bytes of a regular file; 0 otherwise
};

// The entries of a folder without "." and ".."; symbolic links are listed as
// plain entries of size 0, so a walk never follows them.
SystemError listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

}  // namespace lxappaware::platform
