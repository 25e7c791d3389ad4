// An exclusive advisory lock that all processes of the suite take on a
// folder before they replace a file of it. Held for the object's life; a
// folder that cannot be locked leaves the holder unlocked (best effort, as
// the writes themselves stay atomic).
#pragma once
#include <cstdint>
#include <string>

namespace lxsuite {

class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    intptr_t handle_;  // the descriptor or HANDLE; -1 when not locked
};

}  // namespace lxsuite
