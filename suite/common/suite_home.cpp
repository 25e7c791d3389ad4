#include "suite_home.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "module_file.h"

namespace lxsuite {

std::string suiteHome() {
    if (const char* home = std::getenv("LXSUITE_HOME"); home && *home) {
        return home;
    }
    const char* user = std::getenv("HOME");
    return std::string(user ? user : "") + "/.local/share/lxsuite";
}

std::string configDir() { return suiteHome() + "/Config"; }
std::string logsDir() { return suiteHome() + "/Logs"; }
std::string logFile() { return logsDir() + "/lxsuite.log"; }
std::string eventsDir() { return suiteHome() + "/Events"; }
std::string controlSocketPath() { return suiteHome() + "/lxtray.sock"; }
std::string hostLockPath() { return suiteHome() + "/lxtray.lock"; }

std::string programModuleDirectory() {
    char resolved[PATH_MAX];
    if (!realpath("/proc/self/exe", resolved)) {
        return {};
    }
    // This code is linked into each module and program; where it lies tells
    // which of the two is asking.
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&programModuleDirectory), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) &&
        map && map->l_name && *map->l_name) {
        std::string here = moduleFolderOf(reinterpret_cast<const void*>(&programModuleDirectory));
        if (!here.empty()) {
            return here;
        }
    }
    std::string exe(resolved);
    std::string binDir = exe.substr(0, exe.find_last_of('/'));
    std::string prefix = binDir.substr(0, binDir.find_last_of('/'));
    return prefix + "/lib/lxsuite";
}

}  // namespace lxsuite
