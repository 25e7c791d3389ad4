#include "log_file.h"

#include <windows.h>

#include <chrono>
#include <mutex>

#include "directories.h"
#include "owner_only_security_windows.h"
#include "suite_home.h"
#include "unique_handle_windows.h"
#include "windows_files.h"
#include "windows_text.h"

namespace lxsuite::base {

namespace {

// Appends only: every write lands at the end of the file whoever else
// writes it. Others may read, write, rename and delete it meanwhile.
UniqueHandle openLog(const std::string& path) {
    OwnerOnlySecurity security;
    return UniqueHandle(::CreateFileW(toWide(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security.attributes(),
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct FileIdentity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileIdentity&) const = default;
};

bool identify(HANDLE file, FileIdentity& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// Whether the file open as `open` is still the one named `path`.
bool namesTheSameFile(HANDLE open, const std::string& path) {
    const UniqueHandle named(::CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileIdentity a;
    FileIdentity b;
    return named && identify(open, a) && identify(named.get(), b) && a == b;
}

// Still linked under some name and not waiting to be deleted.
bool stillPresent(HANDLE file) {
    FILE_STANDARD_INFO info{};
    return ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) && !info.DeletePending &&
           info.NumberOfLinks > 0;
}

// Byte-range locks on Windows are mandatory: the rotation lock takes one
// byte far beyond any log content, so appends never meet it. Each process
// has its own handle, so it excludes the other processes.
class RotationLock {
public:
    explicit RotationLock(HANDLE file) : file_(file) {
        OVERLAPPED at = place();
        locked_ = ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
    }
    ~RotationLock() {
        if (!locked_) return;
        OVERLAPPED at = place();
        ::UnlockFileEx(file_, 0, 1, 0, &at);
    }
    RotationLock(const RotationLock&) = delete;
    RotationLock& operator=(const RotationLock&) = delete;
    bool locked() const { return locked_; }

private:
    static OVERLAPPED place() {
        OVERLAPPED at{};
        at.OffsetHigh = 0x7fffffff;
        return at;
    }
    HANDLE file_;
    bool locked_ = false;
};

// Moves a full log aside; true when the open file is no longer the log.
bool rotateIfFull(HANDLE file, const std::string& path) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < kLogRotateBytes) return false;
    const RotationLock lock(file);
    if (!lock.locked()) return false;
    if (namesTheSameFile(file, path))
        ::MoveFileExW(toWide(path).c_str(), toWide(path + ".1").c_str(), MOVEFILE_REPLACE_EXISTING);
    return true;
}

struct LogState {
    std::mutex guard;
    std::string openPath;
    UniqueHandle log;
    std::chrono::steady_clock::time_point lastNameCheck;
    std::string home;         // the suite home of `path`
    std::string path;         // its log, where the next line goes
    std::string failingPath;  // the log that could not be written, "" while all is well
};

bool writeLine(LogState& state, const std::string& path, const std::string& line) {
    constexpr auto kNameCheckInterval = std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    bool current = state.log && state.openPath == path && stillPresent(state.log.get());
    if (current && now - state.lastNameCheck >= kNameCheckInterval) {
        current = namesTheSameFile(state.log.get(), path);
        state.lastNameCheck = now;
    }
    if (!current) {
        state.log.reset();
        if (!createDirectories(logsDir())) return false;
        state.log = openLog(path);
        state.openPath = path;
        state.lastNameCheck = now;
        if (!state.log) return false;
    }
    if (rotateIfFull(state.log.get(), path)) state.log = openLog(path);
    if (!state.log) return false;
    ::SetLastError(ERROR_SUCCESS);  // a write that takes nothing sets none
    return writeAllToHandle(state.log.get(), line);
}

std::string programName() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::string name = fromWide(std::wstring_view(buffer, length < MAX_PATH ? length : 0));
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
    return name.empty() ? "lxsuite" : name;
}

// The log cannot carry news about itself, so a change between written and
// not written is said once on standard error, as one line.
void reportLogState(std::string& failingPath, const std::string& path, bool written, DWORD error) {
    std::string text;
    if (!written && failingPath.empty()) {
        failingPath = path;
        text = programName() + ": cannot write the log " + path + ": " +
               (error != ERROR_SUCCESS ? systemMessage(error) : "nothing was written") +
               " (said once; lines are lost until it works again)\n";
    } else if (written && !failingPath.empty()) {
        if (failingPath == path) text = programName() + ": the log " + path + " is written again\n";
        failingPath.clear();
    }
    const HANDLE standardError = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!text.empty() && standardError && standardError != INVALID_HANDLE_VALUE) writeAllToHandle(standardError, text);
}

}  // namespace

bool appendLogLine(const std::string& line, const std::string& home) {
    // One handle per process, reopened only when the home changes or the
    // file was rotated or removed underneath it. Never destroyed: detached
    // timer threads may still log while the process runs its exit handlers.
    static LogState& state = *new LogState;

    std::lock_guard<std::mutex> hold(state.guard);
    if (home != state.home || state.path.empty()) {
        state.path = logFilePath(home);
        state.home = home;
    }
    const std::string& path = state.path;
    const bool written = writeLine(state, path, line);
    reportLogState(state.failingPath, path, written, written ? ERROR_SUCCESS : ::GetLastError());
    return written;
}

}  // namespace lxsuite::base
