/*
 * Builds and takes apart path strings as plain bytes, and asks the shell for the roaming folder,
 * converting its wide answer with fromWide.
 */
#include "platform/paths.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

const char kPathSeparator = '\\';

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return a;
    std::string joined = a;
    joined.push_back(kPathSeparator);
    joined.append(b);
    return joined;
}

// Windows takes '/' between folders as well.
std::string fileNamePart(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string userAppDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    // The call takes no buffer length: it relies on `folder` holding MAX_PATH characters.
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return {};
    return fromWide(folder);
}

}  // namespace lxappaware::platform
