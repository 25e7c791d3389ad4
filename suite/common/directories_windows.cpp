/*
 * Creates the missing folders of a path from the outside in. The path is split after a root that
 * cannot be created, each prefix ending before a separator is made if absent, and all new folders
 * share one owner-only descriptor. The last look at the full path decides the result.
 */
#include "directories.h"

#include <windows.h>

#include "owner_only_security_windows.h"
#include "windows_text.h"

namespace lxsuite {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDirectory(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Length of the part no folder can be made of: "C:\", "\\server\share\",
// "\\?\C:\" or a leading separator.
size_t rootLength(const std::wstring& path) {
    // "C:\a" gives 3 and "C:a" gives 2.
    if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        size_t pos = 2;
        if (path.size() >= 4 && (path[2] == L'?' || path[2] == L'.') && isSeparator(path[3])) {
            pos = 4;
            // For "\\?\C:\a" pos is 4 and the colon is at 5, so the root is 7 long.
            if (path.size() >= pos + 2 && path[pos + 1] == L':') return path.size() >= pos + 3 ? pos + 3 : pos + 2;
        }
        // Server and share.
        for (int parts = 0; parts < 2 && pos < path.size(); ++parts) {
            while (pos < path.size() && !isSeparator(path[pos])) ++pos;
            if (pos < path.size()) ++pos;
        }
        // "\\srv\share\a" gives 12, the index of "a".
        return pos;
    }
    return path.size() >= 1 && isSeparator(path[0]) ? 1 : 0;
}

}  // namespace

bool createDirectories(const std::string& path) {
    if (path.empty()) return false;
    const std::wstring wide = toWide(path);
    OwnerOnlySecurity security;
    for (size_t pos = rootLength(wide); pos <= wide.size(); ++pos) {
        if (pos != wide.size() && !isSeparator(wide[pos])) continue;
        const std::wstring prefix = wide.substr(0, pos);
        // A prefix that ends in a separator is the root itself or comes from a doubled separator,
        // so it names no new folder.
        if (prefix.empty() || isSeparator(prefix.back()) || isDirectory(prefix)) continue;
        // Another process may create the folder after the isDirectory test, so an existing name is
        // no failure here.
        if (!::CreateDirectoryW(prefix.c_str(), security.attributes()) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return isDirectory(wide);
}

}  // namespace lxsuite
