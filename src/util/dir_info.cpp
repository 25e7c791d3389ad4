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
    if (platform::listDirectory(utf8Path, entries) != 0) return 0;
    uint64_t total = 0;
    for (const auto& entry : entries) {
        total += entry.isDirectory ? directorySizeOf(platform::joinPath(utf8Path, entry.name)) : entry.size;
    }
    return total;
}

}  // namespace

bool SimpleGetDirUpdateTimes(const std::string& path, int64_t* creationMillis, host::HostServices& services) {
    if (!platform::pathExists(path)) return false;
    int64_t created = 0;
    const platform::SystemError error = platform::readCreationTime(path, created);
    if (error == platform::kCreationTimeUnavailable) {
        services.writeLog(host::LogLevel::Error, kSource, __LINE__, "SimpleGetDirUpdateTimes",
                          host::formatLogText("GetFileTime failed, error[", static_cast<unsigned>(error), "]"));
        return false;
    }
    if (error != 0) {
        services.writeLog(host::LogLevel::Error, kSource, __LINE__, "SimpleGetDirUpdateTimes",
                          host::formatLogText("CreateFile pathFile[", platform::wellFormedUtf8(path), "], error[",
                                              static_cast<unsigned>(error), "]"));
        return false;
    }
    if (creationMillis) *creationMillis = created;
    return true;
}

uint64_t getDirectorySize(const std::string& path) { return directorySizeOf(path); }

}  // namespace lxappaware
