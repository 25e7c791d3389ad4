#include "event_log_file.h"

#include <windows.h>

#include "common/directories.h"
#include "common/file_bytes.h"
#include "common/owner_only_security_windows.h"
#include "common/suite_home.h"
#include "common/unique_handle_windows.h"
#include "common/windows_files.h"
#include "common/windows_text.h"

namespace lxsuite::eventlog {

namespace {

// The log of a busy user stays far below this; the cap keeps a bad file
// from exhausting memory.
constexpr size_t kMaxLogBytes = 256 * 1024 * 1024;

std::string reason(const std::string& what, const std::string& path, DWORD code) {
    return what + " " + path + ": " + systemMessage(code);
}

}  // namespace

bool appendEventLine(const std::string& user, const std::string& line, std::string& error) {
    if (!isSafeUserName(user)) {
        error = "unsafe user name";
        return false;
    }
    const std::string folder = lxsuite::eventsDir();
    if (!lxsuite::createDirectories(folder)) {
        error = reason("cannot create", folder, ::GetLastError());
        return false;
    }
    const std::string path = eventLogPath(user);
    OwnerOnlySecurity security;
    // Append-only access: each write lands whole at the end, whoever else
    // appends meanwhile.
    const UniqueHandle file(::CreateFileW(toWide(path).c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security.attributes(),
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        error = reason("cannot open", path, ::GetLastError());
        return false;
    }
    if (!writeAllToHandle(file.get(), line)) {
        error = reason("cannot write", path, ::GetLastError());
        return false;
    }
    return true;
}

bool readEventLog(const std::string& user, std::vector<nlohmann::json>& events, std::string& error) {
    events.clear();
    if (!isSafeUserName(user)) {
        error = "unsafe user name";
        return false;
    }
    const std::string path = eventLogPath(user);
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
        error = reason("cannot open", path, code);
        return false;
    }
    std::optional<std::string> text = readFileBytes(path, kMaxLogBytes, error);
    if (!text) return false;
    parseEventLines(*text, events);
    return true;
}

}  // namespace lxsuite::eventlog
