#include "platform/files.h"

#include <windows.h>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

namespace {

// 100 ns ticks from 1601 to 1970.
constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;

bool isDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

class FindHandle {
public:
    explicit FindHandle(HANDLE find) : find_(find) {}
    ~FindHandle() {
        if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return find_; }

private:
    HANDLE find_;
};

}  // namespace

// GetFileTime gives no finer reason of its own.
const SystemError kCreationTimeUnavailable = ERROR_NOT_SUPPORTED;

bool pathExists(const std::string& path) { return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

SystemError readCreationTime(const std::string& path, int64_t& unixMillis) {
    // Backup semantics, so that a folder opens too.
    UniqueHandle file(CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return static_cast<SystemError>(GetLastError());
    FILETIME creation{}, access{}, write{};
    if (!GetFileTime(file.get(), &creation, &access, &write)) return kCreationTimeUnavailable;
    const auto ticks =
        static_cast<int64_t>((static_cast<uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime);
    unixMillis = (ticks - kUnixEpochFileTime) / 10000;
    return 0;
}

SystemError listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW found{};
    FindHandle find(FindFirstFileW(toWide(path + "\\*.*").c_str(), &found));
    if (find.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A drive's root has no "." or "..", so an empty one lists nothing.
        return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<SystemError>(error);
    }
    do {
        if (isDotEntry(found.cFileName)) continue;
        DirectoryEntry item;
        item.name = fromWide(found.cFileName);
        // A junction or a symbolic link is a reparse point: listed, never
        // walked into, and of no size of its own.
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.isDirectory = folder && !link;
        if (!folder && !link)
            item.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entries.push_back(std::move(item));
    } while (FindNextFileW(find.get(), &found));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<SystemError>(error);
}

}  // namespace lxappaware::platform
