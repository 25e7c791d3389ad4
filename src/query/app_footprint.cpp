#include "query/app_footprint.h"

#include <optional>
#include "platform/paths.h"
#include "util/dir_info.h"

namespace lxappaware {

namespace {

constexpr std::string_view kAppDataPlaceholder = "%appdata%";

// An empty path would name the current folder; it measures nothing.
uint64_t folderSize(const std::string& utf8Path) {
    if (utf8Path.empty()) return 0;
    return getDirectorySize(utf8Path);
}

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

std::string expandAppDataFolder(const std::string& folder, const std::string& appData) {
    const auto at = folder.find(kAppDataPlaceholder);
    if (at == std::string::npos) return folder;
    if (appData.empty()) return {};
    std::string expanded = folder;
    expanded.replace(at, kAppDataPlaceholder.size(), appData);
    return expanded;
}

int64_t diskUsageOf(lxsuite::IApplication& app) {
    uint64_t total = folderSize(textOf(app.installLocation()));
    const int32_t folders = app.dataFolderCount();
    std::optional<std::string> appData;  // looked up (and created) only when a folder needs it
    for (int32_t i = 0; i < folders; ++i) {
        const std::string folder = textOf(app.dataFolder(i));
        if (!appData && folder.find(kAppDataPlaceholder) != std::string::npos) appData = platform::userAppDataFolder();
        total += folderSize(expandAppDataFolder(folder, appData.value_or(std::string())));
    }
    return static_cast<int64_t>(total);
}

int64_t installFolderTimeOf(lxsuite::IApplication& app, host::HostServices& services) {
    const std::string location = textOf(app.installLocation());
    if (location.empty()) return 0;
    int64_t created = 0;
    if (!SimpleGetDirUpdateTimes(location, &created, services)) return 0;
    return created;
}

}  // namespace lxappaware
