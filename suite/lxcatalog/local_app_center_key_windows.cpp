#include <windows.h>

#include "catalog_file.h"
#include "common/unique_handle_windows.h"
#include "common/windows_text.h"
#include "local_app_center.h"

namespace lxsuite::catalog {

LocalAppCenter::FileKey LocalAppCenter::currentKey() {
    FileKey key;
    key.path = catalogPath();
    const UniqueHandle file(::CreateFileW(toWide(key.path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (file && ::GetFileInformationByHandle(file.get(), &info)) {
        key.exists = true;
        key.device = info.dwVolumeSerialNumber;
        key.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        key.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        // 100 ns ticks since 1601 to ns since 1970.
        const uint64_t ticks =
            (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
        key.mtimeNs = (static_cast<int64_t>(ticks) - 116444736000000000LL) * 100;
    }
    return key;
}

}  // namespace lxsuite::catalog
