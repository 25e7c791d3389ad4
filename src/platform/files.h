// File-system facts for the directory helpers (util/dir_info.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lxappaware::platform {

bool pathExists(const std::string& utf8Path);

struct CreationTimeReading {
    enum class Status { Ok, OpenFailed, TimeUnavailable };
    Status status = Status::OpenFailed;
    int error = 0;               // errno of the failed step
    uint64_t creationTime = 0;   // FILETIME scale: 100 ns since 1601-01-01 UTC
};

// The birth time of the entry at `utf8Path`, where the file system keeps one.
CreationTimeReading readCreationTime(const std::string& utf8Path);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;   // a real directory, never a link to one
    uint64_t size = 0;          // bytes of a regular file; 0 otherwise
};

// The entries of a folder without "." and ".."; symbolic links are listed as
// plain entries of size 0, so a walk never follows them. false when the
// folder cannot be listed.
bool listDirectory(const std::string& utf8Path, std::vector<DirectoryEntry>& entries);

}  // namespace lxappaware::platform
