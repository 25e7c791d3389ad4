#include "util/dir_info.h"

#include <vector>
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace lxappaware {

namespace {

constexpr const char* kSource = "utils/utils";

uint64_t directorySizeOf(const std::string& utf8Path) {
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(utf8Path, entries)) return 0;
    uint64_t total = 0;
    for (const auto& entry : entries) {
        total += entry.isDirectory ? directorySizeOf(platform::joinPath(utf8Path, entry.name))
                                   : entry.size;
    }
    return total;
}

}  // namespace

bool SimpleGetDirUpdateTimes(const std::u16string& path, uint64_t* creation, host::HostServices& services) {
    const std::string utf8Path = platform::utf16ToUtf8(path);
    if (!platform::pathExists(utf8Path)) return false;
    const auto reading = platform::readCreationTime(utf8Path);
    using Status = platform::CreationTimeReading::Status;
    if (reading.status == Status::OpenFailed) {
        services.writeLog(host::LogLevel::Error, kSource, __LINE__, "SimpleGetDirUpdateTimes",
                          host::formatLogText("CreateFile pathFile[", utf8Path, "], error[",
                                              static_cast<unsigned>(reading.error), "]"));
        return false;
    }
    if (reading.status == Status::TimeUnavailable) {
        services.writeLog(host::LogLevel::Error, kSource, __LINE__, "SimpleGetDirUpdateTimes",
                          host::formatLogText("GetFileTime failed, error[",
                                              static_cast<unsigned>(reading.error), "]"));
        return false;
    }
    if (creation) *creation = reading.creationTime;
    return true;
}

uint64_t getDirectorySize(const std::u16string& path) {
    return directorySizeOf(platform::utf16ToUtf8(path));
}

}  // namespace lxappaware
