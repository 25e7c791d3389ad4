#include "folder_lock.h"

#include <windows.h>

#include "owner_only_security_windows.h"
#include "windows_text.h"

namespace lxsuite {

// A folder cannot be byte-range locked on Windows: the lock is taken on a
// lock file inside it, which is never removed (removing it would let two
// holders lock two different files).
FolderLock::FolderLock(const std::string& folder) : handle_(-1) {
    OwnerOnlySecurity security;
    HANDLE file = ::CreateFileW(toWide(folder + "/.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, security.attributes(), OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED whole{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        ::CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
}

FolderLock::~FolderLock() {
    // Closing also drops the lock.
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace lxsuite
