#include "host_lock.h"

#include <windows.h>

#include <stdexcept>

#include "common/owner_only_security_windows.h"
#include "common/process_id.h"
#include "common/unique_handle_windows.h"
#include "common/windows_files.h"
#include "common/windows_text.h"

namespace lxsuite::tray {

namespace {

// The lock covers one byte far beyond the process id the file holds, so a
// second host can still read whose lock it met.
constexpr DWORD kLockOffsetHigh = 0x40000000;

OVERLAPPED lockPosition() {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    return at;
}

// The process id the holder wrote, for the message; "" when unreadable.
std::string holderPid(HANDLE file) {
    char buffer[24] = {};
    OVERLAPPED start{};
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer - 1, &got, &start)) got = 0;
    std::string text(buffer, got);
    const size_t end = text.find_first_not_of("0123456789");
    if (end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

struct HostLock::Held {
    lxsuite::UniqueHandle file;
};

HostLock::HostLock(const std::string& path) : held_(std::make_unique<Held>()) {
    OwnerOnlySecurity security;
    if (!security.attributes()) throw std::runtime_error("cannot make a descriptor for the host lock " + path);
    held_->file = lxsuite::UniqueHandle(::CreateFileW(
        toWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        security.attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const HANDLE file = held_->file.get();
    if (!held_->file)
        throw std::runtime_error("cannot open the host lock " + path + ": " + systemMessage(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        throw std::runtime_error("the host lock " + path + " is not a regular file");
    OVERLAPPED at = lockPosition();
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
            throw std::runtime_error("cannot lock " + path + ": " + systemMessage(error));
        const std::string pid = holderPid(file);
        throw std::runtime_error("another host is already running for this suite home (" + path + " is locked" +
                                 (pid.empty() ? std::string() : " by pid " + pid) + ")");
    }
    // Only for people reading the file; the lock is what counts.
    const std::string pid = std::to_string(currentProcessId()) + "\n";
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(file)) writeAllToHandle(file, pid);
}

// Closing the file drops the lock.
HostLock::~HostLock() = default;

}  // namespace lxsuite::tray
