#include "real_path.h"

#include <windows.h>

#include <vector>

#include "common/unique_handle_windows.h"
#include "common/windows_text.h"

namespace lxsuite::catalog {

std::string realPath(const std::string& path) {
    const UniqueHandle file(::CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < buffer.size()) {
            std::wstring_view name(buffer.data(), length);
            // "\\?\C:\x" is "C:\x"; "\\?\UNC\server\x" is "\\server\x".
            if (name.substr(0, 8) == L"\\\\?\\UNC\\") return "\\" + fromWide(name.substr(7));
            if (name.substr(0, 4) == L"\\\\?\\") name.remove_prefix(4);
            return fromWide(name);
        }
        buffer.resize(length + 1);
    }
}

}  // namespace lxsuite::catalog
