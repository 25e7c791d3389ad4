#include <windows.h>

#include "catalog_file.h"
#include "common/file_bytes.h"
#include "common/windows_text.h"

namespace lxsuite::catalog {

bool isAbsoluteExecutablePath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && separator(path[2]))
        return true;
    return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

bool readCatalogText(const std::string& path, std::string& text) {
    text.clear();
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return false;
    }
    std::string error;
    std::optional<std::string> bytes = readFileBytes(path, static_cast<size_t>(kMaxCatalogBytes), error);
    if (!bytes) return false;
    text = std::move(*bytes);
    return true;
}


}  // namespace lxsuite::catalog
